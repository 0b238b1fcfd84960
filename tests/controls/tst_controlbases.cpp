// What the family's controls stand on: colour numbers, the system colour
// table, the shape, the panel and the button base.
#include "controls/Canvas.h"
#include "controls/ControlFont.h"
#include "controls/RzButton.h"
#include "controls/RzPanel.h"
#include "controls/TColor.h"
#include "controls/XShape.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
// Grabs the whole widget into a fresh image on every call, so the pixel reflects the widget's
// state at the moment of the call, not a cached picture.
QColor px(QWidget& w, int x, int y) {
    return QColor(w.grab().toImage().pixel(x, y));
}

// A white parent so that unpainted areas of a child are recognisable.
std::unique_ptr<QWidget> whiteWindow() {
    auto w = std::make_unique<QWidget>();
    w->resize(200, 200);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Qt::white);
    w->setPalette(pal);
    // Without auto-fill the Window colour set above would not be painted behind the children, and
    // a hollow child would show nothing known.
    w->setAutoFillBackground(true);
    return w;
}
} // namespace

// Each private slot is one test; a slot named X_data supplies the rows for the slot X, which reads
// them with QFETCH.
class TestControlBases : public QObject {
    Q_OBJECT
private slots:
    // The rows show the byte order: the low byte is red, the next green, the next blue, so
    // 0x123456 gives red 0x56, green 0x34, blue 0x12. A high byte of 0x02 does not change the
    // colour, and 0xFF000040 lies beyond the system table and comes out black.
    void plainColours_data() {
        QTest::addColumn<TColor>("color");
        QTest::addColumn<QColor>("rgb");
        QTest::newRow("clBlack") << clBlack << QColor(0, 0, 0);
        QTest::newRow("clRed") << TColor(0x0000FF) << QColor(255, 0, 0);
        QTest::newRow("clLime") << TColor(0x00FF00) << QColor(0, 255, 0);
        QTest::newRow("clGreen") << TColor(0x008000) << QColor(0, 128, 0);
        QTest::newRow("clBlue") << TColor(0xFF0000) << QColor(0, 0, 255);
        QTest::newRow("clYellow") << TColor(0x00FFFF) << QColor(255, 255, 0);
        QTest::newRow("clMedGray") << TColor(0xA4A0A0) << QColor(160, 160, 164);
        QTest::newRow("clSilver") << TColor(0xC0C0C0) << QColor(192, 192, 192);
        QTest::newRow("0x123456") << TColor(0x123456) << QColor(0x56, 0x34, 0x12);
        QTest::newRow("palette-relative high byte")
            << TColor(0x02123456) << QColor(0x56, 0x34, 0x12);
        QTest::newRow("past the system table") << TColor(0xFF000040) << QColor(0, 0, 0);
    }
    void plainColours() {
        QFETCH(TColor, color);
        QFETCH(QColor, rgb);
        QCOMPARE(toQColor(color), rgb);
        // Only rows with a zero high byte are converted back, because fromQColor is expected to
        // return the plain packed number and cannot give back 0x02 or 0xFF prefixes.
        if ((color >> 24) == 0) QCOMPARE(fromQColor(rgb), color);
    }

    // rgbColor packs its arguments red first into the low byte, so (1, 2, 3) gives 0x030201;
    // clNone is the one colour here that converts to a fully transparent QColor.
    void namedConstantsKeepTheirNumbers() {
        QCOMPARE(clMedGray, TColor(0xA4A0A0));
        QCOMPARE(clBtnFace, TColor(0xFF00000F));
        QCOMPARE(clGrayText, TColor(0xFF000011));
        QCOMPARE(rgbColor(1, 2, 3), TColor(0x030201));
        QVERIFY(isSystemColor(clBtnFace));
        QVERIFY(!isSystemColor(clWhite));
        QCOMPARE(toQColor(clNone).alpha(), 0);
    }

