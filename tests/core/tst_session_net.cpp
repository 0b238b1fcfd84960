// The mixer session end to end against the mixer emulator, over a real TCP
// link on loopback and over a pseudo-terminal, with no window: stand-ins
// registered under the dialogs' class names receive the notifications.
#include "core/MixerSession.h"
#include "platform/Dialogs.h"
#include "platform/WindowMessages.h"
#include "protocol/Notifications.h"
#include "support/FakeClient.h"
#include "support/FrameSamples.h"
#include "support/HangGuard.h"
#include "support/SessionFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Pads with spaces or cuts to the 16-byte name field, so "@Hall" becomes "@Hall" followed by
// eleven spaces.
QByteArray fixedName(const char* text) {
    return QByteArray(text).leftJustified(16, ' ', true);
}

using Message = NotifyRecorder::Message;

} // namespace

// Each slot gets a new session, data and recorders from init(). cleanup() destroys the session
// before the emulator it links to.
class TestSession : public QObject {
    Q_OBJECT

    platform::ScriptedDialogs* dialogs = nullptr;
    // Created by connectTo(). It stays null in tests that never connect, so only those tests read
    // emu->frames().
    std::unique_ptr<MixerEmulator> emu;
    std::unique_ptr<TData> data;
    std::unique_ptr<MixerSession> session;
    // The recorder registered under the preset dialog's class name collects the notifications that
    // the session posts to that dialog.
    std::unique_ptr<NotifyRecorder> presetDialog;
    // This recorder collects the firmware window's messages. results() gives (target, result)
    // pairs, and got keeps every message in order.
    std::unique_ptr<NotifyRecorder> firmwareWindow;
    QTemporaryDir work;

    // Starts the emulator with the extra options and links the session to it.
    bool connectTo(const QString& link, const QStringList& extra) {
        // Each call starts a new emulator and replaces any earlier one.
        emu = std::make_unique<MixerEmulator>();
        return openEmulatorLink(*session, *emu, link, extra);
    }

    // Whatever the session wrote before is in the emulator's log once a
    // probe written after it is there.
    void waitForWire(const QString& link) {
        // Counts the probes before sending a new one. Because the link keeps order, the probe's
        // arrival proves that every earlier write arrived too.
        const qsizetype before = withCode(emu->frames(link), 0xF9).size();
        MixerCommands::sendProbe(session->client());
        QTRY_COMPARE_WITH_TIMEOUT(withCode(emu->frames(link), 0xF9).size(), before + 1,
                                  kHangGuardMs);
    }

    void waitForLists() {
        // The single list-loaded notification marks the end of link-up loading. A second one only
        // comes after an explicit list request.
        QTRY_COMPARE_WITH_TIMEOUT(presetDialog->values(NOTIFY_LIST_LOADED).size(), 1, kHangGuardMs);
    }

private slots:
    void init() {
        dialogs = &platform::installScriptedDialogs();
        data = std::make_unique<TData>();
        session = std::make_unique<MixerSession>(*data);
        // The serial block pause is the link's own timing; tests need not wait it out.
        session->commands().setBlockPause([](int) {});
        presetDialog = std::make_unique<NotifyRecorder>(PRESET_DIALOG_CLASS);
        firmwareWindow = std::make_unique<NotifyRecorder>(FIRMWARE_WINDOW_CLASS);
    }

    void cleanup() {
        session.reset();
        emu.reset();
        presetDialog.reset();
        firmwareWindow.reset();
        platform::setDialogs(nullptr);
    }

