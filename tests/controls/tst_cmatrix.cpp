// The routing matrix: click toggles and the bus index they report, the
// code setters and their ranges, the Net-to-Net lock, both layouts' sampled
// geometry and the connection lines' pixels.
#include "controls/CMatrixControl.h"
#include "controls/PaintedButton.h"
#include "controls/RzLabel.h"
#include "support/HangGuard.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

#include <limits>

namespace {
constexpr QRgb black = 0xFF000000;

// The click goes to the matrix itself, at the button's centre in the matrix's coordinates, not to
// the button widget. A null button records the failure and returns before any click.
void clickOn(CMatrix& m, PaintedButton* b) {
    QVERIFY(b);
    QTest::mouseClick(&m, Qt::LeftButton, {}, b->geometry().center());
}
} // namespace

class TestCMatrix : public QObject {
    Q_OBJECT
private slots:
    // The constructor's defaults: a 1024 x 508 panel, and every cross-point off, grey and enabled.
    // Tags number FBC buttons as bus * 18 + channel and output buttons as bus * 23 + source.
    void newControl() {
        CMatrix m;
        QCOMPARE(m.size(), QSize(1024, 508));
        QCOMPARE(m.dp_lefIndentation(), 128);
        QCOMPARE(m.dp_topIndentation(), 90);
        QCOMPARE(m.dp_leftMarkIndentation(), 10);
        QCOMPARE(m.dp_vrGap(), 5);
        QCOMPARE(m.dp_activeColor(), TColor(0x008000));
        QCOMPARE(m.dp_uactiveColor(), TColor(0x808080));
        QCOMPARE(m.dp_markLabelBackColor(), TColor(0xE3E0BB));
        QCOMPARE(m.dp_headlabelAngle(), 270);
        QCOMPARE(m.dp_activeindex(), 0);
        for (int b = 0; b < 4; ++b)
            for (int ch = 0; ch < 18; ++ch) {
                QVERIFY(!m.getStatusOfFBC(ch, b));
                // Example: FBC bus 2, channel 5 carries tag 2 * 18 + 5 = 41, the value
                // clickToggles later reads back from lastFbcTag.
                QCOMPARE(m.fbcButton(b, ch)->tag(), b * 18 + ch);
            }
        for (int i = 0; i < 18; ++i)
            for (int s = 0; s < 23; ++s) {
                QVERIFY(!m.getStatusOfOutputMixer(i, s));
                QCOMPARE(m.outButton(i, s)->tag(), i * 23 + s);
                QCOMPARE(m.outButton(i, s)->color(), TColor(0x808080));
                QVERIFY(m.outButton(i, s)->isEnabled());
            }
        QCOMPARE(m.rowLabel(0)->caption(), QString(" Local  01"));
        QCOMPARE(m.rowLabel(8)->caption(), QString(" Vel 9 "));
        QCOMPARE(m.rowLabel(9)->caption(), QString(" Vel 10 "));
        QCOMPARE(m.headLabel(17)->caption(), QString(" Net  08"));
        QCOMPARE(m.markLabel(0)->caption(), QString("FBC1"));
        QCOMPARE(m.markLabel(3)->caption(), QString("FBC4"));
        QCOMPARE(m.markLabel(4)->caption(), QString("WhiteNoise"));
        QCOMPARE(m.headLabel(0)->angle(), 270);
        QCOMPARE(m.rowLabel(3)->color(), TColor(0xE3E0BB));
    }

