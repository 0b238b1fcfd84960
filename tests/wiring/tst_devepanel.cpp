// The device module panel and its two variants: families, port lamps and
// their connection points, the lamp and label mouse handling, the title
// status, the line selector and the device-ID question.
#include "support/HangGuard.h"
#include "wiring/CDeveKzt.h"
#include "wiring/CDeveRouter.h"
#include "wiring/DevePanel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace {
// The lamp whose tag is the port among the panel's port lamps; null before layout or for a port
// the family does not show.
XLed* lampOf(const CDeveModule& m, int port) {
    for (XLed* led : m.portLamps())
        if (led->tag() == port) return led;
    return nullptr;
}

// Direct children only, so labels inside nested widgets are not counted.
QList<RzLabel*> labelsOf(const CDeveModule& m) {
    return m.findChildren<RzLabel*>(QString(), Qt::FindDirectChildrenOnly);
}

QStringList captionsOf(const CDeveModule& m) {
    QStringList out;
    for (RzLabel* l : labelsOf(m))
        out << l->caption();
    return out;
}

// Delivers synchronously with explicit button and held buttons, so each step's effect can be
// checked right after it.
void sendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Scripted answers to the device-ID question; records what was asked.
struct ScriptedQuery {
    QStringList answers; // "<cancel>" cancels
    QStringList asked;
    // The hook that was in place before, put back by the destructor so later tests find it
    // unchanged.
    CDeveModule::InputQuery previous;

    explicit ScriptedQuery(QStringList a) : answers(std::move(a)) {
        previous = CDeveModule::setInputQuery(
            [this](QWidget*, const QString& caption, const QString& prompt,
                   const QString& value) -> std::optional<QString> {
                // Each question is recorded as caption|prompt|value for the test to compare.
                asked << caption + "|" + prompt + "|" + value;
                // Running out of answers cancels too, so an extra question ends the questioning
                // instead of stalling.
                if (answers.isEmpty() || answers.front() == "<cancel>") return std::nullopt;
                // Answers are used once each, in order.
                return answers.takeFirst();
            });
    }
    ~ScriptedQuery() { CDeveModule::setInputQuery(previous); }
};
} // namespace

// Tests of CDeveModule and its CDeveKzt and CDeveRouter variants, each slot or row building its
// own fresh panel.
class TestDevePanel : public QObject {
    Q_OBJECT
private slots:
    // Defaults before any layout: no lamps, no family caption, the line selector hidden and not
    // editable, and every portLinks record equal to a default DevModInfo.
    void construction() {
        CDeveModule m;
        QCOMPARE(m.moduleKind, 0);
        QCOMPARE(m.txtFlag, -1);
        QCOMPARE(m.portPoint, QPoint(-1000, -1000));
        QCOMPARE(m.idLabelColor, TColor(0xFF7F00));
        QCOMPARE(m.dp_ledLablColor(), TColor(0xFFFFFF));
        QCOMPARE(m.dp_devIDLB_Top(), 20);
        QCOMPARE(m.dp_ledLB_Top(), 60);
        QCOMPARE(m.titleLabel()->geometry(), QRect(1, 1, 168, 12));
        QVERIFY(m.titleLabel()->transparent());
        QCOMPARE(m.nameLabel()->caption(), QString("DeviceID:"));
        QCOMPARE(m.nameLabel()->pos(), QPoint(10, 20));
        QCOMPARE(m.idLabel()->caption(), QString("1001"));
        QCOMPARE(m.idLabel()->pos(), QPoint(61, 35));
        QVERIFY(!m.nameLabel()->isHidden());
        QVERIFY(m.lineCombo()->isHidden());
        QCOMPARE(m.lineCombo()->geometry(), QRect(20, 25, 70, 22));
        QVERIFY(!m.lineCombo()->isEditable());
        // The layout runs only when asked for.
        QVERIFY(m.portLamps().isEmpty());
        QVERIFY(!m.familyLabel());
        for (const auto& r : m.portLinks)
            QCOMPARE(r, DevModInfo{});
    }

