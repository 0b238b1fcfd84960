// Frame builders and send operations against the bytes of the command table.
#include "protocol/MixerCommands.h"
#include "protocol/MixerFrame.h"
#include "support/FakeClient.h"
#include "support/FakeDebugSink.h"
#include "support/FrameSamples.h"

#include <QElapsedTimer>
#include <QtTest>

namespace {

// At offset j of block k the byte is (7j + k) & 0xFF, because k × 1024 × 7 is a multiple of 256;
// blocks differ unless their indexes differ by a multiple of 256, so a block read from the wrong
// offset is caught.
QByteArray image1MiB() {
    QByteArray img(1048576, '\0');
    for (int i = 0; i < img.size(); ++i)
        img[i] = static_cast<char>((i * 7 + i / 1024) & 0xFF);
    return img;
}

} // namespace

class TestFrames : public QObject {
    Q_OBJECT

private slots:
    void fixedFrames_data();
    void fixedFrames();
    void savePresetNameCopiesSlotName();
    void loadPresetKeepsStoredBytes();
    void restoreBlockChangesOnlyCode();
    void firmwareBlock();
    void lcdBlock();

    void nothingSentWithoutLink();
    void storedFrameSendersGuardIndexes();
    void loadPresetRefusesOtherType();
    void firmwareBlockEndAndSerialPause();
    void defaultSerialPauseReallyWaits();
    void lcdEndOfImage();
    void debugTexts();
};

void TestFrames::fixedFrames_data() {
    QTest::addColumn<QByteArray>("built");
    QTest::addColumn<QByteArray>("expected");

    // Arguments show up on the wire one higher where noted: list type 3 goes out as 0x04 at offset
    // 9, list type 0 as 0x01.
    QTest::newRow("list request Scene")
        << buildListRequest(3) << hexBytes("01 20 03 0B 00 01 00 01 18 04 40");
    QTest::newRow("list request DSP Channel")
        << buildListRequest(0) << hexBytes("01 20 03 0B 00 01 00 01 18 01 40");
    // The type rises by one (2 → 0x03) while the slot index stays as given (5 → 0x05).
    QTest::newRow("delete carries 0-based index")
        << buildDeletePreset(2, 5) << hexBytes("01 20 03 0C 00 01 00 01 17 03 05 40");
    // Upload raises both: type 2 → 0x03, index 5 → 0x06.
    QTest::newRow("upload carries index + 1")
        << buildUploadPreset(2, 5) << hexBytes("01 20 03 0C 00 01 00 01 32 03 06 40");
    QTest::newRow("backup request")
        << buildBackupRequest() << hexBytes("01 20 03 0B 00 01 00 01 2F 00 40");
    QTest::newRow("probe") << buildProbe() << hexBytes("01 20 03 0B 00 01 00 01 F9 01 40");
    // The dsp index plus 2 goes at offset 9: DSP1 (0) → 0x02, DSP2 (1) → 0x03.
    QTest::newRow("DSP1 read") << buildDspRead(0)
                               << hexBytes("01 20 03 0F 00 01 00 01 F2 02 01 01 01 01 40");
    QTest::newRow("DSP2 read") << buildDspRead(1)
                               << hexBytes("01 20 03 0F 00 01 00 01 F2 03 01 01 01 01 40");
    QTest::newRow("prepare update")
        << buildPrepareUpdate() << hexBytes("01 20 03 0B 00 01 00 01 F8 00 40");
    // The block count follows the target big-endian, 300 → 01 2C; target 0 uses 0xFA, targets 1, 3
    // and 4 use 0xF0.
    QTest::newRow("MCU begin uses 0xFA, 300 blocks")
        << buildUpdateBegin(0, 300) << hexBytes("01 20 03 0F 00 01 00 01 FA 00 01 2C 01 01 40");
    QTest::newRow("KEY begin uses 0xF0")
        << buildUpdateBegin(1, 5) << hexBytes("01 20 03 0F 00 01 00 01 F0 01 00 05 01 01 40");
    QTest::newRow("DSP2 begin") << buildUpdateBegin(3, 1024)
                                << hexBytes("01 20 03 0F 00 01 00 01 F0 03 04 00 01 01 40");
    // With a count of 0 the LCD begin carries 00 00 and puts 0x15 in its last payload byte where
    // the others have 01.
    QTest::newRow("LCD begin: 21 images")
        << buildUpdateBegin(4, 0) << hexBytes("01 20 03 0F 00 01 00 01 F0 04 00 00 01 15 40");
    // At 10 bytes (0x0A) this is the shortest frame built here: header, code and end byte only.
    QTest::newRow("version query has no payload")
        << buildVersionQuery() << hexBytes("01 20 03 0A 00 01 00 01 2C 40");
}

