// The status lamp: brush colour per status, which setters re-apply, and how a
// window places and colours it.
#include "controls/XShapeLed.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
// Expected colours written out from the BGR numbers.
const QColor medGray(0xA0, 0xA0, 0xA4); // 0xA4A0A0
// These are the blue-green-red TColor numbers in the comments turned into the colours a grab
// returns.
const QColor red(0xFF, 0, 0);           // 0x0000FF
const QColor lime(0, 0xFF, 0);          // 0x00FF00
const QColor blue(0, 0, 0xFF);          // 0xFF0000
const QColor yellow(0xFF, 0xFF, 0);     // 0x00FFFF
const QColor white(0xFF, 0xFF, 0xFF);

// For the 45 x 23 lamp this samples (22, 11), inside the shape and away from its pen.
QColor centre(QWidget& w) {
    const QImage img = w.grab().toImage();
    return QColor(img.pixel(w.width() / 2, w.height() / 2));
}

// A lamp as the windows lay it out: 45 x 23, brush and the three colours set.
std::unique_ptr<XLed> windowLed() {
    auto led = std::make_unique<XLed>();
    led->resize(45, 23);
    // The brush is set to the status-0 colour, so the lamp starts out looking unactive.
    led->setBrushColor(clMedGray);
    led->setUnActiveColor(clMedGray);
    led->setHoverColor(clRed);
    led->setActiveColor(clLime);
    return led;
}
} // namespace

class TestXLed : public QObject {
    Q_OBJECT
private slots:
    // A new lamp paints its shape's own white brush, not its unactive colour, until a status is
    // applied.
    void newLedShowsTheShapesWhiteBrush() {
        XLed led;
        led.resize(45, 23);
        QCOMPARE(centre(led), white);
        QCOMPARE(QColor(led.grab().toImage().pixel(0, 0)), QColor(0, 0, 0)); // 1-pixel black pen
        QCOMPARE(led.dp_UnactiveColor(), TColor(0xA4A0A0));
        QCOMPARE(led.dp_HoverColor(), TColor(0x0000FF));
        QCOMPARE(led.dp_ActiveColor(), TColor(0x00FF00));
        QCOMPARE(led.dp_LedStatus(), quint8(0));
        QCOMPARE(led.dp_active(), false);
        QCOMPARE(led.portType(), 0);
    }

