/*
 * Draws a dynamics transfer curve into a backing image that paintEvent copies to the screen. A
 * setter that accepts its value stores it and calls Paint, which renders, counts the paint and
 * schedules an update; paintEvent renders again only when the widget's size no longer matches the
 * image. render fills the background and stretches the picture over it. For the expander and
 * compressor types, computeExpander or computeCompressor then places P0, P1 and P2 from the
 * threshold and ratio positions before the polyline is drawn. The break points live in fields
 * between paints, so a paint that computes none keeps the last ones.
 */
#include "controls/NoiseGateDyn.h"

#include "controls/Canvas.h"
#include "controls/PixelMath.h"

#include <QPainter>

// Indexed by the ratio position; the slope used is the reciprocal of the entry, so position 0
// (1.0) gives a slope of 1.
const std::array<double, 25> CLimitDGSlider::expanderRatios{
    1.0, 1.2, 1.3, 1.5, 1.7, 2.0, 2.2, 2.3, 2.5, 3.0, 3.5, 4.0, 4.5,
    5.0, 5.5, 5.6, 5.9, 6.0, 6.2, 6.5, 7.0, 7.2, 7.4, 7.8, 8.0};
const std::array<double, 25> CLimitDGSlider::compressorRatios{
    1.0, 1.2, 1.3, 1.5, 1.7, 2.0, 2.2, 2.3, 2.5, 3.0, 3.5,  4.0, 4.5,
    5.0, 5.5, 6.0, 6.5, 7.0, 7.5, 8.0, 8.5, 9.0, 9.5, 10.0, 20.0};

// Nothing is rendered here: the first paintEvent finds the null image's size different from the
// widget's and renders then.
CLimitDGSlider::CLimitDGSlider(QWidget* parent) : QWidget(parent) {
    resize(280, 280);
    initialParameters();
}

void CLimitDGSlider::initialParameters() {
    m_lineColor = clRed;
    m_lineWidth = 1;
    m_thresholdMax = 50;
    m_ratioMax = 24;
    m_gainMax = 24;
    m_thresholdPos = 0;
    m_ratioPos = 0;
    m_gainPos = 0;
}

// With both positions at 0 either curve type gives the plain 1:1 diagonal from (0, H) to (W, 0).
void CLimitDGSlider::flatControl() {
    m_gainPos = 0;
    m_ratioPos = 0;
    m_thresholdPos = 0;
    Paint();
}

void CLimitDGSlider::setGDBackGroundColor(TColor c) {
    m_backGroundColor = c;
    Paint();
}

void CLimitDGSlider::setGDLineColor(TColor c) {
    m_lineColor = c;
    Paint();
}

void CLimitDGSlider::setGDLineWidth(int w) {
    m_lineWidth = w;
    Paint();
}

void CLimitDGSlider::setGdThresholdPos(int pos) {
    if (pos < 0 || pos > m_thresholdMax) return;
    m_thresholdPos = pos;
    Paint();
}

void CLimitDGSlider::setGdThresholdMax(int max) {
    m_thresholdMax = max;
    Paint();
}

void CLimitDGSlider::setGdRatioMax(int max) {
    m_ratioMax = max;
    Paint();
}

void CLimitDGSlider::setGdRatioPos(int pos) {
    if (pos < 0 || pos > m_ratioMax) return;
    m_ratioPos = pos;
    Paint();
}

void CLimitDGSlider::setGdGainMax(int max) {
    m_gainMax = max;
    Paint();
}

void CLimitDGSlider::setGdGainPos(int pos) {
    m_gainPos = pos;
    Paint();
}

void CLimitDGSlider::setSCircleColor(TColor c) {
    m_circleColor = c;
    Paint();
}

void CLimitDGSlider::setSCircleRadius(int r) {
    m_circleRadius = r;
    Paint();
}

void CLimitDGSlider::setGDSliderType(GDSliderType type) {
    m_type = type;
    Paint();
}

void CLimitDGSlider::setBackGoundImage(const QImage& image) {
    m_backImage = image.copy();
    Paint();
}

// Rendering here rather than in paintEvent means renderImage and breakPoints are current when
// Paint returns; update only schedules the copy to the screen.
void CLimitDGSlider::Paint() {
    render();
    ++m_paintCount;
    update();
}

void CLimitDGSlider::paintEvent(QPaintEvent*) {
    if (m_image.size() != size()) render();
    if (m_image.isNull()) return;
    QPainter p(this);
    p.drawImage(rect(), m_image);
}

void CLimitDGSlider::drawBackGround(Canvas& canvas) {
    if (!m_backImage.isNull()) canvas.stretchDraw(rect(), m_backImage);
}

void CLimitDGSlider::drawEXP(Canvas* canvas) {
    if (!canvas) return;
    canvas->moveTo(m_p0.x(), m_p0.y());
    canvas->lineTo(m_p1.x(), m_p1.y());
    canvas->lineTo(m_p2.x(), m_p2.y());
}

void CLimitDGSlider::drawDYN(Canvas* canvas) {
    drawEXP(canvas);
}

