#pragma once

#include "controls/Canvas.h"
#include "controls/FloatFormat.h"
#include "controls/PixelMath.h"
#include "controls/TColor.h"

#include <QFlags>
#include <QImage>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <vector>

// The plot component: any number of (x, y) traces over a grid with axis lines,
// ticks, labels, three titles, a mouse-coordinate box and up to 15 band blocks.
// By default the X axis is a log-frequency position on a 0..1024 scale and the
// Y labels carry "dB".
//
// The control draws into eight off-screen pages and copies each one to its own
// rectangle of the control's screen image (screenImage()); paintEvent only
// shows that image. So every setter can "draw at once" as the rest of the
// family does, outside a paint event.

enum class TAxisStyle : quint8 { Box, Centered, CenteredBox, LB, None };
enum class TAxisFormat : quint8 { Linear, Log };
enum class TFFTNumber : quint8 { n256, n512, n1024, n2048 };
enum class TSampleRate : quint8 { n48000, n96000, n192000 };
enum class TPlotStyle : quint8 { Line, Squares, OpenSquares, LineSquares, LineOpenSquares };

// The keys and mouse buttons held during a mouse event, compared as a set.
enum class TShift {
    ssShift = 1,
    ssAlt = 2,
    ssCtrl = 4,
    ssLeft = 8,
    ssRight = 16,
    ssMiddle = 32,
    ssDouble = 64
};
Q_DECLARE_FLAGS(TShiftState, TShift)
Q_DECLARE_OPERATORS_FOR_FLAGS(TShiftState)
// The shift state of a Qt mouse event.
TShiftState shiftStateOf(Qt::KeyboardModifiers keys, Qt::MouseButtons buttons);

// One trace. The arrays are owned copies of the caller's data.
struct TPlotListMember {
    std::vector<double> xData;
    std::vector<double> yData;
    TColor color = clBlack;
    TPlotStyle style = TPlotStyle::Line;
    int numPoints = 0;
    int plotId = 0;
};

// The traces, newest first; identifiers are unique.
class TPlotList {
public:
    TPlotList() = default;
    // A copy holds the members in reverse order: the source is walked from its
    // first member and each copy is put at the front.
    TPlotList(const TPlotList& other);
    TPlotList& operator=(const TPlotList& other);
    TPlotList(TPlotList&&) noexcept = default;
    TPlotList& operator=(TPlotList&&) noexcept = default;

    // Replaces the data of the member with plotId and returns true (its colour
    // and style stay), or puts a new member at the front and returns false.
    // A negative n counts as 0.
    bool Add(const double* x, const double* y, int n, int plotId, TColor color, TPlotStyle style);
    // Add for every member of other, from its first.
    void AppendList(const TPlotList& other);
    bool Remove(int plotId);
    TPlotListMember* Find(int plotId);
    const TPlotListMember* Find(int plotId) const;

    bool empty() const { return m_members.empty(); }
    int size() const { return int(m_members.size()); }
    auto begin() { return m_members.begin(); }
    auto end() { return m_members.end(); }
    auto begin() const { return m_members.begin(); }
    auto end() const { return m_members.end(); }
    const TPlotListMember& first() const { return m_members.front(); }

private:
    std::list<TPlotListMember> m_members;
};

// A rectangle by its edges: [left, right) x [top, bottom).
struct PageRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const PageRect&) const = default;
};

// One off-screen page: its pixels, where it lies on the control, and a
// canvas that keeps pen, brush and font between drawing calls. The canvas
// points at the page's own image, so a page is neither copied nor moved.
class TPaintPage {
public:
    TPaintPage() = default;
    TPaintPage(const TPaintPage&) = delete;
    TPaintPage& operator=(const TPaintPage&) = delete;

    // A page with a negative extent holds an empty image; drawing on it does nothing.
    void SetBounds(int left, int top, int right, int bottom);
    void Clear(TColor colour);
    void SetFont(const CanvasFont& font);
    // Back to a new page: no pixels, zero rectangles, a fresh canvas.
    void Reset();