void TestFrames::fixedFrames() {
    QFETCH(QByteArray, built);
    QFETCH(QByteArray, expected);
    // Comparing hex text makes a mismatch print readable byte lists instead of raw data.
    QCOMPARE(built.toHex(' '), expected.toHex(' '));
}

// The name field is 16 bytes, so the frame is 29 (0x1D) long: 12 header bytes, the name and the
// end byte; the type rises by one (2 → 0x03) and slot 103 shows as 0x67.
void TestFrames::savePresetNameCopiesSlotName() {
    // DFX slot 103, DFX2: index at 11, target + 1 at 10.
    QCOMPARE(buildSavePresetName(2, 103, 1, "ABCDEFGHIJKLMNOP").toHex(' '),
             hexBytes("01 20 03 1D 00 01 00 01 16 03 02 67"
                      " 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 40")
                 .toHex(' '));
    // No such slot: the name stays zero.
    QCOMPARE(buildSavePresetName(2, 104, 0, {}).toHex(' '),
             hexBytes("01 20 03 1D 00 01 00 01 16 03 01 68"
                      " 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 40")
                 .toHex(' '));
}

// The stored preset is copied whole, the code at offset 8 becomes 0x23 and, for a DSP Channel,
// offset 10 gets target + 1; the length byte is left alone.
void TestFrames::loadPresetKeepsStoredBytes() {
    // A DSP Channel preset as the mixer sent it: 70 bytes, code 0x32.
    QByteArray dsp = sampleFrame(0x32, 70, 1, 9, 0x5A);
    QByteArray expected = dsp;
    expected[8] = 0x23;
    expected[10] = 0x06; // target 5 + 1
    QCOMPARE(buildLoadPreset(0, 5, dsp), expected);

    // A Scene keeps byte 10 and its length byte 0xD9.
    QByteArray scene = sampleFrame(0x32, 4569, 4, 9, 0x5A);
    // 4569 is 0x11D9, so the stored length byte already holds its low byte 0xD9 and is kept as it
    // is.
    QCOMPARE(static_cast<unsigned char>(scene[3]), 0xD9u);
    expected = scene;
    expected[8] = 0x23;
    QCOMPARE(buildLoadPreset(3, 5, scene), expected);

    // Only the first presetFrameLen bytes go.
    QCOMPARE(buildLoadPreset(1, 0, QByteArray(100, 'x')).size(), 44);
    // One byte short of the 4569 a Scene needs gives an empty result rather than a partial frame.
    QVERIFY(buildLoadPreset(3, 0, QByteArray(4568, 'x')).isEmpty());
    // Type 4 lies past the preset types used here, so even a full Scene buffer builds nothing.
    QVERIFY(buildLoadPreset(4, 0, scene).isEmpty());
}

void TestFrames::restoreBlockChangesOnlyCode() {
    const QByteArray stored = sampleFrame(0x2F, 2892, 1, 25, 0x33);
    const QByteArray block = buildRestoreBlock(stored);
    // The restore block keeps the stored size; only the code at offset 8 changes, 0x2F → 0x31.
    QCOMPARE(block.size(), 2892);
    for (int i = 0; i < block.size(); ++i) {
        if (i == 8)
            QCOMPARE(static_cast<unsigned char>(block[i]), 0x31u);
        else
            QCOMPARE(block[i], stored[i]);
    }
    // 0x4C is the low byte of 2892 (0x0B4C), carried over unchanged from the stored frame.
    QCOMPARE(static_cast<unsigned char>(block[3]), 0x4Cu);
}

