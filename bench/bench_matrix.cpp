// Routing matrix: building it and painting it the first time, and the
// repaint after one cross-point click, beside a plain QWidget holding 486
// child widgets of the cross-points' size in the same places. Prints the
// time of each and the ratio matrix / plain.
//
// A click takes the same path on both sides: a press and a release given to
// the window at the cross-point's centre, which Qt hands to the widget under
// it; that widget's own handlers toggle the cross-point, and the event loop
// repaints what changed.
#include "controls/CMatrixControl.h"
#include "controls/PaintedButton.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

// The median of `runs` timings of `op`, in microseconds.
double medianMicros(int runs, const std::function<void()>& op) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        op();
        t.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// A cross-point of the plain form: a widget filled with its colour that
// takes its own click as a button does (down on the press, toggled by a
// release inside it).
class PlainCell : public QWidget {
public:
    using QWidget::QWidget;
    bool on() const { return on_; }

protected:
    void mousePressEvent(QMouseEvent* e) override { down_ = e->button() == Qt::LeftButton; }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (!std::exchange(down_, false) || e->button() != Qt::LeftButton ||
            !rect().contains(e->position().toPoint()))
            return;
        on_ = !on_;
        update();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), on_ ? QColor(0, 0x80, 0) : QColor(0x80, 0x80, 0x80));
    }

private:
    bool down_ = false;
    bool on_ = false;
};

// The plain form: one widget per cross-point.
struct PlainGrid {
    std::unique_ptr<QWidget> top = std::make_unique<QWidget>();
    std::vector<PlainCell*> cells;

    explicit PlainGrid(const std::vector<QRect>& places) {
        top->resize(1024, 508);
        for (const QRect& r : places) {
            auto* w = new PlainCell(top.get());
            w->setGeometry(r);
            cells.push_back(w);
        }
    }
};

// One click at `at` (in the window's coordinates), given to the window as
// the system would give it, then the repaint it asks for.
void clickWindow(QWidget* top, QPoint at) {
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
}

std::vector<QRect> crossPointPlaces() {
    CMatrix m;
    std::vector<QRect> places;
    for (int b = 0; b < CMatrix::kFbcBuses; ++b)
        for (int ch = 0; ch < CMatrix::kChannels; ++ch)
            places.push_back(m.fbcButton(b, ch)->geometry());
    for (int i = 0; i < CMatrix::kOutBuses; ++i)
        for (int s = 0; s < CMatrix::kSources; ++s)
            places.push_back(m.outButton(i, s)->geometry());
    return places;
}

void report(const char* what, double matrix, double plain) {
    std::printf("%-34s matrix %9.1f us   plain %9.1f us   ratio %.2f\n", what, matrix, plain,
                matrix / plain);
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::vector<QRect> places = crossPointPlaces();
    std::printf("cross-points: %zu\n", places.size());
    const int runs = 30;

    QImage target(1024, 508, QImage::Format_ARGB32_Premultiplied);
    const double buildMatrix = medianMicros(runs, [&] {
        CMatrix m;
        m.render(&target);
    });
    const double buildPlain = medianMicros(runs, [&] {
        PlainGrid g(places);
        g.top->render(&target);
    });
    report("build + first paint", buildMatrix, buildPlain);

    const double paintMatrix = [&] {
        CMatrix m;
        m.render(&target);
        return medianMicros(runs, [&] { m.render(&target); });
    }();
    const double paintPlain = [&] {
        PlainGrid g(places);
        g.top->render(&target);
        return medianMicros(runs, [&] { g.top->render(&target); });
    }();
    report("full repaint", paintMatrix, paintPlain);

    // One click on a shown window, then the event loop repaints what changed.
    double clickMatrix = 0, clickPlain = 0;
    {
        CMatrix m;
        m.show();
        if (!QTest::qWaitForWindowExposed(&m)) return 1;
        QCoreApplication::processEvents();
        const QPoint at = m.outButton(12, 7)->geometry().center();
        // An odd number of runs leaves the cross-point on when every click
        // was taken.
        clickMatrix = medianMicros(runs + 1, [&] { clickWindow(&m, at); });
        std::printf("matrix: cross-point %s after %d clicks\n",
                    m.getStatusOfOutputMixer(12, 7) ? "on" : "off", runs + 1);
    }
    {
        PlainGrid g(places);
        g.top->show();
        if (!QTest::qWaitForWindowExposed(g.top.get())) return 1;
        QCoreApplication::processEvents();
        PlainCell* cell = g.cells[72 + 12 * 23 + 7];
        const QPoint at = cell->geometry().center();
        clickPlain = medianMicros(runs + 1, [&] { clickWindow(g.top.get(), at); });
        std::printf("plain: cross-point %s after %d clicks\n", cell->on() ? "on" : "off", runs + 1);
    }
    report("repaint after one click", clickMatrix, clickPlain);
    return 0;
}