    QImage bitmap;
    PageRect destRect;
    PageRect srcRect;
    Canvas canvas{&bitmap};

    int width() const { return bitmap.width(); }
    int height() const { return bitmap.height(); }
};

class CLFFt : public QWidget {
    Q_OBJECT

public:
    using NotifyEvent = std::function<void(QObject*)>;
    using MouseEvent = std::function<void(QObject*, Qt::MouseButton, TShiftState, int, int)>;
    using MouseMoveEvent = std::function<void(QObject*, TShiftState, int, int)>;

    explicit CLFFt(QWidget* owner = nullptr);
    // A copy has the source's owner, plots (in reverse order) and properties,
    // but the paint box's own default size and colour. It draws nothing until
    // its first paint.
    CLFFt(const CLFFt& source);
    CLFFt& operator=(const CLFFt&) = delete;
    ~CLFFt() override;

    // ---- Plot list --------------------------------------------------------
    bool FFTDraw(const double* x, const double* y, int n, int plotId, TColor color,
                 TPlotStyle style);
    bool FFTDraw(const double* y, int n, int plotId, TColor color, TPlotStyle style);
    bool FFTDraw(const double* y, int n, double xStart, double xEnd, int plotId, TColor color,
                 TPlotStyle style);
    bool RemovePlot(int plotId);
    void AssignPlot(const CLFFt* source);
    void AssignPlotData(const CLFFt* source);
    void AppendPlotData(const CLFFt* source);
    void AssignPlotProperties(const CLFFt* source);
    void SetFBlockType(quint8 type, int index);
    void SetProperties();
    void Initialize();
    void CleanUp();

    // ---- Layout and frame -------------------------------------------------
    void ResizePaintPage();
    void UpdatePaintPage(TPaintPage* page);
    void ClearPlot();
    void DrawAxis();
    void DrawGrid();
    void DrawTicks();
    void DrawXAxisLabels();
    void DrawYAxisLabels();
    void DrawTitles();
    void DrawPlotsAndLabels();
    void Redraw();
    // The full repaint: layout when the size changed, every page, the blocks,
    // then the paint that shows them, which runs OnPaint. Every paint of the
    // widget runs OnPaint once, inside it; a Paint that no paint can follow
    // (hidden plot) runs it itself.
    void Paint();
    void drawTextA(int fontSize, int x, int y, TColor colour, const char* text, int blockIndex);

    // ---- Mapping and traces -----------------------------------------------
    double ScreenX(double v) const;
    double ScreenY(double v) const;
    double FFTScreenX(double v) const { return ScreenX(v); }
    double FFTScreenY(double v) const { return ScreenY(v); }
    void DrawOnePlot(const TPlotListMember* member);
    void DrawAllPlots();
    bool SetPlotWidth(int width);

