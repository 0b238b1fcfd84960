// The plot component's pages: layout from text metrics, axis lines, grid,
// ticks, labels, titles, copying pages to the screen image and the full paint.
#include "controls/FFTDrawer.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// The fixed X captions: position on the 0..1024 log-frequency scale
// (trunc(log10(f) * 1024 / log10(24000))) and text.
struct XCaption {
    double position;
    const char* text;
};
constexpr XCaption kXCaptions[] = {
    {302, "19.7Hz"}, {471, "100Hz"}, {701, "1KHz"}, {935, "10KHz"}, {1006, "20KHz"}};

// Widest text of pi * 10^e, e = -100..100, in a format: the room a label of
// any magnitude needs.
int widestSample(const Canvas& c, const QString& prefix, TStringFloatFormat format, int precision,
                 int digits) {
    int widest = 0;
    for (int e = -100; e <= 100; ++e) {
        const QString s =
            prefix + floatToStrF(std::numbers::pi * std::pow(10.0, e), format, precision, digits);
        widest = std::max(widest, c.textWidth(s));
    }
    return widest;
}

// Log grids walk whole decades between two finite logarithms.
bool finiteLogs(double lo, double hi) {
    return std::isfinite(lo) && std::isfinite(hi);
}
} // namespace

// ---- Layout --------------------------------------------------------------------------

void CLFFt::ResizePaintPage() {
    const int W = width();
    const int H = height();
    int left = -30;
    int yTitleRight = 0;
    int plotTop = 0;
    int plotBottom = H;
    int xLabelBottom = H;

    if (m_ShowXLabel) {
        xLabelPage.SetFont(m_AxisLabelFont);
        const QString s = floatToStrF(m_XMin, m_XLabelFormat, m_XLabelPrecision, m_XLabelDigits);
        plotBottom = truncPx(plotBottom - 1.2 * xLabelPage.canvas.textHeight(s));
    }
    if (m_ShowXTitle) {
        xTitlePage.SetFont(m_AxisTitleFont);
        const int t = xTitlePage.canvas.textHeight(m_XTitle);
        plotBottom -= 2 * t;
        xLabelBottom -= 2 * t;
    }
    if (m_ShowYLabel) {
        yLabelPage.SetFont(m_AxisLabelFont);
        const int w = widestSample(yLabelPage.canvas, QString(), m_XLabelFormat,
                                   std::max(m_XLabelPrecision, m_YLabelPrecision),
                                   std::max(m_XLabelDigits, m_YLabelDigits));
        left += w + 4;
    }
    if (m_ShowYTitle) {
        yTitlePage.SetFont(m_AxisTitleFont);
        const int t = yTitlePage.canvas.textHeight(m_YTitle);
        left += 2 * t;
        yTitleRight += 2 * t;
    }
    if (m_ShowPlotTitle) {
        plotTitlePage.SetFont(m_PlotTitleFont);
        plotTop += 2 * plotTitlePage.canvas.textHeight(m_PlotTitle);
    }
    if (m_ShowCoordinates) {
        coordPage.SetFont(m_MouseCoordFont);
        const QString prefix = QStringLiteral("x = ");
        const int coordWidth = widestSample(coordPage.canvas, prefix, m_YLabelFormat,
                                            m_YLabelPrecision, m_YLabelDigits);
        const int coordTextHeight = coordPage.canvas.textHeight(prefix);
        coordPage.SetBounds(W - 5 - coordWidth, plotTop + 4, W - 5,
                            plotTop + 2 * coordTextHeight + 12);
    }
    if (plotTop < plotBottom && left < W) {
        plotPage.SetBounds(left, plotTop, W - 10, plotBottom);
        xLabelPage.SetBounds(left, plotBottom, W - 10, xLabelBottom);
        xTitlePage.SetBounds(left, xLabelBottom, W - 10, H);
        yLabelPage.SetBounds(yTitleRight, plotTop, left, H);
        yTitlePage.SetBounds(0, plotTop, yTitleRight, H);
        plotTitlePage.SetBounds(0, 0, W - 10, plotTop);
        rightMarginPage.SetBounds(W - 10, 0, W, H);
    }
    // Too small for its parts: switch them off for good and lay out again.
    // Each pass switches parts off, so this ends.
    if (plotTop > plotBottom && (m_ShowPlotTitle || m_ShowXLabel || m_ShowXTitle)) {
        m_ShowPlotTitle = false;
        m_ShowXLabel = false;
        m_ShowXTitle = false;
        ResizePaintPage();
    }
    if (left > W && (m_ShowYLabel || m_ShowYTitle)) {
        m_ShowYLabel = false;
        m_ShowYTitle = false;
        ResizePaintPage();
    }
}

