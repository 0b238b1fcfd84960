// The switch button: face colour per state, which setters compare first, and
// how a dialog places it.
#include "controls/SwitcherButton.h"
#include "support/HangGuard.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
// Each TColor is written blue-green-red, so these QColors are the RGB forms of clRed, clLime and
// clBlue that the face is compared against.
const QColor red(0xFF, 0, 0);  // 0x0000FF
const QColor lime(0, 0xFF, 0); // 0x00FF00
const QColor blue(0, 0, 0xFF); // 0xFF0000

// The palette's active Button colour is what the face shows for the default unselect colour, which
// the tests treat as clBtnFace.
QColor buttonFace(const QWidget& w) {
    return w.palette().color(QPalette::Active, QPalette::Button);
}

// A face pixel away from the caption and the frame.
QColor face(QWidget& w) {
    // grab() renders the widget off screen, so the button need not be shown; (4, 4) lies inside
    // the 1-pixel frame and above the centred caption.
    return QColor(w.grab().toImage().pixel(4, 4));
}

// Pixels inside the frame that are not the face colour: the caption's ink.
QRect inkBounds(QWidget& w) {
    // The pixel at (4, 4) is taken as the face colour. The outermost ring of pixels is skipped as
    // the frame, and every other pixel of another colour widens the box. An empty QRect means
    // there is no caption ink.
    const QImage img = w.grab().toImage();
    const QRgb faceRgb = img.pixel(4, 4);
    QRect box;
    for (int y = 1; y < img.height() - 1; ++y)
        for (int x = 1; x < img.width() - 1; ++x)
            if (img.pixel(x, y) != faceRgb) box |= QRect(x, y, 1, 1);
    return box;
}

// 160 x 43 is the size the dialog gives the button (see clickNeverSelects), so the fixed probe
// pixels fall inside the face.
std::unique_ptr<CSwitchButton> dialogButton() {
    auto b = std::make_unique<CSwitchButton>("Update Firmware");
    b->resize(160, 43);
    return b;
}
} // namespace

class TestSwitchButton : public QObject {
    Q_OBJECT
private slots:
    void newButtonShowsButtonFace() {
        auto b = dialogButton();
        QCOMPARE(b->dp_isSelected(), false);
        QCOMPARE(b->dp_selectColor(), TColor(0x000000FF));
        QCOMPARE(b->dp_unSelectColor(), TColor(0xFF00000F));
        QCOMPARE(b->color(), TColor(0xFF00000F));
        QCOMPARE(b->themeAware(), false);
        QCOMPARE(b->showFocusRect(), false);
        QCOMPARE(face(*b), buttonFace(*b));
        // Flat face: the same colour from the top to the bottom of the button.
        const QImage img = b->grab().toImage();
        // (4, 38) and (155, 4) sit five pixels in from the bottom and right edges of the 160 x 43
        // button.
        QCOMPARE(QColor(img.pixel(4, 38)), buttonFace(*b));
        QCOMPARE(QColor(img.pixel(155, 4)), buttonFace(*b));
        QVERIFY(QColor(img.pixel(0, 0)) != buttonFace(*b)); // 1-pixel frame
    }

    void selectionShowsSelectColour() {
        auto b = dialogButton();
        b->setSelected(true);
        QCOMPARE(b->dp_isSelected(), true);
        // Selecting copies the select colour into color(). The default select colour 0x000000FF is
        // clRed in blue-green-red order.
        QCOMPARE(b->color(), clRed);
        QCOMPARE(face(*b), red);
        b->setSelected(false);
        QCOMPARE(face(*b), buttonFace(*b));
    }

    // A colour for the state not shown is only stored, and it appears when the state switches to
    // it.
    void colourOfHiddenStateIsOnlyStored() {
        auto b = dialogButton();
        b->setSelectColor(clLime);
        QCOMPARE(b->dp_selectColor(), clLime);
        QCOMPARE(face(*b), buttonFace(*b));
        b->setSelected(true);
        QCOMPARE(face(*b), lime);
        b->setUnSelectColor(clBlue);
        QCOMPARE(face(*b), lime);
        b->setSelected(false);
        QCOMPARE(face(*b), blue);
    }

    void shownColourChangesAtOnce() {
        auto b = dialogButton();
        b->setSelected(true);
        b->setSelectColor(clBlue);
        QCOMPARE(face(*b), blue);
        b->setSelected(false);
        b->setUnSelectColor(clLime);
        QCOMPARE(face(*b), lime);
    }

