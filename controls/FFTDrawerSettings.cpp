// The plot component's settings: limit upkeep, autoscale, the property
// setters and the per-plot queries and changes.
#include "controls/FFTDrawer.h"

#include <algorithm>
#include <cmath>

// ---- Limit upkeep -----------------------------------------------------------------

void CLFFt::CalculateLogMaxMin() {
    // `!(v > 0)` also catches NaN, which counts as not positive.
    if (m_XAxisFormat == TAxisFormat::Log) {
        // A non-positive or NaN upper limit is set to 10 first, so the lower one can then be set
        // to a tenth of it. Example: XMax -5 and XMin 0 become 10 and 1, with logs 1 and 0. The
        // logs are refreshed only while the axis is logarithmic; in linear mode they keep their
        // earlier values.
        if (!(m_XMax > 0)) m_XMax = 10;
        if (!(m_XMin > 0)) m_XMin = 0.1 * m_XMax;
        logXMax = std::log10(m_XMax);
        logXMin = std::log10(m_XMin);
    }
    if (m_YAxisFormat == TAxisFormat::Log) {
        if (!(m_YMax > 0)) m_YMax = 10;
        // Y gets a hundredth instead of X's tenth, so two decades show. Example: YMax 10 and YMin
        // 0 become 10 and 0.1, with logs 1 and -1.
        if (!(m_YMin > 0)) m_YMin = 0.01 * m_YMax;
        logYMax = std::log10(m_YMax);
        logYMin = std::log10(m_YMin);
    }
}

// Both axes are checked on every call. Linear equal limits move the max up by 1 (5,5 becomes 5,6);
// log equal limits make the max ten times the min (2,2 becomes 2,20). A log pair of 0 and 0 stays
// equal here and is repaired only by the CalculateLogMaxMin that callers run next, giving 10 and 1
// for X.
void CLFFt::CompareMaxMin() {
    // Only exactly equal limits are moved apart; inverted limits stay and the
    // plot is drawn mirrored.
    if (m_YMax == m_YMin) m_YMax = m_YAxisFormat == TAxisFormat::Linear ? m_YMax + 1 : m_YMin * 10;
    if (m_XMax == m_XMin) m_XMax = m_XAxisFormat == TAxisFormat::Linear ? m_XMax + 1 : m_XMin * 10;
}

// All four limits are stored before the check. Setting them one by one can push a momentarily
// equal pair apart: with linear limits 0..1, SetXMin(1) alone already turns XMax into 2.
void CLFFt::SetXYMinMax(double xMin, double xMax, double yMin, double yMax) {
    m_XMin = xMin;
    m_XMax = xMax;
    m_YMin = yMin;
    m_YMax = yMax;
    CompareMaxMin();
    CalculateLogMaxMin();
    if (m_AutoRedraw) DrawPlotsAndLabels();
}

// Setting a limit equal to the other one moves the max. Example: linear XMin 3 and SetXMax(3)
// leave XMax at 4. Autoscale is not consulted, so a later FindXMaxMin with autoscale on overwrites
// the value.
void CLFFt::SetXMax(double value) {
    m_XMax = value;
    CompareMaxMin();
    CalculateLogMaxMin();
    if (m_AutoRedraw) DrawPlotsAndLabels();
}

void CLFFt::SetXMin(double value) {
    m_XMin = value;
    CompareMaxMin();
    CalculateLogMaxMin();
    if (m_AutoRedraw) DrawPlotsAndLabels();
}

void CLFFt::SetYMax(double value) {
    m_YMax = value;
    CompareMaxMin();
    CalculateLogMaxMin();
    if (m_AutoRedraw) DrawPlotsAndLabels();
}

void CLFFt::SetYMin(double value) {
    m_YMin = value;
    CompareMaxMin();
    CalculateLogMaxMin();
    if (m_AutoRedraw) DrawPlotsAndLabels();
}

void CLFFt::SetXAxisFormat(TAxisFormat value) {
    m_XAxisFormat = value;
    // FindXMaxMin acts only with autoscale on, and then already applies CalculateLogMaxMin for the
    // new format. This repair differs from that one: a non-positive max resets both limits to 10
    // and 1, even when the min was positive.
    FindXMaxMin();
    if (value == TAxisFormat::Log) {
        if (!(m_XMax > 0)) {
            m_XMax = 10;
            m_XMin = 1;
        } else if (!(m_XMin > 0)) {
            m_XMin = 0.1 * m_XMax;
        }
    }
    // The logs are computed in either format. In linear mode, non-positive limits give infinite or
    // NaN logs, which a switch back to log recomputes.
    logXMin = std::log10(m_XMin);
    logXMax = std::log10(m_XMax);
    if (m_AutoRedraw) DrawPlotsAndLabels();
}

