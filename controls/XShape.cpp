/*
 * Paints one of six shapes from stored brush and pen settings and forwards mouse events as
 * signals. Each setter ignores an unchanged value and schedules a repaint. paintEvent first finds
 * a bounding box: the whole widget, or its centred square for the square kinds and the circle.
 * Straight-edged shapes are then filled and outlined with nested one-pixel rectangles, curved
 * shapes with a single pen of the full width.
 */
#include "controls/XShape.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

XShape::XShape(QWidget* parent) : QWidget(parent) {
    resize(65, 65);
    // Moves are reported with and without a pressed button.
    setMouseTracking(true);
}

void XShape::setBrushColor(TColor c) {
    if (c == m_brushColor) return;
    m_brushColor = c;
    update();
}

void XShape::setBrushStyle(Qt::BrushStyle s) {
    if (s == m_brushStyle) return;
    m_brushStyle = s;
    update();
}

void XShape::setPenColor(TColor c) {
    if (c == m_penColor) return;
    m_penColor = c;
    update();
}

void XShape::setPenWidth(int w) {
    // A negative width becomes 0, which draws no outline.
    w = std::max(0, w);
    if (w == m_penWidth) return;
    m_penWidth = w;
    update();
}

void XShape::setPenStyle(Qt::PenStyle s) {
    if (s == m_penStyle) return;
    m_penStyle = s;
    update();
}

void XShape::setShape(ShapeType s) {
    if (s == m_shape) return;
    m_shape = s;
    update();
}

void XShape::paintEvent(QPaintEvent*) {
    const int pw = m_penWidth;
    const bool outlined = pw > 0 && m_penStyle != Qt::NoPen;

    // Bounding box of the outline: the whole control, or its centred square.
    int w = pw > 0 ? width() : width() - 1;
    int h = pw > 0 ? height() : height() - 1;
    int x = 0;
    int y = 0;
    // With a pen on an 80x50 widget, s is 50, and a square shape moves to x = 15, y = 0 with side
    // 50.
    const int s = std::min(w, h);
    const bool square = m_shape == ShapeType::Square || m_shape == ShapeType::RoundSquare ||
                        m_shape == ShapeType::Circle;
    if (square) {
        x += (w - s) / 2;
        y += (h - s) / 2;
        w = s;
        h = s;
    }
    // A zero-sized widget, or a 1-pixel one with no pen, gives an empty box, and nothing is
    // painted.
    if (w <= 0 || h <= 0) return;

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRect box(x, y, w, h);
    const QBrush brush = m_brushStyle == Qt::NoBrush
                             ? QBrush(Qt::NoBrush)
                             : QBrush(toQColor(m_brushColor, palette()), m_brushStyle);

    if (m_shape == ShapeType::Rectangle || m_shape == ShapeType::Square) {
        // The outline lies wholly inside the box, pw pixels wide.
        p.fillRect(box, brush);
        if (outlined) {
            QPen pen(toQColor(m_penColor, palette()), 1, m_penStyle);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            // Ring i covers the pixels from i to w - 1 - i: a 3-pixel pen on a 65-pixel box draws
            // rings 0, 1 and 2. The loop stops once the rings would meet in a small box.
            for (int i = 0; i < pw && 2 * i < std::min(w, h); ++i)
                p.drawRect(box.adjusted(i, i, -i - 1, -i - 1));
        }
        return;
    }

    // Curved shapes: the pen is centred on a path inset by half its width.
    const int inset = outlined ? pw / 2 : 0;
    const QRect path =
        box.adjusted(inset, inset, -inset - (outlined ? 1 : 0), -inset - (outlined ? 1 : 0));
    if (outlined)
        p.setPen(QPen(toQColor(m_penColor, palette()), pw, m_penStyle));
    else
        p.setPen(Qt::NoPen);
    p.setBrush(brush);
    if (m_shape == ShapeType::Ellipse || m_shape == ShapeType::Circle) {
        p.drawEllipse(path);
    } else {
        // s is the shorter side of the box found before any squaring, so for RoundRect the corners
        // follow the narrower dimension.
        const qreal r = s / 8.0; // corner ellipse of a quarter of the side
        p.drawRoundedRect(path, r, r);
    }
}

void XShape::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    emit OnMouseDown(this, event->button(), event->modifiers(), pos.x(), pos.y());
    event->accept();
}

void XShape::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    emit OnMouseMove(this, event->buttons(), event->modifiers(), pos.x(), pos.y());
    event->accept();
}

// Only press, move and release are reported; the shape emits no click signal.
void XShape::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    emit OnMouseUp(this, event->button(), event->modifiers(), pos.x(), pos.y());
    event->accept();
}
