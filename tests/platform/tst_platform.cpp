// Window messages, the INI file and the scripted dialogs.
#include "link/Zelcomm.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/WindowMessages.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// One delivered window message as the test window saw it: the message number and its two
// parameters, kept in arrival order.
struct Received {
    unsigned msg;
    quintptr w;
    qintptr l;
};

// Registers itself under the given class name for as long as it lives, through reg_, and appends
// every message delivered to it to got, so tests can check what arrived and in what order.
class TestWindow : public platform::MessageTarget {
public:
    explicit TestWindow(const char* cls) : reg_(cls, this) {}
    void windowMessage(unsigned msg, quintptr w, qintptr l) override { got.push_back({msg, w, l}); }
    std::vector<Received> got;

private:
    // Ties the registration to the window's lifetime: once a TestWindow is destroyed, messages
    // sent to its class name find no window, as the next test shows.
    platform::WindowRegistration reg_;
};
} // namespace

class TestPlatform : public QObject {
    Q_OBJECT
private slots:
    void notifyDeliversSynchronouslyByClassName() {
        TestWindow firmware("TFirmwareWindow");
        TestWindow presets("TPrsetSaveLoadForm");
        // Parameters 2 and 1 are chosen to differ, so that a swap of w and l would fail the checks
        // below.
        NotifyWindow("TFirmwareWindow", 0x400 + 400, 2, 1);
        // Delivered before the call returns, to that class only.
        QCOMPARE(firmware.got.size(), size_t(1));
        QCOMPARE(firmware.got[0].msg, 0x400u + 400);
        QCOMPARE(firmware.got[0].w, quintptr(2));
        QCOMPARE(firmware.got[0].l, qintptr(1));
        QVERIFY(presets.got.empty());
    }

    void notifyWithoutWindowDoesNothing() {
        { TestWindow gone("TFirmwareWindow"); }
        // Returns false when no window is registered under the class name; NotifyWindow gives no
        // result and must just return in that case.
        QVERIFY(!platform::sendWindowMessage("TFirmwareWindow", 1, 0, 0));
        NotifyWindow("TPrsetSaveLoadForm", 1, 0, 0); // must simply return
    }

    // The handler deletes another registered window while a message is being delivered; the
    // registry must not touch it afterwards.
    void notifyHandlerMayCloseItsWindow() {
        auto w = std::make_unique<TestWindow>("TFirmwareWindow");
        struct Closer : platform::MessageTarget {
            std::unique_ptr<TestWindow>* victim;
            // Registered when the closer is built, so it is in place before the message below is
            // sent.
            platform::WindowRegistration reg{"TPrsetSaveLoadForm", this};
            void windowMessage(unsigned, quintptr, qintptr) override { victim->reset(); }
        } closer;
        closer.victim = &w;
        NotifyWindow("TPrsetSaveLoadForm", 1, 0, 0);
        QVERIFY(!w);
        QVERIFY(!platform::sendWindowMessage("TFirmwareWindow", 1, 0, 0));
    }

    // Writes jump between two sections, yet the file keeps each section's keys together in
    // first-write order, with a blank line between sections; reading back then ignores the case of
    // both section and key names.
    void iniKeepsWriteOrderAndReadsDefaults() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Ver.ini");
        {
            platform::IniFile ini(path);
            ini.writeString("ver", "MCU_VER", "a");
            ini.writeString("ver", "KEY_VER", "b");
            ini.writeString("App-config", "Ver", "V1");
            ini.writeString("App-config", "Name", "N");
            ini.writeInteger("App-config", "Delay", 30);
            ini.writeString("ver", "DSP1_VER", "c"); // back into the first section
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("[ver]\nMCU_VER=a\nKEY_VER=b\nDSP1_VER=c\n\n"
                                         "[App-config]\nVer=V1\nName=N\nDelay=30\n"));
        platform::IniFile back(path);
        QCOMPARE(back.readString("VER", "mcu_ver", "x"), QString("a"));
        QCOMPARE(back.readString("ver", "missing", "dflt"), QString("dflt"));
        QCOMPARE(back.readInteger("App-config", "Delay", 7), 30);
        // A value that is not a number falls back to the default instead of throwing.
        QCOMPARE(back.readInteger("App-config", "Name", 7), 7); // not a number
        QCOMPARE(back.readInteger("nosection", "Delay", 9), 9);
        QVERIFY(back.valueExists("ver", "KEY_VER"));
        QVERIFY(!back.sectionExists("other"));
    }

    void iniWriteFailureThrows() {
        QTemporaryDir dir;
        // Building the file object does not fail; only the first write into the missing folder
        // throws.
        platform::IniFile ini(dir.filePath("missing-folder/Ver.ini"));
        QVERIFY_THROWS_EXCEPTION(platform::IniError, ini.writeString("ver", "MCU_VER", "a"));
    }

    // Queued answers are used up in order, one queue for confirms and one for files; a file answer
    // of nullopt stands for a dialog the user cancelled.
    void scriptedDialogsAnswerInOrderAndRecord() {
        platform::ScriptedDialogs d;
        d.queueConfirm(true);
        d.queueFile(QString("/tmp/x.ept"));
        d.queueFile(std::nullopt);
        QVERIFY(d.confirm("Cap", "Sure?"));
        QVERIFY(!d.confirm("Cap", "Again?")); // nothing queued: No
        QCOMPARE(d.saveFile("Save", "*.ept").value(), QString("/tmp/x.ept"));
        QVERIFY(!d.openFile("Open", "*.ept").has_value());
        d.message("Done");
        // The log holds every dialog in call order as kind, then caption and text joined by a bar,
        // while messages() keeps only the message texts.
        QCOMPARE(d.log(), QStringList({"confirm:Cap|Sure?", "confirm:Cap|Again?", "save:Save",
                                       "open:Open", "message:Done"}));
        QCOMPARE(d.messages(), QStringList({"Done"}));
    }

    void scriptedDialogsCanRunANestedLoop() {
        // Like a real modal box: events are handled while it is open, and a
        // box opened from inside that loop runs one of its own.
        platform::ScriptedDialogs d;
        bool timerFired = false;
        QTimer::singleShot(5, [&] { timerFired = true; });
        QStringList seen;
        d.setNestedLoop(30, [&](const QString& entry) {
            seen << entry;
            if (entry == "message:outer") d.message("inner");
        });
        d.message("outer");
        QVERIFY(timerFired);
        QCOMPARE(seen, QStringList({"message:outer", "message:inner"}));
        QCOMPARE(d.messages(), QStringList({"outer", "inner"}));
        // clear also drops the nested-loop setting, so the next box returns without handling any
        // events.
        d.clear();
        timerFired = false;
        QTimer::singleShot(0, [&] { timerFired = true; });
        d.message("at once");
        QVERIFY(!timerFired); // no loop unless asked for
    }
};

QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
