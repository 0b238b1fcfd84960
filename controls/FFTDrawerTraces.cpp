// The plot component's mapping from plot values to plot-page pixels, and the
// traces drawn with it.
#include "controls/FFTDrawer.h"

#include <cmath>

namespace {
// A pair of limits the mapping can divide by: both finite and apart. Equal,
// infinite or NaN limits (1e308 and -1e308 overflow the range too) would
// spread NaN and infinities into the drawing: such an axis maps to 0.
bool usableRange(double lo, double hi) {
    const double range = hi - lo;
    return std::isfinite(lo) && std::isfinite(hi) && std::isfinite(range) && range != 0;
}
} // namespace

double CLFFt::ScreenX(double v) const {
    const double pw = plotPage.width();
    if (m_XAxisFormat == TAxisFormat::Log) {
        if (!usableRange(logXMin, logXMax)) return 0;
        // A non-positive value lands where a tenth of the lower limit would,
        // left of the visible range.
        const double lv = v > 0 ? std::log10(v) : std::log10(0.1 * m_XMin);
        return pw * (lv - logXMin) / (logXMax - logXMin);
    }
    if (!usableRange(m_XMin, m_XMax)) return 0;
    return pw * (v - m_XMin) / (m_XMax - m_XMin);
}

double CLFFt::ScreenY(double v) const {
    const double ph = plotPage.height();
    if (m_YAxisFormat == TAxisFormat::Log) {
        if (!usableRange(logYMin, logYMax)) return 0;
        const double lv = v > 0 ? std::log10(v) : std::log10(0.1 * m_YMin);
        return ph - ph * (lv - logYMin) / (logYMax - logYMin);
    }
    if (!usableRange(m_YMin, m_YMax)) return 0;
    return ph - ph * (v - m_YMin) / (m_YMax - m_YMin);
}

void CLFFt::DrawOnePlot(const TPlotListMember* member) {
    if (!member || !controlVisible()) return;
    Canvas& c = plotPage.canvas;
    const int pw = plotPage.width();
    const int ph = plotPage.height();
    const int savedWidth = c.penWidth();
    c.setPenColor(member->color);
    c.setPenWidth(3);
    const bool filled =
        member->style == TPlotStyle::Squares || member->style == TPlotStyle::LineSquares;
    c.setBrushColor(filled ? member->color : m_Color);

    const int n = member->numPoints;
    const int half = ph / 2;
    const int ps = m_PointSize;
    // A sample that is not a number has no place: it breaks the trace. It
    // gets no segment, square or bar, and the trace starts afresh at the next
    // sample, as it does at the first one.
    bool fresh = true;
    for (int i = 0; i < n; ++i) {
        const double x = member->xData[size_t(i)], y = member->yData[size_t(i)];
        const double sx = FFTScreenX(x), sy = FFTScreenY(y);
        if (std::isnan(x) || std::isnan(y) || std::isnan(sx) || std::isnan(sy)) {
            fresh = true;
            continue;
        }
        const int px = truncPx(sx);
        const int py = truncPx(sy);
        if (fresh) c.moveTo(px, py);
        fresh = false;
        // Segments and squares are drawn only to points near the page; the
        // pen just moves to points far away.
        const bool inWindow = -2 * pw <= px && px < 3 * pw && -2 * ph <= py && py < 3 * ph;
        if (inWindow) {
            switch (member->style) {
            case TPlotStyle::Line:
                c.lineTo(px, py);
                break;
            case TPlotStyle::Squares:
            case TPlotStyle::OpenSquares:
                c.rectangle(px - ps, py - ps, px + ps, py + ps);
                break;
            case TPlotStyle::LineSquares:
            case TPlotStyle::LineOpenSquares:
                c.lineTo(px, py);
                c.rectangle(px - ps, py - ps, px + ps, py + ps);
                c.moveTo(px, py);
                break;
            }
        } else {
            c.moveTo(px, py);
        }
        // Bars are drawn for every point; the next segment starts at the bar's end.
        if (FwaveType == 1) {
            if (py <= half) {
                c.moveTo(px, py);
                c.lineTo(px, half);
            } else {
                c.moveTo(px, half);
                c.lineTo(px, py);
            }
        } else if (FwaveType == 2) {
            c.moveTo(px, py);
            c.lineTo(px, 2 * half);
        }
    }
    c.setPenWidth(savedWidth);
}

void CLFFt::DrawAllPlots() {
    if (!controlVisible()) return;
    plotPage.Clear(m_Color);
    // Grid and ticks stand at the same positions: worked out once.
    const GridPositions grid = gridPositions();
    drawGrid(grid);
    drawTicks(grid);
    DrawAxis();
    for (const TPlotListMember& m : plotList)
        DrawOnePlot(&m);
    UpdatePaintPage(&plotPage);
}

bool CLFFt::SetPlotWidth(int width) {
    // Only the image changes (keeping its pixels where they overlap); the
    // page's rectangles stay.
    const int h = plotPage.bitmap.height();
    plotPage.bitmap = width > 0 && h > 0 ? plotPage.bitmap.copy(0, 0, width, h) : QImage();
    return true;
}
