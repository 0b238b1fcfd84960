// The plot component: plot list, layout from text metrics, grid and axis
// pixels, mapping, traces and bars, mouse gestures, limit upkeep and band
// blocks. Every text-dependent number is taken from QFontMetrics.
#include "controls/FFTDrawer.h"

#include "platform/DebugOutput.h"
#include "support/HangGuard.h"
#include "support/PaintEvents.h"

#include <QFontMetrics>
#include <QPainter>
#include <QtTest>
#include <climits>
#include <cmath>
#include <limits>
#include <numbers>

namespace {
// Expected pixel colours; each trailing comment gives the TColor number, whose byte order is the
// reverse of RGB.
const QColor black(0, 0, 0);
const QColor lime(0, 0xFF, 0);  // clLime 0x00FF00
const QColor green(0, 0x80, 0); // clGreen 0x008000
const QColor red(0xFF, 0, 0);   // clRed 0x0000FF
const QColor blue(0, 0, 0xFF);  // clBlue 0xFF0000
const QColor white(0xFF, 0xFF, 0xFF);
// Infinity and NaN are fed as limits and samples to show that mapping, autoscale and drawing
// survive them.
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Reads the plot page's off-screen bitmap, in page coordinates with (0, 0) at the page's top left,
// so no widget grab or show is needed.
QColor pagePixel(const CLFFt& p, int x, int y) {
    return p.page(CLFFt::PlotPage).bitmap.pixelColor(x, y);
}

// Plot page at a known size: every label and title off gives a plot page of
// (W + 20) x H, from x = -30 on the control.
void bareLayout(CLFFt& p, int w, int h) {
    p.resize(w, h);
    p.SetShowXLabel(false);
    p.SetShowYLabel(false);
    p.SetShowXTitle(false);
    p.SetShowYTitle(false);
    p.SetShowPlotTitle(false);
    p.SetShowCoordinates(false);
    // Paint lays out the pages, so the page rectangles and GetPlotWidth/GetPlotHeight are valid
    // only after this call.
    p.Paint();
}

// Plot values equal plot-page pixels: X 0..pw, Y 0..ph, nothing but traces.
void identityPlot(CLFFt& p, int w = 280, int h = 200) {
    bareLayout(p, w, h);
    p.SetShowHorzGrid(false);
    p.SetShowVertGrid(false);
    p.SetShowHorzTicks(false);
    p.SetShowVertTicks(false);
    p.SetAxisStyle(TAxisStyle::None);
    // With the limits equal to the page extent, one plot unit is one pixel: with the defaults, a
    // 300 x 200 page with X 0..300 and Y 0..200, where value y lies on page row 200 - y.
    p.SetXYMinMax(0, p.GetPlotWidth(), 0, p.GetPlotHeight());
}

// Measures pi times every power of ten from 1e-100 to 1e100 in the given format and keeps the
// widest. The layout test expects the Y label column to be exactly this wide.
int widestPi(const QFont& font, const QString& prefix, TStringFloatFormat f, int prec, int dig) {
    const QFontMetrics fm(font);
    int widest = 0;
    for (int e = -100; e <= 100; ++e)
        widest = std::max(
            widest, fm.horizontalAdvance(
                        prefix + floatToStrF(std::numbers::pi * std::pow(10.0, e), f, prec, dig)));
    return widest;
}

// A text cell as a reference painter draws it: the caption's ink on its fill.
QImage referenceCell(const QFont& font, const QString& text, const QColor& ink,
                     const QColor& fill) {
    const QFontMetrics fm(font);
    // The cell is as wide as the text's advance and one line high, and the text sits on a baseline
    // at the font's ascent, so its top is at the cell's top.
    QImage img(fm.horizontalAdvance(text), fm.height(), QImage::Format_RGB32);
    img.fill(fill);
    QPainter p(&img);
    p.setFont(font);
    p.setPen(ink);
    p.drawText(0, fm.ascent(), text);
    return img;
}

bool cellMatches(const QImage& page, int x, int y, const QImage& ref) {
    // The comparison is exact, pixel for pixel, so any difference in font, size, colour or
    // antialiasing makes the match fail.
    return page.copy(x, y, ref.width(), ref.height()) == ref;
}

using Step = std::function<void(CLFFt&)>;
} // namespace
// Registering the std::function type lets a whole setup sequence be carried as one column of test
// data.
Q_DECLARE_METATYPE(Step)

