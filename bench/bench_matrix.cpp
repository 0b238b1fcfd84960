// Routing matrix: building it and painting it the first time, and the
// repaint after one cross-point click, beside a plain QWidget holding 486
// child widgets of the cross-points' size in the same places. Prints the
// time of each and the ratio matrix / plain.
#include "controls/CMatrixControl.h"
#include "controls/PaintedButton.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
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

// The plain form: one widget per cross-point, filled with its colour.
struct PlainGrid {
    std::unique_ptr<QWidget> top = std::make_unique<QWidget>();
    std::vector<QWidget*> cells;

    explicit PlainGrid(const std::vector<QRect>& places) {
        top->resize(1024, 508);
        QPalette grey;
        grey.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
        for (const QRect& r : places) {
            auto* w = new QWidget(top.get());
            w->setGeometry(r);
            w->setAutoFillBackground(true);
            w->setPalette(grey);
            cells.push_back(w);
        }
    }
};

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
        PaintedButton* b = m.outButton(12, 7);
        clickMatrix = medianMicros(runs, [&] {
            QTest::mouseClick(&m, Qt::LeftButton, {}, b->geometry().center());
            QCoreApplication::processEvents();
        });
        std::printf("matrix clicks seen: state now %d\n", int(m.getStatusOfOutputMixer(12, 7)));
    }
    {
        PlainGrid g(places);
        g.top->show();
        if (!QTest::qWaitForWindowExposed(g.top.get())) return 1;
        QCoreApplication::processEvents();
        QWidget* cell = g.cells[72 + 12 * 23 + 7];
        bool on = false;
        clickPlain = medianMicros(runs, [&] {
            QTest::mouseClick(cell, Qt::LeftButton);
            on = !on;
            QPalette p = cell->palette();
            p.setColor(QPalette::Window, on ? QColor(0, 0x80, 0) : QColor(0x80, 0x80, 0x80));
            cell->setPalette(p);
            QCoreApplication::processEvents();
        });
    }
    report("repaint after one click", clickMatrix, clickPlain);
    return 0;
}
