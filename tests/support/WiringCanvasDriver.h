#pragma once
// A wiring canvas on an 800 x 600 parent with panels on it, driven through
// its handlers as a user draws wires: pointer moves, lamp presses, clicks on
// the canvas for the bends.
#include "controls/XShapeLed.h"
#include "wiring/DevePanel.h"
#include "wiring/LineDrawer.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <memory>

class WiringCanvasDriver {
public:
    // The clock names the wires; tests pass a fixed one so identifiers are known.
    explicit WiringCanvasDriver(CLineDrawer::Clock clock);

    CDeveModule* addPanel(int appID, int modID, QRect geometry);

    // The panel's lamp for the port, or null.
    static XLed* lamp(CDeveModule* m, int port);

    // The user moves the pointer over the canvas next to the port, then
    // presses the port's lamp.
    void clickPort(CDeveModule* m, int port);

    void clickCanvas(QPoint p);

    // A wire from (a, pa) through the bends to (b, pb).
    void wire(CDeveModule* a, int pa, const QList<QPoint>& bends, CDeveModule* b, int pb);

    std::unique_ptr<QWidget> parent = std::make_unique<QWidget>();
    CLineDrawer* canvas = nullptr; // owned by parent
};