void CLFFt::SetYAxisFormat(TAxisFormat value) {
    m_YAxisFormat = value;
    FindYMaxMin();
    if (value == TAxisFormat::Log) {
        if (!(m_YMax > 0)) {
            m_YMax = 10;
            m_YMin = 1;
        } else if (!(m_YMin > 0)) {
            // Without autoscale, a tenth is used here, not the hundredth of CalculateLogMaxMin.
            // Example: YMax 100 and YMin 0 give 10 here, but 1 when autoscale ran first.
            m_YMin = 0.1 * m_YMax;
        }
    }
    logYMin = std::log10(m_YMin);
    logYMax = std::log10(m_YMax);
    if (m_AutoRedraw) DrawPlotsAndLabels();
}

namespace {
// The smallest and largest finite value over every plot's X or Y values.
// Infinities (the level of an empty spectrum bin) and NaN have no place on a
// scale: a limit made of them would put every point at one edge. Without
// any finite value the range stays unset.
bool finiteRange(const TPlotList& list, bool x, double& lo, double& hi) {
    bool any = false;
    for (const TPlotListMember& m : list)
        for (double v : x ? m.xData : m.yData) {
            // Example: values {inf, 3, NaN, -2} skip inf and NaN; 3 sets both lo and hi, and -2
            // then lowers lo, giving -2..3. With no finite value, lo and hi are left untouched and
            // false is returned.
            if (!std::isfinite(v)) continue;
            if (!any || v > hi) hi = v;
            if (!any || v < lo) lo = v;
            any = true;
        }
    return any;
}
} // namespace

void CLFFt::FindXMaxMin() {
    // With autoscale off, the limits stay exactly as the setters left them.
    if (!m_XAutoScale) return;
    if (!finiteRange(plotList, true, m_XMin, m_XMax)) {
        // With no finite data the range is -1..1. In log mode, CalculateLogMaxMin then lifts the
        // min to 0.1, making the range 0.1..1.
        m_XMax = 1;
        m_XMin = -1;
    }
    // If every point has one value, lo equals hi. Example: all 5 gives 5..6 in linear and 5..50 in
    // log.
    CompareMaxMin();
    CalculateLogMaxMin();
}

void CLFFt::FindYMaxMin() {
    if (!m_YAutoScale) return;
    if (!finiteRange(plotList, false, m_YMin, m_YMax)) {
        m_YMax = 1;
        m_YMin = -1;
    }
    CompareMaxMin();
    CalculateLogMaxMin();
}

// ---- Property setters ----------------------------------------------------------------

void CLFFt::SetAxisColor(TColor value) {
    m_AxisColor = value;
    // The axis is drawn regardless of m_AutoRedraw, unlike the other setters.
    DrawAxis();
}

void CLFFt::SetAxisStyle(TAxisStyle value) {
    m_AxisStyle = value;
    if (m_AutoRedraw) DrawPlotsAndLabels();
}

void CLFFt::SetShowXLabel(bool value) {
    m_ShowXLabel = value;
    // The page layout is recomputed even with AutoRedraw off; only the drawing waits.
    ResizePaintPage();
    if (m_AutoRedraw) Redraw();
}

void CLFFt::SetShowYLabel(bool value) {
    m_ShowYLabel = value;
    ResizePaintPage();
    if (m_AutoRedraw) Redraw();
}

void CLFFt::SetXLabelFormat(TStringFloatFormat value) {
    m_XLabelFormat = value;
    // Calls SetShowXLabel with the current flag to get the same resize and redraw.
    SetShowXLabel(m_ShowXLabel);
}

void CLFFt::SetXLabelPrecision(int value) {
    m_XLabelPrecision = value;
    SetShowXLabel(m_ShowXLabel);
}

void CLFFt::SetXLabelDigits(int value) {
    m_XLabelDigits = value;
    SetShowXLabel(m_ShowXLabel);
}

void CLFFt::SetYLabelFormat(TStringFloatFormat value) {
    m_YLabelFormat = value;
    SetShowYLabel(m_ShowYLabel);
}

