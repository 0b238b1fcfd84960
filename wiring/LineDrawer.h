#pragma once

#include "controls/Canvas.h"
#include "controls/TColor.h"

#include <QImage>

#include <QDateTime>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

class CDeveModule;
struct sqlite3;

// One wire between two ports.
struct Liner {
    quint8 LineNumOfNol6 = 0; // line of the wire; see dp_isCcenter
    QList<QPoint> points;     // start point, bend points, end point
    QString LineID;           // 15-digit identifier, the time of completion
    int Linewidth = 1;
    quint8 reservedFlag = 0; // kept 0; the store has no column for it
    TColor LineColor = 0;    // by the end port's type
    bool isDotPre = false;   // first segment dotted (its start panel is being dragged)
    bool isDotTail = false;  // last segment dotted (its end panel is being dragged)
    int fromAppID = 0;
    int fModID = 0;
    int fportindex = 0;
    int toAppID = 0;
    int tModID = 0;
    int jportindex = 0;
    quint8 jportType = 0; // type of the end port
    bool isShow = false;  // drawn in its colour when only one line is shown
};
using LineList = std::vector<Liner>;

// One module row of the store: a panel's place, identity and link texts.
struct DevsmodInfo {
    int ModID = 0;
    int modLx = 0; // the panel's left
    int modLy = 0; // the panel's top
    int modWidth = 0;
    int modHeight = 0;
    int appID = 0;
    int deviceID = 0;
    int lineNumOfNol6 = 0; // the panel's dp_lineIndex
    int txtFlag = 0;
    QString deviceName;
    QString labelTxt;
    QString DeviceInfo; // the port-link text
    QString headInfo;   // the head-info text
};
using ModuleList = std::vector<DevsmodInfo>;

// The result of a port hit test. Without `found` the other fields mean nothing.
struct PtInfo {
    int appID = 0;
    int modID = 0;
    quint8 family = 0;
    quint8 portNo = 0;
    quint8 portType = 0;
    bool found = false;
    bool joined = false;
    QPoint point; // the port's connection point
};

// The canvas of the wiring editor. It lies under the module panels, at the
// origin of their common parent, so panel positions, connection points and
// canvas mouse positions share one coordinate system. The user draws a wire
// from a free port to a compatible free port of another panel, with up to five
// bends: a press on a port starts it, presses on the canvas add bends, a press
// on the target port's lamp completes it. A double-click deletes the wires
// near the pointer; dragging a panel brings its wire ends along.
//
// Everything is drawn on an off-screen page (backBitmap) that is never cleared:
// wires and the rubber band are erased by drawing over them in the background
// colour. Paint/Redraw draw into the page and repaint at once; paintEvent
// copies the page, and first redraws it when the wire list has changed since
// the last redraw, so wires read or made show at the next paint.
class CLineDrawer : public QWidget {
    Q_OBJECT
    Q_PROPERTY(TColor dp_drawLineColor MEMBER dp_drawLineColor WRITE setdrawLineColor)
    Q_PROPERTY(TColor dp_backGroudColor MEMBER dp_backGroudColor WRITE setBackGroundColor)
    Q_PROPERTY(bool dp_isCcenter MEMBER dp_isCcenter WRITE setisControl4)
    Q_PROPERTY(QString dp_lineTable MEMBER dp_lineTable)
    Q_PROPERTY(QString dp_moduleTable MEMBER dp_moduleTable)

public:
    static constexpr int kMaxFixedPoints = 6; // the start point and five bends
    static constexpr int kIdentifierLength = 15;

    explicit CLineDrawer(QWidget* owner = nullptr);
    ~CLineDrawer() override;