// ---- Screen image ---------------------------------------------------------------------

bool CLFFt::controlVisible() const {
    return !(testAttribute(Qt::WA_WState_ExplicitShowHide) && testAttribute(Qt::WA_WState_Hidden));
}

void CLFFt::ensureScreen() {
    if (m_screen.size() == size()) return;
    m_screen = QImage(size().expandedTo(QSize(0, 0)), QImage::Format_RGB32);
    if (!m_screen.isNull()) m_screen.fill(m_screenCanvas.resolve(m_Color));
    m_screenStale = true;
}

void CLFFt::copyToScreen(const TPaintPage& page) {
    ensureScreen();
    if (page.bitmap.isNull()) return;
    const PageRect& s = page.srcRect;
    const PageRect& d = page.destRect;
    const QRect onScreen(d.left, d.top, d.right - d.left, d.bottom - d.top);
    m_screenCanvas.copyRect(onScreen, page.bitmap,
                            QRect(s.left, s.top, s.right - s.left, s.bottom - s.top));
    showScreen(onScreen);
}

void CLFFt::showScreen(const QRect& area) {
    // A full paint shows the whole image when it has composed it.
    if (m_composing) return;
    // The owner's handler runs inside a paint: what it changes is shown in
    // that paint, at once, as the rest of the picture was.
    if (m_inPaintHandler) {
        QPainter p(this);
        p.drawImage(area, m_screen, area);
        return;
    }
    update(area);
}

void CLFFt::UpdatePaintPage(TPaintPage* page) {
    if (!page) return;
    BlockPaint();
    if (m_dp_isNeedLRSmallBlock) DrawQBlock(m_dp_ActiveBlock);
    copyToScreen(*page);
}

void CLFFt::compose() {
    const QScopedValueRollback composing(m_composing, true);
    ensureScreen();
    if (width() != lastWidth || height() != lastHeight) {
        lastWidth = width();
        lastHeight = height();
        ResizePaintPage();
    }
    Redraw();
    BlockPaint();
    m_screenStale = false;
}

void CLFFt::Paint() {
    compose();
    if (m_inPaintHandler) {
        // Called by the owner's handler inside a paint, which runs the
        // handler once: the new picture is shown in that paint.
        showScreen(rect());
        return;
    }
    // The picture reaches the screen in a paint of its own, and that paint
    // runs the handler. Where no paint can follow (the plot hidden, or wholly
    // outside its parent's view) this Paint is the whole paint and runs the
    // handler itself.
    if (isVisible() && !visibleRegion().isEmpty())
        update();
    else if (OnPaint)
        OnPaint(this);
}

void CLFFt::paintEvent(QPaintEvent* event) {
    // A current screen image is shown as it is, which is what a full paint
    // would give.
    if (m_screenStale || m_screen.size() != size()) compose();
    {
        QPainter p(this);
        p.drawImage(event->rect(), m_screen, event->rect());
    }
    // Once in every paint, after the picture, so the handler can draw over it.
    if (OnPaint) {
        const QScopedValueRollback inHandler(m_inPaintHandler, true);
        OnPaint(this);
    }
}

void CLFFt::resizeEvent(QResizeEvent*) {
    // The next paint lays the pages out for the new size.
    m_screenStale = true;
}

void CLFFt::setColor(TColor c) {
    if (c == m_Color) return;
    m_Color = c;
    m_screenStale = true;
    update();
}

void CLFFt::showEvent(QShowEvent*) {
    // While hidden nothing reached the plot page: the first paint after
    // showing draws everything again.
    m_screenStale = true;
}

// ---- Clearing and composing ----------------------------------------------------------

