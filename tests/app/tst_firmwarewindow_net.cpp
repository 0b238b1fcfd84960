// The firmware window end to end: the real window and session against the
// mixer emulator over TCP on loopback and over a pseudo-terminal. The waits
// of the window run on an injected clock, so the 3-second pauses and the
// reboot wait take a fraction of their real time.
#include "app/FirmwareUpdateForm.h"
#include "controls/XShapeLed.h"
#include "core/MixerSession.h"
#include "platform/Dialogs.h"
#include "platform/Waits.h"
#include "platform/WindowMessages.h"
#include "protocol/Notifications.h"
#include "support/HangGuard.h"
#include "support/SessionFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>

namespace {

// Knows when the name lists of the link-up have all arrived.
class PresetDialogStandIn : public platform::MessageTarget {
public:
    // The registration lives in reg_, so this object receives messages sent to the preset dialog's
    // class for as long as it exists.
    PresetDialogStandIn() : reg_(PRESET_DIALOG_CLASS, this) {}
    void windowMessage(unsigned msg, quintptr, qintptr l) override {
        // The tests wait until this reaches 1 before opening the firmware window, so the link-up
        // has finished first.
        if (msg == WM_MIXER_NOTIFY && l == NOTIFY_LIST_LOADED) ++listsLoaded;
    }
    int listsLoaded = 0;

private:
    platform::WindowRegistration reg_;
};

// The firmware frames of a log (prepare, begin, blocks), in order.
QList<QByteArray> updateFrames(const QList<QByteArray>& frames) {
    // Codes kept: 0xF8 prepare, 0xFA the MCU's begin, 0xF0 any other begin, 0xFB an MCU block and
    // 0xF1 any other block. Probes and link-up traffic are dropped.
    QList<QByteArray> out;
    for (const QByteArray& f : frames) {
        const int c = frameCode(f);
        if (c == 0xF8 || c == 0xFA || c == 0xF0 || c == 0xFB || c == 0xF1) out << f;
    }
    return out;
}

const char* const prepareHex = "0120030B00010001F80040";
// Begin frames: 9 target, 10-11 block count, 12 and 13 one, 14 end.
const char* const beginHex[4] = {"0120030F00010001FA000003010140", "0120030F00010001F0010001010140",
                                 "0120030F00010001F0020004010140",
                                 "0120030F00010001F0030002010140"};
// Image sizes (without the two trailing bytes of each file) and their blocks.
const int imageSize[4] = {2 * 1024 + 100, 1024, 3 * 1024 + 500, 2 * 1024 - 10};
// Each count is the image size rounded up to whole 1024-byte blocks: 2148 gives 3, 1024 gives 1,
// 3572 gives 4 and 2038 gives 2.
const int imageBlocks[4] = {3, 1, 4, 2};

// Builds the exact frame one block should produce: the common header, 0xFB for the MCU or 0xF1
// otherwise, the target, the block number high byte first, the block's 1024 bytes of the padded
// image and the fixed trailer. Block 3 of target 2 carries bytes 0x00, 0x03 and the data from
// offset 3072.
QByteArray blockFrame(int target, int block, const QByteArray& padded) {
    QByteArray f = QByteArray::fromHex("0120031000010001");
    f.append(char(target == 0 ? 0xFB : 0xF1));
    f.append(char(target));
    f.append(char(block >> 8));
    f.append(char(block & 0xFF));
    f.append(padded.mid(block * 1024, 1024));
    f.append(QByteArray::fromHex("00000040"));
    return f;
}

} // namespace

class TestFirmwareWindow : public QObject {
    Q_OBJECT

    platform::ScriptedDialogs* dialogs = nullptr;
    // Built in init and released in cleanup in an order that lets the window go before the session
    // it is built on.
    std::unique_ptr<MixerEmulator> emu;
    std::unique_ptr<TData> data;
    std::unique_ptr<MixerSession> session;
    std::unique_ptr<PresetDialogStandIn> presetDialog;
    std::unique_ptr<TFirmwareWindow> window;
    QTemporaryDir work;
    QByteArray images[4];
    QByteArray padded[4];
    // The image sizes of the loaded files and their block counts.
    QList<int> sizes;
    // Filled by loadImages from the row's values or the defaults above.
    QList<int> blocks;
    // The window's clock: the test moves it, or a timer runs it fast.
    std::atomic<std::int64_t> now{0};
    QTimer clockRunner;

