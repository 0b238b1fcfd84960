// The dynamics curve slider: break points of both curve types for the
// worked positions, the curve's pixels, the gate drawing no line, the
// background picture, the refused positions, and the guarded divisions.
#include "controls/NoiseGateDyn.h"

#include <QDir>
#include <QtTest>

namespace {
// An opaque version of clRed, the default line colour, so a red pixel in a grab is a curve pixel.
constexpr QRgb redPx = 0xFFFF0000;

// Scans every pixel and stops at the first red one. A false result proves that no curve line was
// drawn.
bool hasRed(const QImage& img) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == redPx) return true;
    return false;
}
} // namespace

class TestNoiseGateDyn : public QObject {
    Q_OBJECT
private slots:
    void defaults() {
        CLimitDGSlider s;
        QCOMPARE(s.size(), QSize(280, 280));
        QCOMPARE(s.dp_GDSliderType(), GDSLIDER_DYN);
        QCOMPARE(s.dp_gdBackGroundColor(), TColor(0xFF00000F));
        QCOMPARE(s.dp_gdLineColor(), clRed);
        QCOMPARE(s.dp_gdLineWidth(), 1);
        QCOMPARE(s.dp_gdThresholdMax(), 50);
        QCOMPARE(s.dp_gdRatioMax(), 24);
        QCOMPARE(s.dp_gdGainMax(), 24);
        QCOMPARE(s.dp_sCircleColor(), clBlue);
        QCOMPARE(s.dp_sCircleRadius(), 4);
        QVERIFY(s.BackImage().isNull());
        QCOMPARE(s.paintCount(), 0);
        // The two ratio tables differ at the same index; index 24 is the last one, matching the
        // default dp_gdRatioMax of 24.
        QCOMPARE(CLimitDGSlider::expanderRatios[15], 5.6);
        QCOMPARE(CLimitDGSlider::compressorRatios[15], 6.0);
        QCOMPARE(CLimitDGSlider::expanderRatios[24], 8.0);
        QCOMPARE(CLimitDGSlider::compressorRatios[23], 10.0);
        QCOMPARE(CLimitDGSlider::compressorRatios[24], 20.0);

        // The curve type and the picture are published like the others.
        QCOMPARE(s.property("dp_GDSliderType").value<GDSliderType>(), GDSLIDER_DYN);
        QVERIFY(s.setProperty("dp_GDSliderType", QVariant::fromValue(GDSLIDER_EXP)));
        QCOMPARE(s.dp_GDSliderType(), GDSLIDER_EXP);
        QImage pic(2, 2, QImage::Format_RGB32);
        pic.fill(Qt::blue);
        QVERIFY(s.setProperty("BackImage", pic));
        QCOMPARE(s.BackImage(), pic);
        // Each of the two property writes repainted once: the type and the picture both go through
        // their setters.
        QCOMPARE(s.paintCount(), 2);
    }

