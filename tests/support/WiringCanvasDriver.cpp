#include "support/WiringCanvasDriver.h"

#include <QTest>

WiringCanvasDriver::WiringCanvasDriver(CLineDrawer::Clock clock) {
    parent->resize(800, 600);
    canvas = new CLineDrawer(parent.get());
    canvas->setClock(std::move(clock));
}

CDeveModule* WiringCanvasDriver::addPanel(int appID, int modID, QRect geometry) {
    auto* m = new CDeveModule(parent.get());
    m->appID = appID;
    m->ModID = modID;
    m->setTag(modID);
    m->setGeometry(geometry);
    canvas->AddDevModule(m);
    return m;
}

XLed* WiringCanvasDriver::lamp(CDeveModule* m, int port) {
    for (XLed* l : m->findChildren<XLed*>())
        if (l->tag() == port) return l;
    return nullptr;
}

void WiringCanvasDriver::clickPort(CDeveModule* m, int port) {
    XLed* l = lamp(m, port);
    QVERIFY(l);
    canvas->OnLineMouseMove(m->getModevDevPort(port));
    QTest::mousePress(l, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseRelease(l, Qt::LeftButton, {}, QPoint(2, 2));
}

void WiringCanvasDriver::clickCanvas(QPoint p) {
    canvas->OnLineMouseMove(p);
    canvas->OnLineMouseDown(p);
    canvas->OnLineMouseUp(p);
}

void WiringCanvasDriver::wire(CDeveModule* a, int pa, const QList<QPoint>& bends, CDeveModule* b,
                              int pb) {
    clickPort(a, pa);
    for (QPoint p : bends)
        clickCanvas(p);
    clickPort(b, pb);
}