    // Things seen while an update runs (sampled every millisecond).
    QTimer sampler;
    // Each list records a value only when it differs from the last one recorded, so it shows the
    // sequence of states rather than how long each lasted.
    QList<int> litLamps;
    QList<int> gaugeMaxima;
    QStringList countdownTexts;

    template <typename T> T* child(const char* name) {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    // A hidden status label counts as empty, whatever text it still holds.
    QString status() {
        return child<QLabel>("stsLB")->isVisible() ? child<QLabel>("stsLB")->text() : QString();
    }
    // Returns -1 when no lamp is lit, the lamp's index when exactly one is, and 99 when several
    // are.
    int litLamp() {
        int lit = -1;
        for (int t = 0; t < 4; ++t) {
            if (child<XLed>(QString("fled%1").arg(t).toLatin1().constData())->dp_active())
                lit = lit == -1 ? t : 99; // 99: more than one
        }
        return lit;
    }

    // Image bytes follow a fixed formula per target. Each file holds the image plus the two bytes
    // 5A A5, while padded fills the image with 0xFF up to whole blocks: 2148 bytes in 3 blocks get
    // 924 bytes of 0xFF. The missing target still gets its image and padded data, so expectations
    // stay complete; only its file is skipped.
    void writeImages(const QString& dir, int missing) {
        for (int t = 0; t < 4; ++t) {
            images[t].resize(sizes[t]);
            for (int i = 0; i < images[t].size(); ++i)
                images[t][i] = char((i * 13 + t * 71 + i / 256) & 0xFF);
            padded[t] = images[t] + QByteArray(blocks[t] * 1024 - sizes[t], char(0xFF));
            if (t == missing) continue;
            QFile f(dir + "/" + firmwareFileIds[t]);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(images[t] + QByteArray("\x5A\xA5", 2));
        }
    }

    // The temporary folder is removed when this returns, so the session works from what
    // loadFirmwareImages read into memory.
    void loadImages(int missing = -1, const QList<int>& imageSizes = {},
                    const QList<int>& imageBlockCounts = {}) {
        sizes = imageSizes.isEmpty() ? QList<int>(std::begin(imageSize), std::end(imageSize))
                                     : imageSizes;
        blocks = imageBlockCounts.isEmpty()
                     ? QList<int>(std::begin(imageBlocks), std::end(imageBlocks))
                     : imageBlockCounts;
        QTemporaryDir lib;
        writeImages(lib.path(), missing);
        session->setFirmwareImages(loadFirmwareImages(lib.path()));
    }

    // Every link gets a reboot time of 100 ms on top of the row's own emulator options.
    bool connectTo(const QString& link, const QStringList& extra) {
        emu = std::make_unique<MixerEmulator>();
        return openEmulatorLink(*session, *emu, link, extra + QStringList({"--reboot-ms", "100"}));
    }

    // The window's clock runs a hundred times faster than real time.
    void runClockFast() {
        // Each 1 ms tick adds 100 ms, so a 3-second pause passes in about 30 ticks.
        connect(&clockRunner, &QTimer::timeout, this, [this] { now += 100; });
        clockRunner.start(1);
    }

    // The sampler polls every millisecond, so a state that lasts less than a tick can be missed;
    // only changes are appended.
    void startSampling() {
        auto sample = [this] {
            const int lamp = litLamp();
            if (litLamps.isEmpty() || litLamps.last() != lamp) litLamps << lamp;
            const int max = child<QProgressBar>("pbar")->maximum();
            if (gaugeMaxima.isEmpty() || gaugeMaxima.last() != max) gaugeMaxima << max;
            auto* countdown = child<QLabel>("txtSLB");
            if (countdown->isVisible() &&
                (countdownTexts.isEmpty() || countdownTexts.last() != countdown->text()))
                countdownTexts << countdown->text();
        };
        // The first sample records the idle state: no lamp (-1) and the gauge's starting maximum.
        sample(); // the state before the start
        connect(&sampler, &QTimer::timeout, this, sample);
        sampler.start(1);
    }

    // 30 is the reboot delay the countdown is expected to start from in fullUpdate.
    void makeWindow(int rebootDelay = 30) {
        window = std::make_unique<TFirmwareWindow>(*session, *data, rebootDelay);
        window->show();
    }

private slots:
    // The tick source is installed before the session and window exist so that every wait reads
    // the test clock. The block pause is a no-op, so blocks go out without pausing.
    void init() {
        dialogs = &platform::installScriptedDialogs();
        now = 0;
        platform::setTickSource([this] { return now.load(); });
        data = std::make_unique<TData>();
        data->versionLabels = {"MCU_Firmware_1_V4.5", "MCU_Firmware_2_V2.8", "DSP_Firmware_1_V4.0",
                               "DSP_Firmware_2_V4.0"};
        session = std::make_unique<MixerSession>(*data);
        session->commands().setBlockPause([](int) {});
        presetDialog = std::make_unique<PresetDialogStandIn>();
        litLamps.clear();
        gaugeMaxima.clear();
        countdownTexts.clear();
    }

    // The timers are stopped and disconnected first because their lambdas reach into the window.
    // The window goes before the session it uses, and the global tick source and dialogs are
    // restored last.
    void cleanup() {
        sampler.stop();
        sampler.disconnect();
        clockRunner.stop();
        clockRunner.disconnect();
        window.reset();
        session.reset();
        emu.reset();
        presetDialog.reset();
        platform::setTickSource(nullptr);
        platform::setDialogs(nullptr);
    }

    void layoutAndVersionLabels() {
        makeWindow();
        QCOMPARE(window->windowTitle(), QString("Firmware Update"));
        QCOMPARE(window->size(), QSize(735, 518));
        QCOMPARE(child<QLabel>("mcuLb")->text(), QString("MCU_Firmware_1_V4.5"));
        QCOMPARE(child<QLabel>("DSPLB2")->text(), QString("DSP_Firmware_2_V4.0"));
        QCOMPARE(child<QProgressBar>("pbar")->size(), QSize(381, 30));
        QVERIFY(!child<QLabel>("stsLB")->isVisible());
        QVERIFY(!child<QLabel>("txtSLB")->isVisible());
        for (int t = 0; t < 4; ++t) {
            auto* led = child<XLed>(QString("fled%1").arg(t).toLatin1().constData());
            QCOMPARE(led->tag(), t);
            QCOMPARE(led->dp_UnactiveColor(), clMedGray);
            QCOMPARE(led->dp_ActiveColor(), clLime);
        }
        // The version file's minimum holds whatever the caller passes.
        QCOMPARE(window->rebootDelay(), 30);
        // A delay of 10 is raised to the minimum of 25.
        TFirmwareWindow shortDelay(*session, *data, 10);
        QCOMPARE(shortDelay.rebootDelay(), 25);
    }

    // maxima lists the gauge maxima as seen in order: 1 before the start, then each target's block
    // count. A repeated value only shows up again after a different one.
    void fullUpdate_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<QList<int>>("blocks");
        QTest::addColumn<QStringList>("begins");
        QTest::addColumn<int>("endsOfImage");
        QTest::addColumn<QList<int>>("maxima");
        const QList<int> usual(std::begin(imageSize), std::end(imageSize));
        const QList<int> usualBlocks(std::begin(imageBlocks), std::end(imageBlocks));
        const QStringList usualBegins(std::begin(beginHex), std::end(beginHex));
        QTest::newRow("tcp") << "tcp" << usual << usualBlocks << usualBegins << 0
                             << QList<int>{1, 3, 1, 4, 2};
        QTest::newRow("serial") << "serial" << usual << usualBlocks << usualBegins << 0
                                << QList<int>{1, 3, 1, 4, 2};
        // DSP1's file holds only its two trailing bytes: its image has no
        // block, so the end-of-image byte is all it sends. DSP2's last block
        // is whole.
        const QList<int> empty{2 * 1024 + 100, 1024, 0, 2 * 1024};
        // DSP1's size of 0 gives 0 blocks and a begin with block count 0000. DSP2's 2048 bytes
        // fill exactly 2 blocks with no 0xFF padding.
        const QList<int> emptyBlocks{3, 1, 0, 2};
        const QStringList emptyBegins{beginHex[0], beginHex[1], "0120030F00010001F0020000010140",
                                      beginHex[3]};
        // No maximum of 0 appears for DSP1: the gauge goes from KEY's 1 straight to DSP2's 2.
        QTest::newRow("tcp: DSP1 without blocks")
            << "tcp" << empty << emptyBlocks << emptyBegins << 1 << QList<int>{1, 3, 1, 2};
        QTest::newRow("serial: DSP1 without blocks")
            << "serial" << empty << emptyBlocks << emptyBegins << 1 << QList<int>{1, 3, 1, 2};
    }
    void fullUpdate() {
        QFETCH(QString, link);
        QFETCH(QList<int>, sizes);
        QFETCH(QList<int>, blocks);
        QFETCH(QStringList, begins);
        QFETCH(int, endsOfImage);
        QFETCH(QList<int>, maxima);
        loadImages(-1, sizes, blocks);
        const QString dump = work.filePath("dump-" + link);
        QDir().mkpath(dump);
        QVERIFY(connectTo(link, {"--dump-firmware", dump}));
        // Wait for the link-up's name lists, so the update starts after them.
        QTRY_COMPARE_WITH_TIMEOUT(presetDialog->listsLoaded, 1, kHangGuardMs);
        makeWindow();
        QSignalSpy finished(window.get(), &TFirmwareWindow::updateFinished);
        runClockFast();
        startSampling();
        dialogs->queueConfirm(true);
        // A real mouse click goes through the button's signal, unlike the direct btnTotalClick
        // calls of the other tests.
        QTest::mouseClick(child<QWidget>("btnTotal"), Qt::LeftButton);
        QVERIFY(window->isRunning());
        QVERIFY(session->firmwareUpdateRunning());
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kHangGuardMs);
        // updateFinished carries true only for an update in which no target failed.
        QCOMPARE(finished.first().first().toBool(), true);

