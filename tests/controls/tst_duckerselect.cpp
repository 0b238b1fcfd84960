// The ducker source selector: click sequences in both groups with the
// master flag off and on, the code setters, the refused setter values and
// the default geometry.
#include "controls/DuckerSelectControl.h"
#include "controls/RzLabel.h"
#include "controls/SwitcherButton.h"

#include <QDir>
#include <QFrame>
#include <QSignalSpy>
#include <QtTest>

#include <limits>

class TestDuckerSelect : public QObject {
    Q_OBJECT

    // Clicks a button of the shown panel as the user would.
    static void click(CSwitchButton* b) {
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    }

private slots:
    void defaultGeometry() {
        CDuckerControl d;
        QCOMPARE(d.size(), QSize(650, 370));
        QCOMPARE(d.borderOuter(), RzPanel::BorderStyle::Groove);
        QCOMPARE(d.caption(), QString());
        QCOMPARE(d.dp_topIdentation(), 185);
        QCOMPARE(d.dp_rowPitch(), 45);
        QCOMPARE(d.dp_unslectColor(), clBtnFace);
        QCOMPARE(d.dp_slectColor(), TColor(32768));
        QCOMPARE(d.sourceTitleLabel()->caption(), QString("Source Select"));
        QCOMPARE(d.bgmTitleLabel()->caption(), QString("BGM Setting"));
        QCOMPARE(d.sourceTitleLabel()->pos(), QPoint(9, 5));
        QCOMPARE(d.sourceRowLabel(0)->caption(), QString("Local Input"));
        QCOMPARE(d.sourceRowLabel(1)->caption(), QString("Network Input"));
        QCOMPARE(d.sourceRowLabel(0)->pos(), QPoint(30, 26));
        QCOMPARE(d.sourceRowLabel(1)->pos(), QPoint(30, 102));
        for (int k = 0; k < 8; ++k) {
            QCOMPARE(d.sourceButton(k)->geometry(), QRect(30 + 51 * k, 47, 45, 27));
            QCOMPARE(d.sourceButton(16 + k)->geometry(), QRect(30 + 51 * k, 123, 45, 27));
            QCOMPARE(d.bgmButton(k)->geometry(), QRect(30 + 51 * k, 213, 45, 27));
            QCOMPARE(d.bgmButton(16 + k)->geometry(), QRect(30 + 51 * k, 289, 45, 27));
            QCOMPARE(d.sourceButton(k)->text(), QString::number(k + 1));
            QCOMPARE(d.bgmButton(16 + k)->text(), QString::number(k + 1));
        }
        QCOMPARE(d.sourceButton(8)->pos(), QPoint(499, 47));
        QCOMPARE(d.sourceButton(10)->pos(), QPoint(499, 123));
        QCOMPARE(d.sourceButton(8)->text(), QString("9"));
        QCOMPARE(d.sourceButton(10)->text(), QString("10"));
        QCOMPARE(d.bgmButton(10)->pos(), QPoint(499, 289));
        QCOMPARE(d.separator()->geometry(), QRect(0, 160, 648, 2));
        QCOMPARE(d.bgmTitleLabel()->pos(), QPoint(9, 171));
        QCOMPARE(d.bgmRowLabel(0)->pos(), QPoint(30, 192));
        QCOMPARE(d.bgmRowLabel(1)->pos(), QPoint(30, 268));
        for (int i : {9, 11, 12, 13, 14, 15}) {
            QVERIFY(!d.sourceButton(i));
            QVERIFY(!d.bgmButton(i));
        }
        QCOMPARE(d.sourceButton(3)->tag(), 3);
        QCOMPARE(d.bgmButton(20)->tag(), 20);
    }

    // Source 3 blocks BGM 3; BGM 5 blocks source 5 only with the master flag.
    void clickSequences() {
        CDuckerControl d;
        d.show();
        QSignalSpy changes(&d, &CDuckerControl::OnChange);

        click(d.sourceButton(3));
        QCOMPARE(d.getDuckerSourceAry()[3], quint8(1));
        QVERIFY(d.sourceButton(3)->dp_isSelected());
        QCOMPARE(d.sourceButton(3)->color(), clGreen);
        QVERIFY(!d.bgmButton(3)->isEnabled());
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.at(0).at(0).value<QObject*>(), &d);
        click(d.bgmButton(3)); // disabled: nothing happens
        QCOMPARE(changes.count(), 1);
        click(d.sourceButton(3));
        QCOMPARE(d.getDuckerSourceAry()[3], quint8(0));
        QVERIFY(!d.sourceButton(3)->dp_isSelected());
        QVERIFY(d.bgmButton(3)->isEnabled());
        QCOMPARE(changes.count(), 2);

