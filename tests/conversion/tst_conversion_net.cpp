// The conversion tool's backup and restore end to end: the conversion dialog
// and the session with the conversion tool's options, against the mixer
// emulator on old and new firmware, over TCP and a pseudo-terminal. User
// dialogs are scripted.
#include "app/ProgressGauge.h"
#include "controls/SwitcherButton.h"
#include "conversion/ConversionDialog.h"
#include "conversion/ConversionProgram.h"
#include "core/MixerSession.h"
#include "platform/Dialogs.h"
#include "support/HangGuard.h"
#include "support/SessionFixture.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QByteArray VERSION_QUERY = QByteArray::fromHex("0120030A000100012C40");
const QString OLD_FIRMWARE = "0x24";
const QString NEW_FIRMWARE = "0x42";
const QString BACKUP_DONE = "Backup of all Presets saved to computer!";
const QString RESTORE_DONE = "Preset Conversion Complete";
constexpr int FILE_SIZE = 128976;
} // namespace

class TestConversion : public QObject {
    Q_OBJECT

    platform::ScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<MixerEmulator> emu;
    std::unique_ptr<TData> data;
    std::unique_ptr<MixerSession> session;
    std::unique_ptr<conversion::TPrsetSaveLoadForm> dlg;
    QTemporaryDir work;

    bool connectTo(const QString& link, const QStringList& extra) {
        emu = std::make_unique<MixerEmulator>();
        return openEmulatorLink(*session, *emu, link, extra);
    }
    bool versionKnown() {
        return QTest::qWaitFor([&] { return session->mcuVer() != 0; }, kHangGuardMs);
    }
    QList<QByteArray> sent(const QString& link, int code) const {
        return withCode(emu->frames(link), code);
    }
    // "Export All Old Presets" into path; waits until the buttons are back.
    bool backupTo(const QString& path) {
        dialogs->queueConfirm(true);
        dialogs->queueFile(path);
        dlg->memImptBtnClick();
        return QTest::qWaitFor([&] { return dlg->memImptBtn->isEnabled(); }, kHangGuardMs);
    }
    bool restoreFrom(const QString& path) {
        dialogs->queueConfirm(true);
        dialogs->queueFile(path);
        dlg->memExptBtnClick();
        return QTest::qWaitFor([&] { return dlg->memExptBtn->isEnabled(); }, kHangGuardMs);
    }
    // The mixer answers in turn: once the reply to a version query sent now
    // has come, everything it sent before has arrived and been handled.
    bool mixerCaughtUp() {
        session->resetFirmwareVersion();
        session->sendVersionQuery();
        return versionKnown();
    }
    static QByteArray expectedFile(const QString& seed, const QStringList& extra = {}) {
        QTemporaryDir dir;
        const QString path = dir.filePath("expected.oldPts");
        if (!MixerEmulator::run(QStringList{"--seed", seed, "--firmware-version", OLD_FIRMWARE,
                                            "--expect-old-presets", path} +
                                extra))
            return {};
        return readFile(path);
    }

private slots:
    void init() {
        dialogs = &platform::installScriptedDialogs();
        data = std::make_unique<TData>();
        session = std::make_unique<MixerSession>(*data, conversion::sessionVariant());
        dlg = std::make_unique<conversion::TPrsetSaveLoadForm>(*session, *data);
        dlg->show();
    }
    void cleanup() {
        dlg.reset();
        session.reset();
        emu.reset();
        platform::setDialogs(nullptr);
    }

    void progressText_data() {
        QTest::addColumn<int>("packet");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << 1 << "Complete: 3%...";
        QTest::newRow("2") << 2 << "Complete: 7%...";
        QTest::newRow("3") << 3 << "Complete: 10%...";
        QTest::newRow("15") << 15 << "Complete: 50%...";
        QTest::newRow("29") << 29 << "Complete: 97%...";
    }
    void progressText() {
        QFETCH(int, packet);
        QFETCH(QString, text);
        QCOMPARE(conversion::TPrsetSaveLoadForm::progressText(packet, 30), text);
    }

