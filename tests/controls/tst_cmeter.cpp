// The level meter: segment rows and zone colours at known sizes, which
// setters repaint, clamping of the value, and sizes or counts that would
// divide by zero or run far outside the control.
#include "controls/CMeter.h"
#include "support/HangGuard.h"
#include "support/PaintEvents.h"

#include <QDir>
#include <QElapsedTimer>
#include <QtTest>

#include <functional>
#include <limits>

namespace {
const QRgb lime = 0xFF00FF00, yellow = 0xFFFFFF00, red = 0xFFFF0000, blue = 0xFF0000FF,
           black = 0xFF000000;

QRgb grayText(const QWidget& w) {
    return toQColor(clGrayText, w.palette()).rgb();
}

std::unique_ptr<CMeter> meter(int w, int h) {
    auto m = std::make_unique<CMeter>();
    m->resize(w, h);
    m->Paint();
    return m;
}

// Colour names for readable failures.
QString name(QRgb c, QRgb gray) {
    if (c == lime) return "lime";
    if (c == yellow) return "yellow";
    if (c == red) return "red";
    if (c == black) return "black";
    if (c == blue) return "blue";
    if (c == gray) return "gray";
    return QString::number(c, 16);
}
} // namespace

class TestCMeter : public QObject {
    Q_OBJECT
private slots:
    void defaults() {
        CMeter m;
        QCOMPARE(m.dp_SegGap(), 3);
        QCOMPARE(m.dp_FMax(), 16);
        QCOMPARE(m.dp_value(), 0);
        QCOMPARE(m.dp_HeadGap(), 2);
        QCOMPARE(m.dp_ClipSegNum(), 3);
        QCOMPARE(m.dp_LimiSegNum(), 2);
        QCOMPARE(m.getNormalNum(), 11);
        QCOMPARE(m.meterHeight(), 15);
        QCOMPARE(m.dp_BackGroundColor(), clBlack);
        QCOMPARE(m.dp_UnlightColor(), TColor(0xFF000011));
        QCOMPARE(m.dp_ClipSegColor(), TColor(0x0000FF));
        QCOMPARE(m.dp_LimiSegColor(), TColor(0x00FFFF));
        QCOMPARE(m.dp_NormalSegColor(), TColor(0x00FF00));
        QCOMPARE(m.dp_Reverse(), false);
        QCOMPARE(m.paintCount(), 0);
    }