        // Master flag off: a BGM input leaves its source clickable.
        click(d.bgmButton(5));
        QCOMPARE(d.getDuckerBGMAry()[5], quint8(1));
        QVERIFY(d.bgmButton(5)->dp_isSelected());
        QVERIFY(d.sourceButton(5)->isEnabled());
        click(d.sourceButton(5)); // choosing it as a source clears the BGM state
        QCOMPARE(d.getDuckerBGMAry()[5], quint8(0));
        QVERIFY(!d.bgmButton(5)->dp_isSelected());
        QVERIFY(!d.bgmButton(5)->isEnabled());
        click(d.sourceButton(5));
        QCOMPARE(changes.count(), 5);

        // Master flag on: the source is disabled until BGM 5 is clicked off.
        d.setIsMasterDisabled(true);
        click(d.bgmButton(5));
        QVERIFY(!d.sourceButton(5)->isEnabled());
        click(d.sourceButton(5));
        QCOMPARE(d.getDuckerSourceAry()[5], quint8(0));
        click(d.bgmButton(5));
        QVERIFY(d.sourceButton(5)->isEnabled());
        QCOMPARE(d.getDuckerBGMAry()[5], quint8(0));
        QCOMPARE(changes.count(), 7);

        // A click from anything but one of the group's own buttons is ignored.
        CSwitchButton stranger;
        stranger.setTag(3);
        d.DuckerSourceItemSlectBtnClick(&stranger);
        d.DuckerBGMItemSlectBtnClick(d.sourceButton(4));
        d.DuckerSourceItemSlectBtnClick(nullptr);
        QCOMPARE(changes.count(), 7);
        QCOMPARE(d.getDuckerBGMAry()[4], quint8(0));
    }

    void codeSettersAndArrays() {
        CDuckerControl d;
        d.setDuckerSourceEnabledValue(false, 2);
        QVERIFY(!d.sourceButton(2)->isEnabled());
        QCOMPARE(d.getDuckerSourceAry()[2], quint8(0));
        d.setDuckerBGMEnabledValue(true, 6);
        d.setDuckerSourceEnabledValue(true, 6); // clears and deselects BGM 6
        QCOMPARE(d.getDuckerBGMAry()[6], quint8(0));
        QCOMPARE(d.getDuckerSourceAry()[6], quint8(1));
        QVERIFY(!d.sourceButton(6)->dp_isSelected()); // colour comes with the refresh
        d.RefleshControl();
        QVERIFY(d.sourceButton(6)->dp_isSelected());
        QVERIFY(!d.bgmButton(6)->isEnabled());

        // Indices without a button change nothing.
        const auto before = d.getDuckerSourceAry();
        for (int i : {9, 12, -1, 24}) {
            d.setDuckerSourceEnabledValue(true, i);
            d.setDuckerBGMEnabledValue(true, i);
        }
        QCOMPARE(d.getDuckerSourceAry(), before);
        for (int i : {9, 11, 12, 13, 14, 15})
            QCOMPARE(d.getDuckerBGMAry()[size_t(i)], quint8(0));

        quint8 buf[24];
        std::memset(buf, 0xAA, sizeof buf);
        QCOMPARE(d.getDuckerSourceAry(buf), buf);
        QCOMPARE(buf[6], quint8(1));
        QCOMPARE(buf[12], quint8(0));
        QCOMPARE(d.getDuckerBGMAry(nullptr), static_cast<quint8*>(nullptr));

        d.Reset();
        QCOMPARE(d.getDuckerSourceAry(), CDuckerControl::States{});
        QVERIFY(d.bgmButton(6)->isEnabled());
        QVERIFY(!d.sourceButton(6)->dp_isSelected());
        QVERIFY(!d.sourceButton(2)->isEnabled()); // source buttons keep their state
    }

    void refusedSetterValues() {
        CDuckerControl d;
        d.setLeftIndentation(130); // not below 650 / 5
        QCOMPARE(d.dp_leftIndentation(), 10);
        QCOMPARE(d.repaintCount(), 0);
        d.setLeftIndentation(129);
        QCOMPARE(d.dp_leftIndentation(), 129);
        QCOMPARE(d.repaintCount(), 1);
        QCOMPARE(d.sourceButton(0)->pos(), QPoint(387, 47));
        d.setTopIdentation(123); // not below 370 / 3
        QCOMPARE(d.dp_topIdentation(), 185);
        d.setTopIdentation(122);
        QCOMPARE(d.dp_topIdentation(), 122);
        d.setWidthOfRadioGrp(325);
        QCOMPARE(d.widthOfRadioGrp(), 167);
        d.setRowPitch(60); // the layout puts it back
        QCOMPARE(d.dp_rowPitch(), 45);
        d.setwidthOfSmallBtn(50);
        QCOMPARE(d.dp_rowPitch(), 50);
        QCOMPARE(d.sourceButton(1)->size(), QSize(50, 30));
        const int n = d.repaintCount();
        d.setSlectColor(clGreen); // unchanged
        QCOMPARE(d.repaintCount(), n);
        d.setUnslectColor(clGray);
        for (int i : CDuckerControl::buttonIndices()) {
            QCOMPARE(d.sourceButton(i)->color(), clGray);
            QCOMPARE(d.bgmButton(i)->color(), clGray);
        }
        d.setTittle("Ducker");
        QCOMPARE(d.sourceTitleLabel()->caption(), QString("Ducker"));
        QCOMPARE(d.bgmTitleLabel()->caption(), QString("BGM Setting"));
    }

    // Values far below the panel's limits are accepted; the layout saturates
    // instead of overflowing, and puts the rows far off to the left.
    void extremeAcceptedValues() {
        constexpr int lowest = std::numeric_limits<int>::min();
        CDuckerControl d;
        d.setwidthOfSmallBtn(lowest);
        QCOMPARE(d.dp_widthOfSmallBtn(), lowest);
        QCOMPARE(d.sourceButton(0)->x(), 30);
        QVERIFY(d.sourceButton(7)->x() <= -(1 << 24) + 30);
        QCOMPARE(d.sourceButton(0)->size(), QSize(0, 0));
        d.setwidthOfSmallBtn(45);
        d.setLeftRightGap(lowest);
        QVERIFY(d.sourceButton(23)->x() <= -(1 << 24) + 30);
        d.setLeftRightGap(6);
        d.setLeftIndentation(lowest);
        QCOMPARE(d.dp_leftIndentation(), lowest);
        QCOMPARE(d.sourceTitleLabel()->x(), -(1 << 24));
        QCOMPARE(d.sourceRowLabel(1)->x(), -(1 << 24));
        QCOMPARE(d.bgmTitleLabel()->pos(), QPoint(-(1 << 24), 171)); // rows keep their tops
        d.setRowPitch(std::numeric_limits<int>::max());              // the layout puts it back
        d.grab();
    }

    // Children deleted by the panel's owner are skipped by every operation
    // that reaches the buttons.
    void deletedButtonsAreSkipped() {
        CDuckerControl d;
        d.setIsMasterDisabled(true);
        delete d.sourceButton(3);
        delete d.bgmButton(10);
        delete d.sourceButton(7); // the one button 9 is placed after
        QVERIFY(!d.sourceButton(3));
        d.Reset();
        d.DuckerBGMItemSlectBtnClick(d.bgmButton(3));
        QCOMPARE(d.getDuckerBGMAry()[3], quint8(1));
        d.DuckerSourceItemSlectBtnClick(d.sourceButton(10));
        QCOMPARE(d.getDuckerSourceAry()[10], quint8(1));
        d.setDuckerSourceEnabledValue(true, 3); // no button there any more
        d.setDuckerBGMEnabledValue(true, 3);
        d.setDuckerSourceEnabledValue(true, 10);
        d.setDuckerBGMEnabledValue(true, 10);
        d.RefleshControl();
        d.setUnslectColor(clGray);
        d.setSlectColor(clLime);
        d.setwidthOfSmallBtn(40);
        // Button 9 at 40 x 1.5 + button 7's left (30 + 46 x 7) + 40; the
        // separator under button 10 (row top 97 + 21, 24 high) + 10.
        QCOMPARE(d.sourceButton(8)->pos(), QPoint(452, 47));
        QCOMPARE(d.separator()->y(), 118 + 24 + 10);
        d.Reset();
        QCOMPARE(d.getDuckerSourceAry(), CDuckerControl::States{});
        QVERIFY(d.bgmButton(3)->isEnabled());
        d.grab();
    }

    // A few sources and BGM inputs chosen. Saved for the documentation when
    // TOVARK_SCREENSHOT_DIR is set.
    void typicalRendering() {
        CDuckerControl d;
        d.setIsMasterDisabled(true);
        for (int i : {0, 2, 16})
            d.DuckerSourceItemSlectBtnClick(d.sourceButton(i));
        for (int i : {5, 10, 21})
            d.DuckerBGMItemSlectBtnClick(d.bgmButton(i));
        const QImage img = d.grab().toImage();
        QCOMPARE(QColor(img.pixel(32 + 51 * 2, 49)), QColor(0, 0x80, 0));
        const QString dir = qEnvironmentVariable("TOVARK_SCREENSHOT_DIR");
        if (!dir.isEmpty()) QVERIFY(img.save(QDir(dir).filePath("ducker-selector.png")));
    }
};

QTEST_MAIN(TestDuckerSelect)
#include "tst_duckerselect.moc"
