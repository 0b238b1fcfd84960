// The PNG panel: which picture it shows, its frame, and when it repaints.
#include "controls/XPNGPanel.h"
#include "support/HangGuard.h"

#include <QtTest>

namespace {
QImage solid(QColor c) {
    QImage img(2, 2, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

QColor px(const QImage& img, int x, int y) {
    return QColor(img.pixel(x, y));
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++count;
        return false;
    }
};

constexpr TColor kPanel = 0x404040; // grey 64
const QColor kPanelRgb(64, 64, 64);
} // namespace

class TestPNGPanel : public QObject {
    Q_OBJECT
private slots:
    void construction() {
        TPNGPanel p;
        QCOMPARE(p.dp_borderColor(), clBtnFace);
        QCOMPARE(p.dp_borderWidth(), 1);
        QVERIFY(!p.dp_isBordered());
        QVERIFY(!p.dp_isSelected());
        QVERIFY(p.BackGroundPicture().isNull());
        QVERIFY(p.ForeGroundPicture().isNull());
        QCOMPARE(p.borderOuter(), RzPanel::BorderStyle::None);
        QCOMPARE(p.caption(), QString());
    }

    // Without pictures the whole panel, frame included, is its own colour.
    void newPanelIsItsColour() {
        TPNGPanel p;
        p.setColor(kPanel);
        p.resize(20, 10);
        const QImage img = p.grab().toImage();
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x)
                QCOMPARE(px(img, x, y), kPanelRgb);
    }

    // The frame is exactly its width inside the client rectangle, on all four
    // sides; the picture shows inside it.
    void borderOfWidthThree() {
        TPNGPanel p;
        p.setColor(kPanel);
        p.resize(20, 16);
        p.setForeGroundImage(solid(Qt::blue));
        p.setBorderColor(clRed);
        p.setBorderWidth(3);
        p.setBordered(true);
        QImage img = p.grab().toImage();
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(px(img, i, 8), QColor(Qt::red));
            QCOMPARE(px(img, 19 - i, 8), QColor(Qt::red));
            QCOMPARE(px(img, 10, i), QColor(Qt::red));
            QCOMPARE(px(img, 10, 15 - i), QColor(Qt::red));
        }
        QCOMPARE(px(img, 3, 8), QColor(Qt::blue));
        QCOMPARE(px(img, 16, 8), QColor(Qt::blue));
        QCOMPARE(px(img, 10, 3), QColor(Qt::blue));
        QCOMPARE(px(img, 10, 12), QColor(Qt::blue));

        // Not bordered: the same frame in the panel's colour.
        p.setBordered(false);
        img = p.grab().toImage();
        QCOMPARE(px(img, 2, 8), kPanelRgb);
        QCOMPARE(px(img, 3, 8), QColor(Qt::blue));
    }

    void selectionChoosesThePicture() {
        TPNGPanel p;
        p.setColor(kPanel);
        p.resize(20, 16);
        p.setForeGroundImage(solid(Qt::blue));
        p.setBackGroundImage(solid(Qt::green));
        QCOMPARE(px(p.grab().toImage(), 10, 8), QColor(Qt::blue));
        p.setIsSelected(true);
        QCOMPARE(px(p.grab().toImage(), 10, 8), QColor(Qt::green));
        // A new foreground picture on a selected panel is kept but not shown.
        p.setForeGroundImage(solid(Qt::yellow));
        QCOMPARE(p.ForeGroundPicture().pixelColor(0, 0), QColor(Qt::yellow));
        QCOMPARE(px(p.grab().toImage(), 10, 8), QColor(Qt::green));
        p.setIsSelected(false);
        QCOMPARE(px(p.grab().toImage(), 10, 8), QColor(Qt::yellow));
    }

    // The panel keeps its own copy of a picture.
    void pictureIsCopied() {
        TPNGPanel p;
        QImage img = solid(Qt::blue);
        p.setForeGroundImage(img);
        img.fill(Qt::red);
        QCOMPARE(p.ForeGroundPicture().pixelColor(0, 0), QColor(Qt::blue));
    }

    // Selection repaints at once, but only on a change; the frame setters
    // repaint every time.
    void repaintsAtOnce() {
        TPNGPanel p;
        p.resize(20, 16);
        p.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p, kHangGuardMs));
        PaintCounter counter;
        p.installEventFilter(&counter);
        p.setIsSelected(true);
        QCOMPARE(counter.count, 1);
        p.setIsSelected(true);
        QCOMPARE(counter.count, 1);
        p.setBordered(false);
        p.setBorderWidth(1);
        p.setBorderColor(clBtnFace);
        QCOMPARE(counter.count, 4);
    }
};

QTEST_MAIN(TestPNGPanel)
#include "tst_pngpanel.moc"
