// The wiring canvas driven through its handlers: wires are drawn by pointer
// moves and lamp presses as a user makes them, and checked in the lists, the
// panels' port records and the pixels of the page.
#include "controls/XShapeLed.h"
#include "support/FakeDebugSink.h"
#include "support/HangGuard.h"
#include "support/WiringCanvasDriver.h"
#include "wiring/DevePanel.h"
#include "wiring/LineDrawer.h"

#include <QDir>
#include <QListWidget>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <memory>

namespace {

constexpr QPoint kFar{790, 590}; // a pointer position away from every wire

struct Diagram : WiringCanvasDriver {
    Diagram()
        : WiringCanvasDriver([] { return QDateTime(QDate(2013, 1, 5), QTime(14, 30, 22, 125)); }) {}

    // Pointer and marker away from the wires, then a full redraw.
    void settle() {
        canvas->OnLineMouseMove(kFar);
        canvas->OnLineMouseMove(kFar);
    }

    TColor pixel(QPoint p) const {
        const QImage& page = canvas->page();
        return page.valid(p) ? fromQColor(page.pixelColor(p)) : 0xFFFFFFFF;
    }
};

// Pixels on the straight run from a to b (ends left out), counted by colour.
struct Run {
    int colour = 0;
    int background = 0;
    int other = 0;
};

Run sampleRun(const Diagram& d, QPoint a, QPoint b, TColor colour) {
    Run run;
    const int steps = std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
    for (int i = 3; i <= steps - 3; ++i) {
        const QPoint p(a.x() + (b.x() - a.x()) * i / steps, a.y() + (b.y() - a.y()) * i / steps);
        const TColor c = d.pixel(p);
        if (c == colour)
            ++run.colour;
        else if (c == clSilver)
            ++run.background;
        else
            ++run.other;
    }
    return run;
}

const QRect kAlvera{100, 100, 117, 230}; // family 0 (application ID 5)
const QRect kPirot{500, 100, 120, 230};  // family 1 (16)
const QRect kThird{300, 380, 117, 200};  // a third panel

} // namespace

class TestLineDrawer : public QObject {
    Q_OBJECT

private slots:
    void compatibility_data();
    void compatibility();
    void sameOrJoinedPortRefused();
    void colourAndIdentifier_data();
    void colourAndIdentifier();
    void seventhPointIgnored();
    void doubleClickDeletes_data();
    void doubleClickDeletes();
    void onlyLeftDoubleClickDeletes();
    void markerCrossReachesTheCircle();
    void startPanelGoneCancelsWire();
    void dragMakesEndSegmentsDotted();
    void labelDragBringsWiresAlong();
    void dragByMouseEvents();
    void hiddenLinesAndAllLines();
    void listDeleteRemovesTheWire();
    void damagedRecordTakesTheNewWire();
    void deletedWireLeavesNoHeadLine();
    void labelDragRefusedWhileDrawing();
    void labelDragAfterCanvasDragLeavesNoFrame();
    void hitTestAndDebugTexts();
    void renderDiagram();
};

void TestLineDrawer::compatibility_data() {
    QTest::addColumn<int>("appA");
    QTest::addColumn<int>("portA");
    QTest::addColumn<int>("appB");
    QTest::addColumn<int>("portB");
    QTest::addColumn<bool>("connects");
    QTest::newRow("net in 10 to net out 11") << 5 << 0 << 16 << 1 << true;
    QTest::newRow("net out 11 to net in 10") << 16 << 1 << 5 << 0 << true;
    QTest::newRow("10 to 10") << 5 << 0 << 16 << 0 << false;
    QTest::newRow("11 to 11") << 5 << 1 << 4 << 1 << false;
    QTest::newRow("bus 21 of appID 5 to bus 21 of appID 16") << 5 << 2 << 16 << 3 << false;
    QTest::newRow("bus 21 to bus in 20") << 5 << 2 << 8 << 0 << true;
    QTest::newRow("bus in 20 to bus 21") << 8 << 0 << 16 << 2 << true;
    QTest::newRow("numbered 0 to numbered 0, other port") << 5 << 4 << 6 << 5 << true;
    QTest::newRow("numbered 0 to numbered 0, same port") << 5 << 4 << 6 << 4 << false;
    QTest::newRow("10 to bus 21") << 5 << 0 << 16 << 2 << false;
}