class TestFFTDrawer : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the other slots; the empty sink swallows the diagnostic lines.
    void initTestCase() {
        // The Q block writes a diagnostic line on every page copy.
        platform::setDebugSink([](const QByteArray&) {});
    }

    // ---- Plot list ----------------------------------------------------------------

    void replaceKeepsColourAndStyle() {
        CLFFt p;
        const double x[] = {1, 2, 3};
        const double y[] = {4, 5, 6};
        // FFTDraw returns false when it creates a new plot identifier and true when it replaces an
        // existing one.
        QCOMPARE(p.FFTDraw(x, y, 3, 7, clRed, TPlotStyle::Squares), false);
        // The replacing call gives other colour, style and count, but the plot keeps its first
        // colour and style and takes only the new data: 2 points.
        QCOMPARE(p.FFTDraw(x, y, 2, 7, clBlue, TPlotStyle::Line), true);
        TColor c = 0;
        TPlotStyle s = TPlotStyle::Line;
        int n = 0;
        QVERIFY(p.GetPlotColor(c, 7) && p.GetPlotStyle(s, 7) && p.GetPlotNumPoints(n, 7));
        QCOMPARE(c, clRed);
        QCOMPARE(s, TPlotStyle::Squares);
        QCOMPARE(n, 2);
        std::vector<double> out(1000, -1);
        // GetPlotY resizes the vector to the point count, so the 1000 prefilled entries shrink to
        // the 2 Y values.
        QVERIFY(p.GetPlotY(out, 7));
        QCOMPARE(out, (std::vector<double>{4, 5}));
        // Identifier 8 was never created, so every getter and setter for it fails, and removing 7
        // works only once.
        QVERIFY(!p.GetPlotX(out, 8));
        QVERIFY(!p.SetPlotColor(clLime, 8));
        QVERIFY(!p.RemovePlot(8));
        QVERIFY(p.RemovePlot(7));
        QVERIFY(!p.GetPlotColor(c, 7));
        // A negative count or a missing array gives a plot with no points.
        QCOMPARE(p.FFTDraw(x, nullptr, 3, 9, clRed, TPlotStyle::Line), false);
        QCOMPARE(p.FFTDraw(y, -4, 10, clRed, TPlotStyle::Line), false);
        QVERIFY(p.GetPlotNumPoints(n, 9) && n == 0);
        QVERIFY(p.GetPlotNumPoints(n, 10) && n == 0);
    }

    // Without spreading, X is the sample index. With spreading, X runs evenly from 10 to 20: for n
    // = 5 the step is (20 - 10) / 4 = 2.5, a single sample sits at the start, and n = 0 gives no X
    // values.
    void xForms_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<bool>("spread");
        QTest::addColumn<std::vector<double>>("x");
        QTest::newRow("index n=3") << 3 << false << std::vector<double>{0, 1, 2};
        QTest::newRow("spread n=2") << 2 << true << std::vector<double>{10, 20};
        QTest::newRow("spread n=5") << 5 << true << std::vector<double>{10, 12.5, 15, 17.5, 20};
        QTest::newRow("spread n=1 at start") << 1 << true << std::vector<double>{10};
        QTest::newRow("spread n=0") << 0 << true << std::vector<double>{};
    }
    void xForms() {
        QFETCH(int, n);
        QFETCH(bool, spread);
        QFETCH(std::vector<double>, x);
        CLFFt p;
        const double y[] = {1, 2, 3, 4, 5};
        if (spread)
            p.FFTDraw(y, n, 10.0, 20.0, 1, clRed, TPlotStyle::Line);
        else
            p.FFTDraw(y, n, 1, clRed, TPlotStyle::Line);
        std::vector<double> got;
        QVERIFY(p.GetPlotX(got, 1));
        QCOMPARE(got, x);
    }

    void copiesReverseTheListAndSelfCopiesAreSafe() {
        CLFFt a;
        const double x[] = {0, 1};
        const double y[] = {0, 1};
        a.FFTDraw(x, y, 2, 1, clRed, TPlotStyle::Line);
        a.FFTDraw(x, y, 2, 2, clBlue, TPlotStyle::Line);
        a.SetYMax(55);
        a.SampleRate = TSampleRate::n96000;
        // Index 3 is given block type 1 here; the copy below reports type 2 at that index.
        a.DrawBlock(0, 0, clRed, clRed, clRed, 3, 1, false);

        // The copy takes YMax but not the size, the sample rate or the colour, which stay at 105 x
        // 105, n48000 and clBtnFace.
        CLFFt b(a);
        QCOMPARE(b.size(), QSize(105, 105));
        QCOMPARE(b.YMax(), 55.0);
        QCOMPARE(b.SampleRate, TSampleRate::n48000);
        QCOMPARE(b.Color(), TColor(clBtnFace));
        QCOMPARE(b.blockTypeAt(3), quint8(2));

        // Appending the own list replaces every plot by itself.
        a.AppendPlotData(&a);
        int n = 0;
        QVERIFY(a.GetPlotNumPoints(n, 1) && n == 2);
        QVERIFY(a.GetPlotNumPoints(n, 2) && n == 2);
        a.AssignPlotData(&a);
        a.AssignPlot(&a);
        std::vector<double> got;
        QVERIFY(a.GetPlotY(got, 2));
        QCOMPARE(got, (std::vector<double>{0, 1}));

        // Colliding identifiers replace data; new ones go to the front.
        CLFFt c;
        const double y2[] = {7, 8, 9};
        c.FFTDraw(x, y2, 2, 2, clLime, TPlotStyle::Line);
        c.FFTDraw(x, y2, 2, 5, clLime, TPlotStyle::Line);
        // Identifier 2 collides, so its data becomes c's (7, 8) but it keeps its blue colour;
        // identifier 5 is new and comes with c's lime.
        a.AppendPlotData(&c);
        TColor colour = 0;
        QVERIFY(a.GetPlotColor(colour, 2) && colour == clBlue);
        QVERIFY(a.GetPlotY(got, 2));
        QCOMPARE(got, (std::vector<double>{7, 8}));
        QVERIFY(a.GetPlotColor(colour, 5) && colour == clLime);
    }

    void assignPlotPropertiesHidesBlocks() {
        CLFFt src;
        CLFFt p;
        identityPlot(p);
        p.SampleRate = TSampleRate::n192000;
        p.SetFwaveType(2);
        // The small left/right blocks are off, so the red at (100, 100) comes from the block drawn
        // at index 0 alone.
        p.setIsDrawLRSmallBlock(false);
        p.DrawBlock(100, 100, clRed, clRed, clRed, 0, 1, false);
        QCOMPARE(pagePixel(p, 100, 100), red);
        src.SetAxisStyle(TAxisStyle::None);
        src.SetShowHorzGrid(false);
        src.SetShowVertGrid(false);
        src.SetShowHorzTicks(false);
        src.SetShowVertTicks(false);
        // The source carries the same bare settings as p, so after the copy nothing but a block
        // could ink pixel (100, 100).
        src.SetXYMinMax(0, p.GetPlotWidth(), 0, p.GetPlotHeight());
        // Copying the properties keeps p's sample rate, resets the wave type to 0, and the redraw
        // shows no block where the red one was.
        p.AssignPlotProperties(&src);
        QCOMPARE(p.SampleRate, TSampleRate::n192000);
        QCOMPARE(p.fwaveType(), quint8(0));
        p.DrawAllPlots();
        QCOMPARE(pagePixel(p, 100, 100), black);
    }

    void copiedPropertiesKeepTheLogScale() {
        CLFFt src;
        bareLayout(src, 280, 200);
        src.SetXAxisFormat(TAxisFormat::Log);
        src.SetXYMinMax(10, 1000, -30, 30);
        CLFFt p;
        bareLayout(p, 280, 200);
        p.AssignPlotProperties(&src);
        // On a 300-pixel page with log X from 10 to 1000, 100 lies at (log 100 - log 10) / (log
        // 1000 - log 10) = 1/2, so at 150. PlotX takes a control coordinate, and the page starts
        // at -30.
        QCOMPARE(p.ScreenX(100), 150.0);
        QCOMPARE(p.PlotX(-30 + 150), 100.0);
    }

    void hiddenControlDrawsNothing() {
        CLFFt p;
        identityPlot(p);
        p.show();
        p.grab();
        p.hide();
        const QImage before = p.page(CLFFt::PlotPage).bitmap;
        const double y[] = {100, 100, 100};
        // A hidden control must not repaint its page when data arrives: the bitmap stays identical
        // to the one before.
        p.FFTDraw(y, 3, 0.0, 300.0, 1, clRed, TPlotStyle::Line);
        QCOMPARE(p.page(CLFFt::PlotPage).bitmap, before);
        // Shown again, the control paints what it holds now.
        p.show();
        const QImage shown = p.grab().toImage();
        const PageRect r = p.page(CLFFt::PlotPage).destRect;
        // Sample X spreads over 0, 150 and 300, and Y 100 lies on page row 100, so the middle of
        // the trace is at page pixel (150, 100).
        QCOMPARE(shown.pixelColor(r.left + 150, r.top + 100), red);
        QCOMPARE(pagePixel(p, 150, 100), red);
    }

    void colourChangeRepaints() {
        CLFFt p;
        p.show();
        // The control must be exposed before the first grab, so the colour change below lands on a
        // control that has already been painted.
        QVERIFY(QTest::qWaitForWindowExposed(&p, kHangGuardMs));
        p.grab();
        // A new background shows on the next paint, on every page.
        p.setColor(clNavy);
        const QImage shown = p.grab().toImage();
        const QColor navy(0, 0, 0x80);
        // One pixel in the right margin page and one on the plot title page show that every page
        // is refilled, not only the plot page.
        QCOMPARE(shown.pixelColor(p.width() - 3, 5), navy);
        QCOMPARE(shown.pixelColor(5, 2), navy); // the plot title page
        // Most of a row of the plot page, all but where grid lines cross it.
        const TPaintPage& plot = p.page(CLFFt::PlotPage);
        int background = 0;
        for (int x = 0; x < plot.width(); ++x)
            background += plot.bitmap.pixelColor(x, plot.height() / 4) == navy;
        // Grid lines cross the row at a quarter of the page height, so more than three quarters of
        // its pixels must show the background.
        QVERIFY2(background > plot.width() * 3 / 4, qPrintable(QString::number(background)));
    }

    // OnPaint runs once inside every paint, also when the screen image is
    // current and the paint only shows it. An explicit Paint of the shown plot
    // runs it in the paint that shows its picture, not outside that paint.
    void onPaintFollowsEveryPaint() {
        CLFFt p;
        PaintEvents paints(&p);
        p.OnPaint = [&](QObject* sender) {
            QCOMPARE(sender, &p);
            paints.handlerRan();
        };
        p.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p, kHangGuardMs));
        QTRY_VERIFY_WITH_TIMEOUT(paints.count >= 1, kHangGuardMs);
        QVERIFY(paints.onceInEveryPaint());
        // Each synchronous repaint is one paint event, and the handler must run exactly once
        // inside each of them.
        p.repaint();
        p.repaint();
        QVERIFY(paints.onceInEveryPaint());
        int seen = paints.count;
        p.update();
        QTRY_VERIFY_WITH_TIMEOUT(paints.count > seen,
                                 kHangGuardMs); // waits for the paint update() asked for
        QVERIFY(paints.onceInEveryPaint());
        seen = paints.count;
        p.resize(p.width() + 40, p.height() + 20);
        QTRY_VERIFY_WITH_TIMEOUT(paints.count > seen, kHangGuardMs); // the paint after the resize
        // After the resize the paint must rebuild the screen image at the new size, not show the
        // old one.
        QCOMPARE(p.screenImage().size(), p.size());
        QVERIFY(paints.onceInEveryPaint());

        seen = paints.count;
        // Paint of a shown control draws the picture but leaves running OnPaint to the paint event
        // that follows it.
        p.Paint();
        QVERIFY(paints.onceInEveryPaint()); // not run outside the paint
        QTRY_VERIFY_WITH_TIMEOUT(paints.count > seen,
                                 kHangGuardMs); // the paint that shows the picture
        QVERIFY(paints.onceInEveryPaint());
    }

    // A handler that changes the plot inside a paint, or paints it in full,
    // has the new picture shown in that paint; it still runs once in it.
    void onPaintHandlerChangingThePlot() {
        CLFFt p;
        PaintEvents paints(&p);
        int runs = 0;
        p.OnPaint = [&](QObject*) {
            paints.handlerRan();
            p.SetPlotTitle(QString::number(++runs));
            p.Paint();
        };
        // Any Qt warning fails the test, such as one about a recursive repaint when the handler
        // calls Paint inside a paint.
        QTest::failOnWarning(QRegularExpression(".*"));
        p.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p, kHangGuardMs));
        QTRY_VERIFY_WITH_TIMEOUT(paints.count >= 1, kHangGuardMs);
        p.repaint();
        QVERIFY(paints.onceInEveryPaint());
    }

    // A Paint of a hidden plot, which no paint can follow, runs OnPaint itself,
    // once, as every Paint does; showing the plot runs it inside that paint.
    void onPaintOfHiddenPlot() {
        CLFFt p;
        PaintEvents paints(&p);
        p.OnPaint = [&](QObject*) { paints.handlerRan(); };
        // With no paint event to follow, Paint runs the handler itself, which the helper counts as
        // a run outside a paint.
        p.Paint();
        QCOMPARE(paints.ranOutside, 1);
        paints.ranOutside = 0;
        p.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p, kHangGuardMs));
        QTRY_VERIFY_WITH_TIMEOUT(paints.count >= 1, kHangGuardMs);
        QVERIFY(paints.onceInEveryPaint());
    }

    // A size of 0 or below keeps the page's current size, which is set in
    // pixels, and writes no warning about it.
    void drawTextAKeepsSizeAtZeroOrBelow_data() {
        QTest::addColumn<int>("fontSize");
        QTest::newRow("0") << 0;
        QTest::newRow("-1") << -1;
        QTest::newRow("-12") << -12;
    }
    void drawTextAKeepsSizeAtZeroOrBelow() {
        QFETCH(int, fontSize);
        CLFFt p;
        identityPlot(p);
        // The page font is set in pixels, so its pixelSize is positive; a zero or negative size
        // must leave it as it is.
        const QFont current = p.page(CLFFt::PlotPage).canvas.font().font;
        QVERIFY(current.pixelSize() > 0);
        QTest::failOnWarning(QRegularExpression(".*"));
        // Plot Y runs upward: y = ph - 60 is page row 60.
        p.drawTextA(fontSize, 100, p.GetPlotHeight() - 60, clRed, "Wg", 1);
        // The expected cell uses the current pixel size with the family set to Arial, so only the
        // family comes from the call.
        QFont arial = current;
        arial.setFamily(QStringLiteral("Arial"));
        QVERIFY(cellMatches(p.page(CLFFt::PlotPage).bitmap, 100, 60,
                            referenceCell(arial, "Wg", red, black)));
        QCOMPARE(p.page(CLFFt::PlotPage).canvas.font().font, current); // restored
    }

    // ---- Layout --------------------------------------------------------------------

    void layout_data() {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<bool>("yParts");
        QTest::newRow("default 300x250") << 300 << 250 << true;
        QTest::newRow("Y label and title off") << 300 << 250 << false;
        // At width 726 with the Y parts off, the plot page is 726 + 20 = 746 pixels wide, the span
        // of the default X limits 278..1024, so one pixel is one X unit; the mouse tests rely on
        // this.
        QTest::newRow("W 726, Y parts off") << 726 << 250 << false;
    }
    void layout() {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(bool, yParts);
        CLFFt p;
        p.resize(w, h);
        p.SetShowYLabel(yParts);
        p.SetShowYTitle(yParts);
        p.Paint();
        const QFont f = p.AxisLabelFont().font;
        const int th = QFontMetrics(f).height();
        const int tth = QFontMetrics(p.AxisTitleFont().font).height();
        const int pth = QFontMetrics(p.PlotTitleFont().font).height();
        int left = -30;
        // The left edge starts at -30 and, with the Y parts shown, moves right by the widest Y
        // label, 4 pixels, and two axis title heights.
        if (yParts) left += widestPi(f, QString(), sffGeneral, 4, 8) + 4 + 2 * tth;
        const int plotTop = 2 * pth;
        // The bottom is the height less 1.2 label heights, truncated, less two axis title heights;
        // the top is two plot title heights.
        const int plotBottom = int(h - 1.2 * th) - 2 * tth;
        const TPaintPage& plot = p.page(CLFFt::PlotPage);
        QCOMPARE(plot.destRect, (PageRect{left, plotTop, w - 10, plotBottom}));
        QCOMPARE(p.GetPlotWidth(), w - 10 - left);
        QCOMPARE(p.GetPlotHeight(), plotBottom - plotTop);
        QCOMPARE(p.page(CLFFt::XLabelPage).destRect,
                 (PageRect{left, plotBottom, w - 10, h - 2 * tth}));
        // The right margin is a 10-pixel strip at the right of the whole control, so the plot page
        // ends at w - 10.
        QCOMPARE(p.page(CLFFt::RightMarginPage).destRect, (PageRect{w - 10, 0, w, h}));
        const QFont cf = p.MouseCoordFont().font;
        const int cw = widestPi(cf, QStringLiteral("x = "), sffGeneral, 3, 8);
        // The coordinate box is as wide as the widest "x = " read-out, ends 5 pixels from the
        // right, starts 4 pixels below the plot top and holds two lines plus 12 pixels.
        QCOMPARE(p.page(CLFFt::CoordPage).destRect,
                 (PageRect{w - 5 - cw, plotTop + 4, w - 5,
                           plotTop + 2 * QFontMetrics(cf).height() + 12}));
        // With the Y parts off, the left edge stays at -30, so the plot width is w - 10 + 30 = w +
        // 20.
        if (!yParts) {
            QCOMPARE(p.GetPlotWidth(), w + 20);
            // The Y label page has a negative extent: an empty image.
            QVERIFY(p.page(CLFFt::YLabelPage).bitmap.isNull());
        }
    }

    void tooSmallControlsSwitchPartsOff() {
        CLFFt low;
        // At 20 pixels high there is no room for the title or the X parts, so they are switched
        // off and the plot takes the full 20 rows, while the Y parts stay on.
        low.resize(300, 20);
        low.Paint();
        QVERIFY(!low.ShowPlotTitle() && !low.ShowXLabel() && !low.ShowXTitle());
        QVERIFY(low.ShowYLabel() && low.ShowYTitle());
        QCOMPARE(low.GetPlotHeight(), 20);

        CLFFt narrow;
        narrow.resize(40, 250);
        narrow.Paint();
        QVERIFY(!narrow.ShowYLabel() && !narrow.ShowYTitle());
        QVERIFY(narrow.ShowXLabel());
        // At 40 pixels wide the Y parts are switched off, and the width is 40 + 20 = 60.
        QCOMPARE(narrow.GetPlotWidth(), 60);

        // Just wider than the left margin: the plot page's right edge lies left
        // of its left edge. It is held empty and nothing fails on it.
        CLFFt thin;
        thin.resize(300, 250);
        thin.Paint();
        const int left = thin.page(CLFFt::PlotPage).destRect.left;
        // Now the plot's right edge, left - 5, lies left of its left edge; the plot width reads 0.
        thin.resize(left + 5, 250);
        thin.Paint();
        QVERIFY(thin.ShowYLabel());
        QCOMPARE(thin.GetPlotWidth(), 0);
        const double y[] = {1, 2, 3};
        thin.FFTDraw(y, 3, 1, clRed, TPlotStyle::LineSquares);
        thin.DrawBlock(0, 0, clRed, clRed, clRed, 0, 0, false);
        thin.MouseDown1(Qt::LeftButton, TShift::ssLeft, 10, 10);
        thin.MouseMove1(TShift::ssLeft, 30, 30);
        thin.MouseUp1(Qt::LeftButton, TShift::ssLeft, 30, 30);
        // Drawing, blocks and a full drag must leave the limits as they were, and mapping onto a
        // zero-wide page returns the minimum instead of dividing by zero.
        QCOMPARE(thin.XMin(), 278.0);
        QCOMPARE(thin.PlotX(50), 278.0);
    }

    // ---- Default picture ----------------------------------------------------------

    void defaultPlotPixels() {
        CLFFt p;
        p.Paint();
        const QImage screen = p.screenImage();
        const PageRect r = p.page(CLFFt::PlotPage).destRect;
        const int pw = p.GetPlotWidth();
        const int ph = p.GetPlotHeight();
        // Reads the screen image at plot-page coordinates by adding the page's offset on the
        // control.
        const auto at = [&](int x, int y) { return screen.pixelColor(r.left + x, r.top + y); };
        // The frequency grid columns, from the scale of the X captions.
        const auto column = [&](double f) {
            // The X captions put frequency f at 1024 * log10(f) / log10(24000) on the default axis
            // from 278 to 1024, for example about 701 for 1 kHz; the column is that position's
            // share of 746 across the page width.
            return int(pw * (1024 * std::log10(f) / std::log10(24000.0) - 278) / 746);
        };
        QSet<int> columns;
        for (int i = 1; i <= 14; ++i)
            for (int j = 1; j <= 10; ++j)
                columns.insert(column(j * std::pow(10.0, i)));
        // Starts at the middle and steps right to the first column that no grid line falls on, so
        // the pixels sampled there show only frame, axis or background.
        int clear = pw / 2;
        while (columns.contains(clear))
            ++clear;

        // Frame and the horizontal axis through 0 dB.
        QCOMPARE(at(0, ph / 3), lime);
        QCOMPARE(at(pw - 1, ph / 3), lime);
        QCOMPARE(at(clear, 0), lime);
        QCOMPARE(at(clear, ph - 1), lime);
        // The default Y limits are -30 and 30, so 0 dB falls on row ph / 2, and the row below it
        // is background.
        QCOMPARE(at(clear, ph / 2), lime);
        QCOMPARE(at(clear, ph / 2 + 1), black);
        // The +10 dB grid row: a tick at the left, grid colour further in.
        const int row = int(ph - ph * 40.0 / 60);
        QCOMPARE(at(3, row), lime);
        QCOMPARE(at(clear, row), green);
        QCOMPARE(at(clear, row + 1), black);
        // The 1 kHz column: grid, and a tick two pixels longer than the length.
        const int k1 = column(1000);
        QCOMPARE(at(k1, ph / 3 + 2), green);
        // The tick colour covers the bottom rows up to ph - 7; from ph - 8 upward the column has
        // the grid colour.
        QCOMPARE(at(k1, ph - 7), lime);
        QCOMPARE(at(k1, ph - 8), green);

        // The "1KHz" caption is centred on its column.
        const QImage labels = p.page(CLFFt::XLabelPage).bitmap;
        const int tw = QFontMetrics(p.AxisLabelFont().font).horizontalAdvance("1KHz");
        // sx is the 1 kHz position at 701 on the 278..1024 axis in page pixels; the caption's ink
        // is searched one text width either side of it.
        const double sx = pw * (701 - 278) / 746.0;
        int lo = INT_MAX, hi = INT_MIN;
        for (int x = int(sx) - tw; x <= int(sx) + tw; ++x)
            for (int y = 0; y < labels.height(); ++y)
                if (labels.pixelColor(x, y) != black) {
                    lo = std::min(lo, x);
                    hi = std::max(hi, x);
                }
        QVERIFY(lo < hi);
        // The middle of the inked columns must lie within 2 pixels of the column.
        QVERIFY2(std::abs((lo + hi) / 2.0 - sx) <= 2.0,
                 qPrintable(QString("%1..%2").arg(lo).arg(hi)));
    }

    void frequencyGridFollowsFftSizeAndRate() {
        CLFFt p;
        identityPlot(p, 280, 200);
        p.SetShowVertGrid(true);
        p.FFTNuimber = TFFTNumber::n1024;
        p.SampleRate = TSampleRate::n192000;
        p.SetXYMinMax(0, 1000, 0, 200);
        p.DrawAllPlots();
        const int pw = p.GetPlotWidth();
        // 100 Hz at 768 * log10(f) / log10(72000) on a 0..1000 axis.
        const int x = int(pw * (768 * 2 / std::log10(72000.0)) / 1000);
        QCOMPARE(pagePixel(p, x, 50), green);
        // The grid line is one pixel wide, so two pixels to its right is background.
        QCOMPARE(pagePixel(p, x + 2, 50), black);
    }

    // ---- Mapping -------------------------------------------------------------------

    void mapping_data() {
        QTest::addColumn<bool>("log");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("v");
        QTest::addColumn<double>("sx");
        QTest::addColumn<double>("sy");
        // Plot page 300 x 200; both axes get the same limits.
        QTest::newRow("linear min") << false << 0.0 << 300.0 << 0.0 << 0.0 << 200.0;
        QTest::newRow("linear max") << false << 0.0 << 300.0 << 300.0 << 300.0 << 0.0;
        QTest::newRow("linear 278..1024") << false << 278.0 << 1024.0 << 651.0 << 150.0 << 100.0;
        QTest::newRow("linear inverted") << false << 300.0 << 0.0 << 0.0 << 300.0 << 0.0;
        QTest::newRow("log 10") << true << 1.0 << 1000.0 << 10.0 << 100.0 << 200 - 200.0 / 3;
        QTest::newRow("log 0: a tenth of min")
            << true << 1.0 << 1000.0 << 0.0 << -100.0 << 200 + 200.0 / 3;
        QTest::newRow("log negative") << true << 10.0 << 1000.0 << -5.0 << -150.0 << 300.0;
        // Limits the mapping cannot divide by put everything at 0.
        QTest::newRow("equal after upkeep") << false << 1e20 << 1e20 << 5.0 << 0.0 << 0.0;
        QTest::newRow("infinite limit") << false << 0.0 << inf << 5.0 << 0.0 << 0.0;
        QTest::newRow("NaN limit") << false << kNaN << 10.0 << 5.0 << 0.0 << 0.0;
        QTest::newRow("overflowing range") << false << -1e308 << 1e308 << 5.0 << 0.0 << 0.0;
    }
    void mapping() {
        QFETCH(bool, log);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(double, v);
        QFETCH(double, sx);
        QFETCH(double, sy);
        CLFFt p;
        bareLayout(p, 280, 200);
        QCOMPARE(p.GetPlotWidth(), 300);
        QCOMPARE(p.GetPlotHeight(), 200);
        p.SetXAxisFormat(log ? TAxisFormat::Log : TAxisFormat::Linear);
        p.SetYAxisFormat(log ? TAxisFormat::Log : TAxisFormat::Linear);
        p.SetXYMinMax(min, max, min, max);
        QVERIFY2(std::abs(p.ScreenX(v) - sx) < 1e-9, qPrintable(QString::number(p.ScreenX(v))));
        QVERIFY2(std::abs(p.ScreenY(v) - sy) < 1e-9, qPrintable(QString::number(p.ScreenY(v))));
        // Whatever the limits and data, the picture is drawn without fault.
        const double y[] = {v, 1e300, -1e300, kNaN, inf, v};
        p.FFTDraw(y, 6, 1, clRed, TPlotStyle::LineSquares);
        p.SetFwaveType(1);
        p.DrawAllPlots();
        p.MouseDown1(Qt::LeftButton, TShift::ssLeft, 10, 10);
        p.MouseMove1(TShift::ssLeft, 30, 40);
    }

    void linearMappingOfY() {
        CLFFt p;
        bareLayout(p, 280, 200);
        p.SetXYMinMax(0, 300, -30, 30);
        QCOMPARE(p.ScreenY(30), 0.0);
        QCOMPARE(p.ScreenY(-30), 200.0);
        QCOMPARE(p.ScreenY(0), 100.0);
        // PlotY takes a control coordinate: 50 rows below the page top is 30 - 50 * 60 / 200 = 15.
        QCOMPARE(p.PlotY(p.page(CLFFt::PlotPage).destRect.top + 50), 15.0);
        QCOMPARE(p.PlotX(-30 + 75), 75.0);
    }

    // ---- Traces ---------------------------------------------------------------------

    void olderTraceLiesOnTop() {
        CLFFt p;
        identityPlot(p);
        const double x[] = {0, 300};
        const double y[] = {100, 100};
        // New plots go to the front of the list and the list is drawn from front to back, so the
        // older red trace ends on top.
        p.FFTDraw(x, y, 2, 1, clRed, TPlotStyle::Line);
        p.FFTDraw(x, y, 2, 2, clBlue, TPlotStyle::Line);
        QCOMPARE(pagePixel(p, 150, 100), red);

        CLFFt copy;
        identityPlot(copy);
        // AssignPlotData copies the list in reverse order, so in the copy the blue trace is drawn
        // last and lies on top.
        copy.AssignPlotData(&p);
        QCOMPARE(pagePixel(copy, 150, 100), blue);
        // The copy is shown on the control too.
        const PageRect r = copy.page(CLFFt::PlotPage).destRect;
        // The copy must also reach the control's screen image, not only the page bitmap.
        QCOMPARE(copy.screenImage().pixelColor(r.left + 150, r.top + 100), blue);
    }

    void squaresAndBars() {
        CLFFt p;
        identityPlot(p);
        const double x[] = {100, 200};
        const double y[] = {150, 50};
        p.FFTDraw(x, y, 2, 1, clRed, TPlotStyle::Squares);
        // Y 150 on the identity plot is page row 200 - 150 = 50.
        const int py = 200 - 150;
        QCOMPARE(pagePixel(p, 100, py), red);
        // A square of point size 1 does not reach 5 pixels from its centre.
        QCOMPARE(pagePixel(p, 100 + 5, py), black);
        // Open squares are filled with the control colour.
        p.SetPointSize(4);
        p.SetPlotStyle(TPlotStyle::OpenSquares, 1);
        // An open square of size 4 keeps the control colour at its centre and has its edge 4
        // pixels out, at column 96.
        QCOMPARE(pagePixel(p, 100, py), black);
        QCOMPARE(pagePixel(p, 96, py), red);
        p.SetPointSize(1);

        p.SetPlotStyle(TPlotStyle::Line, 1);
        // Wave type 2 draws bars from each point down to the bottom row, so column 100 is red from
        // row 50 through 199 and background 3 rows above the point.
        p.SetFwaveType(2);
        p.DrawAllPlots();
        for (int row = py; row < 200; ++row)
            QCOMPARE(pagePixel(p, 100, row), red);
        QCOMPARE(pagePixel(p, 100, py - 3), black);

        // Wave type 1 draws bars to the middle row 100: the point at row 50 fills rows 50 to 99,
        // and the point at row 150 fills the rows from the middle down, which covers row 120.
        p.SetFwaveType(1);
        p.DrawAllPlots();
        QCOMPARE(pagePixel(p, 100, 70), red);
        QCOMPARE(pagePixel(p, 100, 99), red);
        QCOMPARE(pagePixel(p, 100, 120), black);
        QCOMPARE(pagePixel(p, 200, 120), red); // the other point lies below the middle
    }

    void traceThroughFarAwayPoint() {
        CLFFt p;
        identityPlot(p);
        const double x[] = {100, 150, 200};
        const double y[] = {100, 1e12, 100};
        p.FFTDraw(x, y, 3, 1, clRed, TPlotStyle::Line);
        // No red at row 90 above x = 100 shows that no segment leaves toward the far point.
        QCOMPARE(pagePixel(p, 100, 90), black); // no segment toward the far point
        QCOMPARE(pagePixel(p, 200, 90), red);   // the segment back from it
        // A plot with no points draws nothing.
        p.RemovePlot(1);
        const QImage empty = p.page(CLFFt::PlotPage).bitmap;
        const double none[] = {0};
        p.FFTDraw(none, none, 0, 2, clRed, TPlotStyle::Line);
        // A plot with zero points leaves the bitmap identical, and removing plot 1 has taken away
        // its trace too.
        QCOMPARE(p.page(CLFFt::PlotPage).bitmap, empty);
        QCOMPARE(pagePixel(p, 200, 90), black);
    }

    // A sample that is not a number breaks the trace: no segment, bar or
    // square to or from it, and the trace starts afresh at the next sample.
    void nanSampleBreaksTheTrace_data() {
        QTest::addColumn<QVector<double>>("x");
        QTest::addColumn<QVector<double>>("y");
        QTest::addColumn<int>("wave");
        // The samples step 50 pixels in X; the break at X 150 lies between segments at Y 60 and at
        // Y 140.
        const QVector<double> xs{50, 100, 150, 200, 250};
        const QVector<double> ys{60, 60, 100, 140, 140};
        QTest::newRow("Y") << xs << QVector<double>{60, 60, kNaN, 140, 140} << 0;
        QTest::newRow("X") << QVector<double>{50, 100, kNaN, 200, 250} << ys << 0;
        QTest::newRow("both") << QVector<double>{50, 100, kNaN, 200, 250}
                              << QVector<double>{60, 60, kNaN, 140, 140} << 0;
        QTest::newRow("Y, bars to the middle")
            << xs << QVector<double>{60, 60, kNaN, 140, 140} << 1;
        QTest::newRow("Y, bars to the bottom")
            << xs << QVector<double>{60, 60, kNaN, 140, 140} << 2;
        QTest::newRow("first sample too") << QVector<double>{kNaN, 50, 100, 150, 200, 250}
                                          << QVector<double>{kNaN, 60, 60, kNaN, 140, 140} << 0;
    }
    void nanSampleBreaksTheTrace() {
        QFETCH(QVector<double>, x);
        QFETCH(QVector<double>, y);
        QFETCH(int, wave);
        CLFFt p;
        identityPlot(p, 280, 200); // page 300 x 200, X and Y in page pixels
        // No blocks and no small blocks, so any red on the page comes from the trace.
        p.setBlockNum(0);
        p.setIsDrawLRSmallBlock(false);
        p.SetFwaveType(quint8(wave));
        p.FFTDraw(x.data(), y.data(), int(x.size()), 1, clRed, TPlotStyle::Line);
        // Y grows downward on the page: value v is at row 200 - v.
        const int ph = p.GetPlotHeight();
        QCOMPARE(ph, 200);
        // The segments (or the bars) on either side of the break are there...
        if (wave == 0) {
            QCOMPARE(pagePixel(p, 75, ph - 60), red);
            QCOMPARE(pagePixel(p, 225, ph - 140), red);
        } else {
            // In both bar modes the point at row 200 - 140 = 60 makes a bar through row 80, to the
            // middle or to the bottom.
            QCOMPARE(pagePixel(p, 200, 80), red);
        }
        // ...and nothing leads to or from the broken sample.
        for (int py = 0; py < ph; ++py)
            for (int px = 110; px <= 190; ++px)
                if (pagePixel(p, px, py) == red)
                    QFAIL(qPrintable(QString("ink at %1,%2").arg(px).arg(py)));
        // Ink far from rows 60 and 140 would be a segment drawn to or from the page edge, for
        // example toward the NaN mapped to 0.
        if (wave == 0) // nor from the edges: all ink lies near the two segments
            for (int py = 0; py < ph; ++py)
                for (int px = 0; px < p.GetPlotWidth(); ++px)
                    if (pagePixel(p, px, py) == red && std::abs(py - (ph - 60)) > 3 &&
                        std::abs(py - (ph - 140)) > 3)
                        QFAIL(qPrintable(QString("ink at %1,%2").arg(px).arg(py)));
    }

    // ---- Mouse ----------------------------------------------------------------------

    void panAndZoom_data() {
        QTest::addColumn<int>("shift");
        QTest::addColumn<double>("xMin");
        QTest::addColumn<double>("xMax");
        // On the 746-pixel page one pixel is one X unit, so the 100-pixel drag moves by 100: zoom
        // narrows 278..1024 to 378..924 and pan shifts both limits down to 178..924, with either
        // button and with Shift alike.
        QTest::newRow("zoom alt-left") << int(TShift::ssAlt | TShift::ssLeft) << 378.0 << 924.0;
        QTest::newRow("zoom alt-right") << int(TShift::ssAlt | TShift::ssRight) << 378.0 << 924.0;
        QTest::newRow("pan") << int(TShift::ssLeft) << 178.0 << 924.0;
        QTest::newRow("pan with shift key")
            << int(TShift::ssShift | TShift::ssLeft) << 178.0 << 924.0;
    }
    void panAndZoom() {
        QFETCH(int, shift);
        QFETCH(double, xMin);
        QFETCH(double, xMax);
        CLFFt p;
        p.resize(726, 250);
        p.SetShowYLabel(false);
        p.SetShowYTitle(false);
        p.Paint();
        QCOMPARE(p.GetPlotWidth(), 746);
        const TShiftState s = TShiftState::fromInt(shift);
        p.MouseDown1(Qt::LeftButton, s, 300, 100);
        p.MouseMove1(s, 400, 100);
        QCOMPARE(p.XMin(), xMin);
        QCOMPARE(p.XMax(), xMax);
        // The drag is horizontal, so Y stays at its default minimum of -30.
        QCOMPARE(p.YMin(), -30.0);
        p.MouseUp1(Qt::LeftButton, s, 400, 100);
        // After release, a move with the same state must not continue the gesture.
        p.MouseMove1(s, 500, 100);
        QCOMPARE(p.XMin(), xMin);
    }

    void gestureRules() {
        CLFFt p;
        p.resize(726, 250);
        p.SetShowYLabel(false);
        p.SetShowYTitle(false);
        p.Paint();
        const PageRect r = p.page(CLFFt::PlotPage).destRect;
        const int ph = p.GetPlotHeight();

        // A right drag starts no mode; the read-out follows.
        p.MouseDown1(Qt::RightButton, TShift::ssRight, 300, 100);
        p.MouseMove1(TShift::ssRight, 400, 120);
        QCOMPARE(p.XMin(), 278.0);
        // The read-out follows the pointer: X is 278 plus the pointer's distance from the page
        // left, one unit per pixel.
        QCOMPARE(p.MouseX(), 278.0 + (400 - r.left));
        p.MouseUp1(Qt::RightButton, {}, 400, 120);

        // With mouse control off the limits stay, MouseX still follows.
        p.MouseControl = false;
        p.MouseDown1(Qt::LeftButton, TShift::ssLeft, 300, 100);
        p.MouseMove1(TShift::ssLeft, 350, 100);
        QCOMPARE(p.XMin(), 278.0);
        QCOMPARE(p.MouseX(), 278.0 + (350 - r.left));
        p.MouseUp1(Qt::LeftButton, {}, 350, 100);
        p.MouseControl = true;

        // Ctrl press and release without moving zooms to the 2 x 2 rectangle.
        const TShiftState ctrl = TShift::ssCtrl | TShift::ssLeft;
        p.MouseDown1(Qt::LeftButton, ctrl, 300, 100);
        p.MouseUp1(Qt::LeftButton, ctrl, 300, 100);
        // Ctrl with no movement zooms to the 2 x 2 pixel square from (300, 100) to (302, 102). Its
        // bottom row 102 becomes YMin and its top row 100 becomes YMax, each measured up from the
        // page bottom at 60 dB per ph rows.
        QCOMPARE(p.XMin(), 278.0 + (300 - r.left));
        QCOMPARE(p.XMax(), 278.0 + (302 - r.left));
        QCOMPARE(p.YMin(), -30 + (ph - (102 - r.top)) * 60.0 / ph);
        QCOMPARE(p.YMax(), -30 + (ph - (100 - r.top)) * 60.0 / ph);

        // A selection begun with mouse control off has no rectangle to act on.
        p.MouseControl = false;
        p.MouseDown1(Qt::LeftButton, ctrl, 10, 10);
        p.MouseControl = true;
        p.MouseMove1(ctrl, 50, 50);
        const double before = p.XMin();
        p.MouseUp1(Qt::LeftButton, ctrl, 50, 50);
        // The press with mouse control off leaves no selection, so the later release with it on
        // changes nothing.
        QCOMPARE(p.XMin(), before);

        // Double-click with autoscale off keeps the limits.
        p.DblClick1();
        QCOMPARE(p.XMin(), before);
    }

    void doubleClickEvents_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("dblClicks");
        QTest::newRow("left") << int(Qt::LeftButton) << 1;
        QTest::newRow("right") << int(Qt::RightButton) << 0;
        QTest::newRow("middle") << int(Qt::MiddleButton) << 0;
    }
    void doubleClickEvents() {
        QFETCH(int, button);
        QFETCH(int, dblClicks);
        const auto b = Qt::MouseButton(button);
        CLFFt p;
        int dbl = 0;
        QList<TShiftState> downs;
        p.OnDblClick = [&](QObject*) { ++dbl; };
        p.OnMouseDown = [&](QObject*, Qt::MouseButton got, TShiftState s, int x, int y) {
            QCOMPARE(got, b);
            QCOMPARE(QPoint(x, y), QPoint(20, 30));
            downs << s;
        };
        // The event is built by hand and sent directly, so no window or timing decides that it is
        // a double click.
        QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(20, 30), QPointF(20, 30), b, b,
                      Qt::ControlModifier);
        QCoreApplication::sendEvent(&p, &e);
        // The second press of a double click is a press too, with the double flag.
        QCOMPARE(dbl, dblClicks);
        QCOMPARE(downs.size(), 1);
        QVERIFY(downs[0].testFlag(TShift::ssDouble) && downs[0].testFlag(TShift::ssCtrl));
    }

    void hoverReachesOnMouseMove() {
        // The coordinate read-out follows the mouse with no button held: the
        // control reports such moves, as the class library does.
        CLFFt p;
        p.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p, kHangGuardMs));
        QList<QPoint> moves;
        p.OnMouseMove = [&](QObject*, TShiftState s, int x, int y) {
            // The move reaches the handler with an empty shift state, since no button is held.
            QCOMPARE(s, TShiftState());
            moves << QPoint(x, y);
        };
        QTest::mouseMove(&p, QPoint(60, 70));
        QTRY_COMPARE_WITH_TIMEOUT(moves.size(), 1, kHangGuardMs);
        QCOMPARE(moves[0], QPoint(60, 70));
        CLFFt copy(p);
        // The copy constructor must also switch on mouse tracking, or the copy's read-out would
        // not follow hover moves.
        QVERIFY(copy.hasMouseTracking());
    }

    void selectionRectangleErasesItself() {
        CLFFt p;
        p.Paint();
        const QImage before = p.screenImage();
        const TShiftState ctrl = TShift::ssCtrl | TShift::ssLeft;
        // Lower left of the plot, clear of the coordinate box.
        const QPoint a(80, 150), q(160, 200), r2(120, 180);
        p.MouseDown1(Qt::LeftButton, ctrl, a.x(), a.y());
        p.MouseMove1(ctrl, q.x(), q.y());
        p.MouseMove1(ctrl, r2.x(), r2.y());
        const QImage shown = p.screenImage();
        // True for a pixel on the one-pixel outline of the rectangle spanned by the two points,
        // with right and bottom edges exclusive.
        const auto onOutline = [](QPoint p1, QPoint p2, int x, int y) {
            const int l = std::min(p1.x(), p2.x()), rr = std::max(p1.x(), p2.x());
            const int t = std::min(p1.y(), p2.y()), b = std::max(p1.y(), p2.y());
            const bool inX = x >= l && x < rr, inY = y >= t && y < b;
            return (inX && (y == t || y == b - 1)) || (inY && (x == l || x == rr - 1));
        };
        int changed = 0;
        for (int y = 140; y < 210; ++y)
            for (int x = 70; x < 170; ++x) {
                if (onOutline(a, r2, x, y)) {
                    changed += shown.pixel(x, y) != before.pixel(x, y);
                } else if (onOutline(a, q, x, y)) {
                    // Pixels of the first rectangle that are not on the current one must be back
                    // to their value before the drag; the current outline must differ in more than
                    // 20 pixels.
                    QCOMPARE(shown.pixel(x, y), before.pixel(x, y));
                }
            }
        QVERIFY(changed > 20);
        const int pl = p.page(CLFFt::PlotPage).destRect.left;
        p.MouseUp1(Qt::LeftButton, ctrl, r2.x(), r2.y());
        // The zoom takes its left edge from the press point, 80, converted at 746 units across the
        // page width.
        QCOMPARE(p.XMin(), 278.0 + (80 - pl) * 746.0 / p.GetPlotWidth());
    }

    // ---- Limit upkeep -----------------------------------------------------------------

    void upkeep_data() {
        QTest::addColumn<Step>("step");
        QTest::addColumn<double>("xMin");
        QTest::addColumn<double>("xMax");
        QTest::addColumn<double>("yMin");
        QTest::addColumn<double>("yMax");
        QTest::newRow("linear equal limits")
            << Step([](CLFFt& p) { p.SetXMin(1024); }) << 1024.0 << 1025.0 << -30.0 << 30.0;
        QTest::newRow("log equal limits") << Step([](CLFFt& p) {
            p.SetXAxisFormat(TAxisFormat::Log);
            p.SetXMin(1024);
        }) << 1024.0 << 10240.0 << -30.0 << 30.0;
        // On a log axis a maximum of zero or below becomes 10 even when that leaves it under the
        // minimum 278; with both limits at zero or below, the axis becomes 1..10.
        QTest::newRow("log max -5 becomes 10") << Step([](CLFFt& p) {
            p.SetXAxisFormat(TAxisFormat::Log);
            p.SetXMax(-5);
        }) << 278.0 << 10.0 << -30.0 << 30.0;
        QTest::newRow("to log with max <= 0") << Step([](CLFFt& p) {
            p.SetXYMinMax(-5, -1, -30, 30);
            p.SetXAxisFormat(TAxisFormat::Log);
        }) << 1.0 << 10.0 << -30.0 << 30.0;
        // Switching Y to log with a minimum of -30 sets it to a tenth of the maximum, 3; a minimum
        // of zero or below set later becomes a hundredth, 0.3.
        QTest::newRow("Y to log, min <= 0: tenth")
            << Step([](CLFFt& p) { p.SetYAxisFormat(TAxisFormat::Log); }) << 278.0 << 1024.0 << 3.0
            << 30.0;
        QTest::newRow("Y log, later min <= 0: hundredth") << Step([](CLFFt& p) {
            p.SetYAxisFormat(TAxisFormat::Log);
            p.SetYMin(-1);
        }) << 278.0 << 1024.0 << 0.3 << 30.0;
        // NaN fails the greater-than-zero test, so it is handled as a maximum at or below zero and
        // becomes 10, while the minimum stays 3.
        QTest::newRow("NaN max counts as <= 0") << Step([](CLFFt& p) {
            p.SetYAxisFormat(TAxisFormat::Log);
            p.SetYMax(kNaN);
        }) << 278.0 << 1024.0 << 3.0 << 10.0;
        QTest::newRow("inverted limits stay")
            << Step([](CLFFt& p) { p.SetXYMinMax(10, 5, 3, -3); }) << 10.0 << 5.0 << 3.0 << -3.0;
        // With no points, autoscale falls back to -1..1 on linear axes; the rows show 0.1..1 for
        // log X and 0.01..1 for log Y.
        QTest::newRow("autoscale empty") << Step([](CLFFt& p) {
            p.SetXAutoScale(true);
            p.SetYAutoScale(true);
        }) << -1.0 << 1.0 << -1.0 << 1.0;
        QTest::newRow("autoscale empty, log") << Step([](CLFFt& p) {
            p.SetXAutoScale(true);
            p.SetYAutoScale(true);
            p.SetXAxisFormat(TAxisFormat::Log);
            p.SetYAxisFormat(TAxisFormat::Log);
        }) << 0.1 << 1.0 << 0.01 << 1.0;
        // The empty plot 2 adds no values, so the limits come from plot 1 alone: X -2..9, Y -6..8.
        QTest::newRow("autoscale seeds past an empty plot") << Step([](CLFFt& p) {
            const double x[] = {5, -2, 9};
            const double y[] = {4, 8, -6};
            p.FFTDraw(x, y, 3, 1, clRed, TPlotStyle::Line);
            p.FFTDraw(x, y, 0, 2, clRed, TPlotStyle::Line);
            p.SetXAutoScale(true);
            p.SetYAutoScale(true);
        }) << -2.0 << 9.0 << -6.0 << 8.0;
        // Infinite levels (an empty spectrum bin) and NaN have no place on a scale.
        QTest::newRow("autoscale over finite values") << Step([](CLFFt& p) {
            const double x[] = {-inf, 3, kNaN, 7, inf};
            const double y[] = {-20, -inf, 10, kNaN, inf};
            p.FFTDraw(x, y, 5, 1, clRed, TPlotStyle::Line);
            p.SetXAutoScale(true);
            p.SetYAutoScale(true);
        }) << 3.0 << 7.0 << -20.0 << 10.0;
        QTest::newRow("autoscale without a finite value") << Step([](CLFFt& p) {
            const double x[] = {kNaN, inf};
            const double y[] = {-inf, kNaN};
            p.FFTDraw(x, y, 2, 1, clRed, TPlotStyle::Line);
            p.SetXAutoScale(true);
            p.SetYAutoScale(true);
        }) << -1.0 << 1.0 << -1.0 << 1.0;
        // The limits are set by hand after autoscale is turned on; the double-click rescales to
        // the plot's index X 0..1 and Y 4..8.
        QTest::newRow("double-click autoscales") << Step([](CLFFt& p) {
            const double y[] = {4, 8};
            p.FFTDraw(y, 2, 1, clRed, TPlotStyle::Line);
            p.SetAutoRedraw(false);
            p.SetXYMinMax(0, 10, 0, 10);
            p.SetXAutoScale(true);
            p.SetYAutoScale(true);
            p.SetXYMinMax(0, 10, 0, 10);
            p.DblClick1();
        }) << 0.0 << 1.0 << 4.0 << 8.0;
    }
    void upkeep() {
        QFETCH(Step, step);
        QFETCH(double, xMin);
        QFETCH(double, xMax);
        QFETCH(double, yMin);
        QFETCH(double, yMax);
        CLFFt p;
        p.Paint();
        step(p);
        QCOMPARE(p.XMin(), xMin);
        QCOMPARE(p.XMax(), xMax);
        QCOMPARE(p.YMin(), yMin);
        QCOMPARE(p.YMax(), yMax);
    }

    void equalLogLimitsAndHugeGridsDrawSafely() {
        CLFFt p;
        p.Paint();
        p.SetXAxisFormat(TAxisFormat::Log);
        p.SetXMin(10);
        p.SetXMax(-5);
        QCOMPARE(p.XMax(), 10.0);
        QCOMPARE(p.XMin(), 10.0);
        // The log limits are equal at 10, so the span is zero and every value maps to 0.
        QCOMPARE(p.ScreenX(100), 0.0);
        // Counts far beyond the page: decades only, at once.
        p.SetYAxisFormat(TAxisFormat::Log);
        // Grid counts of INT_MAX are kept as set, and the paint must draw at most the decades.
        p.SetNumHorzGrid(INT_MAX);
        p.SetNumVertGrid(INT_MAX);
        p.SetYAxisFormat(TAxisFormat::Linear);
        p.SetYMax(inf);
        // An infinite maximum on a log axis leaves no finite decades, and the paint must skip the
        // log grid.
        p.SetYAxisFormat(TAxisFormat::Log); // an infinite log limit: no log grid
        p.Paint();
        QCOMPARE(p.NumHorzGrid(), INT_MAX);
    }

    // A log grid has a line at every decade and at its intermediate values,
    // the ticks stand at the same places; lines falling on one pixel are
    // drawn once. The rows and columns that show grid and tick colour are
    // exactly those the lines of the grid's formula fall on, for ordinary and
    // for very dense settings.
    void logGridLinesFollowTheFormula_data() {
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<double>("lo");
        QTest::addColumn<double>("hi");
        QTest::addColumn<int>("count"); // -1: the page extent
        for (const bool vertical : {false, true}) {
            const char* axis = vertical ? "X " : "Y ";
            QTest::addRow("%s6 decades, 9 lines", axis) << vertical << 1e-3 << 1e3 << 9;
            QTest::addRow("%spart decades", axis) << vertical << 3.7 << 4.2e3 << 4;
            QTest::addRow("%sone decade, 40 lines", axis) << vertical << 2.0 << 7.0 << 40;
            QTest::addRow("%sdense, count = extent", axis) << vertical << 3.7 << 4.2e3 << -1;
            QTest::addRow("%s600 decades, 5 lines", axis) << vertical << 1e-300 << 1e300 << 5;
            QTest::addRow("%s600 decades, count = extent", axis)
                << vertical << 1e-300 << 1e300 << -1;
        }
    }
    void logGridLinesFollowTheFormula() {
        QFETCH(bool, vertical);
        QFETCH(double, lo);
        QFETCH(double, hi);
        QFETCH(int, count);
        CLFFt p;
        identityPlot(p, 300, 160);
        // With no blocks drawn, the tick rows and columns sampled below carry nothing but tick
        // colour.
        p.setBlockNum(0); // nothing over the ticks
        p.setIsDrawLRSmallBlock(false);
        const int pw = p.GetPlotWidth();
        const int ph = p.GetPlotHeight();
        const int extent = vertical ? pw : ph;
        // A count equal to the page extent asks for as many lines per decade as there are pixels.
        if (count < 0) count = extent;
        if (vertical) {
            p.SetXAxisFormat(TAxisFormat::Log);
            p.SetXMin(lo);
            p.SetXMax(hi);
            p.SetNumVertGrid(count);
            p.SetShowVertGrid(true);
            p.SetShowVertTicks(true);
        } else {
            p.SetYAxisFormat(TAxisFormat::Log);
            p.SetYMin(lo);
            p.SetYMax(hi);
            p.SetNumHorzGrid(count);
            p.SetShowHorzGrid(true);
            p.SetShowHorzTicks(true);
        }
        p.DrawAllPlots();

        QSet<int> expected;
        const double logLo = std::log10(lo), logHi = std::log10(hi);
        for (int d = int(std::floor(logLo)); d < logHi; ++d) {
            const double a = std::pow(10.0, d), b = std::pow(10.0, d + 1);
            for (int m = 0; m <= count; ++m) {
                // Each decade from a to b gets count + 1 equal steps starting at a; for decade
                // 1..10 with count 9 the lines are at 1, 1.9, 2.8 and so on to 9.1. Positions that
                // map to the same pixel merge in the set.
                const double v = a + m * (b - a) / (count + 1);
                const int at = truncPx(vertical ? p.ScreenX(v) : p.ScreenY(v));
                if (at >= 0 && at < extent) expected.insert(at);
            }
        }
        QVERIFY(!expected.isEmpty());
        // Grid colour along the middle of the page, tick colour at its edge.
        QSet<int> grid, ticks;
        for (int i = 0; i < extent; ++i) {
            // Grid colour is read across the middle of the page and tick colour along its edge:
            // the bottom row for X, column 1 for Y.
            if ((vertical ? pagePixel(p, i, ph / 2) : pagePixel(p, pw / 2, i)) == green)
                grid.insert(i);
            if ((vertical ? pagePixel(p, i, ph - 1) : pagePixel(p, 1, i)) == lime) ticks.insert(i);
        }
        QCOMPARE(grid, expected);
        QCOMPARE(ticks, expected);
    }

    // However many decades and lines, the grid costs about its pixels: at most
    // one line per pixel row or column, and a small multiple of the page size
    // in values mapped (one per line would be 600 decades x 400 lines here).
    void logGridWorkIsBounded() {
        CLFFt p;
        p.resize(800, 400);
        p.Paint();
        p.SetXAxisFormat(TAxisFormat::Log);
        p.SetYAxisFormat(TAxisFormat::Log);
        p.SetXYMinMax(1e-300, 1e300, 1e-300, 1e300);
        p.SetNumHorzGrid(p.GetPlotHeight());
        p.SetNumVertGrid(p.GetPlotWidth());
        // gridPositions reports the distinct pixel positions per axis and how many values were
        // mapped to find them.
        const CLFFt::GridPositions g = p.gridPositions();
        const int decades = 600;
        // With one line asked per pixel over 600 decades, every row and every column carries
        // exactly one line.
        QCOMPARE(int(g.rows.positions().size()), p.GetPlotHeight()); // every row carries one
        QCOMPARE(int(g.cols.positions().size()), p.GetPlotWidth());
        // The mapped count must stay within 16 times the extent plus decades, not grow with
        // decades times lines.
        QVERIFY2(g.rows.mapped <= 16 * (p.GetPlotHeight() + decades),
                 qPrintable(QString::number(g.rows.mapped)));
        QVERIFY2(g.cols.mapped <= 16 * (p.GetPlotWidth() + decades),
                 qPrintable(QString::number(g.cols.mapped)));
    }

    void setterClamps() {
        CLFFt p;
        // Point size is held to 1..10, the vertical tick length to 0..250, the horizontal one at
        // most 300, and grid counts not below 0.
        p.SetPointSize(0);
        QCOMPARE(p.PointSize(), 1);
        p.SetPointSize(11);
        QCOMPARE(p.PointSize(), 10);
        p.SetVertTickLength(-3);
        QCOMPARE(p.VertTickLength(), 0);
        p.SetVertTickLength(1000);
        QCOMPARE(p.VertTickLength(), 250);
        p.SetHorzTickLength(1000);
        QCOMPARE(p.HorzTickLength(), 300);
        p.SetNumHorzGrid(-1);
        QCOMPARE(p.NumHorzGrid(), 0);
        p.SetNumVertGrid(-7);
        QCOMPARE(p.NumVertGrid(), 0);
        // A label setting keeps the switch and lays out again.
        p.SetShowXLabel(false);
        // Changing a label setting must not switch the hidden X label back on.
        p.SetXLabelPrecision(7);
        QVERIFY(!p.ShowXLabel());
    }

    void coordinateReadOut() {
        CLFFt p;
        p.Paint();
        const PageRect r = p.page(CLFFt::PlotPage).destRect;
        // The pointer 10 pixels into the page sets MouseX and MouseY, and the box is redrawn with
        // them.
        p.MouseMove1({}, r.left + 10, r.top + 10);
        const QImage box = p.page(CLFFt::CoordPage).bitmap;
        const QFont f = p.MouseCoordFont().font;
        // X is formatted general with precision 4 and 2 digits, Y with precision 3 and 8 digits,
        // drawn in lime on black.
        const QString x = "x = " + floatToStrF(p.MouseX(), sffGeneral, 4, 2);
        const QString y = "y = " + floatToStrF(p.MouseY(), sffGeneral, 3, 8);
        const int th = QFontMetrics(f).height();
        QVERIFY(cellMatches(box, 0, 0, referenceCell(f, x, lime, black)));
        // The second line starts one text height plus 3 pixels below the first.
        QVERIFY(cellMatches(box, 0, th + 3, referenceCell(f, y, lime, black)));
    }

    // ---- Band blocks -----------------------------------------------------------------

    void qBlockEdges() {
        CLFFt p;
        identityPlot(p);
        // The first argument is the block's Y and the second its X, here both 100; the block's row
        // T is 5 rows above its centre.
        p.DrawBlock(100, 100, clBlack, clBlue, clWhite, 0, 1, false);
        const int T = 100 - 5;
        // Blue at 76, 85, 114 and 123 with black just outside each at 75, 86, 113 and 124 marks
        // the block's column edges on row T + 2.
        for (int x : {76, 85, 114, 123})
            QCOMPARE(pagePixel(p, x, T + 2), blue);
        for (int x : {75, 86, 113, 124})
            QCOMPARE(pagePixel(p, x, T + 2), black);
        // The dotted line from 81 to 119 on the block's row: 3 on, 3 off.
        QCOMPARE(pagePixel(p, 81, 100), blue);
        QCOMPARE(pagePixel(p, 84, 100), black);
        QCOMPARE(pagePixel(p, 87, 100), blue);
        // Before setQIndex the left edge uses a Q value of 35: 100 - 15 - 0.2 * 35 - 2 = 76, with
        // 0.2 as the float constant widened to double.
        QCOMPARE(p.getQBlock_leftX(0), 100 - 15 - double(0.2f) * 35 - 2);
        p.setQIndex(0, 0);
        // setQIndex takes the value first and the block index second; Q 0 gives a left edge of 100
        // - 15 - 0 - 2 = 83 and a right edge of 107.
        QCOMPARE(p.getQBlock_leftX(0), 100.0 - 17);
        QCOMPARE(p.getQBlock_RightX(0), 100.0 + 7);
        QCOMPARE(p.GetBlockPos(0), QPoint(100, 100));
        // Indices outside the 15 blocks are ignored.
        p.DrawBlock(10, 10, clRed, clRed, clRed, 15, 1, false);
        p.DrawBlock(10, 10, clRed, clRed, clRed, -1, 1, false);
        p.setQIndex(3, 99);
        p.SetFBlockType(0, 40);
        p.DrawQBlock(-3);
        p.drawTextA(8, 0, 0, clRed, "x", 77);
        // Out-of-range indices read back as position (0, 0) and edges of 0.
        QCOMPARE(p.GetBlockPos(15), QPoint(0, 0));
        QCOMPARE(p.getQBlock_leftX(-1), 0.0);
        QCOMPARE(p.getQBlock_RightX(15), 0.0);
    }

    void blockCaptions_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("caption");
        // The rows pair block indices and shape types with the caption each must show.
        QTest::newRow("block 11 square") << 11 << 1 << "2";
        QTest::newRow("block 0 square") << 0 << 1 << "1";
        QTest::newRow("block 4 circle") << 4 << 0 << "HP";
        QTest::newRow("block 5 circle") << 5 << 0 << "LP";
    }
    void blockCaptions() {
        QFETCH(int, index);
        QFETCH(int, type);
        QFETCH(QString, caption);
        CLFFt p;
        identityPlot(p);
        p.setIsDrawLRSmallBlock(false);
        p.setBlockNum(12);
        p.DrawBlock(100, 150, clRed, clBlue, clWhite, index, type, false);
        const QFont f = p.page(CLFFt::PlotPage).canvas.font().font;
        // The caption's cell starts 3 pixels left of the centre for a square and 5 for a circle,
        // and 18 rows above it, white text on the red fill.
        const int x = type == 1 ? 150 - 3 : 150 - 5;
        QVERIFY(cellMatches(p.page(CLFFt::PlotPage).bitmap, x, 100 - 18,
                            referenceCell(f, caption, white, red)));
        QCOMPARE(pagePixel(p, 150, 100), red); // the shape's fill
    }

    void refusedBlockSettings() {
        CLFFt p;
        identityPlot(p);
        // 16 is refused and the count stays at 10; with 10 blocks, active index 10 is refused and
        // 9 accepted.
        p.setBlockNum(16);
        QCOMPARE(p.dp_BlockNum(), quint8(10));
        p.setActiveBlockindex(10);
        QCOMPARE(p.dp_ActiveBlock(), quint8(0));
        p.setActiveBlockindex(9);
        QCOMPARE(p.dp_ActiveBlock(), quint8(9));
        // A monitor X offset of 0 is refused and stays 35, while a Y offset of 40 is accepted.
        p.setMon_OffsetX(0);
        QCOMPARE(p.dp_mon_OffsetX(), quint8(35));
        p.setMon_OffsetY(40);
        QCOMPARE(p.dp_mon_OffsetY(), quint8(40));
        p.setBlockNum(15);
        QCOMPARE(p.dp_BlockNum(), quint8(15));
        // A hidden block shows neither its shape nor its Q block.
        p.DrawBlock(100, 150, clRed, clBlue, clWhite, 9, 1, true);
        p.DrawAllPlots();
        QCOMPARE(pagePixel(p, 150, 100), black);
        // Page column 150 - 24 is the Q block's left edge with the default Q 35 (15 + 7 + 2 = 24):
        // neither the hidden shape nor its Q block may be drawn.
        QCOMPARE(pagePixel(p, 150 - 24, 97), black);
        // Block 14 lies beyond a block count of 10.
        p.setBlockNum(10);
        // Block 14 is stored although the count is 10, and raising the count to 15 redraws it, so
        // red appears with no further draw call.
        p.DrawBlock(100, 50, clRed, clBlue, clWhite, 14, 1, false);
        QCOMPARE(pagePixel(p, 50, 100), black);
        p.setBlockNum(15);
        QCOMPARE(pagePixel(p, 50, 100), red);
    }

    // ---- Pictures ----------------------------------------------------------------------

    // The two pictures of the documentation. They are checked here and written
    // to docs/ when TOVARK_SCREENSHOT_DIR is set.
    void documentationPictures() {
        CLFFt spectrum;
        spectrum.resize(640, 360);
        spectrum.SetPlotTitle(QStringLiteral("Spectrum"));
        spectrum.SetXTitle(QStringLiteral("Frequency"));
        spectrum.SetYTitle(QStringLiteral("Level"));
        std::vector<double> a(512), b(512);
        for (size_t i = 0; i < a.size(); ++i) {
            const double t = double(i) / double(a.size());
            a[i] = 12 * std::exp(-std::pow((t - 0.35) * 6, 2)) - 18 + 3 * std::sin(i * 0.21);
            b[i] = -8 * std::exp(-std::pow((t - 0.7) * 5, 2)) + 6 * std::cos(t * 9) - 4;
        }
        // Both curves spread their 512 samples over the default X axis 278..1024.
        spectrum.FFTDraw(a.data(), int(a.size()), 278.0, 1024.0, 1, clYellow, TPlotStyle::Line);
        spectrum.FFTDraw(b.data(), int(b.size()), 278.0, 1024.0, 2, clAqua, TPlotStyle::Line);
        spectrum.setBlockNum(5);
        const double bandX[] = {330, 471, 640, 800, 960};
        const double bandY[] = {-12, 6, -3, 9, -15};
        // DrawBlock takes Y before X. Only block 2 gets a red outline colour, and blocks 0 and 4
        // use shape type 0 while the others use 1.
        for (int i = 0; i < 5; ++i)
            spectrum.DrawBlock(bandY[i], bandX[i], clBlack, i == 2 ? clRed : clBlue, clWhite, i,
                               i == 0 || i == 4 ? 0 : 1, false);
        spectrum.setQIndex(60, 2);
        spectrum.setActiveBlockindex(2);
        spectrum.Paint();
        const QImage first = spectrum.screenImage();
        const PageRect r = spectrum.page(CLFFt::PlotPage).destRect;
        const QPoint active(r.left + int(spectrum.ScreenX(640)), r.top + int(spectrum.ScreenY(-3)));
        QCOMPARE(first.pixelColor(active + QPoint(-5, 0)), red); // the active block's outline
        // With Q 60 the Q block's width is int(60 * 0.2f) = 12, so its left edge lies 15 + 12 + 2
        // = 29 pixels left of the block's centre.
        const int w = int(60 * double(0.2f));
        QCOMPARE(first.pixelColor(active + QPoint(-15 - w - 2, 0)), red); // its Q block

        CLFFt bars;
        bars.resize(480, 300);
        bars.SetPlotTitle(QStringLiteral("Levels"));
        bars.SetXTitle(QStringLiteral("Band"));
        bars.SetYTitle(QStringLiteral("Value"));
        bars.SetNumHorzGrid(4);
        bars.SetXYMinMax(0, 33, 0, 10);
        std::vector<double> v(32);
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = 5 + 4 * std::sin(double(i) * 0.4);
        // 32 values spread over X 1..32 on an axis from 0 to 33, drawn as bars to the bottom by
        // wave type 2.
        bars.FFTDraw(v.data(), int(v.size()), 1.0, 32.0, 1, clLime, TPlotStyle::LineSquares);
        bars.SetFwaveType(2);
        bars.setBlockNum(0);
        bars.setIsDrawLRSmallBlock(false);
        bars.Paint();
        const QImage second = bars.screenImage();
        const PageRect br = bars.page(CLFFt::PlotPage).destRect;
        const int bx = br.left + int(bars.ScreenX(16));
        // The column of the value at X 16 is lime three rows above the page bottom, so the bar
        // reaches the bottom.
        QCOMPARE(second.pixelColor(bx, br.bottom - 3), lime); // a bar reaches the bottom

        // The pictures are saved only when the variable is set and not empty, so ordinary runs
        // write no files.
        if (const QByteArray dir = qgetenv("TOVARK_SCREENSHOT_DIR"); !dir.isEmpty()) {
            QVERIFY(first.save(QString::fromLocal8Bit(dir) + "/plot-spectrum.png"));
            QVERIFY(second.save(QString::fromLocal8Bit(dir) + "/plot-bars.png"));
        }
    }
};

// QTEST_MAIN creates the application object needed for widgets and runs every private slot of the
// class in order.
QTEST_MAIN(TestFFTDrawer)
#include "tst_fftdrawer.moc"