void CLFFt::ClearPlot() {
    if (m_ShowXLabel) xLabelPage.Clear(m_Color);
    if (m_ShowXTitle) xTitlePage.Clear(m_Color);
    if (m_ShowYLabel) yLabelPage.Clear(m_Color);
    if (m_ShowYTitle) yTitlePage.Clear(m_Color);
    if (m_ShowPlotTitle) plotTitlePage.Clear(m_Color);
    rightMarginPage.Clear(m_Color);
    plotPage.Clear(m_Color);
}

void CLFFt::DrawPlotsAndLabels() {
    DrawAllPlots();
    DrawXAxisLabels();
    DrawYAxisLabels();
}

void CLFFt::Redraw() {
    DrawPlotsAndLabels();
    DrawTitles();
}

// ---- Axis lines, grid and ticks --------------------------------------------------------

void CLFFt::DrawAxis() {
    if (!controlVisible()) return;
    Canvas& c = plotPage.canvas;
    const int pw = plotPage.width();
    const int ph = plotPage.height();
    c.setPenColor(m_AxisColor);
    c.setBrushStyle(Canvas::BrushStyle::Solid);
    c.setBrushColor(m_AxisColor);
    const bool box = m_AxisStyle == TAxisStyle::Box || m_AxisStyle == TAxisStyle::CenteredBox;
    const bool centred =
        m_AxisStyle == TAxisStyle::Centered || m_AxisStyle == TAxisStyle::CenteredBox;
    if (box) c.frameRect(0, 0, pw, ph);
    if (centred) {
        if (m_YMax != m_YMin) {
            const int y0 = truncPx(ScreenY(0));
            c.moveTo(0, y0);
            c.lineTo(pw, y0);
        }
        if (m_XMax != m_XMin) {
            const int x0 = truncPx(ScreenX(0));
            c.moveTo(x0, 0);
            c.lineTo(x0, ph);
        }
    }
    if (m_AxisStyle == TAxisStyle::LB) {
        c.moveTo(0, 0);
        c.lineTo(0, ph - 1);
        c.lineTo(pw, ph - 1);
    }
}

void CLFFt::GridAxis::mark(int position) {
    if (position >= 0 && position < int(drawn.size())) drawn[size_t(position)] = 1;
}

std::vector<int> CLFFt::GridAxis::positions() const {
    std::vector<int> out;
    for (size_t i = 0; i < drawn.size(); ++i)
        if (drawn[i]) out.push_back(int(i));
    return out;
}

void CLFFt::logGridLines(double logMin, double logMax, int num, bool horizontal,
                         GridAxis& axis) const {
    if (!finiteLogs(logMin, logMax)) return;
    const int extent = int(axis.drawn.size());
    // More intermediate lines than pixels cannot be told apart, and a count
    // near the int limit would loop for a very long time: decades only then.
    const bool intermediates = num <= extent;
    const auto map = [&](double v) {
        ++axis.mapped;
        return truncPx(horizontal ? ScreenY(v) : ScreenX(v));
    };
    // Where a line falls: its pixel on the page, or one of the two sides off it.
    const auto band = [&](int p) { return std::clamp(p, -1, extent); };
    for (int d = int(std::floor(logMin)); d < logMax; ++d) {
        const double lo = std::pow(10.0, d);
        const double hi = std::pow(10.0, d + 1);
        axis.mark(map(lo));
        if (!intermediates || num < 1) continue;
        const auto at = [&](int m) { return band(map(lo + m * (hi - lo) / (num + 1))); };
        // The intermediate lines move monotonically across the page with m,
        // and many fall on one pixel (or off the page) when a decade is
        // narrow: each run of lines on one pixel is found by a doubling
        // search and a bisection, so the cost follows the pixels, not the
        // count (about 2 log2(num) positions per pixel line).
        const int lastBand = at(num);
        int m = 1;
        while (m <= num) {
            const int b = at(m);
            axis.mark(b);
            if (b == lastBand) break; // the rest of the decade lands on the same pixel
            int same = m, differs = num;
            for (int step = 1; same + step < differs; step *= 2) {
                if (at(same + step) != b) {
                    differs = same + step;
                    break;
                }
                same += step;
                if (step > (num - same) / 2) break;
            }
            while (differs - same > 1) {
                const int mid = same + (differs - same) / 2;
                if (at(mid) == b)
                    same = mid;
                else
                    differs = mid;
            }
            m = differs;
        }
    }
}