void TestFrames::firmwareBlock() {
    const QByteArray img = image1MiB();
    const auto* data = reinterpret_cast<const unsigned char*>(img.constData());
    // Block 258 of target 2 reads from 258 × 1024 = 264192; the frame is 12 header bytes, 1024
    // data bytes and 4 trailing bytes, 1040 in all.
    const QByteArray f = buildFirmwareBlock(258, 2, data, size_t(img.size()));
    QCOMPARE(f.size(), 1040);
    // Offset 9 holds the target, offsets 10–11 the block number big-endian (258 → 01 02); 0x10 is
    // the low byte of 1040 (0x410).
    QCOMPARE(f.left(12).toHex(' '), hexBytes("01 20 03 10 00 01 00 01 F1 02 01 02").toHex(' '));
    QCOMPARE(f.mid(12, 1024), img.mid(264192, 1024));
    QCOMPARE(f.mid(1036).toHex(' '), hexBytes("00 00 00 40").toHex(' '));

    // The MCU uses 0xFB.
    QCOMPARE(static_cast<unsigned char>(buildFirmwareBlock(0, 0, data, size_t(img.size()))[8]),
             0xFBu);
    // A block beyond a short image is sent as zeros, never read past its end.
    const QByteArray past = buildFirmwareBlock(3, 1, data, 2048 + 10);
    QCOMPARE(past.mid(12, 1024), QByteArray(1024, '\0'));
    // Block 2 starts at 2048 with only 10 image bytes left: those are copied and the other 1014
    // are zeros.
    const QByteArray partial = buildFirmwareBlock(2, 1, data, 2048 + 10);
    QCOMPARE(partial.mid(12, 10), img.mid(2048, 10));
    QCOMPARE(partial.mid(22, 1014), QByteArray(1014, '\0'));
}

void TestFrames::lcdBlock() {
    QByteArray blockBytes(3072, '\0');
    for (int i = 0; i < blockBytes.size(); ++i)
        blockBytes[i] = static_cast<char>(i % 251);
    // Block 249 of image 20: 3072 data bytes make a 3088-byte frame, the image shows as 0x14 at
    // offset 9 and the block as 00 F9.
    const QByteArray f = buildLcdBlock(249, 20, blockBytes);
    QCOMPARE(f.size(), 3088);
    // 0xF0, although 3088 & 0xFF would be 0x10.
    QCOMPARE(f.left(12).toHex(' '), hexBytes("01 20 03 F0 00 01 00 01 F1 14 00 F9").toHex(' '));
    QCOMPARE(f.mid(12, 3072), blockBytes);
    QCOMPARE(f.mid(3084).toHex(' '), hexBytes("00 00 00 40").toHex(' '));
}

void TestFrames::nothingSentWithoutLink() {
    const QByteArray img = image1MiB();
    // Every sender gets data that would build a frame, so the absent or disconnected client is the
    // only reason nothing goes out.
    FirmwareSource fw;
    fw.images[1] = img;
    fw.blockCount = {1024, 1024, 1024, 1024, 0};
    const QByteArray scenes(24 * 4612, '\x22');
    const QByteArray dsp(2 * 2892, '\x22');
    const QByteArray dfx(2 * 2300, '\x22');
    const QByteArray geq(3276, '\x22');
    const QByteArray preset = sampleFrame(0x32, 70, 1);

    FakeClient disconnected(false);
    // The loop runs once with no client at all and once with one that reports no connection; both
    // must stay silent.
    for (Client* c : {static_cast<Client*>(nullptr), static_cast<Client*>(&disconnected)}) {
        MixerCommands cmd;
        // Pauses are counted too: a firmware send may not pause when nothing can be written.
        int pauses = 0;
        cmd.setBlockPause([&](int) { ++pauses; });
        cmd.setClient(c);
        cmd.sendSavePresetName(0, 0, 0, "name");
        cmd.sendDeletePreset(0, 0);
        cmd.sendUploadPreset(0, 0);
        cmd.sendListRequest(0);
        cmd.sendLoadPreset(0, 0, preset, 0);
        cmd.sendDspRead(0);
        cmd.sendPrepareUpdate();
        cmd.sendUpdateBegin(1, fw.blockCount);
        cmd.sendFirmwareBlock(0, 1, fw);
        cmd.sendFirmwareBlock(2000, 1, fw); // would be END_OF_IMAGE
        cmd.sendLcdBlock(0, 0, {});
        cmd.sendVersionQuery();
        MixerCommands::sendBackupRequest(c);
        MixerCommands::sendRestoreScene(c, 0, scenes);
        MixerCommands::sendRestoreDspChannel(c, 0, dsp);
        MixerCommands::sendRestoreDfx(c, 0, dfx);
        MixerCommands::sendRestoreGeq(c, geq);
        MixerCommands::sendCurrentScene(c, scenes.left(4612));
        MixerCommands::sendProbe(c);
        QCOMPARE(pauses, 0);
    }
    // Only the disconnected fake can record writes; the null client has nowhere to put them.
    QVERIFY(disconnected.writes.isEmpty());
}