    // 20 x 97: h = 97 div 16 - 3 = 3, pitch 6; lit segment i (from the
    // bottom) fills row 93 - 6i inside its outline, exactly over unlit 15 - i.
    void zonesAtFullScale_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("clip");
        QTest::addColumn<int>("limi");
        QTest::addColumn<QStringList>("segments"); // colour of segment 0..15
        const QStringList defaults = {"lime",   "lime", "lime", "lime", "lime", "lime",
                                      "lime",   "lime", "lime", "lime", "lime", "yellow",
                                      "yellow", "red",  "red",  "red"};
        QTest::newRow("full, default zones") << 16 << 3 << 2 << defaults;
        QStringList partial = defaults.mid(0, 12);
        for (int i = 0; i < 4; ++i)
            partial << "gray";
        QTest::newRow("value 12 reaches the limit zone") << 12 << 3 << 2 << partial;
        QStringList negative;
        for (int i = 0; i < 16; ++i)
            negative << (i < 6 ? "yellow" : "red");
        QTest::newRow("zones larger than the meter") << 16 << 10 << 10 << negative;
    }
    void zonesAtFullScale() {
        QFETCH(int, value);
        QFETCH(int, clip);
        QFETCH(int, limi);
        QFETCH(QStringList, segments);
        auto m = meter(20, 97);
        m->setClipSegNum(clip);
        m->setLimiSegNum(limi);
        m->SetMetetvalue(value);
        const QImage img = m->grab().toImage();
        QStringList seen;
        for (int i = 0; i < 16; ++i)
            seen << name(img.pixel(10, 93 - 6 * i), grayText(*m));
        QCOMPARE(seen, segments);
        QCOMPARE(img.pixel(10, 92), black); // outline
        QCOMPARE(img.pixel(1, 93), black);
        QCOMPARE(img.pixel(18, 93), black);
        QCOMPARE(img.pixel(0, 93), black); // background (black by default)
    }

    // 20 x 100: lit rows sit 3 below the unlit ones (the drawing's own offset).
    void litSegmentsOffsetFromUnlit() {
        auto m = meter(20, 100);
        m->setBackGoundColor(clBlue);
        m->SetMetetvalue(1);
        const QImage img = m->grab().toImage();
        const QRgb gray = grayText(*m);
        QCOMPARE(img.pixel(10, 1), blue);
        QCOMPARE(img.pixel(10, 2), black); // unlit 0: rows 2..4
        QCOMPARE(img.pixel(10, 3), gray);
        QCOMPARE(img.pixel(10, 92), black); // unlit 15: rows 92..94
        QCOMPARE(img.pixel(10, 93), gray);
        QCOMPARE(img.pixel(10, 95), black); // lit 0: rows 95..97
        QCOMPARE(img.pixel(10, 96), lime);
        QCOMPARE(img.pixel(10, 97), black);
        QCOMPARE(img.pixel(10, 98), blue);
        QCOMPARE(img.pixel(19, 96), blue); // right edge excluded

        m->setIsReverseMeter(true); // lit from the top, over the unlit ones
        const QImage rev = m->grab().toImage();
        QCOMPARE(rev.pixel(10, 3), lime);
        QCOMPARE(rev.pixel(10, 9), gray);
        QCOMPARE(rev.pixel(10, 96), blue);
    }

    void valueIsClampedAndRepaintsOnlyOnChange() {
        auto m = meter(20, 97);
        const int start = m->paintCount();
        m->SetMetetvalue(-3);
        QCOMPARE(m->dp_value(), 0);
        QCOMPARE(m->paintCount(), start); // 0 was stored already
        m->SetMetetvalue(20);
        QCOMPARE(m->dp_value(), 16);
        QCOMPARE(m->paintCount(), start + 1);
        m->SetMetetvalue(16);
        m->SetMetetvalue(99); // clamps to the stored 16
        QCOMPARE(m->paintCount(), start + 1);
        m->SetMax(8); // a lower maximum keeps the value
        QCOMPARE(m->dp_value(), 16);
        QCOMPARE(m->paintCount(), start + 2);
        // Lit segment 7 (clip zone) now lies above the 8 unlit ones: rows 2..11.
        QCOMPARE(m->grab().toImage().pixel(10, 5), red);
    }

    // Each setter, given its current value, paints nothing; given a new one,
    // paints once. The normal count is stored, never painted.
    void settersPaintOnlyOnChange() {
        auto m = meter(20, 97);
        const std::vector<std::function<void(int)>> setters = {
            [&](int d) { m->setSegmentGap(3 + d); },
            [&](int d) { m->SetMax(16 + d); },
            [&](int d) { m->setBackGoundColor(clBlack + TColor(d)); },
            [&](int d) { m->setBackGroundColor(clBlack + TColor(d)); },
            [&](int d) { m->setUnlightColor(d ? clGray : clGrayText); },
            [&](int d) { m->setClipSegColor(clRed + TColor(d)); },
            [&](int d) { m->setLimiSegColor(clYellow + TColor(d)); },
            [&](int d) { m->setNormalSegColor(clLime + TColor(d)); },
            [&](int d) { m->setIsReverseMeter(d != 0); },
            [&](int d) { m->setClipSegNum(3 + d); },
            [&](int d) { m->setLimiSegNum(2 + d); },
            [&](int d) { m->setHeadGap(2 + d); },
        };
        for (size_t i = 0; i < setters.size(); ++i) {
            const int before = m->paintCount();
            setters[i](0);
            QVERIFY2(m->paintCount() == before, qPrintable(QString::number(i)));
            setters[i](1);
            QVERIFY2(m->paintCount() == before + 1, qPrintable(QString::number(i)));
            setters[i](0);
        }
        QCOMPARE(m->storedNormalSegNum(), 11);
        m->setClipSegNum(5);
        QCOMPARE(m->storedNormalSegNum(), 9);
        const int before = m->paintCount();
        m->setNormalSegNum(1);
        QCOMPARE(m->paintCount(), before);
        QCOMPARE(m->getNormalNum(), 9);
        m->SetMeterHieght(15);
        m->SetMeterHieght(15);
        QCOMPARE(m->paintCount(), before + 2);
    }

    // OnPaint runs once inside every paint of the widget: an exposure, a
    // repaint, an update, the paint after a resize, and the paint that shows
    // the picture of a setter's or an explicit Paint, which does not run it
    // again outside that paint.
    void onPaintFollowsEveryPaint() {
        CMeter m;
        m.resize(20, 100);
        PaintEvents paints(&m);
        connect(&m, &CMeter::OnPaint, &m, [&](QObject* sender) {
            QCOMPARE(sender, &m);
            paints.handlerRan();
        });
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m, kHangGuardMs));
        QTRY_VERIFY_WITH_TIMEOUT(paints.count >= 1, kHangGuardMs);
        QVERIFY(paints.onceInEveryPaint());
        m.repaint();
        m.repaint();
        QVERIFY(paints.onceInEveryPaint());
        int seen = paints.count;
        m.update();
        QTRY_VERIFY_WITH_TIMEOUT(paints.count > seen,
                                 kHangGuardMs); // waits for the paint update() asked for
        QVERIFY(paints.onceInEveryPaint());
        m.resize(30, 120);
        QTRY_COMPARE_WITH_TIMEOUT(m.renderImage().size(), QSize(30, 120),
                                  kHangGuardMs); // the paint after the resize
        QVERIFY(paints.onceInEveryPaint());

        for (const auto& paint : {std::function<void()>([&] { m.SetMetetvalue(5); }),
                                  std::function<void()>([&] { m.Paint(); })}) {
            seen = paints.count;
            paint();
            QVERIFY(paints.onceInEveryPaint()); // not run outside the paint
            QTRY_VERIFY_WITH_TIMEOUT(paints.count > seen,
                                     kHangGuardMs); // the paint that shows the picture
            QVERIFY(paints.onceInEveryPaint());
        }
    }

    // A handler that changes the meter inside a paint has the new picture
    // shown in that paint; the handler still runs once in it.
    void onPaintHandlerChangingTheMeter() {
        CMeter m;
        m.resize(20, 100);
        PaintEvents paints(&m);
        connect(&m, &CMeter::OnPaint, &m, [&] {
            paints.handlerRan();
            m.SetMetetvalue(m.dp_value() + 1);
        });
        QTest::failOnWarning(QRegularExpression(".*"));
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m, kHangGuardMs));
        QTRY_VERIFY_WITH_TIMEOUT(paints.count >= 1, kHangGuardMs);
        m.repaint();
        QVERIFY(paints.onceInEveryPaint());
        QCOMPARE(m.dp_value(), paints.count);
    }

    // A Paint that no paint can follow (the meter hidden, or outside its
    // parent's view) runs OnPaint itself, once, as every Paint does; the paint
    // that later shows the meter runs it once more.
    void onPaintWhereNoPaintFollows() {
        QWidget parent;
        parent.resize(100, 120);
        auto* m = new CMeter(&parent);
        m->setGeometry(150, 0, 20, 100); // right of the parent's view
        PaintEvents paints(m);
        connect(m, &CMeter::OnPaint, m, [&] { paints.handlerRan(); });
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent, kHangGuardMs));

        m->SetMetetvalue(5);
        QCOMPARE(paints.count, 0);
        QCOMPARE(paints.ranOutside, 1);
        paints.ranOutside = 0;
        m->move(10, 10); // into view
        QTRY_VERIFY_WITH_TIMEOUT(paints.count >= 1, kHangGuardMs);
        QVERIFY(paints.onceInEveryPaint());
        QCOMPARE(m->grab().toImage().pixel(5, 96), lime); // inside lit segment 0

        m->hide();
        m->SetMetetvalue(6);
        QCOMPARE(paints.ranOutside, 1);
        paints.ranOutside = 0;
        const int seen = paints.count;
        m->show();
        QTRY_VERIFY_WITH_TIMEOUT(paints.count > seen, kHangGuardMs);
        QVERIFY(paints.onceInEveryPaint());
    }

    // A maximum of 0 or less draws only the background; huge counts and gaps
    // stop at the control's edge; an empty control draws nothing.
    void degenerateSizesAndCounts() {
        auto m = meter(20, 97);
        m->setBackGoundColor(clBlue);
        for (int max : {0, -5}) {
            m->SetMax(max);
            const QImage img = m->grab().toImage();
            QCOMPARE(img.pixel(10, 3), blue);
            QCOMPARE(img.pixel(10, 93), blue);
        }
        QElapsedTimer t;
        t.start();
        m->SetMax(std::numeric_limits<int>::max());
        m->SetMetetvalue(std::numeric_limits<int>::max());
        m->setSegmentGap(std::numeric_limits<int>::min());
        m->setHeadGap(std::numeric_limits<int>::min());
        m->setSegmentGap(-1000000000);
        m->setHeadGap(1000000000);
        m->setClipSegNum(std::numeric_limits<int>::min());
        QVERIFY(t.elapsed() < 2000); // no pass over two billion segments
        QCOMPARE(m->renderImage().size(), QSize(20, 97));

        m->resize(0, 40);
        m->Paint();
        QVERIFY(m->renderImage().isNull());
        m->grab(); // nothing to copy, nothing to fail
    }

    // A transparent background (clNone) covers nothing, and neither do
    // transparent segments: the picture is still defined everywhere, in the
    // window colour behind the control, with only the black outlines on it.
    void transparentColoursLeaveNoStalePixels() {
        auto m = meter(20, 100);
        m->setBackGoundColor(clNone);
        m->setUnlightColor(clNone);
        const QRgb window = m->palette().color(m->backgroundRole()).rgb();
        {
            // Freed just before the next picture of the same size is made, so
            // stale memory would show as magenta.
            QImage stale(20, 100, QImage::Format_RGB32);
            stale.fill(0xFFFF00FF);
        }
        m->Paint();
        const QImage& img = m->renderImage();
        int others = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                others += img.pixel(x, y) != window && img.pixel(x, y) != black;
        QCOMPARE(others, 0);
        QCOMPARE(img.pixel(10, 1), window); // above the first segment
        QCOMPARE(img.pixel(10, 3), window); // inside unlit segment 0
    }

    // A typical picture: four meters side by side at different levels, one
    // reversed. Saved for the documentation when TOVARK_SCREENSHOT_DIR is set.
    void typicalRendering() {
        QWidget strip;
        strip.resize(4 * 28 + 4, 204);
        const int levels[] = {5, 11, 13, 16};
        for (int k = 0; k < 4; ++k) {
            auto* m = new CMeter(&strip);
            m->setGeometry(4 + 28 * k, 4, 24, 196);
            m->SetMetetvalue(levels[k]);
            m->setIsReverseMeter(k == 3);
        }
        const QImage img = strip.grab().toImage();
        QCOMPARE(img.pixel(4 + 28 * 2 + 12, 4 + 196 - 6 - 12 * 12), yellow); // segment 12
        const QString dir = qEnvironmentVariable("TOVARK_SCREENSHOT_DIR");
        if (!dir.isEmpty()) QVERIFY(img.save(QDir(dir).filePath("level-meter.png")));
    }
};

QTEST_MAIN(TestCMeter)
#include "tst_cmeter.moc"
