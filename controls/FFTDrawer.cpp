// The plot component's model: the plot list, the pages, construction, copying
// and the operations that add, replace or remove plots.
#include "controls/FFTDrawer.h"

#include <algorithm>

// ---- TPlotList ---------------------------------------------------------------

TPlotList::TPlotList(const TPlotList& other) {
    for (const TPlotListMember& m : other.m_members)
        m_members.push_front(m);
}

TPlotList& TPlotList::operator=(const TPlotList& other) {
    if (this != &other) {
        TPlotList copy(other);
        m_members = std::move(copy.m_members);
    }
    return *this;
}

bool TPlotList::Add(const double* x, const double* y, int n, int plotId, TColor color,
                    TPlotStyle style) {
    // A missing array cannot be copied: the plot gets no points.
    if (n < 0 || !x || !y) n = 0;
    const auto count = size_t(n);
    if (TPlotListMember* m = Find(plotId)) {
        m->xData.assign(x, x + count);
        m->yData.assign(y, y + count);
        m->numPoints = n;
        return true;
    }
    TPlotListMember m;
    m.xData.assign(x, x + count);
    m.yData.assign(y, y + count);
    m.color = color;
    m.style = style;
    m.numPoints = n;
    m.plotId = plotId;
    m_members.push_front(std::move(m));
    return false;
}

void TPlotList::AppendList(const TPlotList& other) {
    // Adding to a list while walking it would visit the new members too, and
    // a replaced member's arrays would be read while they are rewritten: work
    // from a snapshot when the source is this list.
    if (&other == this) {
        const std::list<TPlotListMember> snapshot = m_members;
        for (const TPlotListMember& m : snapshot)
            Add(m.xData.data(), m.yData.data(), m.numPoints, m.plotId, m.color, m.style);
        return;
    }
    for (const TPlotListMember& m : other.m_members)
        Add(m.xData.data(), m.yData.data(), m.numPoints, m.plotId, m.color, m.style);
}

bool TPlotList::Remove(int plotId) {
    const auto it = std::find_if(m_members.begin(), m_members.end(),
                                 [plotId](const TPlotListMember& m) { return m.plotId == plotId; });
    if (it == m_members.end()) return false;
    m_members.erase(it);
    return true;
}

TPlotListMember* TPlotList::Find(int plotId) {
    for (TPlotListMember& m : m_members)
        if (m.plotId == plotId) return &m;
    return nullptr;
}

const TPlotListMember* TPlotList::Find(int plotId) const {
    for (const TPlotListMember& m : m_members)
        if (m.plotId == plotId) return &m;
    return nullptr;
}

// ---- TPaintPage --------------------------------------------------------------

void TPaintPage::SetBounds(int left, int top, int right, int bottom) {
    const int w = right - left;
    const int h = bottom - top;
    // A negative extent (a part switched off, a control narrower than its
    // margins) is held as an empty image: nothing is drawn on it or copied.
    if (w > 0 && h > 0) {
        if (bitmap.width() != w || bitmap.height() != h) {
            // A resized bitmap keeps its canvas settings, but not its pixels.
            bitmap = QImage(w, h, QImage::Format_RGB32);
            bitmap.fill(Qt::white);
        }
    } else {
        bitmap = QImage();
    }
    srcRect = PageRect{0, 0, w, h};
    destRect = PageRect{left, top, right, bottom};
}

void TPaintPage::Clear(TColor colour) {
    canvas.setBrushStyle(Canvas::BrushStyle::Solid);
    canvas.setBrushColor(colour);
    canvas.fillRect(srcRect.left, srcRect.top, srcRect.right, srcRect.bottom);
}

void TPaintPage::SetFont(const CanvasFont& font) {
    canvas.setFont(font);
}

void TPaintPage::Reset() {
    bitmap = QImage();
    destRect = PageRect{};
    srcRect = PageRect{};
    canvas = Canvas(&bitmap);
}

// ---- Construction and copying ---------------------------------------------------

CLFFt::CLFFt(QWidget* owner) : QWidget(owner) {
    // Moves without a button reach OnMouseMove too: the owner's coordinate
    // read-out follows the mouse.
    setMouseTracking(true);
    SetProperties();
    Initialize();
}

CLFFt::CLFFt(const CLFFt& source) : QWidget(source.parentWidget()) {
    // Not SetProperties: what AssignPlot does not copy keeps the values of a
    // new object and the paint box's own size and colour.
    setMouseTracking(true);
    resize(105, 105);
    blockType.fill(0);
    Initialize();
    // Drawing here only touches the images; the copy shows once it is painted.
    AssignPlot(&source);
}

CLFFt::~CLFFt() {
    CleanUp();
}