void TestFrames::storedFrameSendersGuardIndexes() {
    // 24 stored scenes, each marked by its packet byte.
    QByteArray scenes;
    for (int p = 1; p <= 24; ++p)
        scenes += sampleFrame(0x2F, 4612, 4, static_cast<uint8_t>(p));
    const QByteArray dsp = sampleFrame(0x2F, 2892, 1, 25) + sampleFrame(0x2F, 2892, 1, 26);
    const QByteArray dfx = sampleFrame(0x2F, 2300, 3, 27) + sampleFrame(0x2F, 2300, 3, 28);

    FakeClient c;
    // Scenes run 0 to 23 over 24 stored packets, so -1 and 24 send nothing.
    MixerCommands::sendRestoreScene(&c, -1, scenes);
    MixerCommands::sendRestoreScene(&c, 24, scenes);
    // The DSP Channel and DFX stores hold two blocks each, so 2 and -1 are out of range.
    MixerCommands::sendRestoreDspChannel(&c, 2, dsp);
    MixerCommands::sendRestoreDfx(&c, -1, dfx);
    // A store shorter than its blocks (nothing to read from) sends nothing.
    MixerCommands::sendRestoreScene(&c, 23, scenes.left(23 * 4612));
    // The GEQ store needs 3276 bytes; 100 are not enough.
    MixerCommands::sendRestoreGeq(&c, QByteArray(100, 'x'));
    QVERIFY(c.writes.isEmpty());

    // Scene 23 reads from offset 23 × 4612, the 24th packet, whose marker 0x18 (24) shows at
    // offset 10 of the write.
    MixerCommands::sendRestoreScene(&c, 23, scenes);
    MixerCommands::sendRestoreDspChannel(&c, 1, dsp);
    MixerCommands::sendRestoreDfx(&c, 0, dfx);
    QCOMPARE(c.writes.size(), 3);
    QCOMPARE(c.writes[0].size(), 4612);
    // Offset 8 carries the restore code 0x31 and offset 3 the low byte of 4612 (0x1204).
    QCOMPARE(c.writes[0].left(11).toHex(' '),
             hexBytes("01 20 03 04 00 01 00 01 31 04 18").toHex(' '));
    QCOMPARE(c.writes[1].size(), 2892);
    // DSP Channel 1 is the second stored packet, marker 26 (0x1A); 0x4C is the low byte of 2892.
    QCOMPARE(c.writes[1].left(11).toHex(' '),
             hexBytes("01 20 03 4C 00 01 00 01 31 01 1A").toHex(' '));
    QCOMPARE(c.writes[2].size(), 2300);
    // DFX 0 is the first DFX packet, marker 27 (0x1B); 0xFC is the low byte of 2300 (0x08FC).
    QCOMPARE(c.writes[2].left(11).toHex(' '),
             hexBytes("01 20 03 FC 00 01 00 01 31 03 1B").toHex(' '));

    // The dsp index of the read request is guarded too; the slot index may not
    // wrap onto another slot.
    MixerCommands cmd;
    FakeClient c2;
    cmd.setClient(&c2);
    // Only dsp indexes 0 and 1 are read.
    cmd.sendDspRead(2);
    cmd.sendDspRead(-1);
    // Delete 256 and upload 255, which would go out as 256 after its +1, both need more than one
    // byte.
    cmd.sendDeletePreset(0, 256);
    cmd.sendUploadPreset(0, 255);
    cmd.sendSavePresetName(0, -1, 0, {});
    // Updates take targets 0 to 4 and LCD blocks images 0 to 20, so target 5 and image 21 send
    // nothing.
    cmd.sendUpdateBegin(5, {1, 1, 1, 1, 0});
    cmd.sendFirmwareBlock(0, 5, FirmwareSource{});
    cmd.sendLcdBlock(0, 21, {});
    QVERIFY(c2.writes.isEmpty());
}