    // The time a completed wire is named after. Tests install a fixed clock;
    // an empty function restores the system clock.
    using Clock = std::function<QDateTime()>;
    void setClock(Clock clock);

private:
    QImage m_page; // the page's pixels; declared first, backBitmap draws on it

public:
    // ---- Fields ------------------------------------------------------------
    Canvas backBitmap{&m_page}; // the off-screen page
    const QImage& page() const { return m_page; }
    QRect pageRect;                                       // renewed by every redraw
    std::array<QPoint, kMaxFixedPoints + 1> bendPoints{}; // fixed points and the moving end
    int bendCount = 0;                                    // fixed points so far
    QPoint dragOrigin; // press point of a panel drag, in panel coordinates
    QPoint mousePoint; // last mouse position on the canvas
    LineList lineList;
    PtInfo startInfo; // the port where the wire being drawn starts
    TColor dp_drawLineColor = clRed;
    TColor dp_backGroudColor = clSilver;
    bool dp_isCcenter = false; // every wire (true) or only those of currentLineNo
    sqlite3* db = nullptr;     // connection of the store operation that runs, if any
    QString dp_lineTable = QStringLiteral("LineTable");
    QString dp_moduleTable = QStringLiteral("DeviceModTable");
    bool moduleDragging = false;
    int hitRadius = 10; // deletion test and pointer marker
    bool isDrawing = false;
    ModuleList moduleList;
    bool markerRed = false;
    quint8 currentLineNo = 0;

    // Where the pointer marker was drawn last; one for all canvases.
    static QPoint lastMarkPoint;

    // ---- Properties --------------------------------------------------------
    void setdrawLineColor(TColor color) { dp_drawLineColor = color; }
    // Stores, then paints.
    void setBackGroundColor(TColor color);
    // Stores, then paints.
    void setisControl4(bool all);

    // ---- Port compatibility and wire colour ---------------------------------
    static bool samePortType(int a, int b);
    // Two bus ports (21) of main units (application IDs 5, 6, 7, 16).
    static bool isBoth_Main_Machine(const PtInfo& a, const PtInfo& b);
    static TColor colorLine_portType(int portType);

    // ---- Painting ----------------------------------------------------------
    void Paint();
    void Redraw();
    void rollBack(Canvas& canvas);
    void rollBack(Canvas& canvas, quint8 lineNo);
    void drawLine(const Liner& wire, Canvas& canvas) const;
    void drawWitch_circleRadius(int x, int y, Canvas& canvas) const;
    static void drawPork(Canvas& canvas, int x, int y, int r, TColor color);
    void clearPaintPage(TColor color);
    void setPenCavsColor(Canvas& canvas) const;
    static void moveToCavas(QPoint p, Canvas& canvas) { canvas.moveTo(p.x(), p.y()); }
    static void lineToCavas(QPoint p, Canvas& canvas) { canvas.lineTo(p.x(), p.y()); }
    void drawDotRect(const QWidget* panel, TColor color);
    void drawDRect(const QWidget* panel);
    // The same for an area a panel has left.
    void drawDRect(const QRect& area);
    void clearMark(const QWidget* panel) { drawDRect(panel); }
    // Paints over the rubber-band segment from the last fixed point to the pointer.
    void deleteWithTwoPt();

    // ---- Panels ------------------------------------------------------------
    // Runs the panel's port layout and takes its mouse and port events. The
    // panel must already be a child of the canvas's parent.
    void AddDevModule(CDeveModule* panel);
    CDeveModule* searchModuleWithModID(int modID) const;

    // ---- Hit test ----------------------------------------------------------
    PtInfo searchModev_for_LedDev(const CDeveModule* panel, QPoint p) const;
    PtInfo iterAllDeviceModule(QPoint p) const;
    bool searchDevCaseInRect(QPoint p) const { return iterAllDeviceModule(p).found; }
    void printPointInfo(const PtInfo& info) const;
    void printPointInfo(const QString& text, const PtInfo& info) const;

