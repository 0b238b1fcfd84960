// Redraw of the plot component with 4 traces of 2048 points at 800 x 400,
// beside a floor that does the same work with one plain QPainter: clear the
// plot page, draw its axis frame, map the 8192 values with the plot's own
// mapping, draw each trace as one polyline with the same 3-pixel pen, and
// copy the page to the screen image. The floor's parts are timed on their
// own, and so are two ways of drawing the segments one by one (one painter
// for all; a new painter for each, as the plot's canvas does for a wide pen),
// so that the figures say where the plot's time beyond the floor goes.
#include "controls/FFTDrawer.h"

#include <QApplication>
#include <QPainter>
#include <algorithm>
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

    // The same work as DrawAllPlots with one plain QPainter.
    std::vector<std::vector<double>> xs(kTraces), yv(kTraces);
    for (int t = 0; t < kTraces; ++t) {
        plot.GetPlotX(xs[size_t(t)], t + 1);
        plot.GetPlotY(yv[size_t(t)], t + 1);
    }
    QImage page(pw, ph, QImage::Format_RGB32);
    QImage screen(plot.width(), plot.height(), QImage::Format_RGB32);
    std::vector<QPoint> mapped(kPoints);
    const auto clearAndFrame = [&](QPainter& p) {
        p.fillRect(page.rect(), toQColor(plot.Color()));
        const QColor axis = toQColor(plot.AxisColor());
        p.fillRect(QRect(0, 0, pw, 1), axis);
        p.fillRect(QRect(0, ph - 1, pw, 1), axis);
        p.fillRect(QRect(0, 0, 1, ph), axis);
        p.fillRect(QRect(pw - 1, 0, 1, ph), axis);
    };
    const auto mapTrace = [&](int t) {
        for (int i = 0; i < kPoints; ++i)
            mapped[size_t(i)] = QPoint(truncPx(plot.ScreenX(xs[size_t(t)][size_t(i)])),
                                       truncPx(plot.ScreenY(yv[size_t(t)][size_t(i)])));
    };
    const auto tracePen = [&](int t) {
        return QPen(toQColor(colours[t]), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    };
    const auto toScreen = [&] {
        QPainter p(&screen);
        p.drawImage(QPoint(0, 0), page);
    };
    const auto sameWork = [&] {
        {
            QPainter p(&page);
            clearAndFrame(p);
            for (int t = 0; t < kTraces; ++t) {
                mapTrace(t);
                p.setPen(tracePen(t));
                p.drawPolyline(mapped.data(), kPoints);
            }
        }
        toScreen();
    };
    // The same with the segments drawn one by one, as the plot draws them (a
    // wide polyline's joins cost more than round caps on single lines).
    const auto sameWorkSegments = [&] {
        {
            QPainter p(&page);
            clearAndFrame(p);
            for (int t = 0; t < kTraces; ++t) {
                mapTrace(t);
                p.setPen(tracePen(t));
                for (size_t i = 1; i < mapped.size(); ++i)
                    p.drawLine(QPointF(mapped[i - 1]) + QPointF(0.5, 0.5),
                               QPointF(mapped[i]) + QPointF(0.5, 0.5));
            }
        }
        toScreen();
    };
    // Its parts, and the segments drawn one by one.
    const auto clearOnly = [&] {
        QPainter p(&page);
        clearAndFrame(p);
    };
    const auto mapOnly = [&] {
        for (int t = 0; t < kTraces; ++t)
            mapTrace(t);
    };
    const auto segmentsOnePainter = [&] {
        QPainter p(&page);
        for (int t = 0; t < kTraces; ++t) {
            p.setPen(tracePen(t));
            const std::vector<QPoint>& l = lines[size_t(t)];
            for (size_t i = 1; i < l.size(); ++i)
                p.drawLine(QPointF(l[i - 1]) + QPointF(0.5, 0.5),
                           QPointF(l[i]) + QPointF(0.5, 0.5));
        }
    };
    const auto segmentsPainterEach = [&] {
        for (int t = 0; t < kTraces; ++t) {
            const std::vector<QPoint>& l = lines[size_t(t)];
            for (size_t i = 1; i < l.size(); ++i) {
                QPainter p(&page);
                p.setPen(tracePen(t));
                p.drawLine(QPointF(l[i - 1]) + QPointF(0.5, 0.5),
                           QPointF(l[i]) + QPointF(0.5, 0.5));
            }
        }
    };

    const int repeats = 40;
    const double floorS = secondsPer(polylines, repeats * 5);
    const double polylineFloorS = secondsPer(sameWork, repeats * 2);
    const double segmentFloorS = secondsPer(sameWorkSegments, repeats * 2);
    const double sameS = std::min(polylineFloorS, segmentFloorS);
    const double tracesS = secondsPer([&] { plot.DrawAllPlots(); }, repeats);
    const double paintS = secondsPer([&] { plot.Paint(); }, repeats);
    const double clearS = secondsPer(clearOnly, repeats * 5);
    const double mapS = secondsPer(mapOnly, repeats * 5);
    const double copyS = secondsPer(toScreen, repeats * 5);
    const double segmentsS = secondsPer(segmentsOnePainter, repeats);
    const double painterEachS = secondsPer(segmentsPainterEach, repeats);

    std::printf("plot %dx%d (plot page %dx%d), %d traces x %d points\n", plot.width(),
                plot.height(), pw, ph, kTraces, kPoints);
    std::printf("  same work, plain QPainter: the faster of the two below is the floor\n");
    std::printf("    traces as segments         %8.3f ms\n", segmentFloorS * 1e3);
    std::printf("    traces as polylines        %8.3f ms\n", polylineFloorS * 1e3);
    std::printf("  the floor's parts\n");
    std::printf("    clear page and frame       %8.3f ms\n", clearS * 1e3);
    std::printf("    map %5d values           %8.3f ms\n", 2 * kTraces * kPoints, mapS * 1e3);
    std::printf("    drawPolyline, 4 traces     %8.3f ms\n", floorS * 1e3);
    std::printf("    copy page to screen        %8.3f ms\n", copyS * 1e3);
    std::printf("  DrawAllPlots (plot page)     %8.3f ms   ratio %.2f to the floor\n",
                tracesS * 1e3, tracesS / sameS);
    std::printf("  Paint (full redraw)          %8.3f ms   ratio %.2f\n", paintS * 1e3,
                paintS / sameS);
    std::printf("  where the rest goes: the same segments one by one\n");
    std::printf("    drawLine, one painter      %8.3f ms\n", segmentsS * 1e3);
    std::printf("    drawLine, a painter each   %8.3f ms\n", painterEachS * 1e3);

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