    // Sampled top-left corners; every button is 26 x 16. In the full layout columns step 27 pixels
    // and rows 17, with the vrGap (5) after source rows 7, 9 and 17: row 8 is 209 + 16 + 5 = 230.
    // Output buses 8 and 10 sit 19 pixels past the plain step, so bus 8 is at 570 rather than 551.
    void geometry_data() {
        QTest::addColumn<bool>("reduced");
        QTest::addColumn<int>("kind"); // 0 FBC [bus][ch], 1 output [bus][source]
        QTest::addColumn<int>("bus");
        QTest::addColumn<int>("index");
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<bool>("visible");
        // FBC columns run right to left: bus 3 at the left indentation 128, bus 0 at 128 + 3 * 27
        // = 209.
        QTest::newRow("FBC 3 leftmost") << false << 0 << 3 << 0 << QPoint(128, 90) << true;
        QTest::newRow("FBC 0 rightmost") << false << 0 << 0 << 7 << QPoint(209, 209) << true;
        QTest::newRow("FBC 2 ch 5") << false << 0 << 2 << 5 << QPoint(155, 175) << true;
        QTest::newRow("FBC 1 ch 8") << false << 0 << 1 << 8 << QPoint(182, 230) << true;
        QTest::newRow("out 0/0") << false << 1 << 0 << 0 << QPoint(335, 90) << true;
        QTest::newRow("out 7/9") << false << 1 << 7 << 9 << QPoint(524, 247) << true;
        QTest::newRow("out 8/10") << false << 1 << 8 << 10 << QPoint(570, 268) << true;
        QTest::newRow("out 9/17") << false << 1 << 9 << 17 << QPoint(597, 387) << true;
        QTest::newRow("out 10/18") << false << 1 << 10 << 18 << QPoint(643, 408) << true;
        QTest::newRow("out 17/22") << false << 1 << 17 << 22 << QPoint(832, 476) << true;
        // In the reduced layout output bus 0 moves to x 131 and the FBC columns hide. Hidden
        // buttons still get a computed geometry, so the hidden rows below compare position as well
        // as visibility.
        QTest::newRow("reduced out 0/0") << true << 1 << 0 << 0 << QPoint(131, 90) << true;
        QTest::newRow("reduced out 7/10") << true << 1 << 7 << 10 << QPoint(320, 268) << true;
        QTest::newRow("reduced out 10/17") << true << 1 << 10 << 17 << QPoint(439, 387) << true;
        QTest::newRow("reduced bus 8") << true << 1 << 8 << 0 << QPoint(366, 90) << false;
        QTest::newRow("reduced source 9") << true << 1 << 3 << 9 << QPoint(212, 247) << false;
        QTest::newRow("reduced source 20") << true << 1 << 3 << 20 << QPoint(212, 442) << false;
        QTest::newRow("reduced FBC") << true << 0 << 0 << 0 << QPoint(209, 90) << false;
    }
    void geometry() {
        QFETCH(bool, reduced);
        QFETCH(int, kind);
        QFETCH(int, bus);
        QFETCH(int, index);
        QFETCH(QPoint, pos);
        QFETCH(bool, visible);
        CMatrix m;
        // setIsOrv88 lays the buttons out at once, so their geometry is read without a repaint.
        m.setIsOrv88(reduced);
        PaintedButton* b = kind == 0 ? m.fbcButton(bus, index) : m.outButton(bus, index);
        QCOMPARE(b->geometry(), QRect(pos, QSize(26, 16)));
        QCOMPARE(b->isVisible(), visible);
    }

