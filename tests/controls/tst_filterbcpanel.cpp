// The filter panel: lamps for the filter counts, BYPASS and Clear clicks,
// the Q-factor choice from code and from the user, and the geometry.
#include "controls/FilterBCPanelControl.h"
#include "controls/RzLabel.h"
#include "controls/RzRadioGroup.h"
#include "controls/SwitcherButton.h"
#include "controls/XShapeLed.h"

#include <QDir>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

#include <limits>

namespace {
constexpr TColor darkGreen = 0x005500;

// The brush of each lamp: 'x' lit, '.' out, '?' anything else.
QString lamps(const CFilterBCPanel& p) {
    // Characters follow lamp index order, so a failed comparison shows which lamp differs. After
    // setSlectColor moves away from clLime, a lit lamp reads '?'.
    QString s;
    for (int i = 0; i < CFilterBCPanel::kLeds; ++i) {
        const TColor c = p.filterLed(i)->brushColor();
        // darkGreen is 0x005500, which is 21760, the same value geometryAndDefaults expects from
        // dp_unslectColor. So '.' is a lamp in the default unselected colour.
        s += c == clLime ? 'x' : c == darkGreen ? '.' : '?';
    }
    return s;
}
} // namespace

class TestFilterBCPanel : public QObject {
    Q_OBJECT
private slots:
    void geometryAndDefaults() {
        CFilterBCPanel p;
        // Number labels and lamps step 48 pixels from x = 6. Lamp 11 starts at 6 + 48 * 11 = 534
        // and ends at 576, left of BYPASS at 588. Clear starts at 588 + 92 + 6 = 686.
        QCOMPARE(p.size(), QSize(980, 82));
        QCOMPARE(p.borderOuter(), RzPanel::BorderStyle::Groove);
        QCOMPARE(p.dp_topIdentation(), 41);
        QCOMPARE(p.dp_title(), QString("FBC_1_Filter"));
        // dp_title already holds "FBC_1_Filter" here, yet the caption stays empty until setTittle
        // copies a text into it.
        QCOMPARE(p.titleLabel()->caption(), QString()); // shown after setTittle only
        QCOMPARE(p.titleLabel()->pos(), QPoint(5, 5));
        QCOMPARE(p.dp_unslectColor(), TColor(21760));
        QCOMPARE(p.dp_defaultBtnColor(), clGray);
        for (int i = 0; i < 12; ++i) {
            QCOMPARE(p.numberLabel(i)->caption(), QString::number(i));
            QCOMPARE(p.numberLabel(i)->pos(), QPoint(6 + 48 * i, 41));
            QCOMPARE(p.numberLabel(i)->width(), 42);
            QCOMPARE(p.filterLed(i)->geometry(), QRect(6 + 48 * i, 57, 42, 25));
            QCOMPARE(p.filterLed(i)->tag(), i);
        }
        QCOMPARE(p.bypassButton()->geometry(), QRect(588, 41, 92, 42));
        QCOMPARE(p.bypassButton()->text(), QString("BYPASS"));
        QCOMPARE(p.bypassButton()->color(), clGray);
        QCOMPARE(p.clearButton()->geometry(), QRect(686, 41, 81, 42));
        QCOMPARE(p.clearButton()->text(), QString("Clear"));
        QCOMPARE(p.qFactorGroup()->geometry(), QRect(779, 37, 167, 42));
        QCOMPARE(p.qFactorGroup()->columns(), 2);
        // Loaded() fills the group; clearAndQFactor finds QFactor10 and QFactor40 only after
        // calling it.
        QCOMPARE(p.qFactorGroup()->count(), 0); // code-built: no items
        QCOMPARE(lamps(p), QString("............"));
        p.setTittle("FBC_2_Filter");
        QCOMPARE(p.titleLabel()->caption(), QString("FBC_2_Filter"));
    }

