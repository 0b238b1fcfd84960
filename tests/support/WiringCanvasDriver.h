#pragma once
// A wiring canvas on an 800 x 600 parent with panels on it, driven through
// its handlers as a user draws wires: pointer moves, lamp presses, clicks on
// the canvas for the bends; panels dragged by their body or by a label; a
// list box of a panel's port lines that the user tabs into; the window
// painted as it stands.
#include "controls/XShapeLed.h"
#include "wiring/DevePanel.h"
#include "wiring/LineDrawer.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <memory>
#include <optional>

class QListWidget;

class WiringCanvasDriver {
public:
    // The clock names the wires; tests pass a fixed one so identifiers are known.
    explicit WiringCanvasDriver(CLineDrawer::Clock clock);

    CDeveModule* addPanel(int appID, int modID, QRect geometry);

    // The panel's lamp for the port, or null.
    static XLed* lamp(CDeveModule* m, int port);

    // The user moves the pointer over the canvas, then presses the port's
    // lamp. By default the pointer stops next to the port, inside its hit
    // rectangle; a user who comes from elsewhere leaves it at `pointer`,
    // which the canvas saw last before the lamp took the mouse.
    void clickPort(CDeveModule* m, int port, std::optional<QPoint> pointer = std::nullopt);
    // Presses and releases the lamp with no pointer move on the canvas first.
    void pressLamp(CDeveModule* m, int port);

    void clickCanvas(QPoint p);

    // A wire from (a, pa) through the bends to (b, pb).
    void wire(CDeveModule* a, int pa, const QList<QPoint>& bends, CDeveModule* b, int pb);

    // Drags the panel by its body, as the canvas receives it: press, one
    // move by `delta`, release.
    void dragPanel(CDeveModule* m, QPoint delta);
    // Drags the panel by its title label with the left button: mouse events
    // on the label itself.
    void dragByLabel(CDeveModule* m, QPoint delta);

    // Shows the parent and waits until it is the active window, so focus and
    // keys behave as for a user.
    bool showActive();
    // A list box of the panel's port lines placed after a line edit; the user
    // tabs from the line edit into the list, which then has the focus and a
    // current row but no selection. Owned by the parent.
    QListWidget* tabIntoLinkList(CDeveModule* m);

    // The parent as it paints now; nothing moves the pointer first.
    QImage shownImage() const;

    std::unique_ptr<QWidget> parent = std::make_unique<QWidget>();
    CLineDrawer* canvas = nullptr; // owned by parent
};
