// The main window against the mixer emulator: found over UDP + TCP or on a
// pseudo-terminal, connected, dropped and connected again.
#include "app/FPresetSaveLoadForm.h"
#include "app/MainForm.h"
#include "controls/XShapeLed.h"
#include "platform/Dialogs.h"
#include "platform/QtDialogs.h"
#include "support/HangGuard.h"
#include "support/SessionFixture.h"

#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

class TestMainForm : public QObject {
    Q_OBJECT

    platform::ScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<TData> data;
    QTemporaryDir lib;

    TMainForm::Options options(const QStringList& ports) {
        TMainForm::Options o;
        o.libDir = lib.path();
        o.programDir = lib.path();
        o.interTimerMs = 100;
        // The window binds its own discovery port here so that the emulator
        // can hold the mixer's; the probe still goes to the mixer's port.
        o.discovery.udpLocalPort = 8001;
        o.discovery.broadcastPeriodMs = 200;
        o.discovery.ipSearchPeriodMs = 200;
        o.discovery.searchOpenWaitMs = 200;
        o.discovery.portPauseMs = 20;
        o.discovery.sweepPauseMs = 300;
        o.discovery.emptyListPauseMs = 300;
        o.portLister = [ports] { return ports; };
        return o;
    }

    static QList<QByteArray> linkFrames(const MixerEmulator& emu, const QString& link) {
        QList<QByteArray> out;
        for (const QByteArray& f : emu.frames(link)) {
            if (f.size() > 8 && static_cast<unsigned char>(f[8]) != 0xF9) // not the search's probes
                out << f;
        }
        return out;
    }

    // Starts a transfer on the window's link: "backup", "restore" or
    // "preset" (a Scene preset upload); true when it runs.
    bool startTransfer(TMainForm& w, const QString& op) {
        MixerSession& session = w.session();
        if (op == "backup") {
            data->backupPath = lib.filePath("all.ept");
            session.memExptBtnClick();
            return true;
        }
        if (op == "restore") {
            const QString file = lib.filePath("restore.ept");
            if (!MixerEmulator::run({"--seed", "other", "--expect-backup", file})) return false;
            dialogs->queueConfirm(true);
            dialogs->queueFile(file);
            return session.memImptBtnClick();
        }
        session.sendUploadPreset(PT_SCENE, 0);
        return true;
    }

private slots:
    void init() {
        dialogs = &platform::installScriptedDialogs();
        data = std::make_unique<TData>();
    }
    void cleanup() { platform::setDialogs(nullptr); }