void TestLineDrawer::compatibility() {
    QFETCH(int, appA);
    QFETCH(int, portA);
    QFETCH(int, appB);
    QFETCH(int, portB);
    QFETCH(bool, connects);
    Diagram d;
    CDeveModule* a = d.addPanel(appA, 3, appA == 16 ? kPirot.translated(-400, 0) : kAlvera);
    CDeveModule* b = d.addPanel(appB, 7, appB == 16 ? kPirot : kAlvera.translated(400, 0));
    d.wire(a, portA, {QPoint(300, 50)}, b, portB);

    if (!connects) {
        QVERIFY(d.canvas->lineList.empty());
        QVERIFY(d.canvas->isDrawing); // the refused press leaves the wire open
        QCOMPARE(a->portLinks[size_t(portA)], DevModInfo{});
        QCOMPARE(b->portLinks[size_t(portB)], DevModInfo{});
        QVERIFY(!Diagram::lamp(b, portB)->dp_active());
        return;
    }
    QCOMPARE(d.canvas->lineList.size(), size_t(1));
    QVERIFY(!d.canvas->isDrawing);
    QCOMPARE(d.canvas->bendCount, 0);
    const Liner& w = d.canvas->lineList.front();
    QCOMPARE(w.points.size(), 3);
    QCOMPARE(w.points.back(), d.canvas->searchModev_for_LedDev(b, w.points.back()).point);
    QCOMPARE(w.fModID, 3);
    QCOMPARE(w.fromAppID, appA);
    QCOMPARE(w.fportindex, portA);
    QCOMPARE(w.tModID, 7);
    QCOMPARE(w.toAppID, appB);
    QCOMPARE(w.jportindex, portB);
    QCOMPARE(int(w.jportType), b->PortType_withSmallDevIndex(portB));

    const DevModInfo& from = a->portLinks[size_t(portA)];
    QVERIFY(from.joined && from.isOrigin);
    QCOMPARE(int(from.originTag), 3);
    QCOMPARE(int(from.endTag), 7);
    QCOMPARE(from.LineID, w.LineID);
    const DevModInfo& to = b->portLinks[size_t(portB)];
    QVERIFY(to.joined && !to.isOrigin);
    QCOMPARE(int(to.originTag), 3);
    QCOMPARE(int(to.endTag), 7);
    QCOMPARE(to.LineID, w.LineID);
    QVERIFY(Diagram::lamp(a, portA)->dp_active());
    QVERIFY(Diagram::lamp(b, portB)->dp_active());
}

void TestLineDrawer::sameOrJoinedPortRefused() {
    Diagram d;
    CDeveModule* a = d.addPanel(5, 1, kAlvera);
    CDeveModule* b = d.addPanel(16, 2, kPirot);
    CDeveModule* c = d.addPanel(5, 3, kThird);

    // Two ports of one panel.
    d.wire(a, 0, {QPoint(50, 50)}, a, 1);
    QVERIFY(d.canvas->lineList.empty());
    const QPoint start = d.canvas->bendPoints[0];
    QVERIFY(sampleRun(d, start, {50, 50}, clRed).colour > 0);
    QCOMPARE(d.canvas->cursor().shape(), Qt::PointingHandCursor);
    d.canvas->cancel();
    QVERIFY(!d.canvas->isDrawing);
    QCOMPARE(d.canvas->bendCount, 0);
    QCOMPARE(d.canvas->cursor().shape(), Qt::ArrowCursor); // the hand goes with the wire
    d.settle();
    QCOMPARE(sampleRun(d, start, {50, 50}, clRed).colour, 0); // the rubber band is gone

    // A port that already carries a wire: neither its end nor a start.
    d.wire(a, 0, {QPoint(300, 50)}, b, 1);
    QCOMPARE(d.canvas->lineList.size(), size_t(1));
    d.wire(c, 0, {QPoint(450, 360)}, b, 1);
    QCOMPARE(d.canvas->lineList.size(), size_t(1));
    QCOMPARE(c->portLinks[0], DevModInfo{});
    d.canvas->cancel();
    d.clickPort(b, 1);
    QVERIFY(!d.canvas->isDrawing);
}