    // ---- Interaction ------------------------------------------------------
    virtual void Change();
    virtual void MouseDown1(Qt::MouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove1(TShiftState shift, int x, int y);
    virtual void MouseUp1(Qt::MouseButton button, TShiftState shift, int x, int y);
    virtual void DblClick1();
    void DrawMouseCoord();
    double PlotX(double x) const;
    double PlotY(double y) const;
    void CalculateLogMaxMin();
    void CompareMaxMin();
    void SetXYMinMax(double xMin, double xMax, double yMin, double yMax);
    void FindXMaxMin();
    void FindYMaxMin();
    void SetFwaveType(quint8 value);
    bool SetPlotColor(TColor colour, int plotId);
    bool SetPlotStyle(TPlotStyle style, int plotId);
    bool GetPlotColor(TColor& colour, int plotId) const;
    bool GetPlotStyle(TPlotStyle& style, int plotId) const;
    bool GetPlotNumPoints(int& count, int plotId) const;
    // Resize out to the plot's point count and copy its values.
    bool GetPlotX(std::vector<double>& out, int plotId) const;
    bool GetPlotY(std::vector<double>& out, int plotId) const;
    int GetPlotWidth() const { return plotPage.width(); }
    int GetPlotHeight() const { return plotPage.height(); }
    void RedrawScreen();

    // ---- Property setters ---------------------------------------------------
    virtual void SetAxisColor(TColor value);
    virtual void SetAxisStyle(TAxisStyle value);
    virtual void SetYAxisFormat(TAxisFormat value);
    virtual void SetXAxisFormat(TAxisFormat value);
    virtual void SetYLabelFormat(TStringFloatFormat value);
    virtual void SetXLabelFormat(TStringFloatFormat value);
    virtual void SetYLabelPrecision(int value);
    virtual void SetXLabelPrecision(int value);
    virtual void SetYLabelDigits(int value);
    virtual void SetXLabelDigits(int value);
    virtual void SetShowXLabel(bool value);
    virtual void SetShowYLabel(bool value);
    virtual void SetShowCoordinates(bool value);
    virtual void SetYAutoScale(bool value);
    virtual void SetXAutoScale(bool value);
    virtual void SetYMax(double value);
    virtual void SetYMin(double value);
    virtual void SetXMax(double value);
    virtual void SetXMin(double value);
    virtual void SetPointSize(int value);
    virtual void SetShowHorzGrid(bool value);
    virtual void SetShowVertGrid(bool value);
    virtual void SetShowHorzTicks(bool value);
    virtual void SetShowVertTicks(bool value);
    virtual void SetHorzTickLength(int value);
    virtual void SetVertTickLength(int value);
    virtual void SetNumHorzGrid(int value);
    virtual void SetNumVertGrid(int value);
    virtual void SetGridColor(TColor value);
    virtual void SetAutoRedraw(bool value);
    virtual void SetShowXTitle(bool value);
    virtual void SetShowYTitle(bool value);
    virtual void SetShowPlotTitle(bool value);
    virtual void SetXTitle(const QString& value);
    virtual void SetYTitle(const QString& value);
    virtual void SetPlotTitle(const QString& value);
    virtual void SetPlotTitleFont(const CanvasFont& value);
    virtual void SetAxisTitleFont(const CanvasFont& value);
    virtual void SetAxisLabelFont(const CanvasFont& value);
    virtual void SetMouseCoordFont(const CanvasFont& value);
    void setIsDrawLRSmallBlock(bool value);

    // ---- Band blocks --------------------------------------------------------
    void BlockPaint();
    void DrawQBlock(int index);
    void DrawBlock(double y, double x, TColor fillColor, TColor penColor, TColor fontColor,
                   int index, int type, bool hidden);
    void setQIndex(quint8 q, int index);
    void setBlockNum(quint8 value);
    void setActiveBlockindex(quint8 value);
    void setMon_OffsetX(quint8 value);
    void setMon_OffsetY(quint8 value);
    QPoint GetBlockPos(int index) const;
    double getQBlock_leftX(int index) const;
    double getQBlock_RightX(int index) const;
    void DrawUserGrid(double x, TColor colour);
    void DrawUserGrid(double x, double y, TColor colour);
    void DrawUserGrid(double y, double x, TColor colour, int index, bool hidden);

    // ---- Properties (read) --------------------------------------------------
    bool AutoRedraw() const { return m_AutoRedraw; }
    TColor AxisColor() const { return m_AxisColor; }
    TAxisStyle AxisStyle() const { return m_AxisStyle; }
    TAxisFormat XAxisFormat() const { return m_XAxisFormat; }
    TAxisFormat YAxisFormat() const { return m_YAxisFormat; }
    bool ShowXLabel() const { return m_ShowXLabel; }
    bool ShowYLabel() const { return m_ShowYLabel; }
    bool YAutoScale() const { return m_YAutoScale; }
    bool XAutoScale() const { return m_XAutoScale; }
    double YMax() const { return m_YMax; }
    double YMin() const { return m_YMin; }
    double XMax() const { return m_XMax; }
    double XMin() const { return m_XMin; }
    bool ShowCoordinates() const { return m_ShowCoordinates; }
    int YLabelPrecision() const { return m_YLabelPrecision; }
    int XLabelPrecision() const { return m_XLabelPrecision; }
    int XLabelDigits() const { return m_XLabelDigits; }
    int YLabelDigits() const { return m_YLabelDigits; }
    TStringFloatFormat YLabelFormat() const { return m_YLabelFormat; }
    TStringFloatFormat XLabelFormat() const { return m_XLabelFormat; }
    int PointSize() const { return m_PointSize; }
    bool ShowVertGrid() const { return m_ShowVertGrid; }
    bool ShowHorzGrid() const { return m_ShowHorzGrid; }
    bool ShowVertTicks() const { return m_ShowVertTicks; }
    bool ShowHorzTicks() const { return m_ShowHorzTicks; }
    int VertTickLength() const { return m_VertTickLength; }
    int HorzTickLength() const { return m_HorzTickLength; }
    int NumVertGrid() const { return m_NumVertGrid; }
    int NumHorzGrid() const { return m_NumHorzGrid; }
    TColor GridColor() const { return m_GridColor; }
    double MouseX() const { return m_MouseX; }
    double MouseY() const { return m_MouseY; }
    bool ShowXTitle() const { return m_ShowXTitle; }
    bool ShowYTitle() const { return m_ShowYTitle; }
    bool ShowPlotTitle() const { return m_ShowPlotTitle; }
    QString XTitle() const { return m_XTitle; }
    QString YTitle() const { return m_YTitle; }
    QString PlotTitle() const { return m_PlotTitle; }
    const CanvasFont& PlotTitleFont() const { return m_PlotTitleFont; }
    const CanvasFont& AxisTitleFont() const { return m_AxisTitleFont; }
    const CanvasFont& AxisLabelFont() const { return m_AxisLabelFont; }
    const CanvasFont& MouseCoordFont() const { return m_MouseCoordFont; }
    quint8 dp_BlockNum() const { return m_dp_BlockNum; }
    quint8 dp_ActiveBlock() const { return m_dp_ActiveBlock; }
    quint8 dp_mon_OffsetX() const { return m_dp_mon_OffsetX; }
    quint8 dp_mon_OffsetY() const { return m_dp_mon_OffsetY; }
    bool dp_isNeedLRSmallBlock() const { return m_dp_isNeedLRSmallBlock; }
    quint8 fwaveType() const { return FwaveType; }
    quint8 blockTypeAt(int index) const;

    // The control's background, clBlack after construction. A new colour is
    // shown at once: the next paint draws every page again.
    TColor Color() const { return m_Color; }
    void setColor(TColor c);

    // Direct properties (no setter).
    bool MouseControl = true;
    TFFTNumber FFTNuimber = TFFTNumber::n2048;
    TSampleRate SampleRate = TSampleRate::n48000;
    NotifyEvent OnChange;
    NotifyEvent OnPaint;
    NotifyEvent OnDblClick;
    MouseEvent OnMouseDown;
    MouseEvent OnMouseUp;
    MouseMoveEvent OnMouseMove;

    // What the control shows: pages are copied here.
    const QImage& screenImage() const { return m_screen; }
    const TPaintPage& page(int which) const;
    // Page order: plot, X label, Y label, plot title, X title, Y title, right margin, coordinates.
    enum PageId {
        PlotPage,
        XLabelPage,
        YLabelPage,
        PlotTitlePage,
        XTitlePage,
        YTitlePage,
        RightMarginPage,
        CoordPage
    };
    const TPaintPage& plotPageRef() const { return plotPage; }

    // The pixel rows and columns of the plot page that carry a grid line and
    // a tick, and how many plot values were mapped to find them.
    struct GridAxis {
        std::vector<char> drawn; // one flag per pixel of the page
        int mapped = 0;
        void mark(int position);
        std::vector<int> positions() const; // ascending
    };
    struct GridPositions {
        GridAxis rows, cols;
    };
    GridPositions gridPositions() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // VCL meaning of "visible": true until the control is explicitly hidden.
    bool controlVisible() const;
    // Copies a page's bitmap onto the screen image at its place.
    void copyToScreen(const TPaintPage& page);
    // Brings a changed area of the screen image to the screen.
    void showScreen(const QRect& area);
    // Layout when the size changed, every page and the blocks, on the screen image.
    void compose();
    void ensureScreen();
    void layoutPass(int& left, int& yTitleRight, int& plotTop, int& plotBottom, int& xLabelBottom);
    void drawSelectionRect();
    void logGridLines(double logMin, double logMax, int num, bool horizontal, GridAxis& axis) const;
    void drawGrid(const GridPositions& grid);
    void drawTicks(const GridPositions& grid);
    static bool validBlock(int index) { return index >= 0 && index < 15; }

    TPlotList plotList;
    int lastWidth = 0;
    int lastHeight = 0;
    double logXMin = 0, logXMax = 0, logYMin = 0, logYMax = 0;

    int lastMouseX = 0, lastMouseY = 0;
    int anchorX = 0, anchorY = 0;
    bool panMode = false, zoomMode = false, selectMode = false;
    std::optional<PageRect> selectionRect;

    TPaintPage xLabelPage, yLabelPage, xTitlePage, yTitlePage, rightMarginPage, plotTitlePage,
        coordPage;
    quint8 FwaveType = 0;
    TPaintPage plotPage;
    std::array<quint8, 15> blockType{};
    std::array<double, 15> blockX{};
    std::array<double, 15> blockY{};
    std::array<quint8, 15> blockHidden{};
    std::array<quint8, 15> blockQIndex{};
    std::array<TColor, 15> blockFillColor{};
    std::array<TColor, 15> blockFontColor{};
    std::array<TColor, 15> blockPenColor{};

    bool m_AutoRedraw = false;
    TColor m_AxisColor = 0;
    TAxisStyle m_AxisStyle = TAxisStyle::Box;
    TAxisFormat m_XAxisFormat = TAxisFormat::Linear;
    TAxisFormat m_YAxisFormat = TAxisFormat::Linear;
    bool m_ShowXLabel = false, m_ShowYLabel = false;
    bool m_YAutoScale = false, m_XAutoScale = false;
    double m_YMax = 0, m_YMin = 0, m_XMax = 0, m_XMin = 0;
    bool m_ShowCoordinates = false;
    int m_YLabelPrecision = 0, m_XLabelPrecision = 0, m_XLabelDigits = 0, m_YLabelDigits = 0;
    TStringFloatFormat m_YLabelFormat = sffGeneral, m_XLabelFormat = sffGeneral;
    int m_PointSize = 0;
    bool m_ShowVertGrid = false, m_ShowHorzGrid = false;
    bool m_ShowVertTicks = false, m_ShowHorzTicks = false;
    int m_VertTickLength = 0, m_HorzTickLength = 0;
    int m_NumVertGrid = 0, m_NumHorzGrid = 0;
    TColor m_GridColor = 0;
    double m_MouseX = 0, m_MouseY = 0;
    bool m_ShowXTitle = false, m_ShowYTitle = false, m_ShowPlotTitle = false;
    QString m_XTitle, m_YTitle, m_PlotTitle;
    CanvasFont m_PlotTitleFont, m_AxisTitleFont, m_AxisLabelFont, m_MouseCoordFont;
    quint8 m_dp_BlockNum = 0, m_dp_ActiveBlock = 0, m_dp_mon_OffsetX = 0, m_dp_mon_OffsetY = 0;
    bool m_dp_isNeedLRSmallBlock = false;
    TColor m_Color = clBtnFace;

    QImage m_screen;
    Canvas m_screenCanvas{&m_screen};
    // The screen image needs a full paint (new control, new size).
    bool m_screenStale = true;
    // A full paint composes the screen image: copies need not ask for a paint.
    bool m_composing = false;
    // OnPaint runs inside a paint event: copies are drawn on the widget at once.
    bool m_inPaintHandler = false;
};