    // Each row sets two counts in turn. A count from 1 to 12 lights that many lamps at once. 13
    // and 0 put every lamp out but are not stored, so the refresh redraws the previous count, 4 or
    // 7.
    void lampsForCounts_data() {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("refreshed");
        // Setting the same count twice is harmless: the lamps after the duplicate match a single
        // call.
        QTest::newRow("5") << 5 << 5 << "xxxxx......."
                           << "xxxxx.......";
        QTest::newRow("12") << 12 << 12 << "xxxxxxxxxxxx"
                            << "xxxxxxxxxxxx";
        QTest::newRow("13 keeps 4") << 4 << 13 << "............"
                                    << "xxxx........";
        QTest::newRow("0 keeps 7") << 7 << 0 << "............"
                                   << "xxxxxxx.....";
    }
    void lampsForCounts() {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(QString, shown);
        QFETCH(QString, refreshed);
        CFilterBCPanel p;
        p.setFilterStatus(quint8(first));
        p.setFilterStatus(quint8(second));
        QCOMPARE(lamps(p), shown);
        // RefleshFiltersStatus draws from the stored count, not from what the lamps show now. That
        // is why the refused rows light up again.
        p.RefleshFiltersStatus();
        QCOMPARE(lamps(p), refreshed);
        // In every row the stored count is the first one, because the second is either equal or
        // refused.
        QCOMPARE(int(p.filterCount()), first);
    }

    void bypassClicks() {
        CFilterBCPanel p;
        p.Loaded();
        p.show();
        // OnBypassClick carries the panel itself as its first argument, checked after the first
        // click.
        QSignalSpy bypass(&p, &CFilterBCPanel::OnBypassClick);
        // A user click toggles dp_fbc_bypas between 1 and 0. At 1 the button turns red and the
        // Q-factor group is disabled; the second click undoes both.
        QTest::mouseClick(p.bypassButton(), Qt::LeftButton);
        QCOMPARE(p.dp_fbc_bypas(), quint8(1));
        QVERIFY(p.bypassButton()->dp_isSelected());
        QCOMPARE(p.bypassButton()->color(), clRed);
        QVERIFY(!p.qFactorGroup()->isEnabled());
        QCOMPARE(bypass.count(), 1);
        QCOMPARE(bypass.at(0).at(0).value<QObject*>(), &p);
        QTest::mouseClick(p.bypassButton(), Qt::LeftButton);
        QCOMPARE(p.dp_fbc_bypas(), quint8(0));
        QCOMPARE(p.bypassButton()->color(), clGray);
        QVERIFY(p.qFactorGroup()->isEnabled());
        QCOMPARE(bypass.count(), 2);

        // This contrasts with the click path: the code setter gives the selected state without its
        // side effect on the group.
        p.setFilterByPas(1); // selects, leaves the group enabled, no event
        QVERIFY(p.bypassButton()->dp_isSelected());
        QVERIFY(p.qFactorGroup()->isEnabled());
        QCOMPARE(bypass.count(), 2);
    }

    void clearAndQFactor() {
        CFilterBCPanel p;
        p.Loaded();
        p.show();
        QSignalSpy radio(&p, &CFilterBCPanel::OnRadioClick);
        QSignalSpy cleared(&p, &CFilterBCPanel::OnClearClick);
        // Loaded() adds the two items and selects the first, so the stored Q factor 0 and the
        // shown item agree at the start.
        QCOMPARE(p.qFactorGroup()->items(), QStringList({"QFactor10", "QFactor40"}));
        QCOMPARE(p.qFactorGroup()->itemIndex(), 0);

        QRadioButton* forty = p.qFactorGroup()->button(1);
        // The click is near the left edge at mid height, inside the second item's rectangle,
        // rather than at the widget's centre.
        QTest::mouseClick(forty, Qt::LeftButton, {}, QPoint(8, forty->height() / 2));
        QCOMPARE(radio.count(), 1);
        // The user's choice of the second item stores Q factor 1 and fires OnRadioClick once.
        QCOMPARE(p.dp_fbc_qfactor(), quint8(1));
        p.setFilterStatus(6);
        p.setFilterByPas(1);

        p.Clear(); // from code: no event
        QCOMPARE(cleared.count(), 0);
        // Clear from code zeroes both stored values, bypass and Q factor, that getFilterByPas_Qv
        // returns.
        QCOMPARE(p.getFilterByPas_Qv(), (std::array<quint8, 2>{0, 0}));
        // The stored Q factor and the shown item can therefore disagree after Clear.
        QCOMPARE(p.qFactorGroup()->itemIndex(), 1); // still shows QFactor40
        QCOMPARE(lamps(p), QString("............"));
        QVERIFY(!p.bypassButton()->dp_isSelected());
        p.RefleshFiltersStatus();
        // The count is cleared too, so a refresh cannot bring the six lamps back.
        QCOMPARE(lamps(p), QString("............"));

        p.setFilterStatus(3);
        QTest::mouseClick(p.clearButton(), Qt::LeftButton);
        QCOMPARE(cleared.count(), 1);
        // The user's Clear click both fires OnClearClick and zeroes the count set just before.
        QCOMPARE(int(p.filterCount()), 0);

        p.setFilterQfacter(1);
        p.setFilterQfacter(0);
        QCOMPARE(p.qFactorGroup()->itemIndex(), 0);
        // 2 has no item: the shown index and the stored value both stay at 0 from the previous
        // call.
        p.setFilterQfacter(2);
        QCOMPARE(p.qFactorGroup()->itemIndex(), 0);
        QCOMPARE(p.dp_fbc_qfactor(), quint8(0));
        QCOMPARE(radio.count(), 1); // code changes fire nothing

        // Starting with 9 makes the written values visible. The pointer form fills the caller's
        // buffer and returns that same pointer.
        quint8 out[2] = {9, 9};
        p.setFilterQfacter(1);
        QCOMPARE(p.getFilterByPas_Qv(out), out);
        QCOMPARE(out[1], quint8(1));
        // A null buffer is accepted and simply returned, with nothing written.
        QCOMPARE(p.getFilterByPas_Qv(nullptr), static_cast<quint8*>(nullptr));
    }