        QCOMPARE(dialogs->log(),
                 QStringList({"confirm:Warning!|All internal user information will be erased "
                              "with this firmware update. Are you sure you want to update your "
                              "mixer firmware?"}));
        // Prepare and MCU begin, every block of the MCU once and in order,
        // then begin and blocks of each further target.
        QList<QByteArray> expected{QByteArray::fromHex(prepareHex)};
        for (int t = 0; t < 4; ++t) {
            expected << QByteArray::fromHex(begins[t].toLatin1());
            for (int b = 0; b < blocks[t]; ++b)
                expected << blockFrame(t, b, padded[t]);
        }
        // Comparing whole frames checks the order, that no block is repeated, and the exact bytes
        // of each.
        const QList<QByteArray> sent = updateFrames(emu->frames(link));
        QCOMPARE(sent.size(), expected.size());
        for (int i = 0; i < sent.size(); ++i)
            QVERIFY2(sent[i] == expected[i], qPrintable(QString("frame %1").arg(i)));
        // Only an image with no blocks produces a separate end-of-image frame.
        QCOMPARE(emu->frames(link, "end-of-image").size(), endsOfImage);
        // The emulator's dump holds what it received per target; it matches the padded image, so
        // the two trailing file bytes are not sent and the 0xFF fill is.
        for (int t = 0; t < 4; ++t) {
            const QString file = dump + QString("/target-%1.bin").arg(t);
            QVERIFY2(QFile::exists(file), qPrintable(file));
            QCOMPARE(readFile(file), padded[t]);
        }

