#include "controls/CMeter.h"

#include "controls/Canvas.h"
#include "controls/PixelMath.h"

#include <QPainter>
#include <QScopedValueRollback>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {
qint64 floorDiv(qint64 a, qint64 b) { // b > 0
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
qint64 ceilDiv(qint64 a, qint64 b) { // b > 0
    return a >= 0 ? (a + b - 1) / b : -(-a / b);
}
int px(qint64 v) {
    return int(std::clamp<qint64>(v, -kPixelLimit, kPixelLimit));
}
} // namespace

CMeter::CMeter(QWidget* parent) : QWidget(parent) {
    resize(105, 105);
    m_normalSegNum = getNormalNum();
}

void CMeter::setSegmentGap(int gap) {
    if (gap == m_segGap) return;
    m_segGap = gap;
    Paint();
}

void CMeter::SetMax(int max) {
    if (max == m_fMax) return;
    m_fMax = max;
    Paint();
}

void CMeter::SetMetetvalue(int value) {
    value = std::max(value, 0);
    if (value > m_fMax) value = m_fMax;
    if (value == m_value) return;
    m_value = value;
    Paint();
}

void CMeter::setBackGoundColor(TColor c) {
    if (c == m_backGroundColor) return;
    m_backGroundColor = c;
    Paint();
}

void CMeter::setUnlightColor(TColor c) {
    if (c == m_unlightColor) return;
    m_unlightColor = c;
    Paint();
}

void CMeter::setClipSegColor(TColor c) {
    if (c == m_clipSegColor) return;
    m_clipSegColor = c;
    Paint();
}

void CMeter::setLimiSegColor(TColor c) {
    if (c == m_limiSegColor) return;
    m_limiSegColor = c;
    Paint();
}

void CMeter::setNormalSegColor(TColor c) {
    if (c == m_normalSegColor) return;
    m_normalSegColor = c;
    Paint();
}

void CMeter::setIsReverseMeter(bool reverse) {
    if (reverse == m_reverse) return;
    m_reverse = reverse;
    Paint();
}

void CMeter::setClipSegNum(int n) {
    if (n == m_clipSegNum) return;
    m_clipSegNum = n;
    setNormalSegNum(getNormalNum());
    Paint();
}

void CMeter::setLimiSegNum(int n) {
    if (n == m_limiSegNum) return;
    m_limiSegNum = n;
    setNormalSegNum(getNormalNum());
    Paint();
}

void CMeter::setHeadGap(int gap) {
    if (gap == m_headGap) return;
    m_headGap = gap;
    Paint();
}

void CMeter::SetMeterHieght(int h) {
    m_meterHeight = h;
    Paint();
}

int CMeter::getNormalNum() const {
    const qint64 n = qint64(m_fMax) - m_clipSegNum - m_limiSegNum;
    return int(
        std::clamp<qint64>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void CMeter::Paint() {
    render();
    ++m_paintCount;
    if (m_inPaint) {
        // The owner's handler changed the meter inside a paint: that paint
        // runs the handler once; the new picture is shown in it at once.
        QPainter p(this);
        drawImage(p);
        return;
    }
    // The picture reaches the screen in a paint of its own, and that paint
    // runs the handler. Where no paint can follow (the meter hidden, or wholly
    // outside its parent's view) this Paint is the whole paint and runs the
    // handler itself.
    if (isVisible() && !visibleRegion().isEmpty())
        update();
    else
        emit OnPaint(this);
}

void CMeter::paintEvent(QPaintEvent*) {
    // A resize since the last Paint: compose for the new size first.
    if (m_image.size() != size()) render();
    {
        QPainter p(this);
        drawImage(p);
    }
    // After the picture, so the handler can draw over it.
    const QScopedValueRollback inPaint(m_inPaint, true);
    emit OnPaint(this);
}

void CMeter::drawImage(QPainter& p) const {
    if (!m_image.isNull()) p.drawImage(0, 0, m_image);
}

void CMeter::render() {
    const int W = width(), H = height();
    if (W <= 0 || H <= 0) {
        m_image = QImage();
        return;
    }
    m_image = QImage(W, H, QImage::Format_RGB32);
    // A new image holds whatever the memory held; a transparent colour would
    // leave that showing, so start from the window colour behind the control.
    m_image.fill(palette().color(backgroundRole()));
    Canvas c(&m_image);
    c.setPalette(palette());
    c.setBrushColor(m_backGroundColor);
    c.setPenColor(clBlack);
    c.rectangle(0, 0, W, H);
    c.frameRect(0, 0, W, H);
    // No segments to size: the height would divide by zero.
    if (m_fMax <= 0) return;

    c.setPenWidth(1);
    c.setPenColor(clBlack);
    const qint64 h = qint64(H / m_fMax) - m_segGap;
    const qint64 pitch = qint64(m_segGap) + h;
    // Segment i spans rows headGap + pitch*i .. + h. Only the segments that
    // can touch the image are drawn, so huge counts or values cost nothing;
    // with pitch 0 every segment is the same rectangle, drawn once.
    const qint64 c0 = qint64(m_headGap) + std::min<qint64>(0, h);
    const qint64 lowest = -std::abs(h) - 1, highest = qint64(H) + 1;
    auto pass = [&](qint64 first, qint64 last, TColor colour, bool fromTop) {
        qint64 i0 = first, i1 = last;
        if (pitch > 0) {
            i0 = std::max(i0, ceilDiv(lowest - c0, pitch));
            i1 = std::min(i1, floorDiv(highest - c0, pitch));
        } else if (pitch < 0) {
            i0 = std::max(i0, ceilDiv(c0 - highest, -pitch));
            i1 = std::min(i1, floorDiv(c0 - lowest, -pitch));
        } else {
            if (c0 < lowest || c0 > highest) return;
            i1 = std::min(i1, i0);
        }
        c.setBrushColor(colour);
        for (qint64 i = i0; i <= i1; ++i) {
            const qint64 a = m_headGap + pitch * i, b = a + h;
            if (fromTop)
                c.rectangle(1, px(b), W - 1, px(a));
            else
                c.rectangle(1, px(H - b), W - 1, px(H - a));
        }
    };
    pass(0, qint64(m_fMax) - 1, m_unlightColor, true);
    const qint64 n = qint64(m_fMax) - m_clipSegNum - m_limiSegNum;
    const qint64 value = m_value;
    pass(0, value - 1, m_normalSegColor, m_reverse);
    if (n <= value) pass(n, value - 1, m_limiSegColor, m_reverse);
    if (n + m_limiSegNum <= value) pass(n + m_limiSegNum, value - 1, m_clipSegColor, m_reverse);
}