    void statusSelectsColour_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QColor>("shown");
        QTest::newRow("0 unactive") << 0 << medGray;
        QTest::newRow("1 hover") << 1 << red;
        QTest::newRow("2 active") << 2 << lime;
        // Statuses other than 0, 1 and 2 leave the brush unchanged, so the yellow set in the test
        // stays visible.
        QTest::newRow("3 keeps brush") << 3 << yellow;
        QTest::newRow("255 keeps brush") << 255 << yellow;
    }
    void statusSelectsColour() {
        QFETCH(int, status);
        QFETCH(QColor, shown);
        auto led = windowLed();
        led->setBrushColor(clYellow);
        led->setLedStatus(quint8(status));
        QCOMPARE(int(led->dp_LedStatus()), status);
        QCOMPARE(centre(*led), shown);
        QCOMPARE(led->dp_active(), false); // the status never touches the flag
    }

    void unknownStatusSurvivesColourSetters() {
        auto led = windowLed();
        // setActive(true) sets status 2 and a lime brush. Status 3 then keeps that brush, and the
        // colour setters below re-apply status 3, which changes nothing. Blue shows only once
        // status 2 is set again.
        led->setActive(true);
        led->setLedStatus(3);
        led->setUnActiveColor(clBlue);
        led->setHoverColor(clBlue);
        led->setActiveColor(clBlue);
        QCOMPARE(centre(*led), lime);
        QCOMPARE(led->dp_active(), true);
        led->setLedStatus(2);
        QCOMPARE(centre(*led), blue);
    }

    // setLedStatus leaves the active flag alone, while setActive writes status 0 or 2.
    void setActiveDrivesStatus() {
        auto led = windowLed();
        led->setLedStatus(2);
        QCOMPARE(led->dp_active(), false);
        QCOMPARE(centre(*led), lime);
        led->setActive(false);
        QCOMPARE(led->dp_LedStatus(), quint8(0));
        QCOMPARE(centre(*led), medGray);
        led->setActive(true);
        QCOMPARE(led->dp_LedStatus(), quint8(2));
        QCOMPARE(led->dp_active(), true);
        QCOMPARE(centre(*led), lime);
    }

    void colourSetterShowsOnlyForCurrentStatus() {
        auto led = windowLed();
        // The stored colour appears only when the lamp's current status uses it.
        led->setHoverColor(clYellow); // status 0: only stored
        QCOMPARE(centre(*led), medGray);
        QCOMPARE(led->dp_HoverColor(), clYellow);
        led->setLedStatus(1);
        QCOMPARE(centre(*led), yellow);
        led->setHoverColor(clBlue); // status 1: at once
        QCOMPARE(centre(*led), blue);
    }

    void sameColourStillReappliesStatus() {
        auto led = windowLed();
        led->setActive(true);
        led->setBrushColor(clWhite); // brush changed behind the lamp's back
        // The setter does not compare with the stored value. It always re-applies the status,
        // which paints over the white brush set directly.
        led->setActiveColor(clLime); // same value: no comparison, status re-applied
        QCOMPARE(centre(*led), lime);
    }

    void windowPlacesAndLightsLamp() {
        QWidget window;
        window.resize(300, 250);
        QPalette pal = window.palette();
        pal.setColor(QPalette::Window, Qt::white);
        window.setPalette(pal);
        window.setAutoFillBackground(true);
        auto* xled = new XLed(&window);
        xled->setGeometry(166, 164, 45, 23);
        xled->setBrushColor(clMedGray);
        // Loading a layout writes the properties by name, in stored order.
        QVERIFY(xled->setProperty("dp_UnactiveColor", QVariant::fromValue<TColor>(clMedGray)));
        QVERIFY(xled->setProperty("dp_HoverColor", QVariant::fromValue<TColor>(clRed)));
        QVERIFY(xled->setProperty("dp_ActiveColor", QVariant::fromValue<TColor>(clLime)));
        QCOMPARE(xled->property("dp_ActiveColor").value<TColor>(), TColor(0x00FF00));

        QImage img = window.grab().toImage();
        // (22, 11) is the lamp's centre, and its top-left pixel at (166, 164) is the black pen.
        QCOMPARE(QColor(img.pixel(166 + 22, 164 + 11)), medGray);
        QCOMPARE(QColor(img.pixel(166, 164)), QColor(0, 0, 0));
        // The window fills its background white, so a pixel just outside the lamp reads white.
        QCOMPARE(QColor(img.pixel(165, 164)), white); // outside the lamp
        xled->setActive(true);
        img = window.grab().toImage();
        QCOMPARE(QColor(img.pixel(166 + 22, 164 + 11)), lime);
        // (44, 22) is the bottom-right pixel of the 45 x 23 lamp, so it is still pen; (45, 23)
        // lies outside it.
        QCOMPARE(QColor(img.pixel(166 + 44, 164 + 22)), QColor(0, 0, 0));
        QCOMPARE(QColor(img.pixel(166 + 45, 164 + 23)), white);
    }

    void mouseEventsCarryTheLampAsSender() {
        QWidget window;
        window.resize(100, 100);
        auto* led = new XLed(&window);
        led->setGeometry(10, 10, 12, 10);
        QSignalSpy down(led, &XShape::OnMouseDown);
        QSignalSpy up(led, &XShape::OnMouseUp);
        QTest::mousePress(led, Qt::LeftButton, {}, QPoint(3, 4));
        QTest::mouseRelease(led, Qt::LeftButton, {}, QPoint(3, 4));
        QCOMPARE(down.size(), 1);
        QCOMPARE(up.size(), 1);
        QCOMPARE(down[0][0].value<QObject*>(), static_cast<QObject*>(led));
        QCOMPARE(down[0][1].value<Qt::MouseButton>(), Qt::LeftButton);
        // Arguments 3 and 4 carry the press position in lamp coordinates, here (3, 4).
        QCOMPARE(down[0][3].toInt(), 3);
        QCOMPARE(down[0][4].toInt(), 4);
        QCOMPARE(led->dp_LedStatus(), quint8(0)); // the lamp never changes its own status
    }
};

QTEST_MAIN(TestXLed)
#include "tst_xshapeled.moc"