void CLFFt::SetYLabelPrecision(int value) {
    m_YLabelPrecision = value;
    SetShowYLabel(m_ShowYLabel);
}

void CLFFt::SetYLabelDigits(int value) {
    m_YLabelDigits = value;
    SetShowYLabel(m_ShowYLabel);
}

void CLFFt::SetShowCoordinates(bool value) {
    m_ShowCoordinates = value;
    // With the control hidden or AutoRedraw off, only the flag is stored.
    if (controlVisible() && m_AutoRedraw) {
        coordPage.Clear(m_Color);
        UpdatePaintPage(&coordPage);
        DrawAllPlots();
    }
}

void CLFFt::SetYAutoScale(bool value) {
    m_YAutoScale = value;
    // Turning autoscale on rescans the data at once; turning it off keeps the current limits,
    // because FindYMaxMin returns early.
    FindYMaxMin();
    if (m_AutoRedraw) DrawPlotsAndLabels();
}

void CLFFt::SetXAutoScale(bool value) {
    m_XAutoScale = value;
    FindXMaxMin();
    if (m_AutoRedraw) DrawPlotsAndLabels();
}

void CLFFt::SetPointSize(int value) {
    // Example: 0 becomes 1 and 25 becomes 10.
    m_PointSize = std::clamp(value, 1, 10);
    if (m_AutoRedraw) DrawAllPlots();
}

void CLFFt::SetShowHorzGrid(bool value) {
    m_ShowHorzGrid = value;
    if (m_AutoRedraw) DrawAllPlots();
}

void CLFFt::SetShowVertGrid(bool value) {
    m_ShowVertGrid = value;
    if (m_AutoRedraw) DrawAllPlots();
}

void CLFFt::SetShowHorzTicks(bool value) {
    m_ShowHorzTicks = value;
    if (m_AutoRedraw) DrawAllPlots();
}

void CLFFt::SetShowVertTicks(bool value) {
    m_ShowVertTicks = value;
    if (m_AutoRedraw) DrawAllPlots();
}

void CLFFt::SetVertTickLength(int value) {
    // Vertical ticks are bounded by the control's current height, horizontal ticks by its width.
    m_VertTickLength = std::min(std::max(value, 0), height());
    if (m_AutoRedraw) DrawAllPlots();
}

void CLFFt::SetHorzTickLength(int value) {
    m_HorzTickLength = std::min(std::max(value, 0), width());
    if (m_AutoRedraw) DrawAllPlots();
}

void CLFFt::SetNumHorzGrid(int value) {
    // A negative count becomes 0.
    m_NumHorzGrid = std::max(value, 0);
    if (m_AutoRedraw) DrawPlotsAndLabels();
}

void CLFFt::SetNumVertGrid(int value) {
    m_NumVertGrid = std::max(value, 0);
    if (m_AutoRedraw) DrawPlotsAndLabels();
}

void CLFFt::SetGridColor(TColor value) {
    m_GridColor = value;
    if (m_AutoRedraw) DrawAllPlots();
}

void CLFFt::SetAutoRedraw(bool value) {
    m_AutoRedraw = value;
    // Turning AutoRedraw on draws at once everything that was deferred; turning it off only stores
    // the flag.
    if (value) Redraw();
}

void CLFFt::SetShowXTitle(bool value) {
    m_ShowXTitle = value;
    ResizePaintPage();
    if (m_AutoRedraw) Redraw();
}

void CLFFt::SetShowYTitle(bool value) {
    m_ShowYTitle = value;
    ResizePaintPage();
    if (m_AutoRedraw) Redraw();
}

void CLFFt::SetShowPlotTitle(bool value) {
    m_ShowPlotTitle = value;
    ResizePaintPage();
    if (m_AutoRedraw) Redraw();
}

void CLFFt::SetXTitle(const QString& value) {
    m_XTitle = value;
    // Unlike SetYTitle, the X and plot titles do not resize the page before drawing.
    if (m_AutoRedraw) DrawTitles();
}

void CLFFt::SetPlotTitle(const QString& value) {
    m_PlotTitle = value;
    if (m_AutoRedraw) DrawTitles();
}

void CLFFt::SetYTitle(const QString& value) {
    m_YTitle = value;
    ResizePaintPage();
    if (m_AutoRedraw) DrawTitles();
}