void TestLineDrawer::colourAndIdentifier_data() {
    QTest::addColumn<int>("appB");
    QTest::addColumn<int>("portA");
    QTest::addColumn<int>("portB");
    QTest::addColumn<uint>("colour");
    QTest::newRow("network ports: lime") << 16 << 0 << 1 << uint(0x00FF00);
    QTest::newRow("bus ports: yellow") << 8 << 2 << 0 << uint(0x00FFFF);
    QTest::newRow("numbered ports: black") << 6 << 4 << 5 << uint(0x000000);
}

void TestLineDrawer::colourAndIdentifier() {
    QFETCH(int, appB);
    QFETCH(int, portA);
    QFETCH(int, portB);
    QFETCH(uint, colour);
    Diagram d;
    CDeveModule* a = d.addPanel(5, 1, kAlvera);
    CDeveModule* b = d.addPanel(appB, 2, appB == 16 ? kPirot : kAlvera.translated(400, 0));
    d.wire(a, portA, {QPoint(60, 450), QPoint(460, 450)}, b, portB);
    QCOMPARE(d.canvas->lineList.size(), size_t(1));
    const Liner& w = d.canvas->lineList.front();
    QCOMPARE(w.LineColor, TColor(colour));
    QCOMPARE(w.LineID, QStringLiteral("130105143022125"));

    d.settle();
    const Run run = sampleRun(d, QPoint(60, 450), QPoint(460, 450), colour);
    QCOMPARE(run.background, 0);
    QCOMPARE(run.other, 0);
    // The rubber band, drawn in red while the wire was open, is gone.
    const Run bend = sampleRun(d, w.points[0], QPoint(60, 450), colour);
    QCOMPARE(bend.other, 0);
}

void TestLineDrawer::seventhPointIgnored() {
    Diagram d;
    CDeveModule* a = d.addPanel(5, 1, kAlvera);
    CDeveModule* b = d.addPanel(16, 2, kPirot);
    const QList<QPoint> bends{{60, 450}, {160, 470}, {260, 450}, {360, 470}, {460, 450}};
    d.clickPort(a, 0);
    for (QPoint p : bends)
        d.clickCanvas(p);
    QCOMPARE(d.canvas->bendCount, 6);
    d.clickCanvas(QPoint(470, 520)); // a sixth bend: nothing
    QCOMPARE(d.canvas->bendCount, 6);
    d.clickPort(b, 1);
    QCOMPARE(d.canvas->lineList.size(), size_t(1));
    const Liner& w = d.canvas->lineList.front();
    QCOMPARE(w.points.size(), 7);
    QCOMPARE(w.points.mid(1, 5), bends);
    QVERIFY(!w.points.contains(QPoint(470, 520)));
}

void TestLineDrawer::doubleClickDeletes_data() {
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("deleted");
    // The wire runs (60,141) down to (60,400), across to (460,400), up to (460,309).
    QTest::newRow("9 px below the horizontal run") << QPoint(260, 409) << true;
    QTest::newRow("10 px below the horizontal run") << QPoint(260, 410) << false;
    QTest::newRow("9 px beside the vertical run") << QPoint(69, 300) << true;
    QTest::newRow("10 px beside the vertical run") << QPoint(50, 300) << false;
    QTest::newRow("on the run's extension, 200 px past its end") << QPoint(660, 400) << false;
    QTest::newRow("9 px past the run's end") << QPoint(469, 400) << true;
}