void CLFFt::SetProperties() {
    m_AutoRedraw = true;
    m_AxisColor = clLime;
    m_AxisStyle = TAxisStyle::CenteredBox;
    m_XAxisFormat = TAxisFormat::Linear;
    m_YAxisFormat = TAxisFormat::Linear;
    m_ShowXLabel = true;
    m_ShowYLabel = true;
    m_YAutoScale = false;
    m_XAutoScale = false;
    m_YMax = 30;
    m_YMin = -30;
    m_XMax = 1024;
    m_XMin = 278;
    m_ShowCoordinates = true;
    m_YLabelPrecision = 3;
    m_XLabelPrecision = 4;
    m_XLabelDigits = 2;
    m_YLabelDigits = 8;
    m_YLabelFormat = sffGeneral;
    m_XLabelFormat = sffGeneral;
    m_PointSize = 1;
    MouseControl = true;
    m_ShowVertGrid = true;
    m_ShowHorzGrid = true;
    m_ShowVertTicks = true;
    m_ShowHorzTicks = true;
    m_VertTickLength = 6;
    m_HorzTickLength = 6;
    m_NumVertGrid = 10;
    m_NumHorzGrid = 5;
    m_GridColor = clGreen;
    m_MouseX = 0;
    m_MouseY = 0;
    m_ShowXTitle = true;
    m_ShowYTitle = true;
    m_ShowPlotTitle = true;
    FFTNuimber = TFFTNumber::n2048;
    SampleRate = TSampleRate::n48000;
    m_dp_BlockNum = 10;
    m_dp_ActiveBlock = 0;
    m_dp_mon_OffsetX = 35;
    m_dp_mon_OffsetY = 26;
    m_dp_isNeedLRSmallBlock = true;
    panMode = zoomMode = selectMode = false;
    blockType.fill(1);
    blockX.fill(0);
    blockY.fill(0);
    blockHidden.fill(0);
    blockQIndex.fill(35);
    blockFillColor.fill(clBlack);
    blockFontColor.fill(clWhite);
    blockPenColor.fill(clBlue);
    resize(300, 250);
    m_Color = clBlack;
}

void CLFFt::Initialize() {
    plotList = TPlotList();
    for (TPaintPage* p : {&plotPage, &xLabelPage, &yLabelPage, &plotTitlePage, &xTitlePage,
                          &yTitlePage, &rightMarginPage, &coordPage})
        p->Reset();
    for (CanvasFont* f :
         {&m_PlotTitleFont, &m_AxisTitleFont, &m_AxisLabelFont, &m_MouseCoordFont}) {
        *f = CanvasFont();
        f->color = clLime;
    }
}

void CLFFt::CleanUp() {
    plotList = TPlotList();
    for (TPaintPage* p : {&plotPage, &xLabelPage, &yLabelPage, &plotTitlePage, &xTitlePage,
                          &yTitlePage, &rightMarginPage, &coordPage})
        p->Reset();
}

// ---- Plots ------------------------------------------------------------------------

bool CLFFt::FFTDraw(const double* x, const double* y, int n, int plotId, TColor color,
                    TPlotStyle style) {
    const bool replaced = plotList.Add(x, y, n, plotId, color, style);
    FindXMaxMin();
    FindYMaxMin();
    if (m_AutoRedraw) DrawPlotsAndLabels();
    return replaced;
}

bool CLFFt::FFTDraw(const double* y, int n, int plotId, TColor color, TPlotStyle style) {
    std::vector<double> x(size_t(std::max(n, 0)));
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = double(i);
    return FFTDraw(x.data(), y, n, plotId, color, style);
}

bool CLFFt::FFTDraw(const double* y, int n, double xStart, double xEnd, int plotId, TColor color,
                    TPlotStyle style) {
    std::vector<double> x(size_t(std::max(n, 0)));
    // One point has no spread: it sits at the start value.
    const double step = n > 1 ? (xEnd - xStart) / (n - 1) : 0.0;
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = double(i) * step + xStart;
    return FFTDraw(x.data(), y, n, plotId, color, style);
}

bool CLFFt::RemovePlot(int plotId) {
    if (!plotList.Remove(plotId)) return false;
    FindXMaxMin();
    FindYMaxMin();
    if (m_AutoRedraw) DrawPlotsAndLabels();
    return true;
}

void CLFFt::AssignPlot(const CLFFt* source) {
    if (!source) return;
    // The source's list is copied before this control's list is freed, so a
    // control given itself copies its own plots.
    TPlotList copy(source->plotList);
    if (source == this) {
        // Properties copied onto themselves change nothing but what
        // AssignPlotProperties sets on purpose; the fonts must survive CleanUp.
        const CanvasFont fonts[4] = {m_PlotTitleFont, m_AxisTitleFont, m_AxisLabelFont,
                                     m_MouseCoordFont};
        CleanUp();
        Initialize();
        m_PlotTitleFont = fonts[0];
        m_AxisTitleFont = fonts[1];
        m_AxisLabelFont = fonts[2];
        m_MouseCoordFont = fonts[3];
    } else {
        CleanUp();
        Initialize();
    }
    plotList = std::move(copy);
    AssignPlotProperties(source);
    FindXMaxMin();
    FindYMaxMin();
    ResizePaintPage();
    if (m_AutoRedraw) Redraw();
}

