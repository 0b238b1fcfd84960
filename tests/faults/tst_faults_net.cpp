// Bad conditions on the wire, end to end against the mixer emulator: a link
// that drops in the middle of a backup, a restore, a preset load or a
// firmware update, replies cut into small pieces with noise between frames,
// and DSP data that does not belong to a complete read. Each case ends in a
// defined state, with no file written half and no temporary file left over.
#include "core/MixerSession.h"
#include "platform/Dialogs.h"
#include "platform/WindowMessages.h"
#include "protocol/Notifications.h"
#include "support/HangGuard.h"
#include "support/SessionFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A DSP data frame: 01 20 03, length byte 0x0D (269 & 0xFF), 00 01 00 01,
// code F2, the DSP, the packet big-endian, 256 data bytes, end byte 40.
QByteArray dspFrame(int dsp, int packet) {
    QByteArray f = QByteArray::fromHex("0120030D00010001F2");
    f.append(char(dsp));
    f.append(char(packet >> 8));
    f.append(char(packet & 0xFF));
    f.append(QByteArray(256, char(packet & 0x7F)));
    f.append(char(0x40));
    return f;
}

} // namespace

class TestFaults : public QObject {
    Q_OBJECT

    platform::ScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<MixerEmulator> emu;
    std::unique_ptr<TData> data;
    std::unique_ptr<MixerSession> session;
    std::unique_ptr<NotifyRecorder> presetDialog;
    std::unique_ptr<NotifyRecorder> firmwareWindow;
    std::unique_ptr<QTemporaryDir> work;

    bool connectTo(const QString& link, const QStringList& extra, bool waitForLists = true) {
        emu = std::make_unique<MixerEmulator>();
        if (!openEmulatorLink(*session, *emu, link, extra)) return false;
        if (!waitForLists) return true;
        // The link-up list chain must be over before a test starts its own.
        return QTest::qWaitFor(
            [this] { return !presetDialog->values(NOTIFY_LIST_LOADED).isEmpty(); }, kHangGuardMs);
    }