    // Several appIDs (0, 5, 7, 99, 153) fall in family 0. Family 5 reports one port but gets no
    // lamp and no caption. Families 3 and 4 report two ports and show one lamp.
    void families_data() {
        QTest::addColumn<int>("appID");
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("ports");
        QTest::addColumn<int>("lamps");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QList<int>>("types"); // port types of indices 0..5
        const QList<int> f0{10, 11, 21, 21, 0, 0};
        QTest::newRow("0") << 0 << 0 << 20 << 20 << "Alvera Series" << f0;
        QTest::newRow("5") << 5 << 0 << 20 << 20 << "Alvera Series" << f0;
        QTest::newRow("7") << 7 << 0 << 20 << 20 << "Alvera Series" << f0;
        QTest::newRow("99") << 99 << 0 << 20 << 20 << "Alvera Series" << f0;
        QTest::newRow("153 head") << 153 << 0 << 20 << 20 << "Alvera Series" << f0;
        QTest::newRow("16") << 16 << 1 << 6 << 6 << "Pirot Series"
                            << QList<int>{10, 11, 21, 21, 21, 21};
        const QList<int> f2{20, 20, 20, 20, 20, 20};
        QTest::newRow("8") << 8 << 2 << 1 << 1 << "Vosk30" << f2;
        QTest::newRow("15") << 15 << 2 << 1 << 1 << "Vosk30" << f2;
        const QList<int> f34{11, 11, 11, 11, 11, 11};
        QTest::newRow("4") << 4 << 3 << 2 << 1 << "Nol-6" << f34;
        QTest::newRow("20") << 20 << 4 << 2 << 1 << "Router" << f34;
        QTest::newRow("19") << 19 << 5 << 1 << 0 << "" << QList<int>{0, 0, 0, 0, 0, 0};
    }
    // Family, port count and port types are checked before layout, lamps and caption after it; at
    // 117 x 230 the caption rect is (0, 230 - 13, 117, 13) = (0, 217, 117, 13).
    void families() {
        QFETCH(int, appID);
        QFETCH(int, family);
        QFETCH(int, ports);
        QFETCH(int, lamps);
        QFETCH(QString, caption);
        QFETCH(QList<int>, types);
        CDeveModule m;
        m.resize(117, 230);
        m.appID = appID;
        QCOMPARE(CDeveModule::modeTypeFromApID(appID), family);
        QCOMPARE(m.mdevType(), family);
        QCOMPARE(m.portNum(), ports);
        for (int i = 0; i < types.size(); ++i)
            QCOMPARE(m.PortType_withSmallDevIndex(i), types[i]);
        m.layoutSmallLedDev();
        QCOMPARE(m.portLamps().size(), lamps);
        // Family 5 has no caption label, so setDevTypeName must do nothing there.
        if (family == 5) {
            QVERIFY(!m.familyLabel());
            m.setDevTypeName("x"); // no caption to name: nothing happens
            return;
        }
        QVERIFY(m.familyLabel());
        QCOMPARE(m.familyLabel()->caption(), caption);
        QCOMPARE(m.familyLabel()->geometry(), QRect(0, 230 - 13, 117, 13));
        m.setDevTypeName("Other");
        QCOMPARE(m.familyLabel()->caption(), QString("Other"));
        // New lamps start inactive with status 0.
        for (XLed* led : m.portLamps()) {
            QVERIFY(!led->dp_active());
            QCOMPARE(led->dp_LedStatus(), quint8(0));
            // Family 0 lamps from tag 4 on carry type 0; every other lamp carries the type
            // reported for its index.
            QCOMPARE(led->portType(),
                     family == 0 && led->tag() >= 4 ? 0 : m.PortType_withSmallDevIndex(led->tag()));
        }
    }

    void portColourClasses() {
        CDeveModule m;
        const QList<QPair<int, QList<int>>> table{
            {5, {1, 1, 2, 2, 0, 0, 0}}, {16, {1, 1, 2, 2, 3, 3, 0}}, {8, {2, 2, 0, 0, 0, 0, 0}},
            {4, {2, 2, 0, 0, 0, 0, 0}}, {20, {2, 2, 0, 0, 0, 0, 0}}, {19, {1, 1, 1, 1, 1, 1, 1}},
        };
        // One panel is reused with only appID changed, so the classes must follow appID alone;
        // appID 19 gives class 1 at all seven indices, while the others drop to 0 past their
        // ports.
        for (const auto& [appID, classes] : table) {
            m.appID = appID;
            for (int i = 0; i < classes.size(); ++i)
                QCOMPARE(m.PortColor_withSmallDevTag(i), classes[i]);
        }
    }