    // ---- Wires -------------------------------------------------------------
    Liner* idOfLine(const QString& lineID);
    // Removes the first wire of that identifier; the count afterwards, -1
    // without a list.
    static int deleteLine_fromList(LineList* list, const QString& lineID);
    void deleteLine(Liner* wire, Canvas& canvas);
    void deleteLineID_inModule(int modID, const QString& lineID);
    void deleteLineWithID(const QString& lineID);
    bool checkLineWith_circleRadius(int x, int y, const Liner& wire) const;
    // Whether (x, y) lies closer than r to the segment (x1, y1)-(x2, y2).
    static bool isInCircle(int x, int y, int r, int x1, int y1, int x2, int y2);
    bool isInCircle(int x, int y, QPoint p1, QPoint p2) const;
    void cancel();
    void updateDeviceModuleLine_caseMove(CDeveModule* panel, Canvas* canvas, bool dotted);
    static void debugOutput(const QString& text, const QString& detail);

    // ---- Event handlers (canvas coordinates unless stated) -----------------
    void OnLineMouseDown(QPoint p);
    void OnLineMouseMove(QPoint p);
    void OnLineMouseUp(QPoint p);
    void lineDrawDblClick();
    // A port lamp of the sender panel was pressed.
    void onSmalldevClick(QObject* sender);
    // Mouse events of a panel (the sender), in the panel's coordinates.
    void ondevMouseDown(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                        int y);
    void ondevMouseMove(QObject* sender, Qt::MouseButtons buttons, Qt::KeyboardModifiers shift,
                        int x, int y);
    void ondevMouseUp(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                      int y);
    // The panel was moved by one of its labels, from the area `from`: the
    // area is painted over, as a drag does, and the wires follow.
    void onModuleLabelMoved(QObject* sender, const QRect& from);
    // A label drag is refused while a wire is drawn, as a drag by the body is:
    // the wire's start would no longer be at its port.
    void onModuleLabelDragQuery(QObject* sender, bool* allowed);
    // A panel's list asks for a wire to go: removed as a double-click does.
    void onModuleLineDelete(QObject* sender, const QString& lineID);

    // ---- Wiring store (its own sources) -------------------------------------
    // Each operation opens the store file (wiringstore::storePath()), keys it
    // with wiringstore::storePassphrase(), works and closes it again; outcomes
    // go to the debug output only. Table names are dp_lineTable and
    // dp_moduleTable, used only when they are plain identifiers.
    // Drops and makes both tables, empty.
    void creatDB();
    // Inserts a row for every module panel among the parent's children, in
    // child order; each row is appended to moduleList first.
    void saveModuleInfo();
    // Inserts the panel's row (appended to moduleList first); none: nothing.
    void saveModuleInfoToFile(CDeveModule* panel);
    // Inserts a row for every wire of lineList.
    void saveLineInfo();
    void saveLineInfoToFile(const Liner& wire);
    // The whole diagram in one transaction: both tables made anew with every
    // panel and wire, or, on any failure, the stored diagram left as it was.
    void saveModLineInfo();
    // Append every stored row to moduleList / lineList; nothing is cleared.
    void readModuleInfoFromDB();
    // Throws EConvertError for a malformed point list: the statement is done
    // and the file closed, the wires before it stay appended.
    void readLineInfo();
    void readModLineInfo();
    // The points of a point-list text "x:y-x:y-..."; throws EConvertError.
    static QList<QPoint> fetchPoints(const QString& text);
    // Applies a stored module row to a panel the caller made (a child of the
    // canvas's parent) and adopts it: identity, geometry, links and lamps.
    void setModuleInfoAbout(CDeveModule* panel, const DevsmodInfo& row);
    // The module panels among the parent's children, in child order.
    QList<CDeveModule*> storedPanels() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // Sizes the page to the control.
    void sizePage();
    // Redraw's drawing into the page, without the repaint.
    void drawPage();
    // The wire list has changed: the next paint redraws the page.
    void markPageStale();
    // The end of a wire whose rules hold: records it in both panels and the list.
    void completeLine(const PtInfo& end);

    Clock m_clock;
    // The panel a canvas drag moves; while it is hidden the canvas holds the
    // mouse so that the drag keeps its events.
    QPointer<CDeveModule> m_dragPanel;
    // Set when the wire list changes; cleared by every redraw of the page. The
    // count catches wires that callers add to or take from the list directly.
    bool m_pageStale = false;
    size_t m_linesDrawn = 0;
};