// The last argument is the type of the loaded preset; it must equal the requested type, and -1
// means nothing is loaded.
void TestFrames::loadPresetRefusesOtherType() {
    FakeClient c;
    MixerCommands cmd;
    cmd.setClient(&c);
    const QByteArray geq = sampleFrame(0x32, 44, 2);
    cmd.sendLoadPreset(3, 0, geq, 1);          // a GEQ is loaded, Scene asked
    cmd.sendLoadPreset(1, 0, geq, -1);         // nothing loaded
    cmd.sendLoadPreset(1, 0, geq.left(20), 1); // buffer too short
    QVERIFY(c.writes.isEmpty());
    // Requested and loaded types agree: the frame goes out with code 0x23, type 1 as 0x02 and
    // target 2 as 0x03.
    cmd.sendLoadPreset(1, 2, geq, 1);
    QCOMPARE(c.writes.size(), 1);
    QCOMPARE(c.writes[0].left(11).toHex(' '),
             hexBytes("01 20 03 2C 00 01 00 01 23 02 03").toHex(' '));
}

// The pause records how many writes had happened when it ran, which shows whether it came before
// or after the write.
void TestFrames::firmwareBlockEndAndSerialPause() {
    const QByteArray img = image1MiB();
    FirmwareSource fw;
    for (auto& v : fw.images)
        v = img;
    // Target 0 has 300 blocks, target 1 two, and targets 2 and 4 none.
    fw.blockCount = {300, 2, 0, 1024, 0};

    FakeClient c;
    FakeDebugSink debug;
    MixerCommands cmd;
    cmd.setClient(&c);
    QList<int> writesAtPause;
    cmd.setBlockPause([&](int ms) {
        QCOMPARE(ms, 100);
        writesAtPause.append(int(c.writes.size()));
    });

    // On link type 0 a full firmware block pauses 100 ms before its write.
    cmd.setLinkType(0);
    cmd.sendFirmwareBlock(258, 0, fw);
    QCOMPARE(writesAtPause, QList<int>{0}); // paused before the write
    QCOMPARE(c.writes.size(), 1);
    QCOMPARE(c.writes[0].size(), 1040);
    QCOMPARE(debug.lines(), QList<QByteArray>{"sleeop in 57600.......100 sleeop ..."});

    // The block count ends the image with the single byte 0x04; an image of
    // no blocks ends at once; neither pauses.
    cmd.sendFirmwareBlock(2, 1, fw);
    cmd.sendFirmwareBlock(0, 2, fw);
    cmd.sendFirmwareBlock(0, 4, fw); // the LCD count is 0
    QCOMPARE(c.writes.mid(1), (QList<QByteArray>{"\x04", "\x04", "\x04"}));
    // Still one pause: the three end bytes were written without pausing.
    QCOMPARE(writesAtPause.size(), 1);

    // No pause on TCP.
    cmd.setLinkType(1);
    // Link type 1 writes at once; block 1 of target 1 carries image bytes 1024 to 2047.
    cmd.sendFirmwareBlock(1, 1, fw);
    QCOMPARE(writesAtPause.size(), 1);
    QCOMPARE(c.writes.size(), 5);
    QCOMPARE(c.writes[4].mid(12, 1024), img.mid(1024, 1024));
}