    // Places, sizes, active colours and captions of chosen lamps.
    void lampLayout_data() {
        // Rows are named family/port. In family 0 at 117 x 230, left lamps sit at x 2 and right
        // ones at x 103; the numbered captions 1 to 8 belong to ports 4 to 11 on the left and 12
        // to 19 on the right, stepping 13 pixels from y 69 to 160.
        QTest::addColumn<int>("appID");
        QTest::addColumn<int>("port");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<TColor>("active");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QPoint>("captionPos");
        QTest::newRow("0/0") << 5 << 0 << QRect(2, 35, 10, 12) << TColor(0x00FF00)
                             << "In(Fenlink/LAN)" << QPoint(15, 35);
        QTest::newRow("0/1") << 5 << 1 << QRect(2, 204, 12, 10) << TColor(0x00FF00)
                             << "Out(Fenlink)" << QPoint(17, 204);
        QTest::newRow("0/2") << 5 << 2 << QRect(103, 180, 12, 10) << TColor(0x00FFFF) << "Vl9"
                             << QPoint(76, 180);
        QTest::newRow("0/3") << 5 << 3 << QRect(103, 191, 12, 10) << TColor(0x00FFFF) << "Vl10"
                             << QPoint(76, 191);
        QTest::newRow("0/4") << 5 << 4 << QRect(2, 69, 12, 10) << TColor(0xFF0000) << "1"
                             << QPoint(16, 69);
        QTest::newRow("0/11") << 5 << 11 << QRect(2, 160, 12, 10) << TColor(0xFF0000) << "8"
                              << QPoint(16, 160);
        QTest::newRow("0/12") << 5 << 12 << QRect(103, 69, 12, 10) << TColor(0xFF0000) << "1"
                              << QPoint(95, 69);
        QTest::newRow("0/19") << 5 << 19 << QRect(103, 160, 12, 10) << TColor(0xFF0000) << "8"
                              << QPoint(95, 160);
        QTest::newRow("1/0") << 16 << 0 << QRect(2, 35, 10, 12) << TColor(0x00FF00) << ""
                             << QPoint();
        QTest::newRow("1/1") << 16 << 1 << QRect(2, 202, 10, 12) << TColor(0x00FF00) << ""
                             << QPoint();
        QTest::newRow("1/2") << 16 << 2 << QRect(2, 73, 12, 10) << TColor(0x00FFFF) << ""
                             << QPoint();
        QTest::newRow("1/3") << 16 << 3 << QRect(106, 191, 12, 10) << TColor(0x00FFFF) << ""
                             << QPoint();
        QTest::newRow("1/4") << 16 << 4 << QRect(106, 143, 12, 10) << TColor(0x800080) << ""
                             << QPoint();
        QTest::newRow("1/5") << 16 << 5 << QRect(106, 159, 12, 10) << TColor(0x800080) << ""
                             << QPoint();
        QTest::newRow("2/0") << 9 << 0 << QRect(3, 35, 12, 10) << TColor(0x00FFFF) << "In(Vl)"
                             << QPoint(18, 35);
        // 117 x 230 panel: W - 13, (H - 10) div 2.
        QTest::newRow("3/1") << 4 << 1 << QRect(104, 110, 12, 10) << TColor(0x00FF00) << ""
                             << QPoint();
        QTest::newRow("4/1") << 20 << 1 << QRect(104, 110, 12, 10) << TColor(0x00FF00) << ""
                             << QPoint();
    }
    // Every lamp starts unlit in clMedGray whatever its active colour; a row with an empty caption
    // skips the caption check.
    void lampLayout() {
        QFETCH(int, appID);
        QFETCH(int, port);
        QFETCH(QRect, geometry);
        QFETCH(TColor, active);
        QFETCH(QString, caption);
        QFETCH(QPoint, captionPos);
        CDeveModule m;
        m.resize(117, 230);
        m.appID = appID;
        m.layoutSmallLedDev();
        XLed* led = lampOf(m, port);
        QVERIFY(led);
        QCOMPARE(led->geometry(), geometry);
        QCOMPARE(led->dp_ActiveColor(), active);
        QCOMPARE(led->brushColor(), clMedGray); // unlit
        if (caption.isEmpty()) return;
        bool found = false;
        // Matched by text and position together, since each number appears on both sides.
        for (RzLabel* l : labelsOf(m))
            if (l->caption() == caption && l->pos() == captionPos) found = true;
        // On failure, all captions are listed to show what the layout produced.
        QVERIFY2(found, qPrintable(captionsOf(m).join(',')));
    }

    void captionsOfFamilyZero() {
        CDeveModule m;
        m.resize(117, 230);
        // Colours set before layout must reach the labels the layout creates.
        m.setLedBK_LBColor(0x112233);
        m.setLedLabelColor(0x445566);
        m.appID = 5;
        m.layoutSmallLedDev();
        QCOMPARE(m.port2Label()->caption(), QString("Vl9"));
        QCOMPARE(m.port3Label()->caption(), QString("Vl10"));
        QVERIFY(m.port2Label()->transparent());
        int numbered = 0;
        for (RzLabel* l : labelsOf(m)) {
            bool isNumber = false;
            l->caption().toInt(&isNumber);
            // The ID label's default caption 1001 also parses as a number, so it is left out of
            // the count.
            if (l == m.idLabel() || !isNumber) continue;
            ++numbered;
            QCOMPARE(l->fontColor(), TColor(0x445566));
            QCOMPARE(l->color(), TColor(0x112233));
            QVERIFY(!l->transparent());
        }
        // 16 numbers: 1 to 8 on each side.
        QCOMPARE(numbered, 16);
        QCOMPARE(m.nameLabel()->fontColor(), TColor(0x445566));
        QCOMPARE(m.familyLabel()->fontColor(), TColor(0x445566));

        // setIsOrvVIII hides only ports 2 and 3 with their captions; port 4 stays visible, and
        // false shows them again.
        m.setIsOrvVIII(true);
        QVERIFY(lampOf(m, 2)->isHidden());
        QVERIFY(lampOf(m, 3)->isHidden());
        QVERIFY(m.port2Label()->isHidden());
        QVERIFY(!lampOf(m, 4)->isHidden());
        m.setIsOrvVIII(false);
        QVERIFY(!lampOf(m, 2)->isHidden());
        QVERIFY(!m.port3Label()->isHidden());
    }