void TestLineDrawer::doubleClickDeletes() {
    QFETCH(QPoint, at);
    QFETCH(bool, deleted);
    Diagram d;
    CDeveModule* a = d.addPanel(5, 1, kAlvera);
    CDeveModule* b = d.addPanel(16, 2, kPirot);
    d.wire(a, 0, {{60, 141}, {60, 400}, {460, 400}, {460, 309}}, b, 1);
    QCOMPARE(d.canvas->lineList.size(), size_t(1));
    d.settle();
    QCOMPARE(sampleRun(d, {60, 400}, {460, 400}, clLime).background, 0);

    d.canvas->OnLineMouseMove(at);
    d.canvas->lineDrawDblClick();
    QCOMPARE(d.canvas->lineList.empty(), deleted);
    if (!deleted) {
        QVERIFY(a->portLinks[0].joined);
        return;
    }
    // Both ends are free again: records cleared, lamps off, pixels gone.
    QCOMPARE(a->portLinks[0], DevModInfo{});
    QCOMPARE(b->portLinks[1], DevModInfo{});
    QVERIFY(!Diagram::lamp(a, 0)->dp_active());
    QVERIFY(!Diagram::lamp(b, 1)->dp_active());
    d.settle();
    const Run run = sampleRun(d, {60, 400}, {460, 400}, clLime);
    QCOMPARE(run.colour, 0);
}

// A double-click is the left button's: a right or middle double-click is two
// presses, and must not wipe the wires under the pointer.
void TestLineDrawer::onlyLeftDoubleClickDeletes() {
    Diagram d;
    CDeveModule* a = d.addPanel(5, 1, kAlvera);
    CDeveModule* b = d.addPanel(16, 2, kPirot);
    d.wire(a, 0, {{60, 141}, {60, 400}, {460, 400}, {460, 309}}, b, 1);
    QCOMPARE(d.canvas->lineList.size(), size_t(1));
    const QPoint onWire(260, 402);
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(onWire),
                      d.canvas->mapToGlobal(QPointF(onWire)), button, button, Qt::NoModifier);
        QCoreApplication::sendEvent(d.canvas, &e);
        QCOMPARE(d.canvas->lineList.size(), size_t(1));
        QVERIFY(a->portLinks[0].joined);
    }
    QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(onWire),
                  d.canvas->mapToGlobal(QPointF(onWire)), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(d.canvas, &e);
    QVERIFY(d.canvas->lineList.empty());
    QCOMPARE(a->portLinks[0], DevModInfo{});
}

// The cross of the pointer marker: strokes from (x + h, y + k r / 2) to
// (x - h, y - k r / 2) and mirrored, h = r div 2, k = the square root of 3,
// each coordinate truncated toward zero as a whole: for (50, 50) and r = 10
// the ends are at y = 58 and y = 41, the end point itself left out.
void TestLineDrawer::markerCrossReachesTheCircle() {
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    Canvas canvas(&image);
    CLineDrawer::drawPork(canvas, 50, 50, 10, clRed);
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == qRgb(255, 0, 0)) {
                if (top < 0) top = y;
                bottom = y;
            }
    QCOMPARE(top, 42);
    QCOMPARE(bottom, 58);
    QCOMPARE(image.pixel(55, 58), qRgb(255, 0, 0)); // first stroke's start
    QCOMPARE(image.pixel(45, 58), qRgb(255, 0, 0)); // second stroke's start
}