    // The files in the work folder, hidden ones (temporary files) included.
    QStringList filesInWork() const {
        QStringList names = QDir(work->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        return names;
    }

private slots:
    void init() {
        dialogs = &platform::installScriptedDialogs();
        work = std::make_unique<QTemporaryDir>();
        data = std::make_unique<TData>();
        session = std::make_unique<MixerSession>(*data);
        session->commands().setBlockPause([](int) {});
        session->setProgramFolder(work->path());
        presetDialog = std::make_unique<NotifyRecorder>(PRESET_DIALOG_CLASS);
        firmwareWindow = std::make_unique<NotifyRecorder>(FIRMWARE_WINDOW_CLASS);
    }

    // This test runs in a namespace of its own: taking its loopback down
    // makes every peer on it fall silent without closing anything, as a
    // mixer does that is switched off or whose cable is pulled.
    static void setLoopback(bool up) {
        QProcess::execute("ip", {"link", "set", "lo", up ? "up" : "down"});
        if (up)
            QProcess::execute("ip",
                              {"route", "replace", "default", "dev", "lo", "src", "127.0.0.1"});
    }

    void cleanup() {
        setLoopback(true);
        session.reset();
        emu.reset();
        presetDialog.reset();
        firmwareWindow.reset();
        platform::setDialogs(nullptr);
        work.reset();
    }

    // A backup whose link drops leaves an earlier file of the same name as
    // it was, and nothing else in the folder.
    void droppedBackupKeepsTheOldFile_data() {
        QTest::addColumn<QString>("link");
        QTest::newRow("tcp") << "tcp";
        QTest::newRow("serial") << "serial";
    }
    void droppedBackupKeepsTheOldFile() {
        QFETCH(QString, link);
        const QString path = work->filePath("presets.ept");
        const QByteArray old = QByteArray("Q17MemoryExport-") + QByteArray(128960, char(0x11));
        QVERIFY(writeFile(path, old));
        QVERIFY(connectTo(link, {"--drop-after-backup-packets", "12"}));
        data->backupPath = path;
        session->memExptBtnClick();
        QTRY_COMPARE_WITH_TIMEOUT(presetDialog->values(NOTIFY_TRANSFER_STATE),
                                  QList<qintptr>({0, 1}), kHangGuardMs);
        QTRY_VERIFY_WITH_TIMEOUT(!session->client(), kHangGuardMs);
        QCOMPARE(readFile(path), old);
        QCOMPARE(filesInWork(), QStringList({"presets.ept"}));
        QCOMPARE(data->statusMode, -1);
        QVERIFY(!presetDialog->values(NOTIFY_BACKUP_PROGRESS).contains(30));
        QCOMPARE(dialogs->messages().size(), 1);
        QVERIFY(dialogs->messages().first().contains("incomplete"));
        // The next backup on a new link starts from nothing.
        QVERIFY(connectTo(link, {}));
        presetDialog->got.clear();
        session->memExptBtnClick();
        QTRY_COMPARE_WITH_TIMEOUT(presetDialog->values(NOTIFY_TRANSFER_STATE),
                                  QList<qintptr>({0, 1}), kHangGuardMs);
        QCOMPARE(readFile(path).size(), 128976);
        QVERIFY(readFile(path) != old);
        QCOMPARE(filesInWork(), QStringList({"presets.ept"}));
    }

    // A mixer that goes silent without closing the connection is noticed
    // (here within a few seconds, with short probe times): the transfer ends
    // as failed and the link goes down.
    void deadPeerEndsTheTransfer_data() {
        QTest::addColumn<QString>("op");
        QTest::newRow("backup") << "backup";
        QTest::newRow("preset upload") << "preset";
    }
    void deadPeerEndsTheTransfer() {
        QFETCH(QString, op);
        session->socket().setDeadPeerTimes(1, 1, 2);
        QVERIFY(connectTo("tcp", {"--delay-ms", "500"}, false));
        QSignalSpy down(session.get(), &MixerSession::linkDown);
        if (op == "backup") {
            data->backupPath = work->filePath("dead.ept");
            session->memExptBtnClick();
        } else {
            session->sendUploadPreset(PT_GEQ, 0);
        }
        setLoopback(false);
        QTRY_COMPARE_WITH_TIMEOUT(down.size(), 1, kHangGuardMs);
        setLoopback(true);
        QVERIFY(!session->client());
        QCOMPARE(data->statusMode, -1);
        if (op == "backup") {
            QCOMPARE(presetDialog->values(NOTIFY_TRANSFER_STATE), QList<qintptr>({0, 1}));
            QVERIFY(!QFile::exists(work->filePath("dead.ept")));
        } else {
            QCOMPARE(presetDialog->values(NOTIFY_PRESET_RECEIVED).size(), 1);
        }
    }

    // A restore whose link drops ends as failed, with its buttons back.
    void droppedRestoreEndsAsFailed_data() {
        QTest::addColumn<QString>("link");
        QTest::newRow("tcp") << "tcp";
        QTest::newRow("serial") << "serial";
    }
    void droppedRestoreEndsAsFailed() {
        QFETCH(QString, link);
        const QString file = work->filePath("restore.ept");
        QVERIFY(MixerEmulator::run({"--seed", "other", "--expect-backup", file}));
        // Each reply a little late, so the link can go in the middle.
        QVERIFY(connectTo(link, {"--delay-ms", "30"}));
        dialogs->queueConfirm(true);
        dialogs->queueFile(file);
        QVERIFY(session->memImptBtnClick());
        QTRY_VERIFY_WITH_TIMEOUT(presetDialog->values(NOTIFY_RESTORE_PROGRESS).size() >= 5,
                                 kHangGuardMs);
        emu->stop();
        QTRY_COMPARE_WITH_TIMEOUT(presetDialog->values(NOTIFY_TRANSFER_STATE),
                                  QList<qintptr>({0, 1}), kHangGuardMs);
        QVERIFY(presetDialog->values(NOTIFY_RESTORE_PROGRESS).size() < 30);
        QVERIFY(!session->restoreRunning());
        QVERIFY(!session->client());
        QCOMPARE(data->statusMode, -1);
        QCOMPARE(dialogs->messages().size(), 1);
        QVERIFY(dialogs->messages().first().contains("restore did not finish"));
        QCOMPARE(filesInWork(), QStringList({"restore.ept"}));
    }

    // A preset load whose answer never comes ends when the link goes.
    void droppedPresetLoadEnds() {
        const QString file = work->filePath("one.sGEQ");
        QVERIFY(MixerEmulator::run({"--seed", "presets", "--expect-preset", "2", "1", file}));
        QVERIFY(connectTo("serial", {"--silent"}, false));
        dialogs->queueConfirm(true);
        dialogs->queueFile(file);
        QVERIFY(session->loadPresetFile(PT_GEQ));
        session->sendLoadPreset(PT_GEQ, 0);
        emu->stop();
        QTRY_COMPARE_WITH_TIMEOUT(presetDialog->values(NOTIFY_PRESET_LOADED),
                                  QList<qintptr>({PT_GEQ}), kHangGuardMs);
        QCOMPARE(data->statusMode, -1);
        QVERIFY(!session->client());
        QCOMPARE(filesInWork(), QStringList({"one.sGEQ"}));
    }

    // Firmware on the serial link: a drop fails the target; replies in
    // pieces with noise still carry the update through.
    void firmwareOnAHardWire_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QStringList>("wire");
        QTest::addColumn<int>("blocks");
        QTest::addColumn<int>("result");
        QTest::newRow("serial dropped")
            << "serial" << QStringList({"--drop-after-blocks", "2"}) << 4 << int(FW_RESULT_FAILED);
        QTest::newRow("tcp split garbage")
            << "tcp" << QStringList({"--split", "--garbage"}) << 4 << int(FW_RESULT_DONE);
        QTest::newRow("serial split garbage")
            << "serial" << QStringList({"--split", "--garbage"}) << 4 << int(FW_RESULT_DONE);
        // Only the end-of-image byte goes out; its answer comes in pieces.
        QTest::newRow("serial split garbage, no blocks")
            << "serial" << QStringList({"--split", "--garbage"}) << 0 << int(FW_RESULT_DONE);
    }
    void firmwareOnAHardWire() {
        QFETCH(QString, link);
        QFETCH(QStringList, wire);
        QFETCH(int, blocks);
        QFETCH(int, result);
        QTemporaryDir lib;
        // The last block a part block; no block at all: the two trailing bytes only.
        const int imageBytes = blocks ? (blocks - 1) * 1024 + 100 : 0;
        for (int t = 0; t < 4; ++t) {
            QByteArray bytes(imageBytes + 2, char(0x30 + t));
            QVERIFY(writeFile(lib.filePath(firmwareFileIds[t]), bytes));
        }
        session->setFirmwareImages(loadFirmwareImages(lib.path()));
        QCOMPARE(session->firmwareImages().blockCount()[2], blocks);
        QVERIFY(connectTo(link, wire));
        session->curTarget = 2;
        session->setFirmwareUpdateRunning(true);
        session->sendUpdateBegin(2);
        QTRY_COMPARE_WITH_TIMEOUT(firmwareWindow->results().size(), 1, kHangGuardMs);
        session->setFirmwareUpdateRunning(false);
        QCOMPARE(firmwareWindow->results().first(), qMakePair(qintptr(2), qintptr(result)));
        QTest::qWait(100);
        QCOMPARE(firmwareWindow->results().size(), 1);
        QCOMPARE(session->client() == nullptr, result == FW_RESULT_FAILED);
    }