    // An unchanged value must not touch the face: paint a marker colour behind
    // the button's back and check that it survives.
    void unchangedSetterIsNoOp_data() {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<int>("op");
        QTest::newRow("setSelected(false) when unselected") << false << 0;
        QTest::newRow("setSelected(true) when selected") << true << 0;
        QTest::newRow("same select colour, selected") << true << 1;
        QTest::newRow("same unselect colour, unselected") << false << 2;
    }
    void unchangedSetterIsNoOp() {
        QFETCH(bool, selected);
        QFETCH(int, op);
        auto b = dialogButton();
        b->setSelected(selected);
        // 0x123456 in blue-green-red order is the RGB colour (0x56, 0x34, 0x12) checked below. The
        // face keeps it only if the setter returns without repainting from its stored colours.
        const TColor marker = 0x123456;
        b->setColor(marker);
        // Op 0 repeats the current selection. Op 1 passes clRed, which equals the default select
        // colour. Op 2 passes clBtnFace, which equals the default unselect colour.
        switch (op) {
        case 0:
            b->setSelected(selected);
            break;
        case 1:
            b->setSelectColor(clRed);
            break;
        case 2:
            b->setUnSelectColor(clBtnFace);
            break;
        }
        QCOMPARE(b->color(), marker);
        QCOMPARE(face(*b), QColor(0x56, 0x34, 0x12));
    }

    void clickNeverSelects() {
        QWidget dialog;
        dialog.resize(400, 200);
        auto* b = new CSwitchButton(&dialog);
        b->setGeometry(69, 43, 160, 43);
        b->setText("Export All Old Presets");
        b->setSelectColor(clLime);
        QSignalSpy onClick(b, &RzButton::OnClick);
        QSignalSpy clicked(b, &QPushButton::clicked);
        // A click fires both clicked and OnClick, with the button as OnClick's first argument, but
        // it leaves the selection as it was.
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(onClick.size(), 1);
        QCOMPARE(onClick[0][0].value<QObject*>(), static_cast<QObject*>(b));
        QCOMPARE(b->dp_isSelected(), false);
        QCOMPARE(face(*b), buttonFace(*b));

        // Placed in the dialog at its geometry.
        b->setSelected(true);
        const QImage img = dialog.grab().toImage();
        QCOMPARE(QColor(img.pixel(69 + 4, 43 + 4)), lime);
        QCOMPARE(QColor(img.pixel(69 + 155, 43 + 38)), lime);
        // 69 + 160 is the first column right of the button, so lime must stop there.
        QVERIFY(QColor(img.pixel(69 + 160, 43 + 4)) != lime);
    }

    void captionFollowsTextAndFont() {
        auto b = dialogButton();
        b->setText(QString());
        QVERIFY(inkBounds(*b).isEmpty());
        b->setText("Update Firmware");
        QFont small = b->font();
        small.setPixelSize(8);
        b->setFont(small);
        const QRect smallInk = inkBounds(*b);
        QVERIFY(!smallInk.isEmpty());
        // 80 is half the 160-pixel width.
        QVERIFY(qAbs(smallInk.center().x() - 80) <= 2); // centred
        QFont large = small;
        large.setPixelSize(20);
        b->setFont(large);
        const QRect largeInk = inkBounds(*b);
        // Pixel sizes 8 and 20 must give ink boxes that differ by more than 5 rows.
        QVERIFY2(largeInk.height() > smallInk.height() + 5,
                 qPrintable(QString("%1 vs %2").arg(largeInk.height()).arg(smallInk.height())));
        // A disabled button keeps its face colour.
        b->setSelected(true);
        b->setEnabled(false);
        QCOMPARE(face(*b), red);
    }

    void noFocusRectangle() {
        QWidget dialog;
        dialog.resize(300, 120);
        auto* sw = new CSwitchButton(&dialog);
        sw->setGeometry(10, 10, 160, 43);
        // setFocus only takes effect once the dialog is shown and active, hence both waits.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, kHangGuardMs));
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog, kHangGuardMs));
        sw->setFocus();
        QVERIFY(sw->hasFocus());
        // No caption: the whole inside is face, the focus line included.
        QVERIFY(inkBounds(*sw).isEmpty());
        // The base button with the focus rectangle allowed draws one.
        sw->setShowFocusRect(true);
        QVERIFY(!inkBounds(*sw).isEmpty());
    }
};

QTEST_MAIN(TestSwitchButton)
#include "tst_switcherbutton.moc"