    // The threshold position maps to x = 280 * position / 50, so 25 gives 140 and 10 gives 56. DYN
    // bends above the knee: with ratio 3 at position 9, the remaining 140 pixels rise 140 / 3 ≈
    // 46.7, ending near y = 93. EXP instead moves p0 along the bottom. Ratio 0 leaves both types
    // on the diagonal; threshold 50 puts the knee in the top-right corner.
    void breakPoints_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("threshold");
        QTest::addColumn<int>("ratio");
        QTest::addColumn<QPoint>("p0");
        QTest::addColumn<QPoint>("p1");
        QTest::addColumn<QPoint>("p2");
        const int dyn = GDSLIDER_DYN, exp = GDSLIDER_EXP;
        QTest::newRow("DYN flat") << dyn << 0 << 0 << QPoint(0, 280) << QPoint(0, 280)
                                  << QPoint(280, 0);
        QTest::newRow("DYN 25/9") << dyn << 25 << 9 << QPoint(0, 280) << QPoint(140, 140)
                                  << QPoint(280, 93);
        QTest::newRow("DYN 10/5") << dyn << 10 << 5 << QPoint(0, 280) << QPoint(56, 224)
                                  << QPoint(280, 112);
        QTest::newRow("DYN 0/9") << dyn << 0 << 9 << QPoint(0, 280) << QPoint(0, 280)
                                 << QPoint(280, 186);
        QTest::newRow("DYN 25/24")
            << dyn << 25 << 24 << QPoint(0, 280) << QPoint(140, 140) << QPoint(280, 134);
        QTest::newRow("DYN 0/24") << dyn << 0 << 24 << QPoint(0, 280) << QPoint(0, 280)
                                  << QPoint(280, 274);
        QTest::newRow("DYN 25/0") << dyn << 25 << 0 << QPoint(0, 280) << QPoint(140, 140)
                                  << QPoint(280, 0);
        QTest::newRow("DYN 50/9") << dyn << 50 << 9 << QPoint(0, 280) << QPoint(280, 0)
                                  << QPoint(280, 0);
        QTest::newRow("EXP 25/9") << exp << 25 << 9 << QPoint(93, 280) << QPoint(139, 140)
                                  << QPoint(280, 0);
        QTest::newRow("EXP 25/0") << exp << 25 << 0 << QPoint(0, 280) << QPoint(140, 140)
                                  << QPoint(280, 0);
        QTest::newRow("EXP 50/9") << exp << 50 << 9 << QPoint(186, 280) << QPoint(280, 0)
                                  << QPoint(280, 0);
        QTest::newRow("EXP 25/24")
            << exp << 25 << 24 << QPoint(139, 280) << QPoint(139, 140) << QPoint(280, 0);
        QTest::newRow("EXP 0/9") << exp << 0 << 9 << QPoint(0, 280) << QPoint(0, 280)
                                 << QPoint(280, 0);
    }
    void breakPoints() {
        QFETCH(int, type);
        QFETCH(int, threshold);
        QFETCH(int, ratio);
        QFETCH(QPoint, p0);
        QFETCH(QPoint, p1);
        QFETCH(QPoint, p2);
        CLimitDGSlider s;
        s.setGDSliderType(GDSliderType(type));
        s.setGdThresholdPos(threshold);
        s.setGdRatioPos(ratio);
        // breakPoints() is read without a grab: the setters above already painted.
        const auto pts = s.breakPoints();
        QCOMPARE(pts[0], p0);
        QCOMPARE(pts[1], p1);
        QCOMPARE(pts[2], p2);
    }

    // DYN 25/9 runs from (140,140) to (280,93): y = 116.5 at x = 210.
    void curvePixels() {
        CLimitDGSlider s;
        s.setGdThresholdPos(25);
        s.setGdRatioPos(9);
        const QImage img = s.grab().toImage();
        bool found = false;
        for (int y = 115; y <= 118; ++y)
            found = found || img.pixel(210, y) == redPx;
        QVERIFY(found);
        // Below the knee output equals input, so x = 100 lies at y = 280 - 100 = 180.
        QCOMPARE(img.pixel(100, 180), redPx); // on the 1:1 part below the knee
        // The knee's height at x = 210 must be empty: the curve is not flat past the threshold.
        QVERIFY(img.pixel(210, 140) != redPx);
        QCOMPARE(QColor(img.pixel(250, 250)), s.palette().color(QPalette::Button));

        s.setGDSliderType(GDSLIDER_GATE);
        // The gate type paints the area but no red line anywhere.
        QVERIFY(!hasRed(s.grab().toImage()));
    }

    void backgroundPictureIsStretched() {
        QImage pic(2, 2, QImage::Format_RGB32);
        pic.fill(Qt::blue);
        pic.setPixel(1, 1, 0xFFFFFF00);
        CLimitDGSlider s;
        s.setGDSliderType(GDSLIDER_GATE);
        s.setBackGoundImage(pic);
        pic.fill(Qt::black); // the slider holds its own copy
        const QImage img = s.grab().toImage();
        // A 2x2 picture is stretched over 280x280, so each corner of the control takes the
        // matching picture pixel. Only the bottom-right corner is yellow.
        QCOMPARE(img.pixel(0, 0), 0xFF0000FFu);
        QCOMPARE(img.pixel(279, 0), 0xFF0000FFu);
        QCOMPARE(img.pixel(0, 279), 0xFF0000FFu);
        QCOMPARE(img.pixel(279, 279), 0xFFFFFF00u);
    }

    void refusedPositionsDoNotPaint() {
        CLimitDGSlider s;
        s.setGdThresholdPos(25);
        const int n = s.paintCount();
        // 51 lies above the maximum of 50 and -1 below 0, and a ratio of 25 lies past the maximum
        // of 24. None is stored and none paints.
        s.setGdThresholdPos(51);
        s.setGdThresholdPos(-1);
        s.setGdRatioPos(25);
        s.setGdRatioPos(-1);
        QCOMPARE(s.dp_gdThresholdPos(), 25);
        QCOMPARE(s.dp_gdRatioPos(), 0);
        QCOMPARE(s.paintCount(), n);
        s.setGdGainPos(1000); // no range test
        QCOMPARE(s.dp_gdGainPos(), 1000);
        s.setGDLineColor(clRed); // no change test either
        s.setGDLineColor(clRed);
        // The gain and the two same-colour calls each paint once, giving n + 3.
        QCOMPARE(s.paintCount(), n + 3);
        s.initialParameters();
        // initialParameters resets the threshold without painting; setGdThresholdPos(30) and
        // flatControl then add one paint each, giving n + 5.
        QCOMPARE(s.paintCount(), n + 3);
        QCOMPARE(s.dp_gdThresholdPos(), 0);
        s.setGdThresholdPos(30);
        s.flatControl();
        QCOMPARE(s.dp_gdThresholdPos(), 0);
        QCOMPARE(s.paintCount(), n + 5);
    }

    // Positions left outside a lowered maximum match no case: the curve
    // keeps the previous paint's points.
    void noCaseKeepsPreviousPoints() {
        CLimitDGSlider s;
        s.setGdThresholdPos(25);
        s.setGdRatioPos(9);
        // Lowering the maximum does not clamp the stored 25, which now lies outside every case.
        s.setGdThresholdMax(20);
        QCOMPARE(s.dp_gdThresholdPos(), 25);
        QCOMPARE(s.breakPoints()[1], QPoint(140, 140));
        QCOMPARE(s.breakPoints()[2], QPoint(280, 93));
    }

    // A threshold maximum of 0, a ratio position past the tables or an empty
    // control draws no curve; a line width of 0 still draws one pixel.
    void guardedCurves() {
        CLimitDGSlider s;
        s.setGdThresholdPos(25);
        s.setGdRatioPos(9);
        // Both a zero and a negative maximum are accepted and draw nothing, instead of dividing by
        // the maximum.
        s.setGdThresholdMax(0);
        QVERIFY(!hasRed(s.grab().toImage()));
        s.setGdThresholdMax(-4);
        QVERIFY(!hasRed(s.grab().toImage()));
        s.setGdThresholdMax(50);
        s.setGdRatioMax(40);
        // Raising the ratio maximum to 40 lets position 30 through, past the last table index of
        // 24.
        s.setGdRatioPos(30);
        QCOMPARE(s.dp_gdRatioPos(), 30);
        QVERIFY(!hasRed(s.grab().toImage()));
        s.setGdRatioPos(9);
        s.setGDLineWidth(0);
        // A width of 0 still yields the one-pixel line on the 1:1 part.
        QCOMPARE(s.grab().toImage().pixel(100, 180), redPx);
        s.setGDLineWidth(5);
        // At width 5 the line covers x = 102 on row 180, two pixels right of the 1:1 point.
        QCOMPARE(s.grab().toImage().pixel(102, 180), redPx);
        s.resize(0, 280);
        s.Paint();
        // A zero-width control produces a null picture rather than a curve.
        QVERIFY(s.renderImage().isNull());
    }

    // A transparent fill (clNone) without a picture covers nothing: the
    // picture is still defined, in the window colour behind the control.
    void transparentFillLeavesNoStalePixels() {
        CLimitDGSlider s;
        s.resize(60, 60);
        s.setGDSliderType(GDSLIDER_GATE);
        s.setGDBackGroundColor(clNone);
        // The expected colour comes from the control's own background role, the window colour that
        // shows through clNone.
        const QRgb window = s.palette().color(s.backgroundRole()).rgb();
        {
            // Freed just before the next picture of the same size is made, so
            // stale memory would show as magenta.
            QImage stale(60, 60, QImage::Format_RGB32);
            stale.fill(0xFFFF00FF);
        }
        s.Paint();
        const QImage& img = s.renderImage();
        int others = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                others += img.pixel(x, y) != window;
        // Every pixel must match, so no stale magenta or any other colour may remain.
        QCOMPARE(others, 0);
    }

    // Compressor at threshold 25, ratio 3:1 over a gradient picture. Saved
    // for the documentation when TOVARK_SCREENSHOT_DIR is set.
    void typicalRendering() {
        // The gradient has different corners, so the stretched picture shows in the saved image.
        QImage pic(16, 16, QImage::Format_RGB32);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                pic.setPixel(x, y, qRgb(40 + 4 * x, 40 + 4 * x, 60 + 6 * (15 - y)));
        CLimitDGSlider s;
        s.setBackGoundImage(pic);
        s.setGDLineWidth(2);
        s.setGdThresholdPos(25);
        s.setGdRatioPos(9);
        const QImage img = s.grab().toImage();
        // (70, 210) lies on the 1:1 part, 280 - 70 = 210, and the line is drawn over the picture.
        QCOMPARE(img.pixel(70, 210), redPx);
        const QString dir = qEnvironmentVariable("TOVARK_SCREENSHOT_DIR");
        if (!dir.isEmpty()) QVERIFY(img.save(QDir(dir).filePath("dynamics-curve.png")));
    }
};

QTEST_MAIN(TestNoiseGateDyn)
#include "tst_noisegatedyn.moc"