void TestLineDrawer::startPanelGoneCancelsWire() {
    Diagram d;
    QPointer<CDeveModule> a = d.addPanel(5, 1, kAlvera);
    CDeveModule* b = d.addPanel(16, 2, kPirot);
    d.clickPort(a, 0);
    d.clickCanvas({300, 50});
    QVERIFY(d.canvas->isDrawing);
    delete a.data();
    d.clickPort(b, 1);
    QVERIFY(!d.canvas->isDrawing);
    QCOMPARE(d.canvas->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(d.canvas->bendCount, 0);
    QVERIFY(d.canvas->lineList.empty());
    QCOMPARE(b->portLinks[1], DevModInfo{});
    QVERIFY(!Diagram::lamp(b, 1)->dp_active());
}

void TestLineDrawer::dragMakesEndSegmentsDotted() {
    Diagram d;
    CDeveModule* a = d.addPanel(5, 1, kAlvera);
    CDeveModule* b = d.addPanel(16, 2, kPirot);
    d.wire(a, 0, {{60, 141}, {60, 450}, {400, 450}, {400, 309}}, b, 1);
    QCOMPARE(d.canvas->lineList.size(), size_t(1));
    d.settle();

    // Drag panel b 30 pixels to the right by its body.
    d.canvas->ondevMouseDown(b, Qt::LeftButton, {}, 60, 120);
    d.canvas->ondevMouseMove(b, Qt::LeftButton, {}, 90, 120);
    QCOMPARE(b->pos(), QPoint(530, 100));
    const Liner& w = d.canvas->lineList.front();
    QVERIFY(w.isDotTail);
    QVERIFY(!w.isDotPre);
    QCOMPARE(w.points.back(), b->getModevDevPort(1));
    const QPoint tailStart = w.points[w.points.size() - 2];
    const Run dotted = sampleRun(d, tailStart, w.points.back(), clLime);
    QVERIFY2(dotted.colour > 0 && dotted.background > 0, "the moved segment is dotted");
    // The far end of the wire stays solid.
    QCOMPARE(sampleRun(d, {60, 450}, {400, 450}, clLime).background, 0);

    // Dragging panel a moves the wire's start instead.
    d.canvas->ondevMouseUp(b, Qt::LeftButton, {}, 90, 120);
    d.canvas->ondevMouseDown(a, Qt::LeftButton, {}, 60, 120);
    d.canvas->ondevMouseMove(a, Qt::LeftButton, {}, 60, 100);
    QVERIFY(w.isDotPre);
    QCOMPARE(w.points.front(), a->getModevDevPort(0));
    d.canvas->ondevMouseUp(a, Qt::LeftButton, {}, 60, 100);

    QVERIFY(!w.isDotPre && !w.isDotTail);
    QVERIFY(b->isVisible() == d.parent->isVisible());
    d.settle();
    const Run solid = sampleRun(d, tailStart, w.points.back(), clLime);
    QCOMPARE(solid.background, 0);
    QCOMPARE(solid.other, 0);

    // Without the left button a move does not drag.
    d.canvas->ondevMouseDown(b, Qt::LeftButton, {}, 60, 120);
    d.canvas->ondevMouseMove(b, Qt::RightButton, {}, 90, 120);
    QCOMPARE(b->pos(), QPoint(530, 100));
    d.canvas->ondevMouseUp(b, Qt::LeftButton, {}, 90, 120);
}

void TestLineDrawer::labelDragBringsWiresAlong() {
    Diagram d;
    d.parent->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.parent.get(), kHangGuardMs));
    CDeveModule* a = d.addPanel(5, 1, kAlvera);
    CDeveModule* b = d.addPanel(16, 2, kPirot);
    b->show();
    a->show();
    d.wire(a, 0, {{60, 141}, {60, 450}, {400, 450}, {400, 309}}, b, 1);
    QCOMPARE(d.canvas->lineList.size(), size_t(1));

    QWidget* label = b->titleLabel();
    QVERIFY(label);
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(5, 5));
    QMouseEvent move(QEvent::MouseMove, QPointF(45, 5), label->mapToGlobal(QPointF(45, 5)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(label, &move);
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(45, 5));
    QCOMPARE(b->pos(), QPoint(540, 100));

    const Liner& w = d.canvas->lineList.front();
    QCOMPARE(w.points.back(), b->getModevDevPort(1));
    QVERIFY(!w.isDotTail);
    d.settle();
    const Run run = sampleRun(d, w.points[w.points.size() - 2], w.points.back(), clLime);
    QCOMPARE(run.background, 0);
    QCOMPARE(run.other, 0);
}