    // A second layout replaces the first one's lamps and captions.
    void secondLayoutReplaces() {
        CDeveModule m;
        m.resize(117, 230);
        m.appID = 5;
        m.layoutSmallLedDev();
        // Label count after the first layout, for comparison after the second.
        const int labels = labelsOf(m).size();
        // Port 1 is only lit, while port 0 gets a link record; after the relayout only the record
        // survives in the lamps.
        m.setPortLedStatus(1, true);
        m.addLineWithID(0, "130105143022125");
        m.appID = 16;
        m.layoutSmallLedDev();
        // The new lamps follow the records: port 0 keeps its wire.
        QVERIFY(lampOf(m, 0)->dp_active());
        QCOMPARE(m.portLamps().size(), 6);
        QCOMPARE(labelsOf(m).size(), labels - 20); // the 20 port captions are gone
        // port2Label exists only in family 0, so the relayout to family 1 clears it.
        QVERIFY(!m.port2Label());
        QCOMPARE(m.familyLabel()->caption(), QString("Pirot Series"));
        QVERIFY(!lampOf(m, 1)->dp_active());
    }

    // Connection points: the edges are tried left, top, right, bottom.
    void connectionPoints_data() {
        // Lamps are in panel coordinates and points in the parent's. Left edge: x 100 - 2 = 98, y
        // 200 + 35 + 6 + 1 = 242. Right edge: x 100 + 117 = 217, y 200 + 180 + 5 = 385. The
        // top-left lamp (4, 0) takes the left rule first, giving y 200 + 0 + 5 + 1 = 206.
        QTest::addColumn<QRect>("lamp");
        QTest::addColumn<QPoint>("point");
        // Panel at (100, 200), 117 x 230.
        QTest::newRow("left edge") << QRect(2, 35, 10, 12) << QPoint(98, 242);
        QTest::newRow("right edge, no +1") << QRect(103, 180, 12, 10) << QPoint(217, 385);
        QTest::newRow("top edge") << QRect(50, 4, 12, 10) << QPoint(157, 198);
        QTest::newRow("bottom edge") << QRect(50, 216, 12, 10) << QPoint(157, 430);
        QTest::newRow("top-left corner is left") << QRect(4, 0, 12, 10) << QPoint(98, 206);
        // A lamp on no edge gets (0, 0), the same as a port with no lamp.
        QTest::newRow("no edge") << QRect(50, 50, 12, 10) << QPoint(0, 0);
    }
    void connectionPoints() {
        QFETCH(QRect, lamp);
        QFETCH(QPoint, point);
        QWidget parent;
        CDeveModule m(&parent);
        m.setGeometry(100, 200, 117, 230);
        // A lone lamp with no family layout; tag 7 makes it port 7.
        XLed* led = m.addTosmallDev(&m);
        led->setGeometry(lamp);
        led->setTag(7);
        QCOMPARE(m.getModevDevPort(7), point);
        // Port 8 has no lamp, so (0, 0).
        QCOMPARE(m.getModevDevPort(8), QPoint(0, 0));
    }

    // Family 3 on a 100 x 50 panel puts lamp 1 at (100 - 13, (50 - 10) / 2) = (87, 20) and its
    // point at the right edge, (130, 65); port 0 has no lamp.
    void connectionPointOfFamilyThree() {
        QWidget parent;
        CDeveModule m(&parent);
        m.setGeometry(30, 40, 100, 50);
        m.appID = 4;
        m.layoutSmallLedDev();
        QCOMPARE(lampOf(m, 1)->pos(), QPoint(87, 20));
        QCOMPARE(m.getModevDevPort(1), QPoint(30 + 100, 40 + 25));
        QCOMPARE(m.getModevDevPort(0), QPoint(0, 0));
    }

