#include "controls/Canvas.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {
// Lines with both end points this near the image are stepped whole: the loop
// stays short. Longer ones are stepped only where they cross the image.
constexpr int kDirectMargin = 4096;

// Liang-Barsky: the parameter range [t0, t1] of the segment (x0,y0)-(x1,y1)
// that lies in the box; false when nothing does.
bool clipRange(double x0, double y0, double x1, double y1, const QRectF& box, double& t0,
               double& t1) {
    const double dx = x1 - x0, dy = y1 - y0;
    t0 = 0.0;
    t1 = 1.0;
    auto edge = [&](double p, double q) {
        if (p == 0.0) return q >= 0.0;
        const double r = q / p;
        if (p < 0.0) {
            if (r > t1) return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0) return false;
            t1 = std::min(t1, r);
        }
        return true;
    };
    return edge(-dx, x0 - box.left()) && edge(dx, box.right() - x0) && edge(-dy, y0 - box.top()) &&
           edge(dy, box.bottom() - y0);
}

// Clips the segment to the box; false when nothing is left.
bool clipSegment(double& x0, double& y0, double& x1, double& y1, const QRectF& box) {
    double t0 = 0.0, t1 = 1.0;
    if (!clipRange(x0, y0, x1, y1, box, t0, t1)) return false;
    const double dx = x1 - x0, dy = y1 - y0;
    const double sx = x0, sy = y0;
    x0 = sx + t0 * dx;
    y0 = sy + t0 * dy;
    x1 = sx + t1 * dx;
    y1 = sy + t1 * dy;
    return true;
}

QRect normalised(int left, int top, int right, int bottom) {
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)); // [l,r) x [t,b)
}

bool isEmptyArea(int left, int top, int right, int bottom) {
    return left == right || top == bottom;
}
} // namespace

Canvas::Canvas(QImage* image) : m_image(image), m_palette(QGuiApplication::palette()) {}

void Canvas::beginPainter(QPainter& p) const {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

void Canvas::plot(int x, int y, QRgb rgb) {
    if (x < 0 || y < 0 || x >= m_image->width() || y >= m_image->height()) return;
    if (m_image->depth() == 32)
        reinterpret_cast<QRgb*>(m_image->scanLine(y))[x] = rgb;
    else
        m_image->setPixelColor(x, y, QColor::fromRgb(rgb));
}

void Canvas::invert(int x, int y) {
    if (x < 0 || y < 0 || x >= m_image->width() || y >= m_image->height()) return;
    if (m_image->depth() == 32) {
        QRgb& px = reinterpret_cast<QRgb*>(m_image->scanLine(y))[x];
        px = (px & 0xFF000000u) | (~px & 0x00FFFFFFu);
    } else {
        const QRgb px = m_image->pixel(x, y);
        m_image->setPixelColor(x, y, QColor::fromRgb(0xFF000000u | (~px & 0x00FFFFFFu)));
    }
}

void Canvas::fillArea(const QRect& r, const QColor& color) {
    const QRect area = r & m_image->rect();
    if (area.isEmpty()) return;
    if (m_penMode == PenMode::Not) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                invert(x, y);
        return;
    }
    QPainter p(m_image);
    beginPainter(p);
    p.fillRect(area, color);
}