// The same drag by real mouse events on the window: the panel is hidden while
// it moves, so the moves must keep reaching the drag.
void TestLineDrawer::dragByMouseEvents() {
    Diagram d;
    CDeveModule* a = d.addPanel(5, 1, kAlvera);
    CDeveModule* b = d.addPanel(16, 2, kPirot);
    d.parent->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.parent.get(), kHangGuardMs));
    d.wire(a, 0, {{60, 141}, {60, 450}, {400, 450}, {400, 309}}, b, 1);
    QCOMPARE(d.canvas->lineList.size(), size_t(1));

    // Through the window, as the system delivers them: grabs apply.
    QWindow* window = d.parent->windowHandle();
    QVERIFY(window);
    const QPoint grip = b->pos() + QPoint(60, 150);
    QCOMPARE(b->childAt(QPoint(60, 150)), nullptr);
    QTest::mousePress(window, Qt::LeftButton, {}, grip);
    QTest::mouseMove(window, grip + QPoint(10, 0));
    QVERIFY(b->isHidden());
    QTest::mouseMove(window, grip + QPoint(30, 0));
    QTest::mouseRelease(window, Qt::LeftButton, {}, grip + QPoint(30, 0));
    QCOMPARE(b->pos(), QPoint(530, 100));
    QVERIFY(!b->isHidden());
    QVERIFY(!d.canvas->moduleDragging);
    const Liner& w = d.canvas->lineList.front();
    QCOMPARE(w.points.back(), b->getModevDevPort(1));
    QVERIFY(!w.isDotTail);
}

void TestLineDrawer::hiddenLinesAndAllLines() {
    Diagram d;
    Liner w;
    w.LineNumOfNol6 = 2;
    w.points = {{100, 500}, {700, 500}};
    w.LineID = QStringLiteral("130105143022125");
    w.LineColor = clYellow;
    d.canvas->lineList.push_back(w);
    d.settle();
    QCOMPARE(sampleRun(d, {100, 500}, {700, 500}, clYellow).colour, 0);
    d.canvas->setisControl4(true);
    QCOMPARE(sampleRun(d, {100, 500}, {700, 500}, clYellow).background, 0);
}

// Deleting a link from a panel's list box: a list that merely has the focus
// deletes nothing; the selected link goes at both ends, lamps and wire included,
// as a double-click on the wire removes it.
void TestLineDrawer::listDeleteRemovesTheWire() {
    Diagram d;
    CDeveModule* a = d.addPanel(5, 1, kAlvera);
    CDeveModule* b = d.addPanel(16, 2, kPirot);
    d.wire(a, 0, {{60, 141}, {60, 400}, {460, 400}, {460, 309}}, b, 1);
    QCOMPARE(d.canvas->lineList.size(), size_t(1));

    QListWidget* list = d.tabIntoLinkList(a);
    QVERIFY(list->hasFocus());
    QCOMPARE(list->currentRow(), 0); // current, but not selected
    QVERIFY(list->selectedItems().isEmpty());
    const QString line0 = list->item(0)->text();
    a->deleteDevInfo_fromListbox(list);
    QCOMPARE(d.canvas->lineList.size(), size_t(1));
    QVERIFY(a->isPortHasJoined(0));
    QVERIFY(b->isPortHasJoined(1));
    QCOMPARE(list->item(0)->text(), line0);

    list->setCurrentRow(0); // the user selects the link
    a->deleteDevInfo_fromListbox(list);
    QVERIFY(d.canvas->lineList.empty());
    QCOMPARE(a->portLinks[0], DevModInfo{});
    QCOMPARE(b->portLinks[1], DevModInfo{});
    QVERIFY(!Diagram::lamp(a, 0)->dp_active());
    QVERIFY(!Diagram::lamp(b, 1)->dp_active());
    QCOMPARE(list->item(0)->text(), a->getsigLineInfo(0));
    d.settle();
    QCOMPARE(sampleRun(d, {60, 400}, {460, 400}, clLime).colour, 0);
}