    // A radio click with nothing chosen (a code-built panel clicked before
    // any item exists, or an index cleared to -1) keeps the Q factor.
    void radioClickWithoutItemIsIgnored() {
        CFilterBCPanel p;
        QSignalSpy radio(&p, &CFilterBCPanel::OnRadioClick);
        // The group of a panel that never ran Loaded() has no item chosen, so calling the slot
        // directly hits the nothing-chosen case.
        p.radioGroupClick(p.qFactorGroup());
        QCOMPARE(p.dp_fbc_qfactor(), quint8(0));
        QCOMPARE(radio.count(), 0);
    }

    void colourSettersRepaint() {
        CFilterBCPanel p;
        const int n = p.repaintCount();
        // These three values equal the current colours, so no repaint follows.
        p.setSlectColor(clLime);
        p.setUnslectColor(darkGreen);
        p.setBypasColor(clRed);
        QCOMPARE(p.repaintCount(), n);
        // setDefaultBtnColor has no equality test, unlike the three above.
        p.setDefaultBtnColor(clGray); // repaints even when unchanged
        QCOMPARE(p.repaintCount(), n + 1);
        p.setSlectColor(clYellow);
        // One selected colour serves both the Clear button and the lit lamps.
        QCOMPARE(p.clearButton()->dp_selectColor(), clYellow);
        p.setFilterStatus(1);
        QCOMPARE(p.filterLed(0)->brushColor(), clYellow);
        p.setWidthOfRadioGrp(150);
        QCOMPARE(p.qFactorGroup()->width(), 150);
        p.setWidthOfsmallLed(40);
        // With width 40, lamp 1 sits at 6 + 40 + 6 = 52: the 6-pixel gap between lamps is kept.
        // The new width also gives the lamp a y of 56 and a height of 24.
        QCOMPARE(p.filterLed(1)->geometry(), QRect(52, 56, 40, 24));
    }

    // The layout pass moves the title with the indentation; its top stays.
    void titleFollowsTheIndentation() {
        CFilterBCPanel p;
        p.setLeftIndentation(40);
        QCOMPARE(p.numberLabel(0)->x(), 40);
        // The title's x is the indentation minus one; the default 6 gives 5, as in
        // geometryAndDefaults.
        QCOMPARE(p.titleLabel()->pos(), QPoint(39, 5));
        p.titleLabel()->move(39, 20);
        p.Repaint();
        // Repaint moves only the title's x, so a y set by hand survives it.
        QCOMPARE(p.titleLabel()->pos(), QPoint(39, 20));
    }