void Canvas::thinLine(QPoint a, QPoint b, int& dot) {
    if (m_penStyle == PenStyle::Clear) return;
    // The stepping runs in 64 bits: two int end points can lie more than
    // INT_MAX pixels apart. One pixel is drawn per step along the longer
    // axis; the end point is left out.
    const qint64 dx = std::abs(qint64(b.x()) - a.x()), sx = a.x() < b.x() ? 1 : -1;
    const qint64 dy = -std::abs(qint64(b.y()) - a.y()), sy = a.y() < b.y() ? 1 : -1;
    const qint64 steps = std::max(dx, -dy);
    if (steps == 0) return;
    qint64 first = 0, last = steps - 1;
    const QRect near =
        m_image->rect().adjusted(-kDirectMargin, -kDirectMargin, kDirectMargin, kDirectMargin);
    if (!near.contains(a) || !near.contains(b)) {
        // Far-away end points: only the steps over the image are walked. The
        // clip in doubles finds them to within a step or two (the margin of
        // the box and of the range absorbs that); the stepping then starts
        // from the exact state of the whole line at that step, so the pixels
        // are the same as if every step had been walked.
        const QRectF box(-2.0, -2.0, m_image->width() + 3.0, m_image->height() + 3.0);
        double t0 = 0.0, t1 = 1.0;
        if (!clipRange(a.x(), a.y(), b.x(), b.y(), box, t0, t1)) return;
        first = std::max<qint64>(0, qint64(std::floor(t0 * double(steps))) - 2);
        last = std::min<qint64>(steps - 1, qint64(std::ceil(t1 * double(steps))) + 2);
        if (first > last) return;
    }
    // Position and error term after `first` steps. Along the longer axis the
    // line moves every step; along the shorter one it has moved
    // floor((2 * shorter * k + steps) / (2 * steps)) times after k steps (the
    // rounding of the loop below). The products need more than 64 bits.
    const qint64 minor = dx >= -dy ? -dy : dx;
    const auto minorSteps = qint64((2 * __int128(minor) * first + steps) / (2 * __int128(steps)));
    const qint64 xSteps = dx >= -dy ? first : minorSteps;
    const qint64 ySteps = dx >= -dy ? minorSteps : first;
    qint64 x = a.x() + sx * xSteps, y = a.y() + sy * ySteps;
    qint64 err = qint64(__int128(dx) + dy + __int128(xSteps) * dy + __int128(ySteps) * dx);
    if (first > 0) dot = int((qint64(dot) + first) % 6); // the dotted pattern's phase

    const QRgb pen = resolve(m_penColor).rgb();
    const QRgb gap = resolve(m_brushColor).rgb();
    const bool fillGaps = m_brushStyle == BrushStyle::Solid && m_penMode == PenMode::Copy;
    const qint64 w = m_image->width(), h = m_image->height();
    auto put = [&](qint64 px, qint64 py) {
        const bool on = m_penStyle == PenStyle::Solid || (dot++ % 6) < 3;
        if (px < 0 || py < 0 || px >= w || py >= h) return;
        if (on) {
            if (m_penMode == PenMode::Not)
                invert(int(px), int(py));
            else
                plot(int(px), int(py), pen);
        } else if (fillGaps) {
            plot(int(px), int(py), gap);
        }
    };
    for (qint64 k = first; k <= last; ++k) {
        put(x, y);
        const qint64 e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void Canvas::wideLine(QPoint a, QPoint b) {
    const double margin = m_penWidth + 2.0;
    double x0 = a.x(), y0 = a.y(), x1 = b.x(), y1 = b.y();
    const QRectF box(-margin, -margin, m_image->width() + 2 * margin,
                     m_image->height() + 2 * margin);
    if (!clipSegment(x0, y0, x1, y1, box)) return;
    QPainter p(m_image);
    beginPainter(p);
    if (m_penMode == PenMode::Not) p.setCompositionMode(QPainter::RasterOp_NotDestination);
    p.setPen(QPen(resolve(m_penColor), m_penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(x0 + 0.5, y0 + 0.5), QPointF(x1 + 0.5, y1 + 0.5));
}

void Canvas::lineTo(int x, int y) {
    const QPoint to(x, y);
    if (drawable() && m_penStyle != PenStyle::Clear) {
        if (m_penWidth > 1) {
            wideLine(m_pos, to);
        } else {
            int dot = 0;
            thinLine(m_pos, to, dot);
        }
    }
    m_pos = to;
}

void Canvas::rectangle(int left, int top, int right, int bottom) {
    if (!drawable() || isEmptyArea(left, top, right, bottom)) return;
    const QRect r = normalised(left, top, right, bottom);
    const bool fill = m_brushStyle == BrushStyle::Solid;
    const QColor brush = resolve(m_brushColor);
    if (m_penStyle == PenStyle::Clear) {
        if (fill) fillArea(r.adjusted(0, 0, -1, -1), brush);
        return;
    }
    if (m_penWidth > 1) {
        QPainter p(m_image);
        beginPainter(p);
        if (m_penMode == PenMode::Not) p.setCompositionMode(QPainter::RasterOp_NotDestination);
        p.setPen(
            QPen(resolve(m_penColor), m_penWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.setBrush(fill ? QBrush(brush) : QBrush(Qt::NoBrush));
        p.drawRect(QRectF(r.left() + 0.5, r.top() + 0.5, r.width() - 1, r.height() - 1));
        return;
    }
    if (fill) fillArea(r.adjusted(1, 1, -1, -1), brush);
    if (r.width() == 1 || r.height() == 1) {
        // One row or column: each pixel once, so that Not inverts it once.
        int dot = 0;
        const QPoint end =
            r.width() == 1 ? QPoint(r.left(), r.bottom() + 1) : QPoint(r.right() + 1, r.top());
        thinLine(r.topLeft(), end, dot);
        return;
    }
    int dot = 0;
    thinLine(r.topLeft(), r.topRight(), dot);
    thinLine(r.topRight(), r.bottomRight(), dot);
    thinLine(r.bottomRight(), r.bottomLeft(), dot);
    thinLine(r.bottomLeft(), r.topLeft(), dot);
}

void Canvas::ellipse(int left, int top, int right, int bottom) {
    if (!drawable() || isEmptyArea(left, top, right, bottom)) return;
    const QRect r = normalised(left, top, right, bottom);
    QPainter p(m_image);
    beginPainter(p);
    if (m_penMode == PenMode::Not) p.setCompositionMode(QPainter::RasterOp_NotDestination);
    if (m_penStyle == PenStyle::Clear)
        p.setPen(Qt::NoPen);
    else
        p.setPen(
            QPen(resolve(m_penColor), m_penWidth > 1 ? m_penWidth : 0,
                 m_penWidth > 1 || m_penStyle == PenStyle::Solid ? Qt::SolidLine : Qt::DotLine));
    p.setBrush(m_brushStyle == BrushStyle::Solid ? QBrush(resolve(m_brushColor))
                                                 : QBrush(Qt::NoBrush));
    p.drawEllipse(r.adjusted(0, 0, -1, -1));
}

void Canvas::fillRect(int left, int top, int right, int bottom) {
    if (!drawable() || m_brushStyle == BrushStyle::Clear || isEmptyArea(left, top, right, bottom))
        return;
    QPainter p(m_image);
    beginPainter(p);
    p.fillRect(normalised(left, top, right, bottom) & m_image->rect(), resolve(m_brushColor));
}

void Canvas::frameRect(int left, int top, int right, int bottom) {
    if (!drawable() || m_brushStyle == BrushStyle::Clear || isEmptyArea(left, top, right, bottom))
        return;
    const QRect r = normalised(left, top, right, bottom);
    const QColor c = resolve(m_brushColor);
    QPainter p(m_image);
    beginPainter(p);
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), c);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), c);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), c);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), c);
}