// A record left joined under an identifier that is not a wire's (a damaged
// stored text) does not hold its port: a new wire takes it and is recorded
// there, so it follows a drag and frees the port when deleted.
void TestLineDrawer::damagedRecordTakesTheNewWire() {
    Diagram d;
    CDeveModule* a = d.addPanel(5, 1, kAlvera);
    CDeveModule* b = d.addPanel(16, 2, kPirot);
    QVERIFY(b->parseModInfo(QStringLiteral("1234567890-9-9-0-10-1-1@")));
    QVERIFY(b->portLinks[0].joined);
    QVERIFY(!b->isPortHasJoined(0));

    d.wire(a, 1, {{300, 360}}, b, 0);
    QCOMPARE(d.canvas->lineList.size(), size_t(1));
    const Liner& w = d.canvas->lineList.front();
    DevModInfo end;
    end.originTag = 1;
    end.endTag = 2;
    end.portNo = 0;
    end.portType = 10;
    end.joined = true;
    end.LineID = w.LineID;
    QCOMPARE(b->portLinks[0], end);

    d.dragPanel(b, {30, 0});
    QCOMPARE(w.points.back(), b->getModevDevPort(0));

    d.canvas->OnLineMouseMove({300, 365});
    d.canvas->lineDrawDblClick();
    QVERIFY(d.canvas->lineList.empty());
    QCOMPARE(b->portLinks[0], DevModInfo{});
    QVERIFY(!Diagram::lamp(b, 0)->dp_active());
    QCOMPARE(a->portLinks[1], DevModInfo{});
}

// A head panel records its wire on its selected line as well; deleting the
// wire clears the line, so nothing saved brings a lamp back without a wire.
void TestLineDrawer::deletedWireLeavesNoHeadLine() {
    Diagram d;
    CDeveModule* head = d.addPanel(CDeveModule::kHeadAppID, 1, kAlvera);
    CDeveModule* b = d.addPanel(16, 2, kPirot);
    d.wire(head, 1, {{60, 450}, {460, 450}}, b, 0);
    QCOMPARE(d.canvas->lineList.size(), size_t(1));
    QVERIFY(head->headTable[0].joined);

    d.canvas->deleteLineWithID(d.canvas->lineList.front().LineID);
    QVERIFY(d.canvas->lineList.empty());
    QCOMPARE(head->headTable[0], HAccesHeadInfo{});
    QCOMPARE(head->getStrHeadinfo(), QString());
    QCOMPARE(head->getStrModinfo(), QString());
    QVERIFY(!head->isModhasLined());
    QVERIFY(!Diagram::lamp(head, 1)->dp_active());
}

// While a wire is being drawn its start stays where it is: a label drag is
// refused as a drag by the body is. The wire is started and ended by lamp
// presses with the pointer away from the ports: the end then takes two
// presses, the first one bringing the pointer onto the port.
void TestLineDrawer::labelDragRefusedWhileDrawing() {
    Diagram d;
    CDeveModule* a = d.addPanel(5, 1, kAlvera);
    CDeveModule* b = d.addPanel(16, 2, kPirot);
    const QPoint away(700, 500);
    d.clickPort(b, 1, away);
    QVERIFY(d.canvas->isDrawing);
    const QPoint start = d.canvas->bendPoints[0];

    d.dragByLabel(b, {40, 0});
    QCOMPARE(b->pos(), kPirot.topLeft());
    d.dragPanel(b, {40, 0});
    QCOMPARE(b->pos(), kPirot.topLeft());

    d.clickCanvas({300, 360});
    d.clickPort(a, 0, away);
    QVERIFY(d.canvas->lineList.empty());
    QVERIFY(d.canvas->isDrawing);
    d.pressLamp(a, 0);
    QCOMPARE(d.canvas->lineList.size(), size_t(1));
    const Liner& w = d.canvas->lineList.front();
    QCOMPARE(w.points.front(), start);
    QCOMPARE(d.canvas->searchModev_for_LedDev(b, start).point, start);

    // Once the wire is done the label drags again, and the wire follows.
    d.dragByLabel(b, {40, 0});
    QCOMPARE(b->pos(), kPirot.topLeft() + QPoint(40, 0));
    QCOMPARE(w.points.front(), b->getModevDevPort(1));
}