    // Each system colour reads a fixed palette group and role: button face from Active Button,
    // button shadow from Active Dark, button text from Active ButtonText, and grey text from
    // Disabled Text. The table has entries 0 to 30, and index 31 returns null.
    void systemColoursFollowThePalette() {
        QPalette pal;
        pal.setColor(QPalette::Active, QPalette::Button, QColor(1, 2, 3));
        pal.setColor(QPalette::Active, QPalette::Dark, QColor(4, 5, 6));
        pal.setColor(QPalette::Active, QPalette::ButtonText, QColor(7, 8, 9));
        pal.setColor(QPalette::Disabled, QPalette::Text, QColor(10, 11, 12));
        QCOMPARE(toQColor(clBtnFace, pal), QColor(1, 2, 3));
        QCOMPARE(toQColor(clBtnShadow, pal), QColor(4, 5, 6));
        QCOMPARE(toQColor(clBtnText, pal), QColor(7, 8, 9));
        QCOMPARE(toQColor(clGrayText, pal), QColor(10, 11, 12));
        for (int i = 0; i <= 30; ++i)
            QVERIFY(systemColorEntry(i) != nullptr);
        QVERIFY(systemColorEntry(31) == nullptr);

        // A control paints a system colour from its own palette.
        RzButton b;
        // Theme drawing is switched off so the button paints only from its palette, and the
        // sampled pixels can be compared with exact palette colours.
        b.setThemeAware(false);
        b.resize(60, 20);
        b.setPalette(pal);
        QCOMPARE(px(b, 5, 5), QColor(1, 2, 3));
        // Pixel (5, 5) lies inside the face, while the corner pixel (0, 0) lies on the one-pixel
        // frame.
        QCOMPARE(px(b, 0, 0), QColor(4, 5, 6)); // frame in the button shadow colour
    }

    // The shape covers window pixels 10 to 49 across and 10 to 29 down. A pen 3 pixels wide stays
    // inside those bounds: columns 10 to 12 are outline and 13 is fill, and the far corner (49,
    // 29) is outline with (46, 26) just inside it.
    void shapeOutlineAndFill() {
        auto window = whiteWindow();
        auto* s = new XShape(window.get());
        s->setGeometry(10, 10, 40, 20);
        s->setBrushColor(clRed);
        s->setPenColor(clBlue);
        s->setPenWidth(3);
        QImage img = window->grab().toImage();
        for (int x = 10; x < 13; ++x)
            QCOMPARE(QColor(img.pixel(x, 20)), QColor(0, 0, 255));
        QCOMPARE(QColor(img.pixel(13, 20)), QColor(255, 0, 0));
        QCOMPARE(QColor(img.pixel(49, 29)), QColor(0, 0, 255));
        QCOMPARE(QColor(img.pixel(46, 26)), QColor(255, 0, 0));

        // With no brush only the outline is drawn, so the centre (30, 20) shows the white parent.
        s->setBrushStyle(Qt::NoBrush); // hollow: the parent shows through
        img = window->grab().toImage();
        QCOMPARE(QColor(img.pixel(30, 20)), QColor(Qt::white));

        s->setBrushStyle(Qt::SolidPattern);
        s->setPenWidth(1);
        // In window coordinates the circle spans x 20 to 40 around the centre (30, 20). Pixel (12,
        // 20) lies left of it and (21, 11) lies in the corner of its bounding square, so both stay
        // white.
        s->setShape(XShape::ShapeType::Circle); // 20 x 20 circle centred in 40 x 20
        img = window->grab().toImage();
        QCOMPARE(QColor(img.pixel(30, 20)), QColor(255, 0, 0));
        QCOMPARE(QColor(img.pixel(12, 20)), QColor(Qt::white));
        QCOMPARE(QColor(img.pixel(21, 11)), QColor(Qt::white));
    }

    // The tag must be reachable both through the setter and through QObject's property system;
    // setProperty returns true only for a declared property, not for a dynamic one.
    void tagIsAPropertyToo() {
        XShape s;
        s.setTag(3);
        QCOMPARE(s.property("Tag").toInt(), 3);
        RzPanel p;
        QVERIFY(p.setProperty("Tag", 7));
        QCOMPARE(p.tag(), 7);
    }