    // The status gauge is a bare bar: the percentage is the red line above
    // it, so the bar itself draws no text.
    void gaugeDrawsNoText() {
        dlg->setGaugeMax(30);
        dlg->pbar->setProgress(15);
        const QImage bar = dlg->pbar->grab().toImage();
        const QColor ink = Qt::black;
        for (int y = 2; y < bar.height() - 2; ++y)
            for (int x = 2; x < bar.width() - 2; ++x)
                if (bar.pixelColor(x, y) == ink)
                    QFAIL(qPrintable(QString("text ink at %1,%2").arg(x).arg(y)));
    }

    void versionAskedOnTcpLinkOnly_data() {
        QTest::addColumn<QString>("link");
        QTest::newRow("tcp") << "tcp";
        QTest::newRow("serial") << "serial";
    }
    void versionAskedOnTcpLinkOnly() {
        QFETCH(QString, link);
        QVERIFY(connectTo(link, {"--firmware-version", OLD_FIRMWARE}));
        if (link == "tcp") {
            QVERIFY(versionKnown());
            QCOMPARE(emu->frames(link).first(), VERSION_QUERY);
            QCOMPARE(session->mcuVer(), 0x24);
            QVERIFY(session->isOldFirmware());
        } else {
            // A serial link asks for the name lists as the utility does.
            QTRY_COMPARE_WITH_TIMEOUT(sent(link, 0x18).size(), 4, kHangGuardMs);
            QCOMPARE(emu->frames(link).first(), QByteArray::fromHex("0120030B00010001180140"));
            QVERIFY(sent(link, 0x2C).isEmpty());
            QCOMPARE(session->mcuVer(), 0);
        }
    }