// A drag by the body leaves its dotted frame under the panel; a later drag
// by a label must not uncover it.
void TestLineDrawer::labelDragAfterCanvasDragLeavesNoFrame() {
    Diagram d;
    d.addPanel(5, 1, kAlvera);
    CDeveModule* b = d.addPanel(16, 2, kPirot);
    d.dragPanel(b, {30, 0});
    const QRect frame = b->geometry();
    QCOMPARE(frame.topLeft(), QPoint(530, 100));
    const auto redOnFrame = [&] {
        int red = 0;
        for (int x = frame.left(); x <= frame.right(); ++x)
            red += (d.pixel({x, frame.top()}) == clRed) + (d.pixel({x, frame.bottom()}) == clRed);
        for (int y = frame.top(); y <= frame.bottom(); ++y)
            red += (d.pixel({frame.left(), y}) == clRed) + (d.pixel({frame.right(), y}) == clRed);
        return red;
    };
    QVERIFY(redOnFrame() > 0); // under the panel

    d.dragByLabel(b, {-280, 0});
    QCOMPARE(b->pos(), QPoint(250, 100));
    d.settle();
    QCOMPARE(redOnFrame(), 0);
}

void TestLineDrawer::hitTestAndDebugTexts() {
    Diagram d;
    CDeveModule* a = d.addPanel(5, 4, kAlvera);
    // Left-edge lamp 10 x 12 at (2, 35): connection point (L, T + 35 + 6), hit
    // rectangle (L - 8, T + 36) to (L + 2, T + 46), right and bottom exclusive.
    const PtInfo hit = d.canvas->iterAllDeviceModule({92, 136});
    QVERIFY(hit.found);
    QCOMPARE(hit.point, QPoint(100, 141));
    QCOMPARE(int(hit.portNo), 0);
    QCOMPARE(int(hit.portType), 10);
    QCOMPARE(hit.modID, 4);
    QCOMPARE(hit.appID, 5);
    QVERIFY(!d.canvas->iterAllDeviceModule({102, 136}).found);
    QVERIFY(!d.canvas->iterAllDeviceModule({92, 146}).found);
    QVERIFY(!d.canvas->iterAllDeviceModule({91, 135}).found);
    // Right-edge lamp 12 x 10 at (103, 180): point (L + W, T + 185).
    QCOMPARE(d.canvas->iterAllDeviceModule({217, 285}).point, QPoint(217, 285));
    Q_UNUSED(a);

    FakeDebugSink sink;
    d.canvas->printPointInfo(hit);
    d.canvas->printPointInfo(QStringLiteral("at B\u00fchne"), hit);
    CLineDrawer::debugOutput(QStringLiteral("insert to table error:"),
                             QStringLiteral("sql B\u00fchne"));
    // UTF-8 throughout, as the link-text reader writes its texts.
    QCOMPARE(sink.lines(),
             (QList<QByteArray>{
                 "dectect devid: 4   port type is 10   port index is : 0",
                 "at B\xc3\xbchne  dectect devid: 4   port type is 10   port index is : 0   port "
                 "point is : (100:141) isinRect : True",
                 "insert to table error: sql B\xc3\xbchne"}));
}

void TestLineDrawer::renderDiagram() {
    Diagram d;
    d.parent->resize(720, 480);
    d.canvas->resize(720, 480);
    CDeveModule* alvera = d.addPanel(5, 1, {60, 40, 117, 230});
    CDeveModule* pirot = d.addPanel(16, 2, {440, 40, 120, 230});
    CDeveModule* vosk = d.addPanel(8, 3, {300, 330, 117, 100});
    d.parent->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.parent.get(), kHangGuardMs));

    d.wire(alvera, 0, {{30, 81}, {30, 300}, {400, 300}, {400, 248}}, pirot, 1);
    d.wire(alvera, 2, {{250, 225}, {250, 370}}, vosk, 0);
    d.clickPort(pirot, 3);
    d.clickCanvas({640, 236});
    d.clickCanvas({640, 400});
    d.canvas->OnLineMouseMove({520, 440});
    QCOMPARE(d.canvas->lineList.size(), size_t(2));
    QVERIFY(d.canvas->isDrawing);

    const QImage shot = d.parent->grab().toImage();
    QCOMPARE(shot.size(), QSize(720, 480));
    const QString dir = qEnvironmentVariable("TOVARK_SCREENSHOT_DIR");
    if (!dir.isEmpty()) QVERIFY(shot.save(QDir(dir).filePath(QStringLiteral("wiring-canvas.png"))));
}

QTEST_MAIN(TestLineDrawer)
#include "tst_linedrawer.moc"