    void labelGeometry() {
        CMatrix m;
        // Row labels start at the mark indentation (10) on their row's top. Mark labels sit at x
        // 245 beside source rows 18 and 22 (y 408 and 476).
        QCOMPARE(m.rowLabel(0)->geometry(), QRect(10, 90, 100, 16));
        QCOMPARE(m.rowLabel(9)->geometry(), QRect(10, 247, 100, 16));
        QCOMPARE(m.markLabel(0)->geometry(), QRect(245, 408, 80, 16));
        QCOMPARE(m.markLabel(4)->geometry(), QRect(245, 476, 80, 16));
        // Column labels start at top 1; a layout pass moves them to 2 and
        // gives them the head colour.
        QCOMPARE(m.headLabel(0)->geometry(), QRect(341, 1, 18, 70));
        QCOMPARE(m.headLabel(0)->color(), clBtnFace);
        m.Repaint();
        // After the layout pass, head label 0 sits 6 pixels right of bus 0's column at 335, and
        // head 10 likewise at 643 + 6 = 649.
        QCOMPARE(m.headLabel(0)->geometry(), QRect(341, 2, 18, 70));
        QCOMPARE(m.headLabel(10)->geometry(), QRect(649, 2, 18, 70));
        QCOMPARE(m.headLabel(0)->color(), clBlack);

        // The reduced layout hides row 8, mark label 2 and head 9, keeps row 10 and head 10, and
        // moves the mark labels to x 41. Switching back shows the hidden labels again.
        m.setIsOrv88(true);
        QVERIFY(m.rowLabel(8)->isHidden());
        QVERIFY(!m.rowLabel(10)->isHidden());
        QVERIFY(m.markLabel(2)->isHidden());
        QVERIFY(m.headLabel(9)->isHidden());
        QVERIFY(!m.headLabel(10)->isHidden());
        QCOMPARE(m.markLabel(0)->x(), 41);
        m.setIsOrv88(false);
        QVERIFY(!m.rowLabel(8)->isHidden());

        // With top indentation 10 the output grid starts at y 10, leaving nothing above it. The
        // column labels collapse to zero height instead of a negative one.
        m.setTopIndentation(10); // no room: the column labels get no height
        QCOMPARE(m.headLabel(3)->height(), 0);
        QCOMPARE(m.outButton(0, 0)->y(), 10);
    }

    // The captions fit inside their labels' grooves in the controls' face;
    // the column captions run down their narrow labels.
    void captionsFitTheirCells() {
        CMatrix m;
        m.Repaint();
        QList<RzLabel*> labels;
        for (int i = 0; i < 18; ++i)
            labels << m.rowLabel(i) << m.headLabel(i);
        for (int k = 0; k < 5; ++k)
            labels << m.markLabel(k);
        // Covers all 18 row labels, 18 head labels and 5 mark labels; a failure names the caption
        // that does not fit.
        for (const RzLabel* l : std::as_const(labels)) {
            const QFontMetrics fm(l->font());
            const QSize inside = l->size() - QSize(4, 4); // 2-pixel groove on each side
            // At 90 or 270 degrees the caption runs along the label's height, so its advance must
            // fit the inner height and the font height the inner width.
            const bool turned = l->angle() % 180 != 0;
            const int along = turned ? inside.height() : inside.width();
            const int across = turned ? inside.width() : inside.height();
            QVERIFY2(fm.horizontalAdvance(l->caption()) <= along && fm.height() <= across,
                     qPrintable(l->caption()));
        }
    }

    // Any int is accepted; the layout saturates instead of overflowing and
    // puts what lies beyond far off the panel, lines included.
    void extremeAcceptedValues() {
        constexpr int lowest = std::numeric_limits<int>::min();
        constexpr int highest = std::numeric_limits<int>::max();
        // 1 << 24 = 16777216 is the bound positions are clamped to on both sides. A top
        // indentation of int::min lands the grid at -16777216 instead of wrapping.
        constexpr int far = 1 << 24;
        CMatrix m;
        m.setTopIndentation(lowest);
        QCOMPARE(m.outButton(0, 0)->y(), -far);
        QCOMPARE(m.headLabel(0)->height(), 0);
        // grab paints the matrix, so each grab also runs the line drawing at the clamped
        // positions.
        m.grab();
        m.setTopIndentation(90);
        m.setLeftIndentation(highest);
        QCOMPARE(m.fbcButton(3, 0)->x(), far);
        QCOMPARE(m.outButton(17, 0)->x(), far);
        m.grab();
        m.setIsOrv88(true);
        m.grab();
        m.setLeftIndentation(lowest);
        QCOMPARE(m.outButton(0, 0)->x(), -far);
        m.grab();
        m.setIsOrv88(false);
        // A huge vrGap moves only rows after the first gap: row 7 stays at 209 while row 8
        // saturates at 16777216.
        m.setVrGap(highest);
        QCOMPARE(m.outButton(0, 7)->y(), 209);
        QCOMPARE(m.outButton(0, 8)->y(), far);
        m.setLeftMarkIndentation(highest);
        QCOMPARE(m.rowLabel(0)->x(), far);
        m.grab();
    }

