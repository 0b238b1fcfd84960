/*
 * Draws the wires between device panels and lets the user create, delete and follow them. The
 * wires live in lineList as Liner records and are drawn with the canvas backBitmap, while
 * paintEvent shows the page image m_page. Clicks on the canvas place bend points, and a press on a
 * compatible free port lamp of another sibling CDeveModule completes the wire, which is then
 * recorded in both panels' portLinks. A double-click deletes every wire near the pointer. Dragging
 * a panel moves the ends of its wires. AddDevModule connects each panel's signals to the handlers
 * here, and changes usually go through markPageStale so the next paintEvent redraws the page.
 */
#include "wiring/LineDrawer.h"

#include "controls/XShapeLed.h"
#include "platform/DebugOutput.h"
#include "wiring/DevePanel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <cmath>

// Shared by every drawer. It holds where the pointer marker was drawn last, so that drawPage can
// erase it before drawing the new one.
QPoint CLineDrawer::lastMarkPoint;

namespace {

// The bus port type. Two main units may not be joined through their bus ports.
constexpr int kMainUnitBus = 21;

// The application IDs this file treats as main units for the bus rule in isBoth_Main_Machine.
bool isMainUnit(int appID) {
    return appID == 5 || appID == 6 || appID == 7 || appID == 16;
}

// The pen as the drawing routines save and restore it.
struct SavedPen {
    // Captures colour, width and style, so a routine can change the pen freely and put it back
    // with restore.
    explicit SavedPen(const Canvas& c)
        : color(c.penColor()), width(c.penWidth()), style(c.penStyle()) {}
    void restore(Canvas& c) const {
        c.setPenColor(color);
        c.setPenWidth(width);
        c.setPenStyle(style);
    }
    TColor color;
    int width;
    Canvas::PenStyle style;
};

void moveTo(Canvas& c, QPoint p) {
    c.moveTo(p.x(), p.y());
}
void lineTo(Canvas& c, QPoint p) {
    c.lineTo(p.x(), p.y());
}
// Segments through the points in order; the pen position stays where it was.
void polyline(Canvas& c, const QList<QPoint>& points) {
    // With fewer than two points nothing is drawn and the pen position is left alone.
    if (points.size() < 2) return;
    // The caller's current point is restored afterwards, because the rubber-band code keeps
    // drawing from it.
    const QPoint at = c.penPos();
    moveTo(c, points.front());
    for (qsizetype i = 1; i < points.size(); ++i)
        lineTo(c, points[i]);
    moveTo(c, at);
}

QString boolText(bool b) {
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

// With an owner the canvas covers the owner's whole rect; without one it gets a 105 by 105 size.
CLineDrawer::CLineDrawer(QWidget* owner) : QWidget(owner) {
    // The canvas lies under its sibling panels and shares their coordinates.
    if (owner)
        setGeometry(owner->rect());
    else
        resize(105, 105);
    // Lying below its sibling panels, the canvas only receives presses that miss a panel.
    lower();
    setMouseTracking(true);
    // paintEvent copies the page over pageRect, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);

    // pageRect must be set before clearPaintPage, which fills exactly that rectangle.
    pageRect = QRect(0, 0, width(), height());
    backBitmap.setBrushColor(dp_backGroudColor);
    sizePage();
    clearPaintPage(dp_backGroudColor);
    backBitmap.setPenColor(dp_drawLineColor);
    // From here on the page's brush keeps the construction background: the
    // erasing strokes that use "the page's brush" use this colour.
}

CLineDrawer::~CLineDrawer() = default;

// completeLine reads this clock for a wire's identifier. An empty clock means the current time is
// used.
void CLineDrawer::setClock(Clock clock) {
    m_clock = std::move(clock);
}

// Only the erase colour changes: the page's brush, used by most wiping strokes, keeps the
// construction background.
void CLineDrawer::setBackGroundColor(TColor color) {
    dp_backGroudColor = color;
    Paint();
}

// True shows every wire in its colour. False shows only the wires of currentLineNo, as rollBack
// with a line number decides.
void CLineDrawer::setisControl4(bool all) {
    dp_isCcenter = all;
    Paint();
}

// ---- Compatibility and colour ------------------------------------------------

bool CLineDrawer::samePortType(int a, int b) {
    // Types within one of each other match. For example, 10 pairs with 10 and 11, 21 pairs with
    // 20, but 11 and 20 differ by 9 and are refused.
    return std::abs(a - b) <= 1;
}

// True only when both ends are bus ports (21) and both panels are main units.
bool CLineDrawer::isBoth_Main_Machine(const PtInfo& a, const PtInfo& b) {
    return a.portType == kMainUnitBus && b.portType == kMainUnitBus && isMainUnit(a.appID) &&
           isMainUnit(b.appID);
}

// completeLine colours a wire by its end's port type: 10 or 11 is lime, 20 or 21 is yellow,
// anything else is black.
TColor CLineDrawer::colorLine_portType(int portType) {
    switch (portType) {
    case 10:
    case 11:
        return clLime;
    case 20:
    case 21:
        return clYellow;
    default:
        return clBlack;
    }
}

// ---- Painting ------------------------------------------------------------------

void CLineDrawer::Paint() {
    // Redraws at once, unlike markPageStale, which waits for the next paintEvent.
    Redraw();
}

void CLineDrawer::Redraw() {
    // repaint is synchronous, so the new page is on screen when Redraw returns.
    drawPage();
    repaint(pageRect);
}

void CLineDrawer::drawPage() {
    // Recording the count lets paintEvent skip a redraw until the page is marked stale or wires
    // are added or removed.
    m_pageStale = false;
    m_linesDrawn = lineList.size();
    pageRect = QRect(0, 0, width(), height());
    sizePage();

    // The line-number pass also rewrites each wire's isShow flag, which drawLine then obeys.
    if (dp_isCcenter)
        rollBack(backBitmap);
    else
        rollBack(backBitmap, currentLineNo);

    // Erase the marker where it was drawn last.
    const TColor savedPen = backBitmap.penColor();
    // Both the circle and the cross are drawn over in the brush colour, since either could
    // otherwise stay on the page.
    backBitmap.setPenColor(backBitmap.brushColor());
    backBitmap.ellipse(lastMarkPoint.x() - hitRadius, lastMarkPoint.y() - hitRadius,
                       lastMarkPoint.x() + hitRadius, lastMarkPoint.y() + hitRadius);
    backBitmap.setPenColor(savedPen);
    drawPork(backBitmap, lastMarkPoint.x(), lastMarkPoint.y(), hitRadius, backBitmap.brushColor());

    // The marker is red only when markerRed is set; otherwise it is drawn in the brush colour and
    // stays invisible.
    lastMarkPoint = mousePoint;
    drawWitch_circleRadius(mousePoint.x(), mousePoint.y(), backBitmap);
}

// Defers the redraw. update coalesces several changes into one paintEvent, which then calls
// drawPage.
void CLineDrawer::markPageStale() {
    m_pageStale = true;
    update();
}

void CLineDrawer::rollBack(Canvas& canvas) {
    for (const Liner& wire : lineList)
        drawLine(wire, canvas);
}

// The isShow flag stays in lineList until the next pass with a line number. Wires of other lines
// are drawn in the brush colour, which wipes them.
void CLineDrawer::rollBack(Canvas& canvas, quint8 lineNo) {
    for (Liner& wire : lineList) {
        wire.isShow = wire.LineNumOfNol6 == lineNo;
        drawLine(wire, canvas);
    }
}

void CLineDrawer::drawLine(const Liner& wire, Canvas& canvas) const {
    const SavedPen saved(canvas);
    // A hidden wire is drawn in the page's brush colour, so drawing it erases it.
    canvas.setPenColor((dp_isCcenter || wire.isShow) ? wire.LineColor : canvas.brushColor());
    canvas.setPenStyle(Canvas::PenStyle::Solid);
    canvas.setPenWidth(wire.Linewidth);

    const QList<QPoint>& pts = wire.points;
    const qsizetype n = pts.size();
    if (n >= 2) {
        moveTo(canvas, pts[0]);
        // Dotted head segment, set while the wire's origin panel is being dragged. It is wiped
        // with a one-pixel brush pen and then dotted in the wire's colour.
        if (wire.isDotPre) {
            // Wipe the solid segment first, or the dots would not show.
            canvas.setPenWidth(1);
            canvas.setPenColor(canvas.brushColor());
            lineTo(canvas, pts[1]);
            moveTo(canvas, pts[0]);
            canvas.setPenStyle(Canvas::PenStyle::Dot);
            canvas.setPenColor(wire.LineColor);
            lineTo(canvas, pts[1]);
            canvas.setPenStyle(Canvas::PenStyle::Solid);
        } else {
            lineTo(canvas, pts[1]);
        }
        // The middle points run from index 2 to n-2 and the last segment is drawn on its own. For
        // n = 4 the segments are 0→1, →2 and →3. For n = 3 the loop is empty and only 0→1 and →2
        // are drawn.
        if (n >= 3) {
            for (qsizetype i = 2; i <= n - 2; ++i)
                lineTo(canvas, pts[i]);
            // The pen stands at pts[n-2]. The tail is first wiped in the brush colour at the
            // wire's width, then the pen returns to pts[n-2] and redraws it dotted.
            if (wire.isDotTail) {
                canvas.setPenColor(canvas.brushColor());
                lineTo(canvas, pts[n - 1]);
                canvas.setPenStyle(Canvas::PenStyle::Dot);
                canvas.setPenColor(wire.LineColor);
                moveTo(canvas, pts[n - 2]);
            }
            lineTo(canvas, pts[n - 1]);
        }
    }
    saved.restore(canvas);
}

// The marker is a circle of hitRadius around the point with a cross inside. It uses the same
// radius as the double-click hit test, so it shows the area that test covers.
void CLineDrawer::drawWitch_circleRadius(int x, int y, Canvas& canvas) const {
    const SavedPen saved(canvas);
    canvas.setPenWidth(1);
    canvas.setPenColor(markerRed ? clRed : canvas.brushColor());
    const int r = hitRadius;
    canvas.ellipse(x - r, y - r, x + r, y + r);
    drawPork(canvas, x, y, r, canvas.penColor());
    saved.restore(canvas);
}

// Example: with r = 6 and y = 100, h = 3 and v ≈ 5.196, so below = 105 and above = 94. The ends
// are (x±3, 105) and (x∓3, 94), each 6 from the centre.
void CLineDrawer::drawPork(Canvas& canvas, int x, int y, int r, TColor color) {
    const SavedPen saved(canvas);
    canvas.setPenColor(color);
    canvas.setPenWidth(1);
    const int h = r / 2;
    // The ends of the two strokes lie on the circle of radius r. Each
    // coordinate is truncated as a whole, so the upper ends sit one pixel
    // higher than y minus a truncated half-height would put them.
    const double v = std::sqrt(3.0) * r * 0.5;
    const int below = int(v + y);
    const int above = int(y - v);
    moveTo(canvas, QPoint(x + h, below));
    lineTo(canvas, QPoint(x - h, above));
    moveTo(canvas, QPoint(x - h, below));
    lineTo(canvas, QPoint(x + h, above));
    canvas.setPenColor(saved.color);
    canvas.setPenWidth(saved.width);
}

void CLineDrawer::sizePage() {
    // Resizes only when the size changed, so repeated drawPage calls keep the page.
    if (m_page.size() == size()) return;
    // What was drawn stays where it was; new area shows the page's brush.
    QImage next(size(), QImage::Format_RGB32);
    // A size with no pixels, such as zero, gives a null image, and the page becomes null too.
    if (next.isNull()) {
        m_page = QImage();
        return;
    }
    next.fill(toQColor(backBitmap.brushColor()));
    if (!m_page.isNull()) {
        QPainter p(&next);
        p.drawImage(0, 0, m_page);
    }
    m_page = std::move(next);
}

// The canvas takes corner coordinates. right+1 and bottom+1 make the fill include the last column
// and row. The brush is put back, so the page's brush never changes here.
void CLineDrawer::clearPaintPage(TColor color) {
    const TColor brush = backBitmap.brushColor();
    backBitmap.setBrushColor(color);
    backBitmap.fillRect(pageRect.left(), pageRect.top(), pageRect.right() + 1,
                        pageRect.bottom() + 1);
    backBitmap.setBrushColor(brush);
}

// Unlike most wiping, which uses the page's brush, this pen uses dp_backGroudColor.
void CLineDrawer::setPenCavsColor(Canvas& canvas) const {
    canvas.setPenColor(dp_backGroudColor);
}

// Draws a dotted frame around the panel's geometry, in the parent coordinates the canvas shares.
// The right and bottom coordinates lie one past the panel.
void CLineDrawer::drawDotRect(const QWidget* panel, TColor color) {
    if (!panel) return;
    const SavedPen saved(backBitmap);
    backBitmap.setPenColor(color);
    backBitmap.setPenStyle(Canvas::PenStyle::Dot);
    const QRect g = panel->geometry();
    backBitmap.rectangle(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
    backBitmap.setPenColor(saved.color);
    backBitmap.setPenStyle(saved.style);
}

// Wipes such a frame by drawing it solid in the brush colour.
void CLineDrawer::drawDRect(const QWidget* panel) {
    if (panel) drawDRect(panel->geometry());
}

void CLineDrawer::drawDRect(const QRect& g) {
    const SavedPen saved(backBitmap);
    backBitmap.setPenColor(backBitmap.brushColor());
    backBitmap.setPenStyle(Canvas::PenStyle::Solid);
    backBitmap.rectangle(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
    backBitmap.setPenColor(saved.color);
    backBitmap.setPenStyle(saved.style);
}

// Erases the rubber-band segment from the last fixed bend point to the floating one at bendCount.
// The range check keeps both indexes inside the point array.
void CLineDrawer::deleteWithTwoPt() {
    if (bendCount < 1 || bendCount > kMaxFixedPoints) return;
    const SavedPen saved(backBitmap);
    backBitmap.setPenColor(dp_backGroudColor);
    backBitmap.setPenStyle(Canvas::PenStyle::Solid);
    moveTo(backBitmap, bendPoints[bendCount - 1]);
    lineTo(backBitmap, bendPoints[bendCount]);
    backBitmap.setPenStyle(saved.style);
    backBitmap.setPenColor(saved.color);
}

// ---- Panels --------------------------------------------------------------------

void CLineDrawer::AddDevModule(CDeveModule* panel) {
    // A null panel is ignored.
    if (!panel) return;
    // Creates the panel's lamps, which the hit test looks for among the panel's children.
    // Qt::UniqueConnection keeps a second adoption from doubling each handler.
    panel->layoutSmallLedDev();
    connect(panel, &CDeveModule::OnMouseDown, this, &CLineDrawer::ondevMouseDown,
            Qt::UniqueConnection);
    connect(panel, &CDeveModule::OnMouseMove, this, &CLineDrawer::ondevMouseMove,
            Qt::UniqueConnection);
    connect(panel, &CDeveModule::OnMouseUp, this, &CLineDrawer::ondevMouseUp, Qt::UniqueConnection);
    connect(panel, &CDeveModule::onsmallDevClick, this, &CLineDrawer::onSmalldevClick,
            Qt::UniqueConnection);
    connect(panel, &CDeveModule::onLabelDragMoved, this, &CLineDrawer::onModuleLabelMoved,
            Qt::UniqueConnection);
    connect(panel, &CDeveModule::onLabelDragQuery, this, &CLineDrawer::onModuleLabelDragQuery,
            Qt::UniqueConnection);
    connect(panel, &CDeveModule::onLineDeleteRequest, this, &CLineDrawer::onModuleLineDelete,
            Qt::UniqueConnection);
}

// Searches sibling widgets in child order, so with duplicate module numbers the first one wins.
// Returns null without a parent.
CDeveModule* CLineDrawer::searchModuleWithModID(int modID) const {
    const QWidget* parent = parentWidget();
    if (!parent) return nullptr;
    for (QObject* child : parent->children()) {
        auto* panel = qobject_cast<CDeveModule*>(child);
        if (panel && panel->ModID == modID) return panel;
    }
    return nullptr;
}

// ---- Hit test ------------------------------------------------------------------

PtInfo CLineDrawer::searchModev_for_LedDev(const CDeveModule* panel, QPoint p) const {
    // Lamps are tested in child order and the first hit wins. Lamps narrower or lower than 2
    // pixels are ignored.
    PtInfo info;
    if (!panel) return info;
    const int L = panel->x();
    const int T = panel->y();
    const int W = panel->width();
    const int H = panel->height();
    for (QObject* child : panel->children()) {
        const auto* lamp = qobject_cast<const XLed*>(child);
        if (!lamp) continue;
        const int l = lamp->x();
        const int t = lamp->y();
        const int w = lamp->width();
        const int h = lamp->height();
        if (w < 2 || h < 2) continue;

        QPoint point;
        int left, top, right, bottom; // right and bottom exclusive
        // The lamp's edge is chosen in order: left, top, right, then bottom, each within 4 pixels.
        // A lamp in a corner counts as left, and an inner lamp is no port.
        if (l <= 4) {
            point = QPoint(L, T + t + h / 2);
            // The hit rectangle reaches outward across the panel's border. For example, with L =
            // 100 and w = 10, x runs 92 to 101. The connection point lies on the border at the
            // lamp's middle.
            left = L - w + 2, top = T + t + 1, right = L + 2, bottom = T + t + h - 1;
        } else if (t <= 4) {
            point = QPoint(L + l + w / 2, T);
            left = L + l + 1, top = T - h + 2, right = L + l + w - 1, bottom = T + 2;
        } else if (l >= W - w - 4) {
            point = QPoint(L + W, T + t + h / 2);
            left = L + W - 2, top = T + t + 1, right = L + W - 2 + w, bottom = T + t + h - 1;
        } else if (t >= H - h - 4) {
            point = QPoint(L + l + w / 2, T + H);
            left = L + l + 1, top = T + H, right = L + l + w - 1, bottom = T + H + h - 2;
        } else {
            continue;
        }
        if (p.x() >= left && p.x() < right && p.y() >= top && p.y() < bottom) {
            // The lamp's tag is its port number, truncated to 8 bits.
            info.portNo = quint8(lamp->tag());
            info.found = true;
            info.portType = quint8(panel->PortType_withSmallDevIndex(lamp->tag()));
            info.family = quint8(panel->mdevType());
            info.point = point;
            return info;
        }
    }
    return info;
}

// Checks the sibling panels in child order and completes the first hit with the panel's appID,
// ModID and the port's taken state. A miss gives a default PtInfo with found false.
PtInfo CLineDrawer::iterAllDeviceModule(QPoint p) const {
    const QWidget* parent = parentWidget();
    if (!parent) return {};
    for (QObject* child : parent->children()) {
        const auto* panel = qobject_cast<const CDeveModule*>(child);
        if (!panel) continue;
        PtInfo info = searchModev_for_LedDev(panel, p);
        if (info.found) {
            info.appID = panel->appID;
            info.modID = panel->ModID;
            info.joined = panel->isPortHasJoined(info.portNo);
            return info;
        }
    }
    return {};
}

void CLineDrawer::printPointInfo(const PtInfo& info) const {
    // A miss prints nothing.
    if (!info.found) return;
    platform::debugOutput(QStringLiteral("dectect devid: %1   port type is %2   port index is : %3")
                              .arg(info.modID)
                              .arg(info.portType)
                              .arg(info.portNo)
                              .toUtf8());
}

void CLineDrawer::printPointInfo(const QString& text, const PtInfo& info) const {
    platform::debugOutput(
        (text + QStringLiteral("  dectect devid: %1   port type is %2   port index is : %3   "
                               "port point is : (%4:%5) isinRect : %6")
                    .arg(info.modID)
                    .arg(info.portType)
                    .arg(info.portNo)
                    .arg(info.point.x())
                    .arg(info.point.y())
                    .arg(boolText(info.found)))
            .toUtf8());
}

// ---- Wires ---------------------------------------------------------------------

Liner* CLineDrawer::idOfLine(const QString& lineID) {
    // Returns a pointer into lineList. It must not be used after an entry is erased, which is why
    // deleteLine copies the identifier first.
    for (Liner& wire : lineList)
        if (wire.LineID == lineID) return &wire;
    return nullptr;
}

// Removes only the first wire with that identifier and returns how many remain. A null list gives
// -1.
int CLineDrawer::deleteLine_fromList(LineList* list, const QString& lineID) {
    if (!list) return -1;
    const auto it = std::find_if(list->begin(), list->end(),
                                 [&](const Liner& wire) { return wire.LineID == lineID; });
    if (it != list->end()) list->erase(it);
    return int(list->size());
}

void CLineDrawer::deleteLine(Liner* wire, Canvas& canvas) {
    if (!wire) return;
    // Redrawing the wire once in the background colour at width 1 wipes it from the page before
    // its entry goes away.
    wire->LineColor = dp_backGroudColor;
    wire->Linewidth = 1;
    wire->reservedFlag = 0;
    drawLine(*wire, canvas);
    const QString id = wire->LineID; // the wire goes with the list entry
    deleteLine_fromList(&lineList, id);
    markPageStale();
}

void CLineDrawer::deleteLineID_inModule(int modID, const QString& lineID) {
    CDeveModule* panel = searchModuleWithModID(modID);
    // Only a 15-character identifier, measured after trimming, reaches the panel.
    if (panel && lineID.trimmed().size() == kIdentifierLength) panel->deleteLine(lineID);
}

// An unknown or malformed identifier does nothing. Both panels named by the wire clear their
// records before the wire itself is erased.
void CLineDrawer::deleteLineWithID(const QString& lineID) {
    const QString id = lineID.trimmed();
    if (id.size() != kIdentifierLength) return;
    Liner* wire = idOfLine(id);
    if (!wire) return;
    deleteLineID_inModule(wire->fModID, id);
    deleteLineID_inModule(wire->tModID, id);
    deleteLine(wire, backBitmap);
}

bool CLineDrawer::checkLineWith_circleRadius(int x, int y, const Liner& wire) const {
    // Tests each segment. A wire with fewer than two points is never near.
    for (qsizetype i = 1; i < wire.points.size(); ++i)
        if (isInCircle(x, y, wire.points[i - 1], wire.points[i])) return true;
    return false;
}

// Example: for (5,5) and r = 6 against (0,0)-(10,0), s = 0.5, the foot is (5,0) and d = 5, so the
// point is inside. For (20,0), s clamps to 1 and d = 10, so it is outside.
bool CLineDrawer::isInCircle(int x, int y, int r, int x1, int y1, int x2, int y2) {
    // Distance to the segment, not to the unbounded line through it: a
    // double-click far out along a segment's extension must not delete the
    // wire. A segment whose ends coincide measures to its point.
    const double dx = double(x2) - x1;
    const double dy = double(y2) - y1;
    const double len2 = dx * dx + dy * dy;
    double px = x1;
    double py = y1;
    if (len2 > 0) {
        const double s =
            std::clamp(((double(x) - x1) * dx + (double(y) - y1) * dy) / len2, 0.0, 1.0);
        px = x1 + s * dx;
        py = y1 + s * dy;
    }
    const double d = std::hypot(double(x) - px, double(y) - py);
    // Truncation means a distance of 5.9 counts as 5, which is inside for r = 6.
    return std::trunc(d) < r;
}

bool CLineDrawer::isInCircle(int x, int y, QPoint p1, QPoint p2) const {
    return isInCircle(x, y, hitRadius, p1.x(), p1.y(), p2.x(), p2.y());
}

void CLineDrawer::cancel() {
    // Only a wire under construction can be cancelled.
    if (!isDrawing) return;
    isDrawing = false;
    // The band covers the fixed points and the floating one. The clamp keeps the copy inside the
    // array whatever bendCount holds.
    const int last = std::clamp(bendCount, 0, kMaxFixedPoints);
    QList<QPoint> band(bendPoints.begin(), bendPoints.begin() + last + 1);
    const TColor saved = backBitmap.penColor();
    backBitmap.setPenColor(dp_backGroudColor);
    polyline(backBitmap, band);
    backBitmap.setPenColor(saved);
    bendCount = 0;
    bendPoints.fill(QPoint());
    unsetCursor(); // the hand belongs to the drawing state
    Paint();
}

// For each taken port within portNum, the wire's end at this panel is wiped in the background
// colour, moved to the port's current connection point and redrawn. dotted is true while dragging
// and false on release.
void CLineDrawer::updateDeviceModuleLine_caseMove(CDeveModule* panel, Canvas* canvas, bool dotted) {
    if (!panel || !canvas) return;
    const int ports = std::min(panel->portNum(), int(panel->portLinks.size()));
    for (int port = 0; port < ports; ++port) {
        if (!panel->isPortHasJoined(port)) continue;
        const DevModInfo& link = panel->portLinks[size_t(port)];
        const QPoint cp = panel->getModevDevPort(port);
        Liner* wire = idOfLine(link.LineID);
        // A wire without two points (only a store row can give one) has no
        // end segment to move.
        if (!wire || wire->points.size() < 2) continue;

        const SavedPen saved(*canvas);
        canvas->setPenStyle(Canvas::PenStyle::Solid);
        setPenCavsColor(*canvas);
        QList<QPoint>& pts = wire->points;
        const qsizetype n = pts.size();
        // The origin panel owns the first point and the other panel owns the last, as completeLine
        // builds the points.
        if (link.isOrigin) {
            moveTo(*canvas, pts[0]);
            lineTo(*canvas, pts[1]);
            wire->isDotPre = dotted;
            pts[0] = cp;
        } else {
            moveTo(*canvas, pts[n - 2]);
            lineTo(*canvas, pts[n - 1]);
            wire->isDotTail = dotted;
            pts[n - 1] = cp;
        }
        canvas->setPenColor(saved.color);
        canvas->setPenStyle(saved.style);
        drawLine(*wire, *canvas);
    }
}

void CLineDrawer::debugOutput(const QString& text, const QString& detail) {
    platform::debugOutput((text + QLatin1Char(' ') + detail).toUtf8());
}

// ---- Drawing a wire ------------------------------------------------------------

void CLineDrawer::OnLineMouseDown(QPoint p) {
    mousePoint = p;
    // A count beyond the limit is pulled back to one below it, and the press is ignored. At the
    // limit, presses are ignored.
    if (bendCount > kMaxFixedPoints) {
        bendCount = kMaxFixedPoints - 1;
        return;
    }
    if (bendCount == kMaxFixedPoints) return;

    // A wire starts only at a free port. Point 0 is the port's connection point, not the pressed
    // pixel.
    if (!isDrawing) {
        const PtInfo hit = iterAllDeviceModule(p);
        if (hit.found && !hit.joined) {
            isDrawing = true;
            setCursor(Qt::PointingHandCursor);
            startInfo = hit;
            bendPoints[0] = hit.point;
            moveTo(backBitmap, hit.point);
            bendCount = 1;
        }
    }
    // The press becomes a bend point unless searchDevCaseInRect reports a hit. So a starting press
    // off the panel gives bendCount 2: the port point and the pressed point.
    if (isDrawing && bendCount < kMaxFixedPoints && !searchDevCaseInRect(p)) {
        bendPoints[size_t(bendCount)] = p;
        moveTo(backBitmap, p);
        ++bendCount;
    }
}

void CLineDrawer::OnLineMouseMove(QPoint p) {
    mousePoint = p;
    if (searchDevCaseInRect(p)) setCursor(Qt::PointingHandCursor);
    // Without a wire being drawn, only the marker follows the pointer.
    if (!isDrawing) {
        Redraw();
        return;
    }
    if (bendCount > kMaxFixedPoints) {
        Redraw();
        bendCount = kMaxFixedPoints - 1;
        return;
    }
    // bendPoints[count] is the floating point that follows the mouse. With bendCount 2, the
    // polyline runs through points 0, 1 and the mouse.
    const int count = std::max(bendCount, 0);
    const TColor saved = backBitmap.penColor();
    backBitmap.setPenColor(dp_backGroudColor);
    // Wipe the previous moving segment.
    if (count >= 1) lineTo(backBitmap, bendPoints[size_t(count - 1)]);
    lineTo(backBitmap, bendPoints[size_t(count)]);
    bendPoints[size_t(count)] = p;
    backBitmap.setPenColor(dp_drawLineColor);
    polyline(backBitmap, QList<QPoint>(bendPoints.begin(), bendPoints.begin() + count + 1));
    backBitmap.setPenColor(saved);
    Paint();
}

void CLineDrawer::OnLineMouseUp(QPoint p) {
    // Points are placed on press; release only records the position and repaints.
    mousePoint = p;
    Paint();
}

void CLineDrawer::onSmalldevClick(QObject* sender) {
    const PtInfo end = iterAllDeviceModule(mousePoint);
    // The end must be a free port of another module with a compatible type, must not be a second
    // main-unit bus port, and needs a port number different from the start's. For example, type 10
    // at port 3 of module 1 to type 11 at port 5 of module 2 completes.
    const bool completes = isDrawing && end.found && !end.joined && end.modID != startInfo.modID &&
                           samePortType(startInfo.portType, end.portType) &&
                           !isBoth_Main_Machine(end, startInfo) && end.portNo != startInfo.portNo;
    if (completes) {
        completeLine(end);
        return;
    }
    // Otherwise a click at the pressed port's connection point, as if the
    // user had clicked the canvas there: it starts a wire from that port, or
    // puts the pointer on it so the next press on the lamp completes the wire.
    auto* panel = qobject_cast<CDeveModule*>(sender);
    if (!panel) return;
    const QPoint at = panel->portPoint;
    OnLineMouseDown(at);
    OnLineMouseUp(at);
}

void CLineDrawer::completeLine(const PtInfo& end) {
    // The format gives 2+2+2+2+2+2+3 = 15 digits, the length every identifier check in the panels
    // and here requires.
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    const QString id = now.toString(QStringLiteral("yyMMddHHmmsszzz"));

    CDeveModule* startPanel = searchModuleWithModID(startInfo.modID);
    CDeveModule* endPanel = searchModuleWithModID(end.modID);
    // A wire is made only where both ends can record it: a start that has
    // gone, or either end taken in the meantime, drops the wire. "Taken" is
    // the panels' own rule, which their hit test and addLineWithID share.
    if (!startPanel || !endPanel || startInfo.portNo >= startPanel->portLinks.size() ||
        end.portNo >= endPanel->portLinks.size() || startPanel->isPortHasJoined(startInfo.portNo) ||
        endPanel->isPortHasJoined(end.portNo)) {
        cancel();
        return;
    }
    // Tags are stored as their low 8 bits, as DevModInfo holds them.
    const quint8 startTag = quint8(startPanel->tag());
    const quint8 endTag = quint8(endPanel->tag());

    // A reference into the panel's fixed array. The origin's end-point fields are filled before
    // addLineWithID records the identifier.
    DevModInfo& from = startPanel->portLinks[startInfo.portNo];
    from.isOrigin = true;
    from.endTag = endTag;
    from.originTag = startTag;
    const bool fromStored = startPanel->addLineWithID(startInfo.portNo, id);

    DevModInfo& to = endPanel->portLinks[end.portNo];
    to.isOrigin = false;
    const bool toStored = endPanel->addLineWithID(end.portNo, id);
    // The end's tags are written after addLineWithID, so they stay whatever that call did to the
    // record.
    to.originTag = startTag;
    to.endTag = endTag;
    if (!fromStored || !toStored) {
        // Not reached while the check above holds; never keep half a wire.
        startPanel->deleteLine(id);
        endPanel->deleteLine(id);
        cancel();
        return;
    }

    isDrawing = false;
    unsetCursor();

    // The wire keeps the fixed points 0..bendCount-1 and drops the floating one. The end's
    // connection point closes it, so bendCount 3 gives four points.
    const int fixed = std::clamp(bendCount, 0, kMaxFixedPoints);
    Liner wire;
    wire.LineNumOfNol6 = currentLineNo;
    wire.points = QList<QPoint>(bendPoints.begin(), bendPoints.begin() + fixed);
    wire.points.append(end.point);
    wire.LineID = id;
    wire.Linewidth = 1;
    wire.reservedFlag = 0;
    wire.LineColor = colorLine_portType(end.portType);
    wire.isDotPre = false;
    wire.isDotTail = false;
    wire.fromAppID = startPanel->appID;
    wire.fModID = startPanel->ModID;
    wire.fportindex = startInfo.portNo;
    wire.toAppID = endPanel->appID;
    wire.tModID = endPanel->ModID;
    wire.jportindex = end.portNo;
    wire.jportType = end.portType;
    wire.isShow = true;
    lineList.push_back(std::move(wire));
    markPageStale();

    // Reads bendCount, so the leftover rubber segment must be erased before the count is reset.
    deleteWithTwoPt();
    bendPoints.fill(QPoint());
    bendCount = 0;
}

void CLineDrawer::lineDrawDblClick() {
    // Identifiers are collected first, because deleteLineWithID erases from lineList and would
    // disturb the loop.
    QStringList near;
    for (const Liner& wire : lineList)
        if (checkLineWith_circleRadius(mousePoint.x(), mousePoint.y(), wire))
            near.append(wire.LineID);
    for (const QString& id : near)
        deleteLineWithID(id);
    Paint();
}

// ---- Dragging a panel ------------------------------------------------------------

void CLineDrawer::ondevMouseDown(QObject* sender, Qt::MouseButton, Qt::KeyboardModifiers, int x,
                                 int y) {
    // Coordinates are in the panel's own frame. Each move shifts the panel by the offset from this
    // point, so the pressed spot stays under the mouse.
    dragOrigin = QPoint(x, y);
    moduleDragging = true;
    m_dragPanel = qobject_cast<CDeveModule*>(sender);
}

void CLineDrawer::ondevMouseMove(QObject* sender, Qt::MouseButtons buttons, Qt::KeyboardModifiers,
                                 int x, int y) {
    auto* panel = qobject_cast<CDeveModule*>(sender);
    const QPoint p(x, y);
    // Ignored while a wire is drawn, without a drag started, or without the left button.
    if (!panel || isDrawing || !moduleDragging || !(buttons & Qt::LeftButton)) return;
    m_dragPanel = panel;
    panel->hide();
    // A hidden widget loses the mouse; the canvas keeps it for the drag.
    if (isVisible() && mouseGrabber() != this) grabMouse();
    // The old frame is wiped before the move and a dotted one is drawn after it. The wire ends go
    // dotted until release.
    drawDRect(panel);
    panel->move(panel->x() + p.x() - dragOrigin.x(), panel->y() + p.y() - dragOrigin.y());
    updateDeviceModuleLine_caseMove(panel, &backBitmap, true);
    drawDotRect(panel, dp_drawLineColor);
    Paint();
}

void CLineDrawer::ondevMouseUp(QObject* sender, Qt::MouseButton, Qt::KeyboardModifiers, int x,
                               int y) {
    auto* panel = qobject_cast<CDeveModule*>(sender);
    // The drag ends and the grab is released even when the sender is not a panel.
    moduleDragging = false;
    dragOrigin = QPoint(x, y);
    m_dragPanel = nullptr;
    if (mouseGrabber() == this) releaseMouse();
    if (!panel) return;
    panel->show();
    // Shows the panel again and redraws its wire ends solid at their final places.
    updateDeviceModuleLine_caseMove(panel, &backBitmap, false);
    Paint();
}

void CLineDrawer::onModuleLabelMoved(QObject* sender, const QRect& from) {
    auto* panel = qobject_cast<CDeveModule*>(sender);
    if (!panel) return;
    // The page under the panel may hold the dotted frame of a drag by the
    // body; the wires through the area come back with the repaint.
    drawDRect(from);
    updateDeviceModuleLine_caseMove(panel, &backBitmap, false);
    Paint();
}

void CLineDrawer::onModuleLabelDragQuery(QObject*, bool* allowed) {
    // Vetoes a label drag while a wire is drawn. A null pointer is ignored.
    if (allowed && isDrawing) *allowed = false;
}

void CLineDrawer::onModuleLineDelete(QObject*, const QString& lineID) {
    // Removes the wire at both panels and from the list, then repaints.
    deleteLineWithID(lineID);
    Paint();
}

// ---- Qt events -------------------------------------------------------------------

void CLineDrawer::paintEvent(QPaintEvent*) {
    // Redraws only when marked stale or when wires were added or removed since the last drawPage.
    if (m_pageStale || lineList.size() != m_linesDrawn) drawPage();
    QPainter p(this);
    p.drawImage(pageRect.topLeft(), m_page, pageRect);
}

void CLineDrawer::resizeEvent(QResizeEvent*) {
    // Redraw resizes the page through sizePage before drawing.
    Redraw();
}

void CLineDrawer::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // During a body drag the canvas holds the mouse grab. Presses are swallowed so they place no
    // bend point.
    if (moduleDragging && m_dragPanel) {
        event->accept();
        return;
    }
    OnLineMouseDown(p);
}

void CLineDrawer::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (moduleDragging && m_dragPanel) {
        // The canvas shares the parent's coordinates, so subtracting the panel's position gives
        // panel coordinates. For example, (150,80) with the panel at (100,50) becomes (50,30).
        const QPoint q = p - m_dragPanel->pos();
        ondevMouseMove(m_dragPanel, event->buttons(), event->modifiers(), q.x(), q.y());
        return;
    }
    OnLineMouseMove(p);
}

void CLineDrawer::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // Ends the drag with panel coordinates, as the panel's own release would.
    if (moduleDragging && m_dragPanel) {
        const QPoint q = p - m_dragPanel->pos();
        ondevMouseUp(m_dragPanel, event->button(), event->modifiers(), q.x(), q.y());
        return;
    }
    OnLineMouseUp(p);
}

void CLineDrawer::mouseDoubleClickEvent(QMouseEvent* event) {
    // The double-click event stands in for the second press, after the
    // deletion, as with a classic double-click. Only the left button's
    // double-click deletes: with another button it is just a second press.
    mousePoint = event->position().toPoint();
    if (event->button() == Qt::LeftButton) lineDrawDblClick();
    // Even after a deletion, the second press still reaches the wire-drawing code, so it can start
    // a wire or place a bend point.
    OnLineMouseDown(event->position().toPoint());
}