    // Any int is accepted; the layout saturates instead of overflowing and
    // puts what lies beyond far off the panel.
    void extremeAcceptedValues() {
        constexpr int lowest = std::numeric_limits<int>::min();
        constexpr int highest = std::numeric_limits<int>::max();
        // far is 2^24 = 16777216, the bound that every computed coordinate is saturated to.
        constexpr int far = 1 << 24;
        CFilterBCPanel p;
        p.setWidthOfsmallLed(1000000000);
        QCOMPARE(p.numberLabel(0)->x(), 6);
        // Label 0 stays at the indentation 6. Label 11 would be at 6 + 11 * (1000000000 + 6),
        // which is clamped to far, and everything placed after it follows.
        QCOMPARE(p.numberLabel(11)->x(), far);
        QCOMPARE(p.bypassButton()->x(), far);
        p.setWidthOfsmallLed(lowest);
        // A negative width pulls lamp 1 left of the indentation, clamped at -far.
        QCOMPARE(p.filterLed(1)->x(), -far);
        p.setWidthOfsmallLed(42);
        p.setLeftIndentation(lowest);
        QCOMPARE(p.titleLabel()->pos(), QPoint(-far, 5));
        p.setLeftIndentation(highest);
        QCOMPARE(p.numberLabel(0)->x(), far);
        p.setLeftIndentation(6);
        p.setLeftRightGap(highest);
        // Only labels after the first use the gap, so label 0 stays at 6 while label 1 is clamped.
        QCOMPARE(p.numberLabel(1)->x(), far);
        p.setTopIdentation(lowest);
        QCOMPARE(p.filterLed(0)->y(), -far);
        // The top indentation moves the lamps and the Q-factor group together, both clamped at
        // -far.
        QCOMPARE(p.qFactorGroup()->y(), -far);
        p.setWidthOfRadioGrp(highest);
        // The grab paints with the widest possible group; the test passes when painting returns.
        p.grab();
    }

    // The captions fit their cells in the controls' face: both Q-factor items
    // (radio mark and text) in their halves of the group, the button captions
    // and the lamp numbers in their boxes.
    void captionsFitTheirCells() {
        // Loaded() is needed so the group has the two items to measure.
        CFilterBCPanel p;
        p.Loaded();
        for (int i = 0; i < 2; ++i) {
            const QRadioButton* item = p.qFactorGroup()->button(i);
            QVERIFY2(item->sizeHint().width() <= item->width(),
                     qPrintable(QString("%1 needs %2 of %3 pixels")
                                    .arg(item->text())
                                    .arg(item->sizeHint().width())
                                    .arg(item->width())));
        }
        for (const CSwitchButton* b : {p.bypassButton(), p.clearButton()})
            QVERIFY(QFontMetrics(b->font()).horizontalAdvance(b->text()) < b->width());
        // Label 11 holds the widest number caption, "11", so it bounds every other label.
        const RzLabel* eleven = p.numberLabel(11);
        QVERIFY(QFontMetrics(eleven->font()).horizontalAdvance(eleven->caption()) <=
                eleven->width());
        QVERIFY(QFontMetrics(eleven->font()).height() <= eleven->height());
        // The measurements above are only meaningful with this font, so the test also requires
        // that it is installed.
        QCOMPARE(QFontInfo(p.font()).family(), QString("Liberation Sans"));
    }

    // Seven filters, QFactor40, titled. Saved for the documentation when
    // TOVARK_SCREENSHOT_DIR is set.
    void typicalRendering() {
        CFilterBCPanel p;
        p.Loaded();
        p.setTittle("FBC_1_Filter");
        // Seven lamps lit: the probe at lamp 6 (x = 6 + 288 + 20 = 314) must be lime, and lamp 7
        // (x = 362) must be dark green. y = 70 lies inside the lamps' band from 57 to 82.
        p.setFilterStatus(7);
        p.setFilterQfacter(1);
        const QImage img = p.grab().toImage();
        QCOMPARE(QColor(img.pixel(6 + 48 * 6 + 20, 70)), QColor(0, 0xFF, 0));
        QCOMPARE(QColor(img.pixel(6 + 48 * 7 + 20, 70)), QColor(0, 0x55, 0));
        const QString dir = qEnvironmentVariable("TOVARK_SCREENSHOT_DIR");
        // The image is written only when the variable names a directory; otherwise the pixel
        // checks alone decide the test.
        if (!dir.isEmpty()) QVERIFY(img.save(QDir(dir).filePath("filter-panel.png")));
    }
};

QTEST_MAIN(TestFilterBCPanel)
#include "tst_filterbcpanel.moc"