    void linkUpLoadsTheFourLists_data() {
        QTest::addColumn<QString>("link");
        QTest::newRow("tcp") << "tcp";
        QTest::newRow("serial") << "serial";
    }
    void linkUpLoadsTheFourLists() {
        QFETCH(QString, link);
        // The emulator numbers types from 1 and slots from 0, so "1:0" is DSP Channel slot 0,
        // "3:5" is DFX slot 5 and "4:2" is Scene slot 2, as the checks below read them.
        QVERIFY(connectTo(link, {"--seed", "lists", "--name-at", "1:0", "@Lead Vocal", "--name-at",
                                 "3:5", "@Hall", "--name-at", "4:2", "Live @ 40"}));
        waitForLists();
        // DSP Channel first, then GEQ, DFX and Scene, each asked for once.
        const QList<QByteArray> requests = withCode(emu->frames(link), 0x18);
        QCOMPARE(requests, QList<QByteArray>({QByteArray::fromHex("0120030B00010001180140"),
                                              QByteArray::fromHex("0120030B00010001180240"),
                                              QByteArray::fromHex("0120030B00010001180340"),
                                              QByteArray::fromHex("0120030B00010001180440")}));
        // A name beginning with '@' arrives whole, and the lists end up in
        // their own tables.
        QCOMPARE(data->presetName(PT_DSP_CHANNEL, 0).toByteArray(), fixedName("@Lead Vocal"));
        QCOMPARE(data->presetName(PT_DFX, 5).toByteArray(), fixedName("@Hall"));
        QCOMPARE(data->presetName(PT_SCENE, 2).toByteArray(), fixedName("Live @ 40"));
        // The last slot of each of the four tables holds the 16-byte empty marker.
        for (int t = 0; t < 4; ++t)
            QCOMPARE(data->presetName(t, presetSlotCount[t] - 1).toByteArray(),
                     QByteArray("------empty-----"));
    }