        for (int t = 0; t < 4; ++t)
            QCOMPARE(window->targetState(t), TFirmwareWindow::Done);
        // The lamps light one target at a time in order, and 99 (two lit) never shows.
        QCOMPARE(litLamps, QList<int>({-1, 0, 1, 2, 3}));
        QCOMPARE(gaugeMaxima, maxima);
        // The gauge ends on DSP2's last block.
        QCOMPARE(child<QProgressBar>("pbar")->value(), blocks[3]);
        QCOMPARE(status(), QString("Firmware update complete."));
        // The countdown starts at the full delay and is shown only after the MCU.
        QVERIFY(!countdownTexts.isEmpty());
        QCOMPARE(countdownTexts.first(), QString("Device is rebooting now,wait... 30"));
        QVERIFY(!child<QLabel>("txtSLB")->isVisible());
        QVERIFY(!window->isRunning());
        QVERIFY(!session->firmwareUpdateRunning());
        // curTarget stays on the last target after the update ends.
        QCOMPARE(session->curTarget, 3);
    }

    void rebootCountdown() {
        loadImages();
        QVERIFY(connectTo("tcp", {}));
        QTRY_COMPARE_WITH_TIMEOUT(presetDialog->listsLoaded, 1, kHangGuardMs);
        // A delay below the minimum is raised to it.
        makeWindow(10);
        dialogs->queueConfirm(true);
        // The button's handler is called directly; no mouse event is needed to start.
        window->btnTotalClick();
        auto* countdown = child<QLabel>("txtSLB");
        QTRY_VERIFY_WITH_TIMEOUT(countdown->isVisible(), kHangGuardMs);
        QCOMPARE(countdown->text(), QString("Device is rebooting now,wait... 25"));
        // The countdown appears only after all 3 MCU blocks went out.
        QCOMPARE(child<QProgressBar>("pbar")->value(), 3);
        const std::int64_t start = now;
        // Each pass of the wait first empties the receive buffer: a byte put
        // there after the clock moved is gone once a pass has seen the new time.
        auto pass = [this] {
            if (session->framer().buffer().isEmpty()) session->recvFrameByte(0x01);
            QTRY_VERIFY2_WITH_TIMEOUT(session->framer().buffer().isEmpty(),
                                      "a pass of the reboot wait", kHangGuardMs);
        };
        // At 999 ms the count still shows 25, and at 1000 ms it drops to 24, so it counts whole
        // seconds elapsed.
        now = start + 999;
        pass();
        QCOMPARE(countdown->text(), QString("Device is rebooting now,wait... 25"));
        now = start + 1000;
        pass();
        QCOMPARE(countdown->text(), QString("Device is rebooting now,wait... 24"));
        // Bytes that come in while the mixer restarts are dropped.
        session->recvFrameByte(0x01);
        session->recvFrameByte(0x20);
        QCOMPARE(session->framer().buffer().size(), 2);
        // At 24999 ms the frames sent are still only prepare, the MCU's begin and its 3 blocks.
        now = start + 24999;
        pass();
        QCOMPARE(countdown->text(), QString("Device is rebooting now,wait... 1"));
        // Nothing of the KEY target goes out before the full 25 seconds.
        QCOMPARE(updateFrames(emu->frames("tcp")).size(), 2 + imageBlocks[0]);
        // At exactly 25000 ms the wait ends and KEY's begin follows as the sixth update frame.
        now = start + 25000;
        QTRY_VERIFY_WITH_TIMEOUT(!countdown->isVisible(), kHangGuardMs);
        QTRY_COMPARE_WITH_TIMEOUT(updateFrames(emu->frames("tcp")).value(2 + imageBlocks[0]),
                                  QByteArray::fromHex(beginHex[1]), kHangGuardMs);
        QCOMPARE(session->curTarget, 1);
        QCOMPARE(litLamp(), 1);
        // KEY's pause after its last block shows no countdown.
        QTRY_COMPARE_WITH_TIMEOUT(child<QProgressBar>("pbar")->value(), 1, kHangGuardMs);
        pass();
        QVERIFY(!countdown->isVisible());
    }

    // The states are compared as ints. In these rows 2 marks the failed target and 1 a target that
    // finished, matching the Failed state that strayResultsAreIgnored sees after a not-ready
    // answer.
    void failures_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QStringList>("fault");
        QTest::addColumn<QList<int>>("states");
        QTest::addColumn<QList<int>>("beginsSent");
        QTest::addColumn<bool>("countdown");
        QTest::addColumn<bool>("linkLost");
        // A failed MCU brings no reboot wait and hence no countdown, yet the other three targets
        // are still begun and finish.
        QTest::newRow("MCU not ready")
            << "tcp" << QStringList({"--not-ready", "0"}) << QList<int>({2, 1, 1, 1})
            << QList<int>({0, 1, 2, 3}) << false << false;
        QTest::newRow("DSP1 block fails")
            << "tcp" << QStringList({"--fail-block", "2:1"}) << QList<int>({1, 1, 2, 1})
            << QList<int>({0, 1, 2, 3}) << true << false;
        QTest::newRow("DSP2 fails last")
            << "tcp" << QStringList({"--fail-block", "3:0"}) << QList<int>({1, 1, 1, 2})
            << QList<int>({0, 1, 2, 3}) << true << false;
        // The MCU has 3 blocks: the 4th accepted block is KEY's first.
        QTest::newRow("link drops in KEY")
            << "tcp" << QStringList({"--drop-after-blocks", "4"}) << QList<int>({1, 2, 2, 2})
            << QList<int>({0, 1}) << true << true;
        QTest::newRow("serial: DSP1 block fails")
            << "serial" << QStringList({"--fail-block", "2:1"}) << QList<int>({1, 1, 2, 1})
            << QList<int>({0, 1, 2, 3}) << true << false;
    }
    // Each row has the emulator fail one step and checks the outcome.
    void failures() {
        QFETCH(QString, link);
        QFETCH(QStringList, fault);
        QFETCH(QList<int>, states);
        QFETCH(QList<int>, beginsSent);
        QFETCH(bool, countdown);
        QFETCH(bool, linkLost);
        loadImages();
        QVERIFY(connectTo(link, fault));
        QTRY_COMPARE_WITH_TIMEOUT(presetDialog->listsLoaded, 1, kHangGuardMs);
        makeWindow();
        QSignalSpy finished(window.get(), &TFirmwareWindow::updateFinished);
        QSignalSpy down(session.get(), &MixerSession::linkDown);
        runClockFast();
        startSampling();
        dialogs->queueConfirm(true);
        window->btnTotalClick();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kHangGuardMs);
        // false means at least one target failed.
        QCOMPARE(finished.first().first().toBool(), false);
        for (int t = 0; t < 4; ++t)
            QCOMPARE(int(window->targetState(t)), states[t]);
        // Whatever failed, the update never claims to be complete.
        QCOMPARE(status(), QString("Fail to Program!"));
        // A countdown appears only in rows where the MCU finished, since it follows the MCU's
        // update.
        QCOMPARE(!countdownTexts.isEmpty(), countdown);
        QCOMPARE(down.size() > 0, linkLost);
        QVERIFY(!session->firmwareUpdateRunning());

        QList<int> begins;
        int prepares = 0;
        for (const QByteArray& f : updateFrames(emu->frames(link))) {
            // Exactly one prepare: a failure does not start the sequence over.
            if (frameCode(f) == 0xF8) ++prepares;
            if (frameCode(f) == 0xFA || frameCode(f) == 0xF0)
                begins << static_cast<unsigned char>(f[9]);
        }
        QCOMPARE(prepares, 1);
        QCOMPARE(begins, beginsSent);
    }

    void refusedStart_data() {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("link");
        QTest::addColumn<int>("missing");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("declined") << false << true << -1 << QStringList();
        QTest::newRow("no link") << true << false << -1
                                 << QStringList({"Please connect the remote device first!"});
        QTest::newRow("KEY file missing")
            << true << true << 1
            << QStringList(
                   {"Please check the firware of PK4471203301,We found the file has lost!"});
        QTest::newRow("DSP2 file missing")
            << true << true << 3
            << QStringList(
                   {"Please check the firware of PE4471203303,We found the file has lost!"});
    }
    // Each refusal must leave everything as it was: no run, no lamp, curTarget untouched and
    // nothing sent.
    void refusedStart() {
        QFETCH(bool, confirm);
        QFETCH(bool, link);
        QFETCH(int, missing);
        QFETCH(QStringList, messages);
        loadImages(missing);
        if (link) {
            QVERIFY(connectTo("tcp", {}));
            QTRY_COMPARE_WITH_TIMEOUT(presetDialog->listsLoaded, 1, kHangGuardMs);
        }
        makeWindow();
        // A value other than 0 makes it visible if a refused start resets curTarget.
        session->curTarget = 2;
        dialogs->queueConfirm(confirm);
        window->btnTotalClick();
        QCOMPARE(dialogs->messages(), messages);
        QVERIFY(!window->isRunning());
        QVERIFY(!session->firmwareUpdateRunning());
        // startAllowed stays false after a refused start.
        QVERIFY(!data->startAllowed);
        QCOMPARE(session->curTarget, 2);
        QCOMPARE(litLamp(), -1);
        if (link) {
            // Whatever went out before is logged once a probe sent after it is.
            const qsizetype probes = withCode(emu->frames("tcp"), 0xF9).size();
            MixerCommands::sendProbe(session->client());
            QTRY_COMPARE_WITH_TIMEOUT(withCode(emu->frames("tcp"), 0xF9).size(), probes + 1,
                                      kHangGuardMs);
            // Not one prepare, begin or block frame reached the emulator.
            QVERIFY(updateFrames(emu->frames("tcp")).isEmpty());
        }
    }

    // Two confirmations are queued, but only one may be used while the update runs.
    void secondClickWhileRunningIsRefused() {
        loadImages();
        QVERIFY(connectTo("tcp", {}));
        QTRY_COMPARE_WITH_TIMEOUT(presetDialog->listsLoaded, 1, kHangGuardMs);
        makeWindow();
        QSignalSpy finished(window.get(), &TFirmwareWindow::updateFinished);
        dialogs->queueConfirm(true);
        dialogs->queueConfirm(true);
        window->btnTotalClick();
        // Held in the MCU's reboot wait (the clock stands still).
        QTRY_VERIFY_WITH_TIMEOUT(child<QLabel>("txtSLB")->isVisible(), kHangGuardMs);
        QTest::mouseClick(child<QWidget>("btnTotal"), Qt::LeftButton);
        // The second click did not open a confirmation: the log still holds one entry.
        QCOMPARE(dialogs->log().size(), 1);
        // The update is still held on the MCU, since the clock has not moved.
        QCOMPARE(session->curTarget, 0);
        runClockFast();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kHangGuardMs);
        QCOMPARE(finished.first().first().toBool(), true);
        int prepares = 0;
        for (const QByteArray& f : updateFrames(emu->frames("tcp")))
            prepares += frameCode(f) == 0xF8 ? 1 : 0;
        QCOMPARE(prepares, 1);
        // Once finished, a new click asks again.
        dialogs->queueConfirm(false);
        window->btnTotalClick();
        QCOMPARE(dialogs->log().size(), 2);
    }

    // The window closed in the middle of a target and opened again: the old
    // update has ended, so the new one begins on a quiet wire, with no
    // block of the old stream between or after its prepare and begin.
    void closedMidTargetThenStartedAgain() {
        // The emulator's delay keeps the first update in the middle of the MCU's blocks when the
        // window is closed.
        loadImages();
        QVERIFY(connectTo("tcp", {"--delay-ms", "60"}));
        QTRY_COMPARE_WITH_TIMEOUT(presetDialog->listsLoaded, 1, kHangGuardMs);
        makeWindow();
        dialogs->queueConfirm(true);
        window->btnTotalClick();
        // Close only once at least one MCU block frame has been seen.
        QTRY_VERIFY_WITH_TIMEOUT(!withCode(emu->frames("tcp"), 0xFB).isEmpty(), kHangGuardMs);
        window->close();
        // Closing the window ends the session's update at once, before the window object is
        // destroyed.
        QVERIFY(!session->firmwareUpdateRunning());
        window.reset();
        makeWindow();
        dialogs->queueConfirm(true);
        window->btnTotalClick();
        QVERIFY(window->isRunning());
        // The MCU is done when the reboot wait begins (the clock stands still).
        QTRY_VERIFY_WITH_TIMEOUT(child<QLabel>("txtSLB")->isVisible(), kHangGuardMs);
        // Leave time for any late frames of the first stream to be logged before checking.
        QTest::qWait(300);
        const QList<QByteArray> frames = updateFrames(emu->frames("tcp"));
        // The first prepare sits at index 0, so a later one marks the second run.
        const qsizetype secondPrepare = frames.lastIndexOf(QByteArray::fromHex(prepareHex));
        QVERIFY(secondPrepare > 0);
        QList<QByteArray> expected = {QByteArray::fromHex(prepareHex),
                                      QByteArray::fromHex(beginHex[0])};
        for (int b = 0; b < imageBlocks[0]; ++b)
            expected << blockFrame(0, b, padded[0]);
        // From the second prepare on, only the new run's frames appear.
        QCOMPARE(frames.mid(secondPrepare), expected);
        // The MCU stays Pending during its reboot wait, and no status text is shown yet.
        QCOMPARE(window->targetState(0), TFirmwareWindow::Pending);
        QCOMPARE(status(), QString());
    }

    // Not a check: saves a picture of the window part-way through an update
    // when TOVARK_SCREENSHOT names a file.
    void screenshot() {
        // The check is skipped unless the variable is set.
        const QString path = qEnvironmentVariable("TOVARK_SCREENSHOT");
        if (path.isEmpty()) QSKIP("TOVARK_SCREENSHOT not set");
        loadImages();
        // A longer emulator delay keeps the update on DSP1's second block long enough to catch it.
        QVERIFY(connectTo("tcp", {"--delay-ms", "300"}));
        QTRY_COMPARE_WITH_TIMEOUT(presetDialog->listsLoaded, 1, kHangGuardMs);
        makeWindow();
        runClockFast();
        dialogs->queueConfirm(true);
        window->btnTotalClick();
        QTRY_VERIFY_WITH_TIMEOUT(
            session->curTarget == 2 && child<QProgressBar>("pbar")->value() == 2, kHangGuardMs);
        // A short wait lets the window repaint before it is grabbed.
        QTest::qWait(50);
        QVERIFY(window->grab().save(path));
    }

    // After the prepare and the MCU's begin, the test itself sends the results and progress as
    // window messages.
    void strayResultsAreIgnored() {
        loadImages();
        QVERIFY(connectTo("tcp", {"--silent"}));
        makeWindow();
        dialogs->queueConfirm(true);
        window->btnTotalClick();
        QTRY_COMPARE_WITH_TIMEOUT(updateFrames(emu->frames("tcp")).size(), 2, kHangGuardMs);
        auto send = [](int target, int result) {
            QVERIFY(platform::sendWindowMessage(FIRMWARE_WINDOW_CLASS, WM_FIRMWARE_RESULT,
                                                quintptr(target), result));
        };
        // A result for a target that is not being updated.
        send(2, FW_RESULT_DONE);
        QCOMPARE(session->curTarget, 0);
        QCOMPARE(window->targetState(2), TFirmwareWindow::Pending);
        QCOMPARE(status(), QString());
        // Progress reaches the gauge.
        QVERIFY(platform::sendWindowMessage(FIRMWARE_WINDOW_CLASS, WM_MIXER_NOTIFY, 2,
                                            NOTIFY_FIRMWARE_PROGRESS));
        QCOMPARE(child<QProgressBar>("pbar")->value(), 2);
        // Not ready: the failure text replaces the not-ready text at once.
        send(0, FW_RESULT_NOT_READY);
        QCOMPARE(status(), QString("Fail to Program!"));
        // The target is decided: a later answer for it changes nothing.
        send(0, FW_RESULT_DONE);
        // The clock passes the 3-second pause after the MCU's not-ready result; KEY's begin then
        // becomes the third update frame.
        now += 3000;
        QTRY_COMPARE_WITH_TIMEOUT(session->curTarget, 1, kHangGuardMs);
        QCOMPARE(window->targetState(0), TFirmwareWindow::Failed);
        QCOMPARE(litLamp(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(updateFrames(emu->frames("tcp")).value(2),
                                  QByteArray::fromHex("0120030F00010001F0010001010140"),
                                  kHangGuardMs);
        // Closing the window in the middle ends the update for the session.
        QVERIFY(session->firmwareUpdateRunning());
        // Destroying the window mid-update stops the session's update.
        window.reset();
        QVERIFY(!session->firmwareUpdateRunning());
        // With the window gone no target is registered for the class, so the message cannot be
        // delivered.
        QVERIFY(!platform::sendWindowMessage(FIRMWARE_WINDOW_CLASS, WM_FIRMWARE_RESULT, 1, 1));
    }
};

// The window is a real widget, so a full application object is needed.
QTEST_MAIN(TestFirmwareWindow)
#include "tst_firmwarewindow_net.moc"