    // Restore, preset upload and DSP read with replies in pieces and noise
    // between frames, and 0x40 where a length-byte rule would cut the
    // long frames short.
    void operationsOnASplitNoisyWire_data() {
        QTest::addColumn<QString>("link");
        QTest::newRow("tcp") << "tcp";
        QTest::newRow("serial") << "serial";
    }
    void operationsOnASplitNoisyWire() {
        QFETCH(QString, link);
        const QStringList wire = {"--seed", "noisy", "--split", "--garbage", "--at-cut"};
        const QString expected = work->filePath("expected.sScen");
        QVERIFY(MixerEmulator::run(wire + QStringList({"--expect-preset", "4", "3", expected})));
        const QString restore = work->filePath("restore.ept");
        QVERIFY(MixerEmulator::run({"--seed", "other", "--expect-backup", restore}));
        QVERIFY(connectTo(link, wire));

        dialogs->queueConfirm(true);
        dialogs->queueFile(restore);
        QVERIFY(session->memImptBtnClick());
        QTRY_COMPARE_WITH_TIMEOUT(presetDialog->values(NOTIFY_TRANSFER_STATE),
                                  QList<qintptr>({0, 1}), kHangGuardMs);
        QCOMPARE(presetDialog->values(NOTIFY_RESTORE_PROGRESS).size(), 30);
        QCOMPARE(withCode(emu->frames(link), 0x31).size(), 30);

        dialogs->queueConfirm(true);
        dialogs->queueFile(work->filePath("scene"));
        session->sendUploadPreset(PT_SCENE, 2);
        QTRY_COMPARE_WITH_TIMEOUT(presetDialog->values(NOTIFY_PRESET_RECEIVED).size(), 1,
                                  kHangGuardMs);
        QCOMPARE(readFile(work->filePath("scene.sScen")), readFile(expected));

        session->DSPbtn1Click(1);
        QTRY_COMPARE_WITH_TIMEOUT(dialogs->messages(), QStringList({"Receiver Data over!"}),
                                  kHangGuardMs);
        QCOMPARE(readFile(work->filePath("DSP2.bin")).size(), 321 * 256 + 2);
        QCOMPARE(filesInWork(),
                 QStringList({"DSP2.bin", "expected.sScen", "restore.ept", "scene.sScen"}));
    }