    void layoutAndFirstShow() {
        TMainForm::Options o = options({});
        o.startDiscovery = false;
        TMainForm w(*data, o);
        QCOMPARE(w.windowTitle(), QString("Tovark Utility"));
        QCOMPARE(w.connectButton->text(), QString("Connect"));
        QCOMPARE(w.connectButton->geometry(), QRect(361, 128, 81, 50));
        QCOMPARE(w.xled->geometry(), QRect(166, 164, 45, 23));
        QCOMPARE(w.ipLabel->text(), QString("127.0.0.1"));
        QVERIFY(!w.xled->dp_active());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, kHangGuardMs));
        // The developer page and the log are hidden once shown.
        QCOMPARE(w.PageControl1->count(), 1);
        QVERIFY(!w.lineM->isVisible());
        QCOMPARE(w.frameGeometry().width(), 692);
        // No firmware files here: the warning, once.
        QTRY_VERIFY_WITH_TIMEOUT(w.firmwareChecked(), kHangGuardMs);
        QCOMPARE(dialogs->log().filter("notice:").size(), 1);
        QCOMPARE(dialogs->log().filter("notice:").first(),
                 QString("notice:Firmware Detected waring!|One of the firmware has been lost!"));
        // The title bar shows the caption alone; the application title (the
        // caption of plain message boxes) has become the window's.
        QCOMPARE(platform::applicationTitle(), QString("Tovark Utility"));
        QVERIFY(!QGuiApplication::applicationDisplayName().contains("Tovark Utility"));
        // A first run writes the version file with its defaults.
        QVERIFY(QFile::exists(lib.filePath("Ver.ini")));
        QCOMPARE(w.versionInfo().rebootDelay, 30);
        // Nothing found: Connect says so and changes nothing.
        w.refreshAllowed = 1;
        w.connectButtonClick();
        QCOMPARE(dialogs->messages().last(), QString("Device not avaliable"));
        w.close();
    }

    // Connect shows that a connection is being made, and a second click
    // gives it up without forgetting the device. The address never answers
    // here (nothing on this namespace's loopback routes it anywhere).
    void connectCanBeCancelledWhileBeingMade() {
        TMainForm::Options o = options({});
        o.startDiscovery = false;
        TMainForm w(*data, o);
        w.show();
        w.discovery().addDevice("10.255.255.1", 1);
        w.refreshAllowed = 1;
        w.connectButtonClick();
        QCOMPARE(w.connectButton->text(), QString("Cancel"));
        QTRY_VERIFY_WITH_TIMEOUT(w.session().client() != nullptr, kHangGuardMs);
        QTest::qWait(100);
        QVERIFY(!w.session().isLinkConnected());
        QCOMPARE(w.connectButton->text(), QString("Cancel"));
        w.connectButtonClick(); // cancel
        QVERIFY(!w.session().client());
        QCOMPARE(w.connectButton->text(), QString("Connect"));
        QCOMPARE(w.discovery().deviceList(), QStringList({"10.255.255.1"}));
        // Cancelled before the link was even opened: it never is.
        w.refreshAllowed = 1;
        w.connectButtonClick();
        w.connectButtonClick();
        QTest::qWait(100);
        QVERIFY(!w.session().client());
        QCOMPARE(w.connectButton->text(), QString("Connect"));
        QVERIFY(dialogs->messages().filter("Device not avaliable").isEmpty());
        w.close();
    }

    // Connect and Refresh are refused until the first tick of the time lock,
    // even with a device found; from that tick on, the first Connect goes
    // ahead and a quick second one is refused again.
    void connectAndRefreshWaitForTheFirstTick() {
        {
            // The default lock: ticks every 4 seconds from creation.
            TMainForm::Options o = options({});
            o.startDiscovery = false;
            o.interTimerMs = TMainForm::Options().interTimerMs;
            QCOMPARE(o.interTimerMs, 4000);
            TMainForm w(*data, o);
            QCOMPARE(int(w.refreshAllowed), 0);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w, kHangGuardMs));
            QTRY_VERIFY_WITH_TIMEOUT(w.firmwareChecked(), kHangGuardMs);
            dialogs->clear();
            if (int(w.refreshAllowed) == 0) { // not yet ticked (a slow start may pass it)
                w.discovery().addDevice("10.255.255.1", 1);
                w.connectButtonClick();
                w.refleshBtnClick();
                QCOMPARE(dialogs->messages(),
                         QStringList({"Please do not refresh again within 3 sec.",
                                      "Please do not refresh again within 3 sec."}));
            }
            QTRY_COMPARE_WITH_TIMEOUT(int(w.refreshAllowed), 1, kHangGuardMs);
            w.close();
        }
        // A lock that never ticks here: both stay refused, whatever the load.
        TMainForm::Options o = options({});
        o.startDiscovery = false;
        o.interTimerMs = 3600 * 1000;
        TMainForm w(*data, o);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, kHangGuardMs));
        QTRY_VERIFY_WITH_TIMEOUT(w.firmwareChecked(), kHangGuardMs);
        dialogs->clear();
        w.discovery().addDevice("10.255.255.1", 1);
        w.connectButtonClick();
        w.refleshBtnClick();
        QCOMPARE(dialogs->messages(), QStringList({"Please do not refresh again within 3 sec.",
                                                   "Please do not refresh again within 3 sec."}));
        QCOMPARE(w.connectButton->text(), QString("Connect"));
        QVERIFY(!w.session().client());
        QCOMPARE(w.discovery().deviceList(), QStringList({"10.255.255.1"}));
        // The tick lifts the lock: Connect goes ahead (and is given up).
        dialogs->clear();
        w.interTimerTimer();
        w.connectButtonClick();
        QCOMPARE(w.connectButton->text(), QString("Cancel"));
        w.connectButtonClick(); // cancel
        QCOMPARE(w.connectButton->text(), QString("Connect"));
        QVERIFY(dialogs->messages().isEmpty());
        // A second one so soon is refused, and so is Refresh.
        w.connectButtonClick();
        w.refleshBtnClick();
        QCOMPARE(dialogs->messages(), QStringList({"Please do not refresh again within 3 sec.",
                                                   "Please do not refresh again within 3 sec."}));
        QCOMPARE(w.connectButton->text(), QString("Connect"));
        w.close();
    }

    // A loader that fails (out of memory, say) must not end the program: the
    // firmware counts as lost and the window goes on.
    void firmwareLoaderFailureIsReported() {
        TMainForm::Options o = options({});
        o.startDiscovery = false;
        o.firmwareLoader = [](const QString&) -> std::unique_ptr<FirmwareImages> {
            throw std::bad_alloc();
        };
        TMainForm w(*data, o);
        w.show();
        QTRY_VERIFY_WITH_TIMEOUT(w.firmwareChecked(), kHangGuardMs);
        QCOMPARE(
            dialogs->log().filter("notice:"),
            QStringList({"notice:Firmware Detected waring!|One of the firmware has been lost!"}));
        QVERIFY(w.isVisible());
        w.close();
    }

    // The firmware warning does not block the program, and plain message
    // boxes carry the application title.
    void qtNoticeIsModeless() {
        platform::QtDialogs qt;
        bool hadToClose = false;
        QTimer rescue; // closes a box that blocked, so the test ends either way
        connect(&rescue, &QTimer::timeout, [&] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                hadToClose = true;
                m->close();
            }
        });
        rescue.start(1000);
        qt.notice("Firmware Detected waring!", "One of the firmware has been lost!");
        QVERIFY(!hadToClose);
        QMessageBox* box = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* b = qobject_cast<QMessageBox*>(top); b && b->isVisible()) box = b;
        }
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QString("Firmware Detected waring!"));
        QVERIFY(!box->isModal());
        box->close();
    }

    void findsConnectsDropsAndReconnects_data() {
        QTest::addColumn<QString>("link");
        QTest::newRow("tcp") << "tcp";
        QTest::newRow("serial") << "serial";
    }
    void findsConnectsDropsAndReconnects() {
        QFETCH(QString, link);
        auto emu = std::make_unique<MixerEmulator>();
        const QString pty = lib.filePath("pty");
        const QStringList emuArgs = link == "tcp"
                                        ? QStringList({"--seed", "main"})
                                        : QStringList({"--seed", "main", "--tcp-port", "0",
                                                       "--udp-port", "0", "--pty", pty});
        QVERIFY(emu->start(emuArgs));
        // Shutdown comes last: the search threads have ended (the UDP socket
        // is closed only after they have) and the link port is closed.
        TMainForm::Options o = options(link == "serial" ? QStringList{pty} : QStringList{});
        TMainForm* window = nullptr;
        // Whether the search was paused each time the window re-read the
        // ports (the scan thread reads them too; those calls are not counted).
        QList<bool> pausedWhenListed;
        o.portLister = [&, ports = o.portLister] {
            if (QThread::currentThread() == qApp->thread() && window)
                pausedWhenListed << window->discovery().discoveryPaused();
            return ports();
        };
        int shutdowns = 0;
        bool stoppedFirst = false;
        o.shutdown = [&] {
            ++shutdowns;
            stoppedFirst =
                !window->discovery().udpSocketOpen() && !window->discovery().ipSearchEnabled() &&
                !window->session().serialPort().connected() && !window->session().socket().active();
        };
        TMainForm w(*data, o);
        window = &w;
        w.show();
        QTRY_COMPARE_WITH_TIMEOUT(w.ipLabel->text(), link == "tcp" ? QString("127.0.0.1") : pty,
                                  kHangGuardMs);
        QTRY_COMPARE_WITH_TIMEOUT(w.discovery().deviceList().size(), 1, kHangGuardMs);
        QCOMPARE(w.discovery().linkType(), link == "tcp" ? 1 : 0);
        // Its warning (no firmware files here) is in before the messages below.
        QTRY_VERIFY_WITH_TIMEOUT(w.firmwareChecked(), kHangGuardMs);

        // Too soon after the find's own lock: refused, then allowed.
        w.refreshAllowed = 0;
        w.connectButtonClick();
        QCOMPARE(dialogs->messages().last(), QString("Please do not refresh again within 3 sec."));
        QTRY_COMPARE_WITH_TIMEOUT(int(w.refreshAllowed), 1, kHangGuardMs);
        w.connectButtonClick();
        QTRY_VERIFY_WITH_TIMEOUT(w.xled->dp_active(), kHangGuardMs);
        QCOMPARE(w.connectButton->text(), QString("Disconnect"));
        QVERIFY(!w.refleshBtn->isEnabled());
        // The first frame on the link asks for the DSP Channel names.
        QTRY_VERIFY_WITH_TIMEOUT(!linkFrames(*emu, link).isEmpty(), kHangGuardMs);
        QCOMPARE(linkFrames(*emu, link).first(), QByteArray::fromHex("0120030B00010001180140"));
        QTRY_COMPARE_WITH_TIMEOUT(linkFrames(*emu, link).size(), 4, kHangGuardMs);

        // The mixer goes away: lamp off, Connect, Refresh usable again.
        emu->stop();
        QTRY_VERIFY_WITH_TIMEOUT(!w.xled->dp_active(), kHangGuardMs);
        QCOMPARE(w.connectButton->text(), QString("Connect"));
        QVERIFY(w.refleshBtn->isEnabled());
        QVERIFY(!w.session().client());

        // It comes back: Connect works again without a restart.
        emu = std::make_unique<MixerEmulator>();
        const QString pty2 = link == "serial" ? pty : QString();
        QVERIFY(emu->start(
            link == "tcp" ? emuArgs
                          : QStringList({"--tcp-port", "0", "--udp-port", "0", "--pty", pty2})));
        QTRY_COMPARE_WITH_TIMEOUT(int(w.refreshAllowed), 1, kHangGuardMs);
        w.connectButtonClick();
        QTRY_VERIFY_WITH_TIMEOUT(w.xled->dp_active(), kHangGuardMs);
        QTRY_COMPARE_WITH_TIMEOUT(linkFrames(*emu, link).size(), 4, kHangGuardMs);

        // Disconnect: the device is forgotten and the search stays paused,
        // not even resumed for a moment (a sweep begun then would find the
        // mixer again).
        QTRY_COMPARE_WITH_TIMEOUT(int(w.refreshAllowed), 1, kHangGuardMs);
        QVERIFY(pausedWhenListed.isEmpty());
        w.connectButtonClick();
        QCOMPARE(pausedWhenListed, QList<bool>({true}));
        QVERIFY(!w.xled->dp_active());
        QCOMPARE(w.connectButton->text(), QString("Connect"));
        QVERIFY(w.discovery().deviceList().isEmpty());
        QVERIFY(w.discovery().discoveryPaused());
        QCOMPARE(w.ipLabel->text(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(int(w.refreshAllowed), 1, kHangGuardMs);
        w.connectButtonClick();
        QCOMPARE(dialogs->messages().last(), QString("Device not avaliable"));

        if (!qEnvironmentVariableIsEmpty("TOVARK_SCREENSHOT_DIR") && link == "tcp") {
            w.refleshBtnClick();
            QTRY_COMPARE_WITH_TIMEOUT(w.discovery().deviceList().size(), 1, kHangGuardMs);
            QTRY_COMPARE_WITH_TIMEOUT(int(w.refreshAllowed), 1, kHangGuardMs);
            w.connectButtonClick();
            QTRY_VERIFY_WITH_TIMEOUT(w.xled->dp_active(), kHangGuardMs);
            QTest::qWait(300);
            w.grab().save(qEnvironmentVariable("TOVARK_SCREENSHOT_DIR") + "/main-window.png");
        }
        QVERIFY(w.discovery().udpSocketOpen());
        w.close();
        QCOMPARE(shutdowns, 1);
        QVERIFY(stoppedFirst);
        w.close();
        QCOMPARE(shutdowns, 1);
    }

    // Disconnect or program exit while a transfer runs: the box that reports
    // its end runs a nested event loop, in which the mixer really goes away.
    // Nothing may touch the link client the loop has deleted; the transfer
    // ends as failed, once, and the shutdown action runs once, after every
    // port has been closed.
    void disconnectOrExitDuringATransfer_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<bool>("exit");
        for (const char* op : {"backup", "restore", "preset"}) {
            QTest::newRow(qPrintable(QString("%1, disconnect").arg(op))) << op << false;
            QTest::newRow(qPrintable(QString("%1, exit").arg(op))) << op << true;
        }
    }
    void disconnectOrExitDuringATransfer() {
        QFETCH(QString, op);
        QFETCH(bool, exit);
        NotifyRecorder presetDialog(PRESET_DIALOG_CLASS);
        auto emu = std::make_unique<MixerEmulator>();
        // Replies come late enough for the transfer to be under way.
        QVERIFY(emu->start({"--delay-ms", "300"}));
        TMainForm::Options o = options({});
        o.startDiscovery = false;
        TMainForm* window = nullptr;
        int shutdowns = 0;
        bool portsClosedAtShutdown = false;
        o.shutdown = [&] {
            ++shutdowns;
            portsClosedAtShutdown =
                !window->session().socket().active() && !window->session().serialPort().connected();
        };
        TMainForm w(*data, o);
        window = &w;
        w.show();
        QVERIFY(w.session().openLink(MixerSession::LINK_TCP, "127.0.0.1:5000"));
        QTRY_VERIFY_WITH_TIMEOUT(w.session().isLinkConnected(), kHangGuardMs);
        QVERIFY(startTransfer(w, op));
        QTest::qWait(100);

        dialogs->setNestedLoop(200, [&](const QString&) {
            if (emu) emu.reset(); // the mixer goes away while the box is open
        });
        if (exit) {
            w.close();
        } else {
            w.refreshAllowed = 1;
            w.connectButtonClick();
        }
        QTest::qWait(300);
        dialogs->setNestedLoop(-1);

        QVERIFY(!w.session().client());
        QVERIFY(!w.xled->dp_active());
        QCOMPARE(w.connectButton->text(), QString("Connect"));
        QCOMPARE(data->statusMode, -1);
        const QStringList lost = dialogs->messages().filter("The link to the mixer was lost");
        if (op == "preset") {
            QCOMPARE(presetDialog.values(NOTIFY_PRESET_RECEIVED).size(), 1);
            QVERIFY(lost.isEmpty());
        } else {
            QCOMPARE(presetDialog.values(NOTIFY_TRANSFER_STATE), QList<qintptr>({0, 1}));
            QCOMPARE(lost.size(), 1);
        }
        QVERIFY(!QFile::exists(lib.filePath("all.ept")));
        if (exit) {
            QCOMPARE(shutdowns, 1);
            QVERIFY(portsClosedAtShutdown);
            w.close();
            QCOMPARE(shutdowns, 1);
        }
    }

    // A transfer ends when its dialog closes or a new run replaces it; a
    // later Disconnect then has nothing to report.
    void transferEndsWithItsDialogOrItsSuccessor() {
        NotifyRecorder recorder("NoSuchWindow");
        MixerEmulator emu;
        QVERIFY(emu.start({"--delay-ms", "300"}));
        TMainForm::Options o = options({});
        o.startDiscovery = false;
        TMainForm w(*data, o);
        QVERIFY(w.session().openLink(MixerSession::LINK_TCP, "127.0.0.1:5000"));
        QTRY_VERIFY_WITH_TIMEOUT(w.session().isLinkConnected(), kHangGuardMs);
        MixerSession& session = w.session();

        // Backup, then the dialog is closed.
        {
            TPrsetSaveLoadForm dialog(session, *data, &w);
            dialog.show();
            QVERIFY(startTransfer(w, "backup"));
            QVERIFY(session.backupImage().backupRunning());
            dialog.close();
            QVERIFY(!session.backupImage().backupRunning());
            QCOMPARE(data->statusMode, -1);
        }
        // Restore, then the dialog goes away without being closed first.
        {
            auto dialog = std::make_unique<TPrsetSaveLoadForm>(session, *data, &w);
            QVERIFY(startTransfer(w, "restore"));
            QVERIFY(session.restoreRunning());
            dialog.reset();
            QVERIFY(!session.restoreRunning());
        }
        // A restore replaces a running backup: the backup ends as failed
        // and its late packets write no file.
        {
            NotifyRecorder presetDialog(PRESET_DIALOG_CLASS);
            QVERIFY(startTransfer(w, "backup"));
            QVERIFY(startTransfer(w, "restore"));
            QVERIFY(!session.backupImage().backupRunning());
            QVERIFY(session.restoreRunning());
            QCOMPARE(presetDialog.values(NOTIFY_TRANSFER_STATE), QList<qintptr>({0, 1, 0}));
            QTest::qWait(500);
            QVERIFY(!QFile::exists(lib.filePath("all.ept")));
            TPrsetSaveLoadForm dialog(session, *data, &w);
            dialog.reject();
            QVERIFY(!session.restoreRunning());
        }
        dialogs->clear();
        w.refreshAllowed = 1;
        w.connectButtonClick(); // Disconnect
        QVERIFY(!session.client());
        QVERIFY(dialogs->messages().filter("The link to the mixer was lost").isEmpty());
        w.close();
    }
};

QTEST_MAIN(TestMainForm)
#include "tst_mainform_net.moc"