    void backupWritesTheConvertedFile_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QStringList>("faults");
        QTest::newRow("tcp") << "tcp" << QStringList{};
        // 0x40 where the short rule would cut each old scene, in pieces, with noise.
        QTest::newRow("tcp split garbage at-cut")
            << "tcp" << QStringList{"--split", "--garbage", "--at-cut"};
        QTest::newRow("serial") << "serial" << QStringList{};
    }
    void backupWritesTheConvertedFile() {
        QFETCH(QString, link);
        QFETCH(QStringList, faults);
        const QByteArray expected = expectedFile(
            "conv", faults.contains("--at-cut") ? QStringList{"--at-cut"} : QStringList{});
        QCOMPARE(expected.size(), FILE_SIZE);
        QVERIFY(connectTo(link, QStringList{"--seed", "conv", "--firmware-version", OLD_FIRMWARE} +
                                    faults));
        if (link == "serial") session->sendVersionQuery(); // as the dialog does when it opens
        QVERIFY(versionKnown());
        const QString path = work.filePath(QString("backup-%1").arg(QTest::currentDataTag()));
        QVERIFY(backupTo(path));
        QCOMPARE(dialogs->messages(), QStringList{});
        QCOMPARE(readFile(path + ".oldPts"), expected);
        QVERIFY(dlg->statusLb->isVisible());
        QCOMPARE(dlg->statusLb->text(), BACKUP_DONE);
        QVERIFY(!dlg->precentLb->isVisible());
        QVERIFY(!dlg->pbar->isVisible());
        QVERIFY(dlg->memImptBtn->dp_isSelected());
        QVERIFY(dlg->memExptBtn->isEnabled());
        QCOMPARE(dialogs->log().first(),
                 QString("confirm:Save to file|Are you sure you want to back up all presets to "
                         "a computer file?"));
    }

    void incompleteBackupWritesNothing_data() {
        QTest::addColumn<QStringList>("faults");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing packet")
            << QStringList{"--drop-backup-packet", "7"}
            << "The backup is incomplete: 29 of 30 preset packets arrived from the mixer. No "
               "file was written.";
        // The version byte says old firmware, but scenes come 4612 bytes
        // long: cut to 4312 they would be converted into garbage.
        QTest::newRow("scene of the new layout")
            << QStringList{"--new-layout-scene", "5"}
            << "The backup is damaged: 1 of its 25 scenes came in the layout of another "
               "firmware. No file was written.";
        QTest::newRow("scenes of the new layout, the current scene too")
            << QStringList{"--new-layout-scene", "1", "--new-layout-scene", "30"}
            << "The backup is damaged: 2 of its 25 scenes came in the layout of another "
               "firmware. No file was written.";
        QTest::newRow("link dropped")
            << QStringList{"--drop-after-backup-packets", "12"}
            << "The link to the mixer was lost: the backup is incomplete and no file was "
               "written.";
    }
    void incompleteBackupWritesNothing() {
        QFETCH(QStringList, faults);
        QFETCH(QString, message);
        QVERIFY(connectTo("tcp", QStringList{"--firmware-version", OLD_FIRMWARE} + faults));
        QVERIFY(versionKnown());
        const QString path = work.filePath(QString("bad-%1.oldPts").arg(QTest::currentDataTag()));
        QVERIFY(backupTo(path));
        QCOMPARE(dialogs->messages(), QStringList{message});
        QVERIFY(!QFile::exists(path));
        QVERIFY(!QFile::exists(path + ".oldPts"));
        QVERIFY(!dlg->statusLb->isVisible());
        QVERIFY(dlg->memExptBtn->isEnabled());
    }

    void refusedByVersion_data() {
        QTest::addColumn<QString>("firmware");
        QTest::addColumn<bool>("backup");
        QTest::addColumn<QString>("message");
        QTest::newRow("backup on new firmware")
            << NEW_FIRMWARE << true << "No need to convert presets";
        QTest::newRow("restore on old firmware")
            << OLD_FIRMWARE << false << "Please update the firmware first!";
    }
    void refusedByVersion() {
        QFETCH(QString, firmware);
        QFETCH(bool, backup);
        QFETCH(QString, message);
        QVERIFY(connectTo("tcp", {"--firmware-version", firmware}));
        QVERIFY(versionKnown());
        if (backup)
            dlg->memImptBtnClick();
        else
            dlg->memExptBtnClick();
        QCOMPARE(dialogs->log(), QStringList{"message:" + message});
        QTest::qWait(200);
        QVERIFY(sent("tcp", 0x2F).isEmpty());
        QVERIFY(sent("tcp", 0x31).isEmpty());
        QVERIFY(dlg->memImptBtn->isEnabled() && dlg->memExptBtn->isEnabled());
    }

    // Back up an old-firmware mixer, then restore the file onto the same mixer
    // after its update: it gets the converted scenes and keeps them.
    void wholeFlow_data() {
        QTest::addColumn<QString>("link");
        QTest::newRow("tcp") << "tcp";
        QTest::newRow("serial") << "serial";
    }
    void wholeFlow() {
        QFETCH(QString, link);
        const QString seed = "flow-" + link;
        QVERIFY(connectTo(link, {"--seed", seed, "--firmware-version", OLD_FIRMWARE}));
        session->sendVersionQuery();
        QVERIFY(versionKnown());
        // A new name gets the extension (twice, if it had it already).
        const QString path = work.filePath("flow-" + link + ".oldPts");
        QVERIFY(backupTo(path));
        QVERIFY(!QFile::exists(path));
        QVERIFY(QFile::rename(path + ".oldPts", path));
        const QByteArray file = readFile(path);
        QCOMPARE(file.size(), FILE_SIZE);

        // The firmware update happens elsewhere; the mixer comes back new.
        session->closeLink();
        emu->stop();
        QVERIFY(connectTo(link, {"--seed", seed, "--firmware-version", NEW_FIRMWARE}));
        session->sendVersionQuery();
        QVERIFY(versionKnown());
        QVERIFY(!session->isOldFirmware());
        QVERIFY(restoreFrom(path));
        QCOMPARE(dialogs->messages(), QStringList{});
        QCOMPARE(dlg->statusLb->text(), RESTORE_DONE);
        QVERIFY(dlg->statusLb->isVisible());

        // 30 blocks, each the file's block with byte 8 = 0x31, in file order.
        QTRY_COMPARE_WITH_TIMEOUT(sent(link, 0x31).size(), 30, kHangGuardMs);
        const QList<QByteArray> blocks = sent(link, 0x31);
        QByteArray joined;
        for (QByteArray b : blocks) {
            b[8] = 0x2F;
            joined += b;
        }
        QCOMPARE(joined, file.mid(16));
        QCOMPARE(blocks.first().size(), 4612);
        QCOMPARE(static_cast<unsigned char>(blocks.first()[3]), 4312 & 0xFF);

        // The mixer holds them: its next backup is the file's content.
        session->closeLink();
        TData plainData;
        MixerSession plain(plainData);
        QSignalSpy up(&plain, &MixerSession::linkUp);
        const bool opened = link == "tcp"
                                ? plain.openLink(MixerSession::LINK_TCP, "127.0.0.1:5000")
                                : plain.openLink(MixerSession::LINK_SERIAL, emu->path("pty"));
        QVERIFY(opened && (up.count() > 0 || up.wait(kHangGuardMs)));
        plainData.backupPath = work.filePath("after-" + link + ".ept");
        plain.memExptBtnClick();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(plainData.backupPath), kHangGuardMs);
        QCOMPARE(readFile(plainData.backupPath).mid(16), file.mid(16));
    }

    // Any file of the exact length is taken, the utility's ".ept" too; one
    // byte less and nothing is sent.
    void restoreTakesAFileByItsLength_data() {
        QTest::addColumn<int>("cut");
        QTest::newRow("utility's .ept") << 0;
        QTest::newRow("one byte short") << 1;
    }
    void restoreTakesAFileByItsLength() {
        QFETCH(int, cut);
        const QString ept = work.filePath(QString("utility-%1.ept").arg(cut));
        QVERIFY(MixerEmulator::run({"--seed", "ept", "--expect-backup", ept}));
        QByteArray file = readFile(ept);
        QCOMPARE(file.size(), FILE_SIZE);
        file.chop(cut);
        QVERIFY(writeFile(ept, file));
        QVERIFY(connectTo("tcp", {"--firmware-version", NEW_FIRMWARE}));
        QVERIFY(versionKnown());
        QVERIFY(restoreFrom(ept));
        QCOMPARE(dialogs->messages(), QStringList{});
        if (cut == 0) {
            QCOMPARE(dlg->statusLb->text(), RESTORE_DONE);
            QTRY_COMPARE_WITH_TIMEOUT(sent("tcp", 0x31).size(), 30, kHangGuardMs);
            QByteArray joined;
            for (QByteArray b : sent("tcp", 0x31)) {
                b[8] = 0x2F;
                joined += b;
            }
            QCOMPARE(joined, file.mid(16));
        } else {
            QTest::qWait(200);
            QVERIFY(sent("tcp", 0x31).isEmpty());
            QVERIFY(!dlg->statusLb->isVisible() && !dlg->pbar->isVisible());
            QVERIFY(dlg->memExptBtn->dp_isSelected()); // a refused restore keeps its mode
        }
    }

    void droppedLinkEndsTheRestore() {
        // A mixer that acknowledges nothing, on the new firmware.
        QVERIFY(connectTo("tcp", {"--silent"}));
        session->dispatchFrame(QByteArray::fromHex("0120030E000100012C00000042"
                                                   "40"));
        QCOMPARE(session->mcuVer(), 0x42);
        const QString path = work.filePath("drop.oldPts");
        QVERIFY(writeFile(path, expectedFile("drop")));
        dialogs->queueConfirm(true);
        dialogs->queueFile(path);
        dlg->memExptBtnClick();
        QVERIFY(!dlg->memExptBtn->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(sent("tcp", 0x31).size(), 1, kHangGuardMs);
        emu->stop();
        QTRY_VERIFY_WITH_TIMEOUT(dlg->memExptBtn->isEnabled(), kHangGuardMs);
        QCOMPARE(dialogs->messages(),
                 QStringList{"The link to the mixer was lost: the restore did not finish."});
        QVERIFY(!dlg->statusLb->isVisible());
        QVERIFY(!session->restoreRunning());
        QCOMPARE(session->mcuVer(), 0);
    }

    // Closing the dialog in the middle of a transfer ends it: a backup
    // writes no file and reports nothing later, a restore sends no further
    // block, and a Disconnect afterwards has no lost transfer to report. A
    // dialog opened again afterwards runs its transfer as usual.
    void closingTheDialogEndsItsTransfer_data() {
        QTest::addColumn<bool>("backup");
        QTest::addColumn<bool>("disconnect");
        QTest::newRow("backup") << true << false;
        QTest::newRow("backup then disconnect") << true << true;
        QTest::newRow("restore") << false << false;
        QTest::newRow("restore then disconnect") << false << true;
    }
    void closingTheDialogEndsItsTransfer() {
        QFETCH(bool, backup);
        QFETCH(bool, disconnect);
        // Every frame comes 100 ms late, so the close falls inside the transfer.
        QVERIFY(connectTo("tcp", {"--seed", "close", "--firmware-version",
                                  backup ? OLD_FIRMWARE : NEW_FIRMWARE, "--delay-ms", "100"}));
        QVERIFY(versionKnown());
        const QString path = work.filePath(QString("closed-%1-%2").arg(backup).arg(disconnect));
        dialogs->queueConfirm(true);
        if (backup) {
            dialogs->queueFile(path);
            dlg->memImptBtnClick();
        } else {
            QVERIFY(writeFile(path, expectedFile("close")));
            dialogs->queueFile(path);
            dlg->memExptBtnClick();
        }
        QVERIFY2(QTest::qWaitFor([&] { return dlg->pbar->progress() >= 3; }, kHangGuardMs),
                 "waiting for the third packet of the transfer");
        // Each acknowledgement so far has sent the next block.
        const int blocksSent = dlg->pbar->progress() + 1;
        dlg->close();
        QVERIFY(!dlg->isVisible());
        if (disconnect) {
            session->closeLink();
        } else {
            // Twice: the second query follows whatever the program sent in
            // answer to the frames the first one waited for.
            QVERIFY(mixerCaughtUp());
            QVERIFY(mixerCaughtUp());
            if (backup)
                QVERIFY(!QFile::exists(path + ".oldPts"));
            else
                QCOMPARE(sent("tcp", 0x31).size(), blocksSent);
        }
        QCOMPARE(dialogs->messages(), QStringList{});
        if (disconnect) return;

        dlg = std::make_unique<conversion::TPrsetSaveLoadForm>(*session, *data);
        dlg->show();
        if (backup) {
            QVERIFY(backupTo(path));
            QCOMPARE(readFile(path + ".oldPts"), expectedFile("close"));
            QCOMPARE(dlg->statusLb->text(), BACKUP_DONE);
        } else {
            QVERIFY(restoreFrom(path));
            QCOMPARE(dlg->statusLb->text(), RESTORE_DONE);
            QTRY_COMPARE_WITH_TIMEOUT(sent("tcp", 0x31).size(), blocksSent + 30, kHangGuardMs);
        }
        QCOMPARE(dialogs->messages(), QStringList{});
    }

    // A version once known belongs to its link: after a drop, another mixer
    // is not judged by it.
    void versionForgottenWithTheLink() {
        QVERIFY(connectTo("tcp", {"--firmware-version", OLD_FIRMWARE}));
        QVERIFY(versionKnown());
        emu->stop();
        QTRY_VERIFY_WITH_TIMEOUT(!session->client(), kHangGuardMs);
        QCOMPARE(session->mcuVer(), 0);
        QVERIFY(
            connectTo("tcp", {"--firmware-version", NEW_FIRMWARE, "--version-delay-ms", "1500"}));
        dlg->memImptBtnClick();
        QCOMPARE(dialogs->messages(), QStringList{"Device is busy!"});
        // Asked on link-up and again by the refusal.
        QTRY_COMPARE_WITH_TIMEOUT(sent("tcp", 0x2C).size(), 2, kHangGuardMs);
        QVERIFY(sent("tcp", 0x2F).isEmpty());
        QVERIFY(versionKnown());
        QCOMPARE(session->mcuVer(), 0x42);
        dlg->memImptBtnClick();
        QCOMPARE(dialogs->messages().last(), QString("No need to convert presets"));
    }
};

QTEST_MAIN(TestConversion)
#include "tst_conversion_net.moc"