    void fullBackupWritesTheExpectedFile_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QStringList>("wire");
        QTest::newRow("tcp") << "tcp" << QStringList();
        QTest::newRow("tcp split with garbage")
            << "tcp" << QStringList({"--split", "--garbage", "--at-cut"});
        QTest::newRow("serial") << "serial" << QStringList();
    }
    void fullBackupWritesTheExpectedFile() {
        QFETCH(QString, link);
        QFETCH(QStringList, wire);
        const QString expected =
            work.filePath("expected-" + QString(QTest::currentDataTag()) + ".ept");
        // An offline run with the same seed and wire options writes the file this backup should
        // produce, so the faulty-wire row is held to the same bytes.
        QVERIFY(MixerEmulator::run(QStringList({"--seed", "backup"}) + wire +
                                   QStringList({"--expect-backup", expected})));
        QVERIFY(connectTo(link, QStringList({"--seed", "backup"}) + wire));
        waitForLists();
        // The session writes the backup to backupPath, so it must be set before the click.
        data->backupPath = work.filePath("backup-" + QString(QTest::currentDataTag()) + ".ept");
        session->memExptBtnClick();
        QTRY_COMPARE_WITH_TIMEOUT(presetDialog->values(NOTIFY_TRANSFER_STATE),
                                  QList<qintptr>({0, 1}), kHangGuardMs);
        QList<qintptr> packets;
        // One progress value per packet, 1 through 30 in order, none repeated or skipped.
        for (int p = 1; p <= 30; ++p)
            packets << p;
        QCOMPARE(presetDialog->values(NOTIFY_BACKUP_PROGRESS), packets);
        // Packet 30's progress (the dialog's success text) comes only after
        // the file is there, and the end of the transfer after that.
        const auto& got = presetDialog->got;
        QCOMPARE(got.back(), (Message{WM_MIXER_NOTIFY, 1, NOTIFY_TRANSFER_STATE}));
        QCOMPARE(got[got.size() - 2], (Message{WM_MIXER_NOTIFY, 30, NOTIFY_BACKUP_PROGRESS}));
        const QByteArray file = readFile(data->backupPath);
        QCOMPARE(file.size(), 128976);
        QCOMPARE(file, readFile(expected));
        // A full backup leaves statusMode at 5.
        QCOMPARE(data->statusMode, 5);
        QVERIFY(dialogs->messages().isEmpty());
    }

    void incompleteBackupWritesNothing_data() {
        QTest::addColumn<QStringList>("fault");
        QTest::addColumn<bool>("linkLost");
        // In the first row a packet is missing while the link stays up. In the second the link
        // drops after ten packets.
        QTest::newRow("packet 7 missing") << QStringList({"--drop-backup-packet", "7"}) << false;
        QTest::newRow("link dropped after 10")
            << QStringList({"--drop-after-backup-packets", "10"}) << true;
    }
    void incompleteBackupWritesNothing() {
        QFETCH(QStringList, fault);
        QFETCH(bool, linkLost);
        QVERIFY(connectTo("tcp", fault));
        waitForLists();
        QSignalSpy down(session.get(), &MixerSession::linkDown);
        data->backupPath = work.filePath("incomplete.ept");
        session->memExptBtnClick();
        QTRY_COMPARE_WITH_TIMEOUT(presetDialog->values(NOTIFY_TRANSFER_STATE),
                                  QList<qintptr>({0, 1}), kHangGuardMs);
        // Neither row leaves a partial file on disk.
        QVERIFY(!QFile::exists(data->backupPath));
        QCOMPARE(dialogs->messages().size(), 1);
        QVERIFY(dialogs->messages().first().contains("incomplete"));
        QVERIFY(!presetDialog->values(NOTIFY_BACKUP_PROGRESS).contains(30));
        // Whatever the status line shows next, it is no success text.
        QCOMPARE(data->statusMode, -1);
        QCOMPARE(down.count() > 0, linkLost);
        // The client is gone exactly when the link dropped, and it stays in place when only a
        // packet was missing.
        QCOMPARE(session->client() == nullptr, linkLost);
    }

    void strayBackupPacketsAreIgnored() {
        QVERIFY(connectTo("tcp", {"--seed", "stray"}));
        waitForLists();
        // Packets the session never asked for (a backup someone else started)
        // store nothing and write nothing.
        data->backupPath = work.filePath("stray.ept");
        // The request is written straight to the client rather than through memExptBtnClick, so
        // the session is not expecting a backup when the packets arrive.
        MixerCommands::sendBackupRequest(session->client());
        // The mixer answers in order: once a list asked for after the backup
        // is in, so are all the backup's packets.
        session->sendListRequest(PT_SCENE);
        // Two list-loaded notifications are expected: the one from link-up and the one from this
        // Scene request.
        QTRY_COMPARE_WITH_TIMEOUT(presetDialog->values(NOTIFY_LIST_LOADED).size(), 2, kHangGuardMs);
        QVERIFY(presetDialog->values(NOTIFY_BACKUP_PROGRESS).isEmpty());
        QVERIFY(!QFile::exists(data->backupPath));
    }

    void restoreSendsTheThirtyBlocksInOrder_data() {
        QTest::addColumn<QString>("link");
        QTest::newRow("tcp") << "tcp";
        QTest::newRow("serial") << "serial";
    }
    void restoreSendsTheThirtyBlocksInOrder() {
        QFETCH(QString, link);
        const QString file = work.filePath("restore-" + link + ".ept");
        // Writes a backup made with another seed, so the restore carries data that differs from
        // what the "restore" emulator holds.
        QVERIFY(MixerEmulator::run({"--seed", "other", "--expect-backup", file}));
        QVERIFY(connectTo(link, {"--seed", "restore"}));
        waitForLists();
        dialogs->queueConfirm(true);
        dialogs->queueFile(file);
        // True means the restore started, after the confirmation and the file name queued above.
        QVERIFY(session->memImptBtnClick());
        QTRY_COMPARE_WITH_TIMEOUT(presetDialog->values(NOTIFY_TRANSFER_STATE),
                                  QList<qintptr>({0, 1}), kHangGuardMs);
        QList<qintptr> packets;
        for (int p = 1; p <= 30; ++p)
            packets << p;
        QCOMPARE(presetDialog->values(NOTIFY_RESTORE_PROGRESS), packets);
        // Every block as stored in the file, only the command byte changed.
        const QByteArray bytes = readFile(file);
        // The counts add up to 30 blocks: 24 × 4612 + 2 × 2892 + 2 × 2300 + 3276 + 4612 = 128960
        // bytes. After the 16-byte header that makes 128976, the backup size.
        const int sizes[] = {4612, 2892, 2300, 3276, 4612};
        const int counts[] = {24, 2, 2, 1, 1};
        QList<QByteArray> expected;
        int at = 16;
        for (int k = 0; k < 5; ++k) {
            for (int i = 0; i < counts[k]; ++i) {
                QByteArray block = bytes.mid(at, sizes[k]);
                // Byte 8 of a frame is its code. withCode() filters on it, and the restore blocks
                // go out with code 0x31.
                block[8] = char(0x31);
                expected << block;
                at += sizes[k];
            }
        }
        QTRY_COMPARE_WITH_TIMEOUT(withCode(emu->frames(link), 0x31).size(), 30, kHangGuardMs);
        QCOMPARE(withCode(emu->frames(link), 0x31), expected);
        // The restore is no longer running once all 30 blocks are sent.
        QVERIFY(!session->restoreRunning());
    }

    void restoreThatDidNotStartLeavesNoTrace() {
        QVERIFY(connectTo("tcp", {}));
        waitForLists();
        const QString shortFile = work.filePath("short.ept");
        // One byte short of a full backup, so the restore is refused before anything is sent.
        QVERIFY(writeFile(shortFile, QByteArray(128975, 'x')));
        dialogs->queueConfirm(true);
        dialogs->queueFile(shortFile);
        // Set to 0 so that any change by the refused restore would show.
        data->statusMode = 0;
        QVERIFY(!session->memImptBtnClick());
        // Only the end notification (1) arrives, with no start (0) before it.
        QCOMPARE(presetDialog->values(NOTIFY_TRANSFER_STATE), QList<qintptr>({1}));
        QVERIFY(dialogs->messages().isEmpty());
        QCOMPARE(data->statusMode, 0);
        // A restore acknowledgement nobody asked for sends nothing.
        session->dispatchFrame(QByteArray::fromHex("0120030C00010001300401 40"));
        waitForWire("tcp");
        QVERIFY(withCode(emu->frames("tcp"), 0x31).isEmpty());

        // Without a link: the message, the end notification, nothing else.
        session->closeLink();
        // With no link, the only message is "Not connected to device".
        QVERIFY(!session->memImptBtnClick());
        QCOMPARE(dialogs->messages(), QStringList({"Not connected to device"}));
    }

    void presetUploadAndLoadRoundTrip_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("target");
        // Each row gives a type, the slot to upload from, and the target slot for the later load.
        QTest::newRow("DSP Channel") << int(PT_DSP_CHANNEL) << 5 << 3;
        QTest::newRow("GEQ") << int(PT_GEQ) << 0 << 1;
        QTest::newRow("DFX") << int(PT_DFX) << 103 << 1;
        QTest::newRow("Scene") << int(PT_SCENE) << 23 << 0;
    }
    void presetUploadAndLoadRoundTrip() {
        QFETCH(int, type);
        QFETCH(int, slot);
        QFETCH(int, target);
        const QString tag = QTest::currentDataTag();
        const QString expected = work.filePath("expected-preset-" + tag);
        QVERIFY(
            MixerEmulator::run({"--seed", "presets", "--expect-preset", QString::number(type + 1),
                                QString::number(slot + 1), expected}));
        QVERIFY(connectTo("tcp", {"--seed", "presets"}));
        waitForLists();

        const QString chosen = work.filePath("preset-" + tag);
        dialogs->queueConfirm(true);
        dialogs->queueFile(chosen);
        // When the preset arrives, the session asks for confirmation and a name, then writes the
        // name plus the type's extension.
        session->sendUploadPreset(type, slot);
        QTRY_COMPARE_WITH_TIMEOUT(presetDialog->values(NOTIFY_PRESET_RECEIVED).size(), 1,
                                  kHangGuardMs);
        const QString written = chosen + presetFileExt[type];
        QCOMPARE(readFile(written), readFile(expected));
        // The file is the 16-byte header followed by the type's preset frame.
        QCOMPARE(readFile(written).size(), 16 + presetFrameLen[type]);
        // statusMode is 2 after saving a preset and 4 after loading one, as the next check shows.
        QCOMPARE(data->statusMode, 2);

        dialogs->queueConfirm(true);
        dialogs->queueFile(written);
        QVERIFY(session->loadPresetFile(type));
        QCOMPARE(data->statusMode, 4);
        session->sendLoadPreset(type, target);
        QTRY_COMPARE_WITH_TIMEOUT(presetDialog->values(NOTIFY_PRESET_LOADED),
                                  QList<qintptr>({type}), kHangGuardMs);
        // The expected load frame is the file minus its header, with code 0x23 at byte 8 and the
        // one-based target at byte 10. Scene frames keep byte 10 as it was in the file.
        QByteArray frame = readFile(written).mid(16);
        frame[8] = char(0x23);
        if (type != PT_SCENE) frame[10] = char(target + 1);
        QCOMPARE(withCode(emu->frames("tcp"), 0x23), QList<QByteArray>({frame}));
    }

    void presetLoadOfAnotherTypeIsRefused() {
        QVERIFY(connectTo("tcp", {"--seed", "presets"}));
        waitForLists();
        const QString dsp = work.filePath("dsp.sDsp");
        // The emulator writes a DSP Channel preset (type 1, slot 1) to load under the wrong type.
        QVERIFY(MixerEmulator::run({"--seed", "presets", "--expect-preset", "1", "1", dsp}));
        dialogs->queueConfirm(true);
        dialogs->queueFile(dsp);
        // Loading the file as a Scene is refused, with a single mismatch notification carrying 0.
        QVERIFY(!session->loadPresetFile(PT_SCENE));
        QCOMPARE(presetDialog->values(NOTIFY_PRESET_MISMATCH), QList<qintptr>({0}));
        // A DSP Channel preset loaded earlier is never sent as another type.
        dialogs->queueConfirm(true);
        dialogs->queueFile(dsp);
        QVERIFY(session->loadPresetFile(PT_DSP_CHANNEL));
        // The loaded DSP Channel preset is not sent when a Scene load is asked for, so no 0x23
        // frame reaches the wire.
        session->sendLoadPreset(PT_SCENE, 0);
        waitForWire("tcp");
        QVERIFY(withCode(emu->frames("tcp"), 0x23).isEmpty());
    }

    void firmwareChain_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("imageBytes");
        QTest::addColumn<QStringList>("fault");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("blocksSent");
        QTest::addColumn<QList<qintptr>>("progress");
        QTest::addColumn<int>("endOfImage");
        // 2348 bytes is three blocks, the last one holding 300 bytes of data. Progress is notified
        // for every block but the last: {1, 2} for three blocks, {1} for two, none for one.
        const int threeBlocks = 2 * 1024 + 300;
        QTest::newRow("tcp KEY done") << "tcp" << 1 << threeBlocks << QStringList()
                                      << int(FW_RESULT_DONE) << 3 << QList<qintptr>{1, 2} << 0;
        QTest::newRow("tcp MCU done") << "tcp" << 0 << threeBlocks << QStringList()
                                      << int(FW_RESULT_DONE) << 3 << QList<qintptr>{1, 2} << 0;
        QTest::newRow("serial DSP2 done") << "serial" << 3 << threeBlocks << QStringList()
                                          << int(FW_RESULT_DONE) << 3 << QList<qintptr>{1, 2} << 0;
        // A file of only its two trailing bytes: block 0 is the end-of-image
        // byte, and the mixer's answer to it (block 0 = the count) ends the target.
        QTest::newRow("tcp DSP1 without blocks")
            << "tcp" << 2 << 0 << QStringList() << int(FW_RESULT_DONE) << 0 << QList<qintptr>{}
            << 1;
        QTest::newRow("serial MCU without blocks")
            << "serial" << 0 << 0 << QStringList() << int(FW_RESULT_DONE) << 0 << QList<qintptr>{}
            << 1;
        QTest::newRow("tcp one whole block") << "tcp" << 1 << 1024 << QStringList()
                                             << int(FW_RESULT_DONE) << 1 << QList<qintptr>{} << 0;
        QTest::newRow("tcp last block whole") << "tcp" << 2 << 2 * 1024 << QStringList()
                                              << int(FW_RESULT_DONE) << 2 << QList<qintptr>{1} << 0;
        // The emulator fails a block of target 2. Two blocks go out before the FAILED result.
        QTest::newRow("failing block")
            << "tcp" << 2 << threeBlocks << QStringList({"--fail-block", "2:1"})
            << int(FW_RESULT_FAILED) << 2 << QList<qintptr>{1} << 0;
        // When the mixer is not ready, no block goes out and no progress is notified.
        QTest::newRow("not ready") << "tcp" << 1 << threeBlocks << QStringList({"--not-ready"})
                                   << int(FW_RESULT_NOT_READY) << 0 << QList<qintptr>{} << 0;
        QTest::newRow("link dropped")
            << "tcp" << 1 << threeBlocks << QStringList({"--drop-after-blocks", "2"})
            << int(FW_RESULT_FAILED) << 2 << QList<qintptr>{1} << 0;
    }
    void firmwareChain() {
        QFETCH(QString, link);
        QFETCH(int, target);
        QFETCH(int, imageBytes);
        QFETCH(QStringList, fault);
        QFETCH(int, result);
        QFETCH(int, blocksSent);
        QFETCH(QList<qintptr>, progress);
        QFETCH(int, endOfImage);
        // Four small images of the row's size, plus the two trailing bytes
        // every file carries.
        QTemporaryDir lib;
        QByteArray images[4];
        // Each target gets its own byte pattern, so a block taken from the wrong image would not
        // match.
        for (int t = 0; t < 4; ++t) {
            images[t].resize(imageBytes);
            for (int i = 0; i < images[t].size(); ++i)
                images[t][i] = char((i * 7 + t * 31) & 0xFF);
            QVERIFY(
                writeFile(lib.filePath(firmwareFileIds[t]), images[t] + QByteArray("\xAA\xBB", 2)));
        }
        session->setFirmwareImages(loadFirmwareImages(lib.path()));
        // Rounds up: 2348 gives 3, 2048 gives 2, 1024 gives 1 and 0 gives 0.
        const int blocks = (imageBytes + 1023) / 1024;
        QCOMPARE(session->firmwareImages().blockCount()[target], blocks);

        const QString dump = work.filePath("dump-" + QString(QTest::currentDataTag()));
        QDir().mkpath(dump);
        QVERIFY(connectTo(link, fault + QStringList({"--dump-firmware", dump})));
        waitForLists();
        // The target and the running flag must be set before the begin frame goes out. Replies
        // that arrive while no update runs are ignored, as a later test shows.
        session->curTarget = target;
        session->setFirmwareUpdateRunning(true);
        session->sendUpdateBegin(target);
        QTRY_COMPARE_WITH_TIMEOUT(firmwareWindow->results().size(), 1, kHangGuardMs);
        session->setFirmwareUpdateRunning(false);
        QCOMPARE(firmwareWindow->results().first(), qMakePair(qintptr(target), qintptr(result)));

        // The MCU (target 0) uses its own begin and block codes, and the other three targets share
        // another pair.
        const int blockCode = target == 0 ? 0xFB : 0xF1;
        const int beginCode = target == 0 ? 0xFA : 0xF0;
        const QList<QByteArray> sent = emu->frames(link);
        QCOMPARE(withCode(sent, beginCode).size(), 1);
        const QList<QByteArray> sentBlocks = withCode(sent, blockCode);
        QCOMPARE(sentBlocks.size(), blocksSent);
        QCOMPARE(emu->frames(link, "end-of-image").size(), endOfImage);
        QByteArray padded = images[target];
        // The image is padded with 0xFF to whole blocks, so 2348 bytes become 3072 with 724 bytes
        // of padding.
        padded.append(QByteArray(blocks * 1024 - padded.size(), char(0xFF)));
        for (int b = 0; b < sentBlocks.size(); ++b) {
            // Every block frame is 1040 bytes, with the block number at byte 11 and 1024 data
            // bytes from byte 12.
            QCOMPARE(sentBlocks[b].size(), 1040);
            QCOMPARE(static_cast<unsigned char>(sentBlocks[b][11]), static_cast<unsigned char>(b));
            QCOMPARE(sentBlocks[b].mid(12, 1024), padded.mid(b * 1024, 1024));
        }
        QList<qintptr> notified;
        for (const Message& m : firmwareWindow->got) {
            // Only WM_MIXER_NOTIFY messages are progress. The result arrives as another message.
            if (m.msg == WM_MIXER_NOTIFY) notified << m.w;
        }
        QCOMPARE(notified, progress);
        if (result == FW_RESULT_DONE)
            QCOMPARE(readFile(dump + "/target-" + QString::number(target) + ".bin"), padded);
    }

    // A ready reply must name the target being started and carry status 0;
    // anything else starts nothing and reports the target as not ready. A
    // reply while no update runs is no reply at all.
    void readyReplyForAnotherTargetSendsNothing_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("running");
        QTest::addColumn<int>("results");
        // 15 bytes: 9 target, 10-11 next block, 12 status, 13 image.
        QTest::newRow("other target, status 0")
            << QByteArray::fromHex("0120030F00010001F0020000000040") << true << 1;
        QTest::newRow("own target, status 1")
            << QByteArray::fromHex("0120030F00010001F0010000010040") << true << 1;
        QTest::newRow("own target, no update")
            << QByteArray::fromHex("0120030F00010001F0010000000040") << false << 0;
    }
    void readyReplyForAnotherTargetSendsNothing() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, running);
        QFETCH(int, results);
        // This client reports itself connected, reads nothing and only counts the bytes written,
        // so frames fed to the framer produce no network traffic.
        struct Capture : Client {
            void setAddress(const QString&) override {}
            QString getAddress() const override { return {}; }
            void open() override {}
            void close() override {}
            int write(const char*, int count) override {
                writes += count;
                return count;
            }
            int read(char*, int) override { return 0; }
            bool isConnected() const override { return true; }
            int available() const override { return 0; }
            int writes = 0;
        };
        auto capture = std::make_unique<Capture>();
        Capture* link = capture.get();
        // The session takes ownership. The raw pointer stays valid while the session keeps the
        // client.
        session->adoptClient(std::move(capture));
        // Checks that the hex row matches the 15-byte layout described above.
        QCOMPARE(reply.size(), 15);
        session->curTarget = 1;
        session->setFirmwareUpdateRunning(running);
        // feed() parses and dispatches before it returns, because the checks below run without
        // waiting.
        session->framer().feed(reply);
        QCOMPARE(link->writes, 0);
        QCOMPARE(firmwareWindow->results().size(), results);
        if (results)
            QCOMPARE(firmwareWindow->results().first(),
                     qMakePair(qintptr(1), qintptr(FW_RESULT_NOT_READY)));
        session->setFirmwareUpdateRunning(false);
    }

    // Only the acknowledgement that the last block sent asks for moves the
    // update on: the next block number, or the block count after the last
    // block or after the end-of-image byte of an image without blocks.
    void blockAcknowledgementsOfTheRunningUpdate_data() {
        QTest::addColumn<int>("imageBytes");
        QTest::addColumn<QStringList>("acks"); // target, block, status of each
        QTest::addColumn<QList<int>>("writes");
        QTest::addColumn<int>("result"); // -1: none
        const int none = -1;
        const int done = FW_RESULT_DONE;
        // After the ready reply block 0 goes out: 1040 bytes, or the lone
        // end-of-image byte for an image without blocks.
        QTest::newRow("no blocks: the end byte's answer")
            << 0 << QStringList{"02 0000 00"} << QList<int>{1} << done;
        QTest::newRow("no blocks: an answer beyond the count")
            << 0 << QStringList{"02 0001 00"} << QList<int>{1} << none;
        QTest::newRow("no blocks: another target's answer")
            << 0 << QStringList{"01 0000 00", "03 0000 00"} << QList<int>{1} << none;
        QTest::newRow("one block, whole")
            << 1024 << QStringList{"02 0000 00", "02 0001 00"} << QList<int>{1040} << done;
        // A one-byte image is a single block, so the acknowledgement naming block 1, the count,
        // ends the update.
        QTest::newRow("one block, part")
            << 1 << QStringList{"02 0001 00"} << QList<int>{1040} << done;
        // Only block 0 is out, so the ack for 2 is ignored and so is the ack for 0. The first ack
        // for 1 sends block 1 and the repeat is ignored, which leaves two writes. The ack for 2,
        // the count, then ends the update.
        QTest::newRow("two blocks, answers out of turn")
            << 2048
            << QStringList{"02 0002 00", "02 0000 00", "02 0001 00", "02 0001 00", "02 0002 00"}
            << QList<int>{1040, 1040} << done;
        QTest::newRow("failure, whatever the block")
            << 2048 << QStringList{"02 0007 01"} << QList<int>{1040} << int(FW_RESULT_FAILED);
    }
    void blockAcknowledgementsOfTheRunningUpdate() {
        QFETCH(int, imageBytes);
        QFETCH(QStringList, acks);
        QFETCH(QList<int>, writes);
        QFETCH(int, result);
        QTemporaryDir lib;
        for (int t = 0; t < 4; ++t)
            QVERIFY(writeFile(lib.filePath(firmwareFileIds[t]),
                              QByteArray(imageBytes, char(0x5A)) + QByteArray("\xAA\xBB", 2)));
        session->setFirmwareImages(loadFirmwareImages(lib.path()));
        auto fake = std::make_unique<FakeClient>();
        FakeClient* link = fake.get();
        session->adoptClient(std::move(fake));
        session->curTarget = 2;
        session->setFirmwareUpdateRunning(true);
        // Ready for DSP1: 9 target, 12 status.
        session->framer().feed(hexBytes("01 20 03 0F 00 01 00 01 F0 02 00 00 00 00 40"));
        for (const QString& ack : acks)
            session->framer().feed(hexBytes(
                QString("01 20 03 0F 00 01 00 01 F1 %1 00 40").arg(ack).toLatin1().constData()));
        QList<int> sizes;
        for (const QByteArray& w : link->writes)
            sizes << int(w.size());
        QCOMPARE(sizes, writes);
        // For an image without blocks, the single byte written is 0x04.
        if (writes.first() == 1) QCOMPARE(link->writes.first(), QByteArray("\x04", 1));
        const auto results = firmwareWindow->results();
        QCOMPARE(results.size(), result == -1 ? 0 : 1);
        if (result != -1) QCOMPARE(results.first(), qMakePair(qintptr(2), qintptr(result)));
        session->setFirmwareUpdateRunning(false);
    }

    void droppedLinkEndsAPresetTransfer() {
        // A silent emulator never answers, so only the dropped link can end the upload.
        QVERIFY(connectTo("tcp", {"--silent"}));
        QSignalSpy down(session.get(), &MixerSession::linkDown);
        session->sendUploadPreset(PT_GEQ, 0);
        // Stopping the emulator drops the link. The session must still post a single
        // preset-received notification, clear the client and emit linkDown once.
        emu->stop();
        QTRY_COMPARE_WITH_TIMEOUT(presetDialog->values(NOTIFY_PRESET_RECEIVED).size(), 1,
                                  kHangGuardMs);
        QCOMPARE(data->statusMode, -1);
        QCOMPARE(down.count(), 1);
        QVERIFY(!session->client());
    }

    void dspImageRead() {
        QVERIFY(connectTo("tcp", {"--seed", "dsp", "--stall-dsp-after", "100"}));
        waitForLists();
        session->setProgramFolder(work.path());
        // The first read stalls after 100 frames: the watchdog gives up after
        // four silent ticks and drops what it had.
        session->DSPbtn1Click(0);
        // dspReady reads 0 while a read is in progress.
        QCOMPARE(session->dspReady, std::uint8_t(0));
        session->DSPbtn1Click(1); // a second click while reading does nothing
        QTRY_COMPARE_WITH_TIMEOUT(dialogs->messages(),
                                  QStringList({"No reponsed ,please recall once"}), kHangGuardMs);
        // After the watchdog gives up, dspReady is back to 1 and the buffer is empty, with no file
        // written for either button.
        QCOMPARE(session->dspReady, std::uint8_t(1));
        QVERIFY(session->dspData().isEmpty());
        QVERIFY(!QFile::exists(work.filePath("DSP1.bin")));
        QVERIFY(!QFile::exists(work.filePath("DSP2.bin")));

        // The next read is whole and saves only its own bytes, then CR LF.
        session->DSPbtn1Click(0);
        QTRY_COMPARE_WITH_TIMEOUT(dialogs->messages().size(), 2, kHangGuardMs);
        QCOMPARE(dialogs->messages().last(), QString("Receiver Data over!"));
        // Byte for byte what the emulator sent, in packet order.
        const QString expected = work.filePath("expected-dsp.bin");
        // The emulator writes the bytes a complete read of this seed should save.
        QVERIFY(MixerEmulator::run({"--seed", "dsp", "--expect-dsp", "2", expected}));
        QCOMPARE(readFile(work.filePath("DSP1.bin")), readFile(expected));
        const QList<QByteArray> requests = withCode(emu->frames("tcp"), 0xF2);
        // Two requests were sent, one for each read.
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests.first(), QByteArray::fromHex("0120030F00010001F2020101010140"));
        QVERIFY(session->dspData().isEmpty());
        QVERIFY(!session->dspWatchdogTimer().isActive());
    }

    void failedOpenLeavesNoClient() {
        QSignalSpy down(session.get(), &MixerSession::linkDown);
        QString error;
        QVERIFY(
            !session->openLink(MixerSession::LINK_SERIAL, work.filePath("no-such-tty"), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!session->client());
        QCOMPARE(down.count(), 1);
        // Nothing listens on the mixer's port here: the connection is refused.
        QVERIFY(session->openLink(MixerSession::LINK_TCP, "127.0.0.1:5000"));
        QTRY_VERIFY_WITH_TIMEOUT(!session->client(), kHangGuardMs);
        QCOMPARE(down.count(), 2);
    }
};

QTEST_MAIN(TestSession)
#include "tst_session_net.moc"
