/*
 * Paints a panel and turns its mouse events into signals. paintEvent opens a painter with
 * antialiasing off and hands it to the virtual Paint, so derived panels keep the fill, border and
 * caption and draw more on top. The static borderWidth and drawBorder let other controls draw the
 * same bevels without being a panel. The press flag set on a left press links it to the release
 * that may report a click.
 */
#include "controls/RzPanel.h"

#include "controls/ControlFont.h"

#include <QMouseEvent>
#include <QPainter>

RzPanel::RzPanel(QWidget* parent) : QWidget(parent) {
    resize(185, 41);
    setMouseTracking(true);
    // The controls' own face, not the window's: their cells are laid out for
    // it. Labels, buttons and groups placed on the panel inherit it.
    setFont(controlFont());
}

void RzPanel::setColor(TColor c) {
    if (c == m_color) return;
    m_color = c;
    update();
}

void RzPanel::setBorderOuter(BorderStyle s) {
    if (s == m_borderOuter) return;
    m_borderOuter = s;
    update();
}

int RzPanel::borderExtent() const {
    return borderWidth(m_borderOuter);
}

// Groove and Bump draw two nested outlines, so they take 2 pixels on each side; None takes 0;
// every other style draws one outline and takes 1.
int RzPanel::borderWidth(BorderStyle style) {
    switch (style) {
    case BorderStyle::None:
        return 0;
    case BorderStyle::Groove:
    case BorderStyle::Bump:
        return 2;
    default:
        return 1;
    }
}

void RzPanel::setCaption(const QString& text) {
    if (text == m_caption) return;
    m_caption = text;
    update();
}

void RzPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // With antialiasing off, the one-pixel bevel lines cover whole pixels instead of blending into
    // their neighbours.
    p.setRenderHint(QPainter::Antialiasing, false);
    Paint(p);
}

void RzPanel::Paint(QPainter& p) {
    p.fillRect(rect(), panelColor());
    paintBorder(p, m_borderOuter);
    if (!m_caption.isEmpty()) {
        p.setFont(font());
        p.setPen(palette().color(QPalette::WindowText));
        // The caption is centred in the area inside the border: a Raised border (1 pixel) on the
        // default 185x41 panel leaves 183x39. With TextShowMnemonic, an ampersand underlines the
        // next character instead of being shown.
        const int b = borderExtent();
        p.drawText(rect().adjusted(b, b, -b, -b), Qt::AlignCenter | Qt::TextShowMnemonic,
                   m_caption);
    }
}

namespace {
// One rectangle outline: top and left in `tl`, bottom and right in `br`.
void frame3d(QPainter& p, const QRect& r, const QColor& tl, const QColor& br) {
    p.setPen(tl);
    // right() and bottom() are the last pixels inside r, so the outline stays within r.
    p.drawLine(r.left(), r.top(), r.right(), r.top());
    p.drawLine(r.left(), r.top(), r.left(), r.bottom());
    p.setPen(br);
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
}
} // namespace

void RzPanel::paintBorder(QPainter& p, BorderStyle style) {
    drawBorder(p, rect(), style, palette());
}

// Both colours come from the palette passed in, so a child can draw in its own palette. The inner
// rectangle is one pixel in from the outer one and is used only by the two-outline styles: Groove
// puts dark over light and then reverses it, Bump does the opposite.
void RzPanel::drawBorder(QPainter& p, const QRect& r, BorderStyle style, const QPalette& palette) {
    const QColor light = toQColor(clBtnHighlight, palette);
    const QColor dark = toQColor(clBtnShadow, palette);
    const QRect outer = r;
    const QRect inner = outer.adjusted(1, 1, -1, -1);
    switch (style) {
    case BorderStyle::None:
        break;
    case BorderStyle::Flat:
        frame3d(p, outer, dark, dark);
        break;
    case BorderStyle::Raised:
        frame3d(p, outer, light, dark);
        break;
    case BorderStyle::Lowered:
        frame3d(p, outer, dark, light);
        break;
    case BorderStyle::Groove:
        frame3d(p, outer, dark, light);
        frame3d(p, inner, light, dark);
        break;
    case BorderStyle::Bump:
        frame3d(p, outer, light, dark);
        frame3d(p, inner, dark, light);
        break;
    }
}

void RzPanel::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    m_pressed = event->button() == Qt::LeftButton;
    emit OnMouseDown(this, event->button(), event->modifiers(), pos.x(), pos.y());
    // Accepting the event keeps it from reaching the parent.
    event->accept();
}

void RzPanel::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    emit OnMouseMove(this, event->buttons(), event->modifiers(), pos.x(), pos.y());
    event->accept();
}

void RzPanel::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // A click needs a left press that began on this panel, a left release, and the pointer still
    // inside; dragging out before releasing cancels it.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(pos);
    // Only a left release clears the flag, so releasing another button during a left drag keeps
    // the click pending.
    if (event->button() == Qt::LeftButton) m_pressed = false;
    // The click is reported before the release, as the owners' handlers expect.
    if (click) emit OnClick(this);
    emit OnMouseUp(this, event->button(), event->modifiers(), pos.x(), pos.y());
    event->accept();
}
