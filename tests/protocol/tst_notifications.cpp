// Notifications reach the window of their class with message and parameters.
#include "platform/WindowMessages.h"
#include "protocol/Notifications.h"

#include <QtTest>
#include <functional>

namespace {

// One received window message, with wParam kept signed so a row can expect -1; the defaulted
// equality lets QCOMPARE check a whole list at once.
struct Message {
    unsigned msg;
    qintptr wParam;
    qintptr lParam;
    bool operator==(const Message&) const = default;
};

// Records every message delivered to the window class name it registers under, for as long as it
// lives.
class RecordingWindow : public platform::MessageTarget {
public:
    explicit RecordingWindow(const char* className) : registration_(className, this) {}
    void windowMessage(unsigned msg, quintptr wParam, qintptr lParam) override {
        // signedWParam turns the unsigned wParam back into the signed value the rows expect, as
        // for notifyPresetLoaded(-1).
        received.append({msg, signedWParam(wParam), lParam});
    }
    QList<Message> received;

private:
    // Declared after received, so it is constructed after the list exists and destroyed before it.
    platform::WindowRegistration registration_;
};

} // namespace

// Lets a std::function be a QTest data column, so each row carries the sending call itself.
Q_DECLARE_METATYPE(std::function<void()>)

class TestNotifications : public QObject {
    Q_OBJECT

private slots:
    void senders_data();
    void senders();
    void noWindowNoEffect();
};

// Each row gives the call, the class whose window must receive it, and the expected message,
// wParam and lParam; the LCD row, notifyFirmwareProgress(249, 20), expects lParam 432, which is 20
// more than the 412 of the plain progress row.
void TestNotifications::senders_data() {
    QTest::addColumn<std::function<void()>>("send");
    QTest::addColumn<QString>("window");
    QTest::addColumn<unsigned>("msg");
    QTest::addColumn<qlonglong>("wParam");
    QTest::addColumn<qlonglong>("lParam");

    const QString fw = "TFirmwareWindow";
    const QString dlg = "TPrsetSaveLoadForm";
    using F = std::function<void()>;
    QTest::newRow("firmware done")
        << F([] { notifyFirmwareResult(2, FW_RESULT_DONE); }) << fw << 1424u << 2LL << 1LL;
    QTest::newRow("firmware not ready")
        << F([] { notifyFirmwareResult(0, FW_RESULT_NOT_READY); }) << fw << 1424u << 0LL << 2LL;
    QTest::newRow("firmware failed")
        << F([] { notifyFirmwareResult(3, FW_RESULT_FAILED); }) << fw << 1424u << 3LL << 0LL;
    QTest::newRow("firmware progress 17")
        << F([] { notifyFirmwareProgress(17, 0); }) << fw << 1423u << 17LL << 412LL;
    QTest::newRow("LCD progress adds the image")
        << F([] { notifyFirmwareProgress(249, 20); }) << fw << 1423u << 249LL << 432LL;
    QTest::newRow("list loaded") << F([] { notifyListLoaded(); }) << dlg << 1423u << 0LL << 405LL;
    QTest::newRow("backup progress")
        << F([] { notifyBackupProgress(30); }) << dlg << 1423u << 30LL << 406LL;
    QTest::newRow("transfer started")
        << F([] { notifyTransferState(0); }) << dlg << 1423u << 0LL << 407LL;
    QTest::newRow("transfer finished")
        << F([] { notifyTransferState(1); }) << dlg << 1423u << 1LL << 407LL;
    // A negative argument travels through wParam unchanged, so the row expects -1.
    QTest::newRow("preset loaded, type byte 0")
        << F([] { notifyPresetLoaded(-1); }) << dlg << 1423u << -1LL << 408LL;
    QTest::newRow("preset received")
        << F([] { notifyPresetReceived(); }) << dlg << 1423u << 0LL << 409LL;
    QTest::newRow("preset mismatch")
        << F([] { notifyPresetMismatch(); }) << dlg << 1423u << 0LL << 410LL;
    QTest::newRow("restore progress")
        << F([] { notifyRestoreProgress(12); }) << dlg << 1423u << 12LL << 411LL;
}

// Builds fresh recorders for both classes in each row, sends once, then requires exactly that one
// message at the named class.
void TestNotifications::senders() {
    QFETCH(std::function<void()>, send);
    QFETCH(QString, window);
    QFETCH(unsigned, msg);
    QFETCH(qlonglong, wParam);
    QFETCH(qlonglong, lParam);

    RecordingWindow firmware("TFirmwareWindow");
    RecordingWindow preset("TPrsetSaveLoadForm");
    send();
    // The row's class picks the receiver, and the other recorder must stay empty, so a sender that
    // reaches both classes fails.
    RecordingWindow& to = window == "TFirmwareWindow" ? firmware : preset;
    RecordingWindow& other = window == "TFirmwareWindow" ? preset : firmware;
    QCOMPARE(to.received, (QList<Message>{{msg, qintptr(wParam), qintptr(lParam)}}));
    QVERIFY(other.received.isEmpty());
}

// Only a window of an unrelated class exists, so senders for both dialog classes must return
// without delivering anything to it.
void TestNotifications::noWindowNoEffect() {
    RecordingWindow unrelated("TMainForm");
    notifyTransferState(0);
    notifyFirmwareResult(0, FW_RESULT_DONE);
    QVERIFY(unrelated.received.isEmpty());
}

QTEST_GUILESS_MAIN(TestNotifications)
#include "tst_notifications.moc"