void Canvas::textOut(int x, int y, const QString& text) {
    const int w = textWidth(text);
    if (drawable()) {
        const QFontMetrics fm(m_font.font, m_image);
        QPainter p(m_image);
        beginPainter(p);
        if (m_brushStyle == BrushStyle::Solid)
            p.fillRect(QRect(x, y, w, fm.height()), resolve(m_brushColor));
        p.setFont(m_font.font);
        p.setPen(resolve(m_font.color));
        p.drawText(x, y + fm.ascent(), text);
    }
    m_pos = QPoint(x + w, y);
}

int Canvas::textWidth(const QString& text) const {
    if (drawable()) return QFontMetrics(m_font.font, m_image).horizontalAdvance(text);
    return QFontMetrics(m_font.font).horizontalAdvance(text);
}

int Canvas::textHeight(const QString&) const {
    if (drawable()) return QFontMetrics(m_font.font, m_image).height();
    return QFontMetrics(m_font.font).height();
}

void Canvas::draw(int x, int y, const QImage& source) {
    if (!drawable() || source.isNull()) return;
    QPainter p(m_image);
    beginPainter(p);
    p.drawImage(x, y, source);
}

void Canvas::stretchDraw(const QRect& dest, const QImage& source) {
    copyRect(dest, source, source.rect());
}

void Canvas::copyRect(const QRect& dest, const QImage& source, const QRect& sourceRect) {
    if (!drawable() || source.isNull() || dest.isEmpty() || sourceRect.isEmpty()) return;
    QPainter p(m_image);
    beginPainter(p);
    p.drawImage(dest, source, sourceRect);
}
