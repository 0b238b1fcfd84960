/*
 * Drives a CLineDrawer canvas through its handlers as a user would. Panels are children of an 800
 * x 600 parent and are registered with the canvas. Wires are a canvas pointer move plus a real
 * press on each end lamp, with move, down and up on the canvas for each bend. Panels are dragged
 * either through the canvas's panel handlers or by real mouse events on the title label. The
 * parent owns every widget and goes with the driver's unique_ptr.
 */
#include "support/WiringCanvasDriver.h"
#include "support/HangGuard.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QTest>

namespace {

void sendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    // The global position is mapped from the widget, so handlers reading either coordinate see the
    // same point.
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

WiringCanvasDriver::WiringCanvasDriver(CLineDrawer::Clock clock) {
    parent->resize(800, 600);
    canvas = new CLineDrawer(parent.get());
    // The clock is set before any panel or wire exists, so every wire is named by it.
    canvas->setClock(std::move(clock));
}

CDeveModule* WiringCanvasDriver::addPanel(int appID, int modID, QRect geometry) {
    // The panel's parent is the driver's widget, not the canvas; AddDevModule is what ties it to
    // the canvas.
    auto* m = new CDeveModule(parent.get());
    m->appID = appID;
    m->ModID = modID;
    m->setTag(modID);
    m->setGeometry(geometry);
    canvas->AddDevModule(m);
    return m;
}

XLed* WiringCanvasDriver::lamp(CDeveModule* m, int port) {
    // Lamps are matched by tag, which is the port number, among all descendants of the panel.
    for (XLed* l : m->findChildren<XLed*>())
        if (l->tag() == port) return l;
    return nullptr;
}

void WiringCanvasDriver::clickPort(CDeveModule* m, int port, std::optional<QPoint> pointer) {
    // The canvas sees the pointer before the press because the press itself goes to the lamp
    // widget, not the canvas; by default the pointer is the port's connection point.
    canvas->OnLineMouseMove(pointer.value_or(m->getModevDevPort(port)));
    pressLamp(m, port);
}

void WiringCanvasDriver::pressLamp(CDeveModule* m, int port) {
    XLed* l = lamp(m, port);
    // On a missing lamp, QVERIFY records the failure and returns from this helper only.
    QVERIFY(l);
    // Point (2, 2) lies inside a lamp of 10 x 12 or 12 x 10.
    QTest::mousePress(l, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseRelease(l, Qt::LeftButton, {}, QPoint(2, 2));
}

void WiringCanvasDriver::clickCanvas(QPoint p) {
    // The move comes first, as a real pointer is over the spot before it presses.
    canvas->OnLineMouseMove(p);
    canvas->OnLineMouseDown(p);
    canvas->OnLineMouseUp(p);
}

void WiringCanvasDriver::wire(CDeveModule* a, int pa, const QList<QPoint>& bends, CDeveModule* b,
                              int pb) {
    // Order matters: start port, then each bend in list order, then the end port.
    clickPort(a, pa);
    for (QPoint p : bends)
        clickCanvas(p);
    clickPort(b, pb);
}

void WiringCanvasDriver::dragPanel(CDeveModule* m, QPoint delta) {
    // Grab point in panel coordinates; the move reports grip + delta, so a delta of (20, 0) gives
    // (80, 120).
    const QPoint grip(60, 120);
    canvas->ondevMouseDown(m, Qt::LeftButton, {}, grip.x(), grip.y());
    canvas->ondevMouseMove(m, Qt::LeftButton, {}, grip.x() + delta.x(), grip.y() + delta.y());
    // The release comes in the panel's new coordinates.
    canvas->ondevMouseUp(m, Qt::LeftButton, {}, grip.x(), grip.y());
}

void WiringCanvasDriver::dragByLabel(CDeveModule* m, QPoint delta) {
    QWidget* label = m->titleLabel();
    QVERIFY(label);
    const QPoint grip(5, 5);
    sendMouse(label, QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
    // A move reports no button of its own but the left one held, as Qt does during a drag.
    sendMouse(label, QEvent::MouseMove, grip + delta, Qt::NoButton, Qt::LeftButton);
    // The label has moved with the panel when the drag went through.
    sendMouse(label, QEvent::MouseButtonRelease, grip, Qt::LeftButton, Qt::NoButton);
}

bool WiringCanvasDriver::showActive() {
    parent->show();
    parent->activateWindow();
    // False when the window system never activates it within QTest's default wait.
    return QTest::qWaitForWindowActive(parent.get());
}

QListWidget* WiringCanvasDriver::tabIntoLinkList(CDeveModule* m) {
    // The line edit is created before the list, so by Qt's creation-order tab chain Tab from it
    // lands in the list.
    auto* before = new QLineEdit(parent.get());
    before->setGeometry(600, 420, 190, 22);
    auto* list = new QListWidget(parent.get());
    list->setGeometry(600, 450, 190, 140);
    m->showDevInfo_toListbox(list);
    before->show();
    list->show();
    // When activation fails, the list comes back without the focus, and the test's focus checks
    // show it.
    if (!showActive()) return list;
    before->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    return list;
}

QImage WiringCanvasDriver::shownImage() const {
    // grab renders the parent as it stands; no events and no pointer moves come before it.
    return parent->grab().toImage();
}