void CLFFt::AssignPlotData(const CLFFt* source) {
    if (!source) return;
    plotList = TPlotList(source->plotList);
    FindXMaxMin();
    FindYMaxMin();
    ResizePaintPage();
    if (m_AutoRedraw) Redraw();
}

void CLFFt::AppendPlotData(const CLFFt* source) {
    if (!source) return;
    plotList.AppendList(source->plotList);
    FindXMaxMin();
    FindYMaxMin();
    ResizePaintPage();
    if (m_AutoRedraw) Redraw();
}

void CLFFt::AssignPlotProperties(const CLFFt* source) {
    if (!source) return;
    const CLFFt& s = *source;
    m_AutoRedraw = s.m_AutoRedraw;
    m_AxisColor = s.m_AxisColor;
    m_AxisStyle = s.m_AxisStyle;
    m_XAxisFormat = s.m_XAxisFormat;
    m_YAxisFormat = s.m_YAxisFormat;
    m_ShowXLabel = s.m_ShowXLabel;
    m_ShowYLabel = s.m_ShowYLabel;
    m_ShowCoordinates = s.m_ShowCoordinates;
    m_YAutoScale = s.m_YAutoScale;
    m_XAutoScale = s.m_XAutoScale;
    m_YMax = s.m_YMax;
    m_YMin = s.m_YMin;
    m_XMax = s.m_XMax;
    m_XMin = s.m_XMin;
    m_YLabelPrecision = s.m_YLabelPrecision;
    m_XLabelPrecision = s.m_XLabelPrecision;
    m_XLabelDigits = s.m_XLabelDigits;
    m_YLabelDigits = s.m_YLabelDigits;
    m_YLabelFormat = s.m_YLabelFormat;
    m_XLabelFormat = s.m_XLabelFormat;
    m_PointSize = s.m_PointSize;
    m_ShowVertGrid = s.m_ShowVertGrid;
    m_ShowHorzGrid = s.m_ShowHorzGrid;
    m_ShowVertTicks = s.m_ShowVertTicks;
    m_ShowHorzTicks = s.m_ShowHorzTicks;
    m_VertTickLength = s.m_VertTickLength;
    m_HorzTickLength = s.m_HorzTickLength;
    m_NumVertGrid = s.m_NumVertGrid;
    m_NumHorzGrid = s.m_NumHorzGrid;
    m_GridColor = s.m_GridColor;
    MouseControl = s.MouseControl;
    m_ShowXTitle = s.m_ShowXTitle;
    m_ShowYTitle = s.m_ShowYTitle;
    m_ShowPlotTitle = s.m_ShowPlotTitle;
    m_XTitle = s.m_XTitle;
    m_YTitle = s.m_YTitle;
    m_PlotTitle = s.m_PlotTitle;
    m_PlotTitleFont = s.m_PlotTitleFont;
    m_AxisTitleFont = s.m_AxisTitleFont;
    m_AxisLabelFont = s.m_AxisLabelFont;
    m_MouseCoordFont = s.m_MouseCoordFont;
    FFTNuimber = s.FFTNuimber;
    // The log limits follow the copied limits (the source keeps them current).
    logXMin = s.logXMin;
    logXMax = s.logXMax;
    logYMin = s.logYMin;
    logYMax = s.logYMax;
    SetFwaveType(0);
    // Type 2 paints nothing: a copy shows no band blocks.
    for (int i = 0; i < 15; ++i)
        SetFBlockType(2, i);
    if (m_AutoRedraw) Redraw();
}

void CLFFt::SetFBlockType(quint8 type, int index) {
    if (!validBlock(index)) return;
    if (blockType[size_t(index)] != type) blockType[size_t(index)] = type;
}

quint8 CLFFt::blockTypeAt(int index) const {
    return validBlock(index) ? blockType[size_t(index)] : 0;
}

const TPaintPage& CLFFt::page(int which) const {
    switch (which) {
    case XLabelPage:
        return xLabelPage;
    case YLabelPage:
        return yLabelPage;
    case PlotTitlePage:
        return plotTitlePage;
    case XTitlePage:
        return xTitlePage;
    case YTitlePage:
        return yTitlePage;
    case RightMarginPage:
        return rightMarginPage;
    case CoordPage:
        return coordPage;
    default:
        return plotPage;
    }
}
