// Redraw of the plot component with 4 traces of 2048 points at 800 x 400,
// beside the floor: QPainter::drawPolyline of the same points, with the same
// 3-pixel pen, on an image of the same size.
#include "controls/FFTDrawer.h"

#include <QApplication>
#include <QPainter>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double secondsPer(const std::function<void()>& run, int repeats) {
    run(); // warm up: fonts, caches
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i)
        run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / repeats;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    constexpr int kTraces = 4;
    constexpr int kPoints = 2048;
    const TColor colours[kTraces] = {clRed, clYellow, clAqua, clFuchsia};

    CLFFt plot;
    plot.resize(800, 400);
    plot.Paint();
    // Spectra over the default 278..1024 X range, spread across -30..30 dB.
    std::vector<std::vector<double>> ys(kTraces, std::vector<double>(kPoints));
    for (int t = 0; t < kTraces; ++t) {
        for (int i = 0; i < kPoints; ++i)
            ys[size_t(t)][size_t(i)] =
                25 * std::sin(i * 0.013 * (t + 1)) * std::cos(i * 0.0021) - 2.0 * t;
        plot.FFTDraw(ys[size_t(t)].data(), kPoints, 278.0, 1024.0, t + 1, colours[t],
                     TPlotStyle::Line);
    }

    // The floor: the same points, mapped once, drawn as polylines.
    const int pw = plot.GetPlotWidth();
    const int ph = plot.GetPlotHeight();
    std::vector<std::vector<QPoint>> lines(kTraces);
    for (int t = 0; t < kTraces; ++t) {
        std::vector<double> x, y;
        plot.GetPlotX(x, t + 1);
        plot.GetPlotY(y, t + 1);
        for (int i = 0; i < kPoints; ++i)
            lines[size_t(t)].emplace_back(truncPx(plot.ScreenX(x[size_t(i)])),
                                          truncPx(plot.ScreenY(y[size_t(i)])));
    }
    QImage floorImage(pw, ph, QImage::Format_RGB32);
    const auto polylines = [&] {
        floorImage.fill(Qt::black);
        QPainter p(&floorImage);
        for (int t = 0; t < kTraces; ++t) {
            p.setPen(QPen(toQColor(colours[t]), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(lines[size_t(t)].data(), int(lines[size_t(t)].size()));
        }
    };

    const int repeats = 40;
    const double floorS = secondsPer(polylines, repeats * 5);
    const double tracesS = secondsPer([&] { plot.DrawAllPlots(); }, repeats);
    const double paintS = secondsPer([&] { plot.Paint(); }, repeats);

    std::printf("plot %dx%d (plot page %dx%d), %d traces x %d points\n", plot.width(),
                plot.height(), pw, ph, kTraces, kPoints);
    std::printf("  drawPolyline floor           %8.3f ms\n", floorS * 1e3);
    std::printf("  DrawAllPlots (plot page)     %8.3f ms   ratio %.1f\n", tracesS * 1e3,
                tracesS / floorS);
    std::printf("  Paint (full redraw)          %8.3f ms   ratio %.1f\n", paintS * 1e3,
                paintS / floorS);

    // The heaviest log grid: both axes over 600 decades with as many lines per
    // decade as the page has pixels (lines on one pixel are drawn once).
    plot.SetXAxisFormat(TAxisFormat::Log);
    plot.SetYAxisFormat(TAxisFormat::Log);
    plot.SetXYMinMax(1e-300, 1e300, 1e-300, 1e300);
    plot.SetNumHorzGrid(ph);
    plot.SetNumVertGrid(pw);
    const double logGridS = secondsPer([&] { plot.DrawAllPlots(); }, 5);
    std::printf("  DrawAllPlots, log grid 600 decades x %d/%d lines %8.3f ms\n", pw, ph,
                logGridS * 1e3);
    return 0;
}