// With no pause set, the default must really block: the timer checks that at least 100 ms passed
// across the call.
void TestFrames::defaultSerialPauseReallyWaits() {
    const QByteArray img(2048, 'x');
    FirmwareSource fw;
    fw.images[1] = img;
    // Target 1 has two blocks, so block 1 is a full frame and takes the pause, not the end byte.
    fw.blockCount = {0, 2, 0, 0, 0};
    FakeClient c;
    MixerCommands cmd;
    cmd.setClient(&c);
    cmd.setLinkType(0);
    QElapsedTimer t;
    t.start();
    cmd.sendFirmwareBlock(1, 1, fw);
    QVERIFY(t.elapsed() >= 100);
    QCOMPARE(c.writes.size(), 1);
}

void TestFrames::lcdEndOfImage() {
    FakeClient c;
    MixerCommands cmd;
    cmd.setClient(&c);
    int ends = 0;
    cmd.setLcdImageEndHandler([&] { ++ends; });
    cmd.setLinkType(0);
    // The pause fails the test if it runs, so LCD blocks must never pause, even on link type 0.
    cmd.setBlockPause([](int) { QFAIL("the LCD block does not pause"); });
    cmd.sendLcdBlock(249, 3, QByteArray(3072, 'L'));
    QCOMPARE(ends, 0);
    // Index 250 with no data writes only the end byte 0x04 and runs the end handler once.
    cmd.sendLcdBlock(250, 3, {});
    QCOMPARE(ends, 1);
    QCOMPARE(c.writes.size(), 2);
    QCOMPARE(c.writes[0].size(), 3088);
    QCOMPARE(c.writes[1], QByteArray("\x04"));
    // Connect comes back even when the link is gone.
    c.connected = false;
    cmd.sendLcdBlock(300, 0, {});
    QCOMPARE(ends, 2);
    // The write count stays at 2: the disconnected client received nothing, though the handler
    // ran.
    QCOMPARE(c.writes.size(), 2);
}

void TestFrames::debugTexts() {
    FakeDebugSink debug;
    // The fake client starts disconnected, so the first batch shows which senders log even when
    // nothing is sent.
    FakeClient c(false);
    MixerCommands cmd;
    cmd.setClient(&c);

    // Written whether or not the frame was sent.
    cmd.sendUploadPreset(3, 0);
    MixerCommands::sendBackupRequest(&c);
    // Loaded type 2 matches the request, so the frame is built and logged: a 25-byte (0x19) frame
    // with code 0x23 and target 0 + 1 at offset 10.
    cmd.sendLoadPreset(2, 0, sampleFrame(0x32, 25, 3, 1, 0x0A), 2);
    cmd.sendVersionQuery();
    // Written only when sent.
    cmd.sendDspRead(0);
    cmd.sendUpdateBegin(0, {300, 0, 0, 0, 0});
    MixerCommands::sendRestoreScene(&c, 0, QByteArray(24 * 4612, '\0'));
    QCOMPARE(debug.lines(), (QList<QByteArray>{
                                "load preset from device -- 01 20 03 0C 00 01 00 01 32 04 01 40",
                                "memory export -- 01 20 03 0B 00 01 00 01 2F 00 40",
                                "load preset from local---- -- 01 20 03 19 00 01 00 01 23 03 01"
                                " 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A 40",
                                "send cmd to read MCUVer  -- 01 20 03 0A 00 01 00 01 2C 40",
                            }));

    // Clearing the recorded lines lets the connected batch be checked on its own.
    debug.clear();
    c.connected = true;
    cmd.sendDspRead(1);
    cmd.sendUpdateBegin(0, {300, 0, 0, 0, 0});
    // Only now, with the client connected, does the scene restore write its line.
    MixerCommands::sendRestoreScene(&c, 0, QByteArray(24 * 4612, '\0'));
    QCOMPARE(debug.lines(),
             (QList<QByteArray>{
                 "\r\n SendData: 2  01 20 03 0F 00 01 00 01 F2 03 01 01 01 01 40 \r\n ",
                 "\r\n SendData: 0  01 20 03 0F 00 01 00 01 FA 00 01 2C 01 01 40 \r\n ",
                 "you has send memoryimport -sence now...",
             }));
}

QTEST_GUILESS_MAIN(TestFrames)
#include "tst_frames.moc"