    // Pressing a lamp stores its connection point, fires the event with the
    // panel as sender and shows the cross cursor until release.
    void lampPress() {
        QWidget parent;
        CDeveModule m(&parent);
        m.setGeometry(100, 200, 117, 230);
        m.appID = 5;
        m.layoutSmallLedDev();
        QSignalSpy spy(&m, &CDeveModule::onsmallDevClick);
        XLed* led = lampOf(m, 2);
        // A cursor of the test's own, so its return after release can be seen.
        led->setCursor(Qt::PointingHandCursor);
        // Any button will do.
        QTest::mousePress(led, Qt::RightButton, {}, QPoint(3, 3));
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).value<QObject*>(), &m);
        // The same right-edge rule as in connectionPoints, for lamp 2 at (103, 180).
        QCOMPARE(m.portPoint, QPoint(217, 385));
        QCOMPARE(led->cursor().shape(), Qt::CrossCursor);
        // The shape in place before the press is kept here and set back on release.
        QCOMPARE(m.savedPortCursor, Qt::PointingHandCursor);
        QTest::mouseRelease(led, Qt::RightButton, {}, QPoint(3, 3));
        QCOMPARE(led->cursor().shape(), Qt::PointingHandCursor);
    }

    // A label drags its panel only while the left button is held, and each
    // step is reported so wires can follow.
    void labelDrag() {
        QWidget parent;
        parent.resize(400, 400);
        CDeveModule m(&parent);
        m.setGeometry(100, 200, 117, 230);
        QSignalSpy moved(&m, &CDeveModule::onLabelDragMoved);
        RzLabel* title = m.titleLabel();

        // Hovering without a button, or with the right one, moves nothing.
        sendMouse(title, QEvent::MouseMove, {10, 5}, Qt::NoButton, Qt::NoButton);
        sendMouse(title, QEvent::MouseMove, {30, 9}, Qt::NoButton, Qt::NoButton);
        sendMouse(title, QEvent::MouseButtonPress, {30, 9}, Qt::RightButton, Qt::RightButton);
        sendMouse(title, QEvent::MouseMove, {50, 9}, Qt::NoButton, Qt::RightButton);
        sendMouse(title, QEvent::MouseButtonRelease, {50, 9}, Qt::RightButton, Qt::NoButton);
        QCOMPARE(m.pos(), QPoint(100, 200));
        QCOMPARE(moved.size(), 0);

        // Left button: the grabbed point follows the mouse.
        sendMouse(title, QEvent::MouseButtonPress, {10, 5}, Qt::LeftButton, Qt::LeftButton);
        sendMouse(title, QEvent::MouseMove, {25, 2}, Qt::NoButton, Qt::LeftButton);
        // Grab (10, 5), move to (25, 2): the panel moves by (15, -3), from (100, 200) to (115,
        // 197).
        QCOMPARE(m.pos(), QPoint(115, 197));
        QCOMPARE(moved.size(), 1);
        QCOMPARE(moved.at(0).at(0).value<QObject*>(), &m);
        // The label moved with the panel: the next point is again relative to the grab.
        sendMouse(title, QEvent::MouseMove, {12, 5}, Qt::NoButton, Qt::LeftButton);
        // (12, 5) is 2 right of the grab at (10, 5), so the panel goes to (117, 197).
        QCOMPARE(m.pos(), QPoint(117, 197));
        QCOMPARE(moved.size(), 2);
        sendMouse(title, QEvent::MouseButtonRelease, {12, 5}, Qt::LeftButton, Qt::NoButton);
        // After the release, a move with no button drags nothing.
        sendMouse(title, QEvent::MouseMove, {40, 5}, Qt::NoButton, Qt::NoButton);
        QCOMPARE(m.pos(), QPoint(117, 197));
        QCOMPARE(moved.size(), 2);

        // The family caption drags too.
        m.appID = 5;
        m.layoutSmallLedDev();
        sendMouse(m.familyLabel(), QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton,
                  Qt::LeftButton);
        sendMouse(m.familyLabel(), QEvent::MouseMove, {5, 15}, Qt::NoButton, Qt::LeftButton);
        // Grab (5, 5), move to (5, 15): 10 down, to (117, 207).
        QCOMPARE(m.pos(), QPoint(117, 207));
        QCOMPARE(moved.size(), 3);
    }

    void connectStatus() {
        QWidget parent;
        parent.resize(200, 260);
        CDeveModule m(&parent);
        m.setGeometry(0, 0, 117, 230);
        m.setColor(0x404040);
        // Pixel (100, 6) lies inside the title label's rect (1, 1, 168, 12), where the status
        // colour shows.
        auto titlePixel = [&] { return QColor(m.grab().toImage().pixel(100, 6)); };
        QCOMPARE(titlePixel(), QColor(64, 64, 64));
        m.setConnectStatus(1);
        QCOMPARE(titlePixel(), QColor(0, 255, 0));
        m.setConnectStatus(2);
        QCOMPARE(titlePixel(), QColor(255, 0, 0));
        // Any non-zero status other than 1, here 7, paints red like 2.
        m.setConnectStatus(7);
        QCOMPARE(titlePixel(), QColor(255, 0, 0));
        m.setConnectStatus(0);
        QCOMPARE(titlePixel(), QColor(64, 64, 64));

        // The bool form and the indicator title need a link.
        m.setConnectStatus(true);
        m.setIndicatorTitle("T");
        QCOMPARE(titlePixel(), QColor(64, 64, 64));
        QCOMPARE(m.titleLabel()->caption(), QString());
        m.appID = 5;
        m.layoutSmallLedDev();
        // With a link record on port 1, the bool status and the indicator title take effect.
        m.addLineWithID(1, "130105143022125");
        m.setConnectStatus(true);
        QCOMPARE(titlePixel(), QColor(0, 255, 0));
        m.setConnectStatus(false);
        QCOMPARE(titlePixel(), QColor(64, 64, 64));
        m.setIndicatorTitle("T");
        QCOMPARE(m.titleLabel()->caption(), QString("T"));
    }

    void propertySetters() {
        QWidget parent;
        CDeveModule m(&parent);
        m.setDevID(0x1A);
        // IDs show as at least four upper-case hex digits; -1 shows as FFFFFFFF, its 32-bit
        // pattern.
        QCOMPARE(m.idLabel()->caption(), QString("001A"));
        QCOMPARE(m.dp_devID(), 0x1A);
        m.setDevID(0x12345);
        QCOMPARE(m.idLabel()->caption(), QString("12345"));
        m.setDevID(-1);
        QCOMPARE(m.idLabel()->caption(), QString("FFFFFFFF"));
        m.setDevName("Mixer");
        QCOMPARE(m.nameLabel()->caption(), QString("Mixer"));
        QCOMPARE(m.dp_devName(), QString("Mixer"));
        m.setIdLbHiden(true);
        QVERIFY(m.nameLabel()->isHidden());
        QVERIFY(m.idLabel()->isHidden());
        m.setIdLbHiden(false);
        QVERIFY(!m.idLabel()->isHidden());

        // A paint puts both labels on the line dp_devIDLB_Top and the ID in its colour.
        m.setGeometry(0, 0, 117, 230);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent, kHangGuardMs));
        m.setDevID_LBTop(44);
        QCOMPARE(m.nameLabel()->y(), 44);
        QCOMPARE(m.idLabel()->y(), 44);
        QCOMPARE(m.idLabel()->fontColor(), TColor(0xFF7F00));

        // The background colour reaches every direct label; font colours are compared after
        // refleshLabColor.
        m.setLedBK_LBColor(0x0000FF);
        for (RzLabel* l : labelsOf(m))
            QCOMPARE(l->color(), TColor(0x0000FF));
        m.setLedLabelColor(0x00FF00);
        m.refleshLabColor();
        for (RzLabel* l : labelsOf(m))
            QCOMPARE(l->fontColor(), TColor(0x00FF00));
    }

    void labelText() {
        CDeveModule m;
        // With no line edit on the panel, the text is not kept and labelTxt stays empty.
        m.setLabText("none");
        QCOMPARE(m.labelTxt, QString());
        auto* e1 = new QLineEdit(&m);
        auto* e2 = new QLineEdit(&m);
        // Every QLineEdit child receives the same text.
        m.setLabText("Stage left");
        QCOMPARE(e1->text(), QString("Stage left"));
        QCOMPARE(e2->text(), QString("Stage left"));
        QCOMPARE(m.labelTxt, QString("Stage left"));
    }

    void lineSelectorOfPlainPanel() {
        CDeveModule m;
        // The plain panel leaves the line index at 0 whatever setLineNum gets.
        m.setLineNum(2);
        QCOMPARE(m.dp_lineIndex(), quint8(0));
        m.Loaded();
        QVERIFY(m.lineCombo()->isHidden());
        // Loaded fills the hidden selector with four entries.
        QCOMPARE(m.lineCombo()->count(), 4);
        QCOMPARE(m.portIndex(), 0);
        // An index outside 0 to 3, such as 4 or -1, is refused and the last valid one stays.
        m.setPortInddex(4);
        QCOMPARE(m.portIndex(), 0);
        m.setPortInddex(-1);
        QCOMPARE(m.portIndex(), 0);
        m.setPortInddex(3);
        QCOMPARE(m.portIndex(), 3);
        QCOMPARE(m.dp_lineIndex(), quint8(0));
    }

    void variants() {
        CDeveKzt k;
        // CDeveKzt is kind 101, with the ID labels hidden and the selector visible but empty until
        // addItems gives A to D.
        QCOMPARE(k.moduleKind, 101);
        QVERIFY(k.dp_idLbHiden());
        QVERIFY(k.nameLabel()->isHidden());
        QVERIFY(k.idLabel()->isHidden());
        QVERIFY(!k.lineCombo()->isHidden());
        QCOMPARE(k.lineCombo()->count(), 0);
        k.addItems();
        QCOMPARE(k.lineCombo()->count(), 4);
        QCOMPARE(k.lineCombo()->itemText(0), QString("A"));
        QCOMPARE(k.lineCombo()->itemText(3), QString("D"));
        QCOMPARE(k.portIndex(), 0);
        // In this variant setLineNum moves both the line index and the selector's index.
        k.setLineNum(2);
        QCOMPARE(k.dp_lineIndex(), quint8(2));
        QCOMPARE(k.portIndex(), 2);
        // Selecting with the mouse sets the line; keys never reach the selector.
        emit k.lineCombo()->activated(3);
        QCOMPARE(k.dp_lineIndex(), quint8(3));
        QTest::keyClick(k.lineCombo(), Qt::Key_Up);
        QCOMPARE(k.portIndex(), 2);
        // Read back from a description: hidden again.
        k.Loaded();
        QVERIFY(k.lineCombo()->isHidden());

        // CDeveRouter is kind 100; it ignores setLineNum like the plain panel and lays out family
        // 0 as usual.
        CDeveRouter r;
        QCOMPARE(r.moduleKind, 100);
        QVERIFY(r.nameLabel()->isHidden());
        QVERIFY(r.lineCombo()->isHidden());
        r.setLineNum(2);
        QCOMPARE(r.dp_lineIndex(), quint8(0));
        r.resize(117, 230);
        r.appID = 5;
        r.layoutSmallLedDev();
        QCOMPARE(r.portLamps().size(), 20);
        QCOMPARE(r.familyLabel()->caption(), QString("Alvera Series"));
    }

    // Keys never change the line: not on the closed selector, not in its open
    // list; Tab still moves the focus on.
    void selectorIgnoresKeys() {
        QWidget window;
        window.resize(200, 120);
        CDeveKzt k(&window);
        k.setGeometry(0, 0, 117, 60);
        QLineEdit next(&window);
        next.setGeometry(0, 80, 100, 22);
        k.addItems();
        window.show();
        window.activateWindow();
        // An active window is needed so focus and key clicks behave as for a user.
        QVERIFY(QTest::qWaitForWindowActive(&window, kHangGuardMs));
        QComboBox* combo = k.lineCombo();

        combo->showPopup();
        QAbstractItemView* list = combo->view();
        // The popup may appear later, so QTRY polls up to the hang bound.
        QTRY_VERIFY_WITH_TIMEOUT(list->isVisible(), kHangGuardMs);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        // Down twice and Return would pick C in the open list, yet the line must stay 0.
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(k.dp_lineIndex(), quint8(0));
        QCOMPARE(k.portIndex(), 0);
        combo->hidePopup();
        QTRY_VERIFY_WITH_TIMEOUT(!list->isVisible(), kHangGuardMs);

        combo->setFocus(Qt::OtherFocusReason);
        QVERIFY(combo->hasFocus());
        QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(k.portIndex(), 0);
        // Tab is still passed on, so the focus reaches the line edit placed after the panel.
        QTest::keyClick(combo, Qt::Key_Tab);
        QVERIFY(next.hasFocus());
        QCOMPARE(k.dp_lineIndex(), quint8(0));
    }

    void hexTexts_data() {
        // Empty and blank texts and any non-hex character, including an inner blank, give false
        // and -1; outer blanks are trimmed and lower case is accepted.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hex");
        QTest::addColumn<qint64>("value");
        QTest::newRow("empty") << "" << false << qint64(-1);
        QTest::newRow("blanks") << "   " << false << qint64(-1);
        QTest::newRow("XYZ") << "XYZ" << false << qint64(-1);
        QTest::newRow("12G4") << "12G4" << false << qint64(-1);
        QTest::newRow("inner blank") << "1 2" << false << qint64(-1);
        QTest::newRow("00FF") << "00FF" << true << qint64(255);
        QTest::newRow("lower") << "1a2b" << true << qint64(0x1A2B);
        QTest::newRow("trimmed") << "  12 " << true << qint64(0x12);
        QTest::newRow("8 digits") << "FFFFFFFF" << true << qint64(0xFFFFFFFFLL);
        QTest::newRow("9 digits") << "123456789" << true << qint64(0x123456789LL);
        QTest::newRow("16 digits") << "FFFFFFFFFFFFFFFF" << true << qint64(0x7FFFFFFFFFFFFFFFLL);
        QTest::newRow("17 digits") << "10000000000000001" << true << qint64(1);
    }
    void hexTexts() {
        QFETCH(QString, text);
        QFETCH(bool, hex);
        QFETCH(qint64, value);
        QCOMPARE(CDeveModule::isHexString(text), hex);
        QCOMPARE(CDeveModule::dtoHex(text), value);
    }

    // The question is asked again until a hex text of 4 to 8 characters comes.
    void inputID_data() {
        // Answers are fed in order; shown is the ID label afterwards and asks is the number of
        // questions. "  12" is four characters with its blanks, so it passes the length rule and
        // shows as 0012, while "12" alone is too short and is asked again.
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("asks");
        QTest::newRow("1A2B") << QStringList{"1A2B"} << "1A2B" << 1;
        QTest::newRow("1a2b") << QStringList{"1a2b"} << "1A2B" << 1;
        QTest::newRow("12 then 1A2B") << QStringList{"12", "1A2B"} << "1A2B" << 2;
        QTest::newRow("12G4 then 0001") << QStringList{"12G4", "0001"} << "0001" << 2;
        QTest::newRow("two blanks and 12") << QStringList{"  12"} << "0012" << 1;
        QTest::newRow("9 digits asked again")
            << QStringList{"123456789", "ABCDEF01"} << "ABCDEF01" << 2;
        // A cancel leaves the old ID 1001 shown, whatever was answered before.
        QTest::newRow("cancel") << QStringList{"<cancel>"} << "1001" << 1;
        QTest::newRow("12 then cancel") << QStringList{"12", "<cancel>"} << "1001" << 2;
    }
    void inputID() {
        QFETCH(QStringList, answers);
        QFETCH(QString, shown);
        QFETCH(int, asks);
        CDeveModule m;
        ScriptedQuery q(answers);
        m.inputID("1001");
        QCOMPARE(m.idLabel()->caption(), shown);
        QCOMPARE(q.asked.size(), asks);
        for (const QString& a : q.asked)
            QCOMPARE(a, QString("Change a new ID|Input a new DeviceID|1001"));
        // On success deviceID holds the shown hex read as 32 unsigned bits, so ABCDEF01, with its
        // top bit set, becomes a negative int.
        if (shown != "1001") QCOMPARE(m.deviceID, int(quint32(shown.toUInt(nullptr, 16))));
    }

    // One panel of each family, unlit and with lit ports, for the documentation.
    void rendering() {
        QWidget canvas;
        // Six panels side by side from x 8 with 10-pixel gaps; 8 + 6 * 128 leaves room for the
        // widest, 120.
        canvas.resize(8 + 6 * 128, 250);
        QPalette pal = canvas.palette();
        pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
        canvas.setPalette(pal);
        canvas.setAutoFillBackground(true);
        // appIDs 5, 16, 9, 4, 20 and 19 give one panel for each of families 0 to 5.
        const QList<int> apps{5, 16, 9, 4, 20, 19};
        const QList<QSize> sizes{{117, 230}, {120, 230}, {117, 64},
                                 {100, 50},  {100, 50},  {100, 50}};
        int x = 8;
        for (int i = 0; i < apps.size(); ++i) {
            auto* m = new CDeveModule(&canvas);
            m->setColor(0x707070);
            m->setGeometry(x, 8, sizes[i].width(), sizes[i].height());
            m->appID = apps[i];
            m->setDevID(0x1000 + i);
            m->layoutSmallLedDev();
            // Light every other lamp.
            for (XLed* led : m->portLamps())
                if (led->tag() % 2 == 1) m->setPortLedStatus(led->tag(), true);
            // Only the first panel gets a link, a connect status and a title.
            if (i == 0) {
                m->addLineWithID(1, "130105143022125");
                m->setConnectStatus(1);
                m->setIndicatorTitle("Stage");
            }
            x += sizes[i].width() + 10;
        }
        const QImage img = canvas.grab().toImage();
        // Port 1 of the first panel is lit, port 0 is not.
        QCOMPARE(QColor(img.pixel(8 + 7, 8 + 209)), QColor(0, 255, 0));
        QCOMPARE(QColor(img.pixel(8 + 6, 8 + 41)), QColor(160, 160, 164));
        const QString dir = qEnvironmentVariable("TOVARK_SCREENSHOT_DIR");
        // The image is saved only when TOVARK_SCREENSHOT_DIR is set.
        if (!dir.isEmpty()) QVERIFY(img.save(dir + "/wiring-panels.png"));
    }
};

QTEST_MAIN(TestDevePanel)
#include "tst_devepanel.moc"