    // Each row names the palette role expected at the corner pixel and at the pixel one step in.
    // NoRole means the yellow face, so "raised" and "lowered" have a one-pixel bevel, and "groove"
    // has a dark outer line with a light line inside it.
    void panelFaceAndBorder_data() {
        QTest::addColumn<RzPanel::BorderStyle>("border");
        QTest::addColumn<QPalette::ColorRole>("corner");
        QTest::addColumn<QPalette::ColorRole>("inner");
        QTest::newRow("none") << RzPanel::BorderStyle::None << QPalette::NoRole << QPalette::NoRole;
        QTest::newRow("raised") << RzPanel::BorderStyle::Raised << QPalette::Light
                                << QPalette::NoRole;
        QTest::newRow("lowered") << RzPanel::BorderStyle::Lowered << QPalette::Dark
                                 << QPalette::NoRole;
        QTest::newRow("groove") << RzPanel::BorderStyle::Groove << QPalette::Dark
                                << QPalette::Light;
    }
    void panelFaceAndBorder() {
        QFETCH(RzPanel::BorderStyle, border);
        QFETCH(QPalette::ColorRole, corner);
        QFETCH(QPalette::ColorRole, inner);
        RzPanel p;
        QPalette pal;
        pal.setColor(QPalette::Light, QColor(250, 250, 250));
        pal.setColor(QPalette::Dark, QColor(40, 40, 40));
        p.setPalette(pal);
        p.resize(50, 30);
        p.setColor(clYellow);
        p.setBorderOuter(border);
        const QColor yellow(255, 255, 0);
        // Turns a row's role into the colour expected at that pixel: NoRole stands for the face
        // colour, any other role for that role's palette colour.
        auto expect = [&](QPalette::ColorRole r) {
            return r == QPalette::NoRole ? yellow : pal.color(r);
        };
        QCOMPARE(px(p, 0, 0), expect(corner));
        QCOMPARE(px(p, 1, 1), expect(inner));
        QCOMPARE(px(p, 25, 15), yellow);
    }

    // The controls draw text in one face of a fixed pixel size, whatever the
    // window around them or the desktop uses: the panels (and what they
    // hold) and the drawing layer alike.
    void oneFaceForEveryControl() {
        // The parent is given a large serif font, so a control that inherited its parent's font
        // would fail the family and size checks below.
        QWidget window;
        QFont large(QStringLiteral("DejaVu Serif"));
        large.setPointSize(14);
        window.setFont(large);
        auto* panel = new RzPanel(&window);
        auto* button = new RzButton(panel);
        const QFontInfo face(controlFont());
        // QFontInfo reports the face actually matched, so this checks the family and pixel size
        // the controls draw with, not only what was requested.
        QCOMPARE(face.family(), QString("Liberation Sans"));
        QCOMPARE(face.pixelSize(), 11);
        QCOMPARE(QFontInfo(panel->font()).family(), face.family());
        QCOMPARE(QFontInfo(button->font()).pixelSize(), 11);
        // The drawing layer's default font must equal the controls' font, so text drawn on a
        // canvas matches the captions of the controls.
        QCOMPARE(CanvasFont().font, controlFont());
    }

    // Clicking inside the panel must emit OnClick first, with the panel as sender, and then
    // OnMouseUp with the release point in panel coordinates.
    void panelClickComesBeforeRelease() {
        RzPanel p;
        p.resize(50, 30);
        QStringList order;
        connect(&p, &RzPanel::OnClick, &p, [&](QObject* sender) {
            QCOMPARE(sender, static_cast<QObject*>(&p));
            order << "click";
        });
        connect(&p, &RzPanel::OnMouseUp, &p,
                [&](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
                    order << QString("up %1,%2").arg(x).arg(y);
                });
        QTest::mouseClick(&p, Qt::LeftButton, {}, QPoint(5, 6));
        QCOMPARE(order, QStringList({"click", "up 5,6"}));
        // Released outside: no click.
        order.clear();
        QTest::mousePress(&p, Qt::LeftButton, {}, QPoint(5, 6));
        // The release at x = 60 lies outside the 50-pixel-wide panel, so only the mouse-up is
        // reported, still with those outside coordinates.
        QTest::mouseRelease(&p, Qt::LeftButton, {}, QPoint(60, 6));
        QCOMPARE(order, QStringList({"up 60,6"}));
    }

    // A themed button is expected to mix its own colour into the style's drawing. The sample at
    // (37, 4), near the top middle of a 75 x 25 button, must have red more than 60 above both
    // green and blue.
    void themedButtonIsTintedWithItsColour() {
        RzButton b("OK");
        b.resize(75, 25);
        b.setColor(clRed);
        QVERIFY(b.themeAware());
        const QColor c = px(b, 37, 4);
        QVERIFY2(c.red() > c.green() + 60 && c.red() > c.blue() + 60, qPrintable(c.name()));
    }
};

// QTEST_MAIN creates the application object and runs every private slot of the class in order.
QTEST_MAIN(TestControlBases)
#include "tst_controlbases.moc"