// The order of the operations below is the one the curve has always been
// drawn with: its truncations (139 rather than 140 for the knee of a 3:1
// expander at half threshold) depend on it.
void CLimitDGSlider::computeExpander(int W, int H) {
    // render has already made sure Tm is above 0 and R lies inside the table before this runs.
    const int T = m_thresholdPos, Tm = m_thresholdMax, R = m_ratioPos, Rm = m_ratioMax;
    m_aspect = double(H) / double(W);
    const double perT = double(H) / double(Tm);
    const double yT = double(Tm - T) * perT;
    m_slope = 1.0 / expanderRatios[size_t(R)];
    // Below the knee the line climbs H − yT pixels over dy = (H − yT) / ratio pixels across; P0
    // lies dy left of where the diagonal from (W, 0) reaches height yT.
    const double dy = (double(H) - yT) * m_slope;
    // Example, W = H = 280, Tm = 50, T = 25, R = 9 (3:1): yT = 140, dy = 46.67, P0 =
    // (trunc(93.33), 280) = (93, 280), P1 = (trunc(139.67), 140) = (139, 140).
    m_p0 = QPoint(truncPx((double(W) - dy) - yT / m_aspect), H);
    m_p1 = QPoint(truncPx(double(m_p0.x()) + dy), truncPx(yT));
    m_p2 = QPoint(W, 0);
    // A zero threshold puts the knee at the bottom-left corner, leaving only the diagonal; a full
    // threshold puts it at the top-right corner.
    if (T == 0) {
        m_p0 = QPoint(0, H);
        m_p1 = QPoint(0, H);
    } else if (T == Tm) {
        m_p1 = QPoint(W, 0);
    }
    // At the last ratio position P0 moves straight below the knee, so the lower segment is
    // vertical.
    if (R == Rm) m_p0.setX(m_p1.x());
}

void CLimitDGSlider::computeCompressor(int W, int H) {
    const int T = m_thresholdPos, Tm = m_thresholdMax, R = m_ratioPos, Rm = m_ratioMax;
    m_aspect = double(H) / double(W);
    const double perT = double(H) / double(Tm);
    const double yT = double(Tm - T) * perT;
    m_slope = 1.0 / compressorRatios[size_t(R)];
    m_p0 = QPoint(0, H);
    const bool tZero = T == 0, tInside = 0 < T && T < Tm, tMax = T == Tm;
    const bool rZero = R == 0, rInside = 0 < R && R < Rm, rMax = R == Rm;
    // The nine branches cover every pairing of threshold and ratio at zero, inside or at their
    // maximum; P0 stays at the bottom-left corner in each.
    if (tZero && rZero) {
        m_p1 = QPoint(0, H);
        m_p2 = QPoint(W, 0);
    } else if (rZero && tInside) {
        m_p1 = QPoint(truncPx(double(W) - yT / m_aspect), truncPx(yT));
        m_p2 = QPoint(W, 0);
    } else if (rZero && tMax) {
        m_p1 = QPoint(W, 0);
        m_p2 = QPoint(W, 0);
    } else if (rInside && tInside) {
        // Example, W = H = 280, T = 25 of 50, R = 9 (3:1): yT = 140, P1 = (140, 140), P2 = (280,
        // trunc(140 − 140/3)) = (280, 93).
        m_p1 = QPoint(truncPx((double(H) - yT) / m_aspect), truncPx(yT));
        m_p2 = QPoint(W, truncPx(yT - double(W - m_p1.x()) * m_slope));
    } else if (rInside && tMax) {
        m_p1 = QPoint(W, 0);
        m_p2 = QPoint(W, 0);
    } else if (rMax && tInside) {
        m_p1 = QPoint(truncPx((double(H) - yT) / m_aspect), truncPx(yT));
        // At the last ratio position the line above the knee rises a fixed 6 pixels to the right
        // edge.
        m_p2 = QPoint(W, truncPx(yT - 6.0));
    } else if (rMax && tZero) {
        m_p1 = QPoint(0, H);
        m_p2 = QPoint(W, H - 6);
    } else if (tZero && rInside) {
        m_p1 = QPoint(0, H);
        m_p2 = QPoint(W, truncPx(double(H) - double(W) * m_slope));
    } else if (rMax && tMax) {
        m_p1 = QPoint(W, 0);
        m_p2 = QPoint(W, 0);
    }
    // No case: a position outside its range after its maximum was lowered;
    // P1 and P2 keep the previous paint's values.
}

void CLimitDGSlider::render() {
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
    c.setPenColor(m_lineColor);
    c.setPenWidth(m_lineWidth);
    c.setBrushColor(m_backGroundColor);
    c.fillRect(0, 0, W, H);
    drawBackGround(c);

    // A gate shows only the background; the break points keep their last values.
    if (m_type != GDSLIDER_EXP && m_type != GDSLIDER_DYN) return;
    // A threshold maximum of 0 or less would divide by zero, and a ratio
    // position past the tables (after the ratio maximum was raised) would
    // read past them: no curve then, the stored values stay as they are.
    if (m_thresholdMax <= 0 || m_ratioPos < 0 || m_ratioPos >= int(expanderRatios.size())) return;
    if (m_type == GDSLIDER_EXP)
        computeExpander(W, H);
    else
        computeCompressor(W, H);
    // Only P0 is pulled onto the left edge, which makes the lower segment steeper than the ratio
    // gives; breakPoints reports the moved point.
    if (m_p0.x() < 0) m_p0.setX(0);
    if (m_type == GDSLIDER_EXP)
        drawEXP(&c);
    else
        drawDYN(&c);
}