    void clickToggles() {
        CMatrix m;
        // OnChange carries the matrix itself as its only argument, checked below.
        QSignalSpy changes(&m, &CMatrix::OnChange);
        clickOn(m, m.fbcButton(2, 5));
        QCOMPARE(m.fbcButton(2, 5)->color(), clGreen);
        QVERIFY(m.getStatusOfFBC(5, 2));
        // activeindex records the bus of the last clicked cross-point; FBC bus 2 reports 14.
        QCOMPARE(m.dp_activeindex(), 14);
        QCOMPARE(m.lastFbcTag(), 41);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.at(0).at(0).value<QObject*>(), &m);
        // getStatusValue reads the opposite of the stored state here: false while the button is
        // on, true once it is switched off.
        QVERIFY(!m.getStatusValue(m.fbcButton(2, 5)));
        clickOn(m, m.fbcButton(2, 5));
        QCOMPARE(m.fbcButton(2, 5)->color(), TColor(0x808080));
        QVERIFY(!m.getStatusOfFBC(5, 2));
        QVERIFY(m.getStatusValue(m.fbcButton(2, 5)));
        QCOMPARE(changes.count(), 2);
        // A press that leaves the button before the release is no click.
        const QPoint c = m.fbcButton(1, 1)->geometry().center();
        // The release lands 40 pixels right of the centre, outside this 26-wide button, so neither
        // a toggle nor OnChange follows.
        QTest::mousePress(&m, Qt::LeftButton, {}, c);
        QTest::mouseRelease(&m, Qt::LeftButton, {}, c + QPoint(40, 0));
        QCOMPARE(changes.count(), 2);
    }

    // Labels moved over the grid must neither hide nor swallow a cross-point:
    // every shown cross-point takes a click at its centre, delivered to
    // whatever widget lies there as a user's click would be, and shows its
    // on colour afterwards.
    void labelsLeaveCrossPointsFree_data() {
        QTest::addColumn<bool>("reduced");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("mark");
        QTest::addColumn<int>("shown");
        // With left 60 the row labels (10..110) overlap the FBC columns. 486 is every cross-point:
        // 72 FBC plus 18 * 23 = 414 output. In the reduced layout 256 stay shown.
        QTest::newRow("row labels over the FBC grid") << false << 60 << 10 << 486;
        QTest::newRow("reduced, row labels over the output grid") << true << 128 << 60 << 256;
    }
    void labelsLeaveCrossPointsFree() {
        QFETCH(bool, reduced);
        QFETCH(int, left);
        QFETCH(int, mark);
        QFETCH(int, shown);
        CMatrix m;
        m.setIsOrv88(reduced);
        m.setLeftIndentation(left);
        m.setLeftMarkIndentation(mark);
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m, kHangGuardMs));
        QList<PaintedButton*> buttons;
        for (int b = 0; b < 4; ++b)
            for (int ch = 0; ch < 18; ++ch)
                if (m.fbcButton(b, ch)->isVisible()) buttons << m.fbcButton(b, ch);
        for (int i = 0; i < 18; ++i)
            for (int s = 0; s < 23; ++s)
                if (m.outButton(i, s)->isVisible()) buttons << m.outButton(i, s);
        QCOMPARE(buttons.size(), shown);
        QSignalSpy changes(&m, &CMatrix::OnChange);
        for (PaintedButton* b : std::as_const(buttons))
            QTest::mouseClick(m.windowHandle(), Qt::LeftButton, {}, b->geometry().center());
        QCOMPARE(changes.count(), shown);
        const QImage img = m.grab().toImage();
        QStringList missed;
        for (PaintedButton* b : std::as_const(buttons)) {
            const QPoint c = b->geometry().center();
            // Both the stored colour and the painted pixel must be the on green. This catches a
            // label painted over a button even when it did not take the click.
            if (b->color() != clGreen || QColor(img.pixel(c)) != QColor(0, 0x80, 0))
                missed << QString::number(b->tag());
        }
        QVERIFY2(missed.isEmpty(), qPrintable("tags " + missed.join(' ')));
    }

    // Buses 0..8 report their own number, bus 9 reports 10, and buses 10..17 report 16..23, so the
    // index is not a plain copy of the bus.
    void activeIndexByBus_data() {
        QTest::addColumn<int>("bus");
        QTest::addColumn<int>("index");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("8") << 8 << 8;
        QTest::newRow("9") << 9 << 10;
        QTest::newRow("10") << 10 << 16;
        QTest::newRow("17") << 17 << 23;
    }
    void activeIndexByBus() {
        QFETCH(int, bus);
        QFETCH(int, index);
        CMatrix m;
        clickOn(m, m.outButton(bus, 3));
        QCOMPARE(m.dp_activeindex(), index);
        // The same value is read back through the Qt property system.
        QCOMPARE(m.property("dp_activeindex").toInt(), index);
        QVERIFY(m.getStatusOfOutputMixer(bus, 3));
        QCOMPARE(m.lastOutTag(), bus * 23 + 3);
    }

    // setFBC_ConnectStatus takes (on, channel, bus), the reverse of fbcButton(bus, channel). The
    // accepted ranges are channels 0..17, FBC buses 0..3, output buses 0..17 and sources 0..22;
    // anything outside leaves the status false.
    void codeSettersAndRanges_data() {
        QTest::addColumn<bool>("fbc");
        QTest::addColumn<int>("a"); // FBC: channel, output: bus
        QTest::addColumn<int>("b"); // FBC: bus, output: source
        QTest::addColumn<bool>("taken");
        QTest::newRow("last FBC") << true << 17 << 3 << true;
        QTest::newRow("FBC channel 18") << true << 18 << 3 << false;
        QTest::newRow("FBC bus 4") << true << 0 << 4 << false;
        QTest::newRow("FBC negative") << true << -1 << 0 << false;
        QTest::newRow("last output") << false << 17 << 22 << true;
        QTest::newRow("output bus 18") << false << 18 << 0 << false;
        QTest::newRow("output source 23") << false << 0 << 23 << false;
        QTest::newRow("output negative") << false << 0 << -1 << false;
    }
    void codeSettersAndRanges() {
        QFETCH(bool, fbc);
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(bool, taken);
        CMatrix m;
        QSignalSpy changes(&m, &CMatrix::OnChange);
        if (fbc)
            m.setFBC_ConnectStatus(true, a, b);
        else
            m.setOutputMixer_ConnectStatus(true, a, b);
        QCOMPARE(fbc ? m.getStatusOfFBC(a, b) : m.getStatusOfOutputMixer(a, b), taken);
        if (taken) {
            PaintedButton* btn = fbc ? m.fbcButton(b, a) : m.outButton(a, b);
            QCOMPARE(btn->color(), clGreen);
        }
        // Setting from code emits no OnChange and leaves activeindex alone, even for accepted
        // indices.
        QCOMPARE(changes.count(), 0);
        QCOMPARE(m.dp_activeindex(), 0);
        // These calls only have to return; the value passed may lie past either range.
        m.refleshFBC_WithBusindex(a); // out-of-range buses are ignored here too
        m.refleshOutput_WithBusindex(b);
    }

    void netLock() {
        CMatrix m;
        QSignalSpy changes(&m, &CMatrix::OnChange);
        // The lock keeps the stored connection but paints the button in clBtnFace and disables it.
        // Only a Net bus meeting a Net source is locked, which is why (9, 12) and (12, 9) stay
        // enabled.
        m.setIsCloseNet(true);
        QVERIFY(m.dp_isNetClose());
        m.setOutputMixer_ConnectStatus(true, 12, 12);
        QVERIFY(m.getStatusOfOutputMixer(12, 12));
        QCOMPARE(m.outButton(12, 12)->color(), clBtnFace);
        QVERIFY(!m.outButton(17, 10)->isEnabled());
        QVERIFY(m.outButton(9, 12)->isEnabled()); // bus 9 is no Net bus
        QVERIFY(m.outButton(12, 9)->isEnabled());
        // A click on a locked button changes nothing and emits nothing.
        clickOn(m, m.outButton(12, 12));
        QCOMPARE(changes.count(), 0);
        QVERIFY(m.getStatusOfOutputMixer(12, 12));

        // Unlocking re-enables the buttons but leaves them grey; refleshControl repaints from the
        // stored status, showing (12, 12) green again.
        m.setIsCloseNet(false);
        QCOMPARE(m.outButton(12, 12)->color(), TColor(0x808080)); // stale until refreshed
        m.refleshControl();
        QCOMPARE(m.outButton(12, 12)->color(), clGreen);
    }

    // A button left in a colour other than the off colour is switched off
    // by its next click.
    void toggleByColour() {
        CMatrix m;
        m.setUnactiveColor(clSilver);
        QCOMPARE(m.outButton(0, 0)->color(), clSilver);
        m.setIsCloseNet(true);
        m.setIsCloseNet(false); // unlocked buttons show the plain grey
        QCOMPARE(m.outButton(11, 11)->color(), TColor(0x808080));
        // The button shows grey while the off colour is silver, so the click reads it as on and
        // turns it off: silver, status false. The next click, with lime as the on colour, turns it
        // on in lime.
        clickOn(m, m.outButton(11, 11));
        QCOMPARE(m.outButton(11, 11)->color(), clSilver);
        QVERIFY(!m.getStatusOfOutputMixer(11, 11));
        m.setActiveColor(clLime);
        clickOn(m, m.outButton(11, 11));
        QCOMPARE(m.outButton(11, 11)->color(), clLime);
    }

    void foreignSendersAreIgnored() {
        CMatrix m;
        QSignalSpy changes(&m, &CMatrix::OnChange);
        QWidget other;
        PaintedButton stranger(&other);
        stranger.setTag(5);
        // A handler acts only on its own kind of button with a tag in range. A foreign button,
        // null, a plain widget, an output button, tag 235 (10 * 23 + 5, past the 72 FBC tags) and
        // tag -1 are each dropped.
        m.fbcBtnSwitchClick(&stranger);
        m.outMixerSwitchClick(&stranger);
        m.fbcBtnSwitchClick(nullptr);
        m.fbcBtnSwitchClick(&other);
        m.fbcBtnSwitchClick(m.outButton(0, 5));  // tag 5, but not an FBC button
        m.fbcBtnSwitchClick(m.outButton(10, 5)); // tag 235, past the FBC tags
        m.outButton(0, 1)->setTag(-1);
        m.outMixerSwitchClick(m.outButton(0, 1));
        QCOMPARE(changes.count(), 0);
        QVERIFY(!m.getStatusOfFBC(5, 0));
        // Null reads as false, and setBtnStatus with null returns without effect.
        QVERIFY(!m.getStatusValue(nullptr));
        m.setBtnStatus(nullptr, true);
    }

    void settersRepaint() {
        CMatrix m;
        // The two head-label setters repaint on every call; the others repaint only when the value
        // differs from the stored one.
        int n = m.repaintCount();
        m.setHeadlabel_angle(270); // always repaints
        m.setHeadlabel_backColor(clBlack);
        QCOMPARE(m.repaintCount(), n + 2);
        n = m.repaintCount();
        m.setVrGap(5);
        m.setLineColor(clBlack);
        m.setLeftIndentation(128);
        m.setTopIndentation(90);
        m.setLeftMarkIndentation(10);
        m.setMarkLabelBackColor(0xE3E0BB);
        m.setUnactiveColor(0x808080);
        m.setIsOrv88(false);
        QCOMPARE(m.repaintCount(), n);
        m.setVrGap(8);
        QCOMPARE(m.repaintCount(), n + 1);
        // Row 7 is at 90 + 7 * 17 = 209 and ends at 225; the new gap of 8 puts row 8 at 233.
        QCOMPARE(m.outButton(0, 8)->y(), 90 + 119 + 8 + 16);
        m.setMarkLabelBackColor(clAqua);
        QCOMPARE(m.rowLabel(4)->color(), clAqua);
        QCOMPARE(m.markLabel(4)->color(), clAqua);
        m.setHeadlabel_angle(90);
        QCOMPARE(m.headLabel(5)->angle(), 90);
    }

    // FBC channel 0 of bus 0 is on. Column centres are a button's x + 13 (bus 0 at 348, FBC 0 at
    // 222), and row centres its y + 8 (row 0 at 98).
    void linePixels() {
        CMatrix m;
        m.setFBC_ConnectStatus(true, 0, 0);
        const QImage img = m.grab().toImage();
        // x 361 is the one-pixel gap between bus 0 (335..360) and bus 1 (362). y 106 lies between
        // row 0 (90..105) and row 1 (107). The vertical line is one pixel wide, so 347 beside it
        // is not black.
        QCOMPARE(img.pixel(361, 98), black);         // channel 0 between buses 0 and 1
        QCOMPARE(img.pixel(348, 106), black);        // bus 0 between rows 0 and 1
        QCOMPARE(img.pixel(222, 405), black);        // FBC 0 connector below row 17
        QCOMPARE(img.pixel(330, 484), black);        // white noise after its label
        QCOMPARE(img.pixel(88, 98) == black, false); // under the row label
        QCOMPARE(img.pixel(347, 106) == black, false);
        QCOMPARE(img.pixel(348, 71), black); // just below its column label
        QCOMPARE(QColor(img.pixel(340, 95)), QColor(0x80, 0x80, 0x80)); // off button
        QCOMPARE(QColor(img.pixel(215, 95)), QColor(0, 0x80, 0));       // on button

        m.setIsOrv88(true);
        const QImage reduced = m.grab().toImage();
        const QColor face = m.panelColor();
        // Reduced bus 8 sits at 366, so 379 is its centre, and y 80 lies above the grid. Bus 0,
        // now at 131, keeps its line at 144.
        QCOMPARE(QColor(reduced.pixel(379, 80)), face);  // bus 8 piece painted over
        QCOMPARE(QColor(reduced.pixel(222, 405)), face); // no FBC connectors
        QCOMPARE(reduced.pixel(144, 80), black);         // bus 0 still there
        QCOMPARE(QColor(reduced.pixel(200, 238)), face); // Vel rows painted over

        // The screenshot is written only when the variable names a directory, with a spread of
        // connections set first; a failed save fails the test.
        const QString dir = qEnvironmentVariable("TOVARK_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            m.setIsOrv88(false);
            m.setFBC_ConnectStatus(true, 3, 1);
            for (int i = 0; i < 18; ++i)
                m.setOutputMixer_ConnectStatus(true, i, i);
            m.setOutputMixer_ConnectStatus(true, 2, 18);
            m.setOutputMixer_ConnectStatus(true, 11, 22);
            m.Repaint();
            for (int i = 0; i < 18; ++i) // readable captions on the black heads
                m.headLabel(i)->setFontColor(clWhite);
            QVERIFY(m.grab().save(QDir(dir).filePath("routing-matrix.png")));
        }
    }
};

QTEST_MAIN(TestCMatrix)
#include "tst_cmatrix.moc"