CLFFt::GridPositions CLFFt::gridPositions() const {
    GridPositions g;
    const int pw = std::max(plotPage.width(), 0);
    const int ph = std::max(plotPage.height(), 0);
    // A line off the page draws nothing, and two lines on one pixel row or
    // column draw the same pixels as one: each is kept once, so the lines
    // drawn are bounded by the page size whatever the counts and limits.
    g.rows.drawn.assign(size_t(ph), 0);
    g.cols.drawn.assign(size_t(pw), 0);
    if (m_YAxisFormat == TAxisFormat::Linear) {
        if (m_NumHorzGrid <= ph)
            for (int k = 1; k <= m_NumHorzGrid; ++k) {
                ++g.rows.mapped;
                g.rows.mark(truncPx(ScreenY(m_YMin + k * (m_YMax - m_YMin) / (m_NumHorzGrid + 1))));
            }
    } else {
        logGridLines(logYMin, logYMax, m_NumHorzGrid, true, g.rows);
    }
    if (m_XAxisFormat == TAxisFormat::Linear) {
        // The frequency grid: 10, 20, ... 90, 100, 200, ... Hz on the
        // log-frequency scale of the FFT size and sample rate.
        const double scale = 256.0 * (int(FFTNuimber) + 1);
        const double reference = std::log10(24000.0 * (int(SampleRate) + 1));
        for (int i = 1; i <= 14; ++i)
            for (int j = 1; j <= 10; ++j) {
                const double f = j * std::pow(10.0, i);
                ++g.cols.mapped;
                g.cols.mark(truncPx(ScreenX(scale * std::log10(f) / reference)));
            }
    } else {
        logGridLines(logXMin, logXMax, m_NumVertGrid, false, g.cols);
    }
    return g;
}

void CLFFt::DrawGrid() {
    drawGrid(gridPositions());
}

void CLFFt::DrawTicks() {
    drawTicks(gridPositions());
}

void CLFFt::drawGrid(const GridPositions& g) {
    Canvas& c = plotPage.canvas;
    const int pw = plotPage.width();
    const int ph = plotPage.height();
    c.setPenColor(m_GridColor);
    if (m_ShowHorzGrid)
        for (int y : g.rows.positions()) {
            c.moveTo(0, y);
            c.lineTo(pw, y);
        }
    if (m_ShowVertGrid)
        for (int x : g.cols.positions()) {
            c.moveTo(x, 0);
            c.lineTo(x, ph);
        }
}

void CLFFt::drawTicks(const GridPositions& g) {
    Canvas& c = plotPage.canvas;
    const int ph = plotPage.height();
    c.setPenColor(m_AxisColor);
    if (m_ShowHorzTicks)
        for (int y : g.rows.positions()) {
            c.moveTo(0, y);
            c.lineTo(m_HorzTickLength, y);
        }
    if (m_ShowVertTicks) {
        // Linear ticks reach two pixels further than log ones.
        const int top = m_XAxisFormat == TAxisFormat::Linear ? ph - m_VertTickLength - 2
                                                             : ph - m_VertTickLength;
        for (int x : g.cols.positions()) {
            c.moveTo(x, ph);
            c.lineTo(x, top);
        }
    }
}

// ---- Labels and titles -------------------------------------------------------------------

void CLFFt::DrawXAxisLabels() {
    if (!m_ShowXLabel) return;
    xLabelPage.Clear(m_Color);
    xLabelPage.SetFont(m_AxisLabelFont);
    Canvas& c = xLabelPage.canvas;
    for (const XCaption& cap : kXCaptions) {
        const QString text = QString::fromLatin1(cap.text);
        const double sx = ScreenX(cap.position);
        c.textOut(truncPx(sx - 0.5 * c.textWidth(text)), 1, text);
    }
    UpdatePaintPage(&xLabelPage);
}