void CLFFt::SetPlotTitleFont(const CanvasFont& value) {
    m_PlotTitleFont = value;
    plotTitlePage.SetFont(m_PlotTitleFont);
    ResizePaintPage();
    if (m_AutoRedraw) Redraw();
}

void CLFFt::SetAxisTitleFont(const CanvasFont& value) {
    m_AxisTitleFont = value;
    xTitlePage.SetFont(m_AxisTitleFont);
    yTitlePage.SetFont(m_AxisTitleFont);
    ResizePaintPage();
    if (m_AutoRedraw) Redraw();
}

void CLFFt::SetAxisLabelFont(const CanvasFont& value) {
    m_AxisLabelFont = value;
    xLabelPage.SetFont(m_AxisLabelFont);
    yLabelPage.SetFont(m_AxisLabelFont);
    ResizePaintPage();
    if (m_AutoRedraw) Redraw();
}

void CLFFt::SetMouseCoordFont(const CanvasFont& value) {
    m_MouseCoordFont = value;
    coordPage.SetFont(m_MouseCoordFont);
    ResizePaintPage();
    if (m_AutoRedraw) DrawPlotsAndLabels();
}

void CLFFt::setIsDrawLRSmallBlock(bool value) {
    // The plot page is pushed only on a real change, and nothing is redrawn.
    if (value == m_dp_isNeedLRSmallBlock) return;
    m_dp_isNeedLRSmallBlock = value;
    UpdatePaintPage(&plotPage);
}

void CLFFt::SetFwaveType(quint8 value) {
    // Stored without a redraw; the bar mode takes effect at the next DrawOnePlot.
    if (value != FwaveType) FwaveType = value;
}

// ---- Per-plot operations --------------------------------------------------------------

bool CLFFt::SetPlotColor(TColor colour, int plotId) {
    // An unknown id returns false. The plot is drawn over the current page without clearing it,
    // regardless of AutoRedraw, and RedrawScreen then pushes the pages.
    TPlotListMember* m = plotList.Find(plotId);
    if (!m) return false;
    m->color = colour;
    DrawOnePlot(m);
    RedrawScreen();
    return true;
}

bool CLFFt::SetPlotStyle(TPlotStyle style, int plotId) {
    TPlotListMember* m = plotList.Find(plotId);
    if (!m) return false;
    m->style = style;
    // A new shape needs the old one cleared, so the whole page is redrawn, but only with
    // AutoRedraw on.
    if (m_AutoRedraw) DrawAllPlots();
    return true;
}

bool CLFFt::GetPlotColor(TColor& colour, int plotId) const {
    const TPlotListMember* m = plotList.Find(plotId);
    if (!m) return false;
    colour = m->color;
    return true;
}

bool CLFFt::GetPlotStyle(TPlotStyle& style, int plotId) const {
    const TPlotListMember* m = plotList.Find(plotId);
    if (!m) return false;
    style = m->style;
    return true;
}

bool CLFFt::GetPlotNumPoints(int& count, int plotId) const {
    const TPlotListMember* m = plotList.Find(plotId);
    if (!m) return false;
    count = m->numPoints;
    return true;
}

bool CLFFt::GetPlotX(std::vector<double>& out, int plotId) const {
    const TPlotListMember* m = plotList.Find(plotId);
    if (!m) return false;
    // out is replaced by a copy of the whole X vector.
    out = m->xData;
    return true;
}

bool CLFFt::GetPlotY(std::vector<double>& out, int plotId) const {
    const TPlotListMember* m = plotList.Find(plotId);
    if (!m) return false;
    out = m->yData;
    return true;
}

void CLFFt::RedrawScreen() {
    // Only pages that are currently shown are pushed; the right margin and plot pages always are.
    // Nothing is drawn here.
    if (m_ShowXLabel) UpdatePaintPage(&xLabelPage);
    if (m_ShowXTitle) UpdatePaintPage(&xTitlePage);
    if (m_ShowYLabel) UpdatePaintPage(&yLabelPage);
    if (m_ShowYTitle) UpdatePaintPage(&yTitlePage);
    if (m_ShowPlotTitle) UpdatePaintPage(&plotTitlePage);
    UpdatePaintPage(&rightMarginPage);
    UpdatePaintPage(&plotPage);
}

void CLFFt::Change() {
    // The callback runs only when one is set.
    if (OnChange) OnChange(this);
}