    // DSP data that belongs to no complete read never becomes an image file.
    void dspDataOutsideAWholeReadIsNotSaved() {
        session->adoptClient(std::make_unique<FakeLink>());
        // No read runs: a stray stream up to its last packet saves nothing.
        for (int q = 1; q <= 321; ++q)
            session->framer().feed(dspFrame(3, q));
        QVERIFY(session->dspData().isEmpty());
        QVERIFY(dialogs->messages().isEmpty());

        // A read that misses a packet: no file, and a message that says so.
        session->DSPbtn1Click(1);
        for (int q = 1; q <= 321; ++q) {
            if (q != 200) session->framer().feed(dspFrame(3, q));
        }
        QCOMPARE(session->dspReady, std::uint8_t(1));
        QVERIFY(session->dspData().isEmpty());
        QCOMPARE(dialogs->messages().size(), 1);
        QVERIFY(dialogs->messages().first().contains("incomplete"));

        // One packet twice and another one missing: as many bytes as an
        // image, but no image. Nothing is written.
        session->DSPbtn1Click(1);
        for (int q = 1; q <= 321; ++q)
            session->framer().feed(dspFrame(3, q == 200 ? 199 : q));
        QCOMPARE(session->dspReady, std::uint8_t(1));
        QCOMPARE(dialogs->messages().size(), 2);
        QVERIFY(dialogs->messages().last().contains("more than once"));
        QVERIFY(filesInWork().isEmpty());

        // Packets beyond the image and repeated stray streams are dropped; a
        // read in which each packet came once, in any order, is saved byte
        // for byte in packet order.
        session->DSPbtn1Click(1);
        for (int q = 322; q <= 400; ++q)
            session->framer().feed(dspFrame(3, q));
        QByteArray expected;
        for (int q = 1; q <= 321; ++q)
            expected += dspFrame(3, q).mid(12, 256);
        for (int q = 320; q >= 1; --q)
            session->framer().feed(dspFrame(3, q));
        session->framer().feed(dspFrame(3, 321));
        QCOMPARE(dialogs->messages().last(), QString("Receiver Data over!"));
        QCOMPARE(filesInWork(), QStringList({"DSP2.bin"}));
        QCOMPARE(readFile(work->filePath("DSP2.bin")), expected + "\r\n");
    }

private:
    // A connected link that swallows what is written.
    class FakeLink : public Client {
    public:
        void setAddress(const QString&) override {}
        QString getAddress() const override { return {}; }
        void open() override {}
        void close() override { up = false; }
        int write(const char*, int count) override { return count; }
        int read(char*, int) override { return 0; }
        bool isConnected() const override { return up; }
        int available() const override { return 0; }
        bool up = true;
    };
};

QTEST_MAIN(TestFaults)
#include "tst_faults_net.moc"