void CLFFt::DrawYAxisLabels() {
    if (!m_ShowYLabel) return;
    yLabelPage.Clear(m_Color);
    yLabelPage.SetFont(m_AxisLabelFont);
    Canvas& c = yLabelPage.canvas;
    const int pageWidth = yLabelPage.width();
    const int ph = plotPage.height();
    const auto label = [&](double v, auto yOf) {
        const QString text = floatToStrF(v, m_YLabelFormat, m_YLabelPrecision, m_YLabelDigits) +
                             QStringLiteral("dB");
        const int th = c.textHeight(text);
        c.textOut(pageWidth - c.textWidth(text) - 2, yOf(th), text);
    };
    if (m_YAxisFormat == TAxisFormat::Linear) {
        label(m_YMax, [](int) { return 0; });
        label(m_YMin, [&](int th) { return truncPx(ScreenY(m_YMin) - th); });
        if (m_NumHorzGrid <= std::max(ph, 0))
            for (int k = 1; k <= m_NumHorzGrid; ++k) {
                const double v = m_YMin + k * (m_YMax - m_YMin) / (m_NumHorzGrid + 1);
                label(v, [&](int th) { return truncPx(ScreenY(v) - th / 2); });
            }
    } else if (finiteLogs(logYMin, logYMax)) {
        // The lowest grid decade carries no label.
        for (int d = int(std::floor(logYMin)) + 1; d < logYMax; ++d) {
            const double v = std::pow(10.0, d);
            label(v, [&](int th) { return truncPx(ScreenY(v) - th / 2); });
        }
    }
    UpdatePaintPage(&yLabelPage);
}

void CLFFt::DrawTitles() {
    if (m_ShowPlotTitle) {
        plotTitlePage.Clear(m_Color);
        plotTitlePage.SetFont(m_PlotTitleFont);
        Canvas& c = plotTitlePage.canvas;
        const int th = c.textHeight(m_PlotTitle);
        const int tw = c.textWidth(m_PlotTitle);
        c.textOut((plotPage.width() - tw) / 2 + plotPage.destRect.left,
                  plotTitlePage.height() - (3 * th) / 2, m_PlotTitle);
        UpdatePaintPage(&plotTitlePage);
    }
    if (m_ShowXTitle) {
        xTitlePage.Clear(m_Color);
        xTitlePage.SetFont(m_AxisTitleFont);
        Canvas& c = xTitlePage.canvas;
        const int th = c.textHeight(m_XTitle);
        const int tw = c.textWidth(m_XTitle);
        c.textOut((xTitlePage.width() - tw) / 2, xTitlePage.height() - (3 * th) / 2, m_XTitle);
        UpdatePaintPage(&xTitlePage);
    }
    if (m_ShowYTitle) {
        yTitlePage.Clear(m_Color);
        yTitlePage.SetFont(m_AxisTitleFont);
        Canvas& c = yTitlePage.canvas;
        const int th = c.textHeight(m_YTitle);
        const int tw = c.textWidth(m_YTitle);
        // Written horizontally; the page, two text heights wide, clips the rest.
        c.textOut(th / 2, (plotPage.height() - tw) / 2, m_YTitle);
        UpdatePaintPage(&yTitlePage);
    }
    rightMarginPage.Clear(m_Color);
    UpdatePaintPage(&rightMarginPage);
}

void CLFFt::drawTextA(int fontSize, int x, int y, TColor colour, const char* text, int blockIndex) {
    Canvas& c = plotPage.canvas;
    const CanvasFont saved = c.font();
    CanvasFont f = saved;
    f.color = colour;
    f.font.setFamily(QStringLiteral("Arial"));
    // The page's face is sized in pixels, so it has no point size to fall
    // back on: a size of 0 or below keeps the current size as it is.
    if (fontSize > 0) f.font.setPointSize(fontSize);
    c.setFont(f);
    const int sx = truncPx(ScreenX(x));
    const int sy = truncPx(ScreenY(y));
    // The text has no background, and the brush stays clear afterwards.
    c.setBrushStyle(Canvas::BrushStyle::Clear);
    c.textOut(sx, sy, QString::fromLocal8Bit(text ? text : ""));
    c.setFont(saved);
    if (validBlock(blockIndex)) blockHidden[size_t(blockIndex)] = 0;
    UpdatePaintPage(&plotPage);
}
