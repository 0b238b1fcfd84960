// Loading the firmware files into 1024-block images.
#include "firmware/FirmwareImages.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <future>

namespace {

// Distinct content bytes (never 0xFF) and a recognisable two-byte trailer,
// so the fill and the dropped trailer both show.
QByteArray firmwareBytes(qint64 size) {
    // Each byte is its index mod 251, so content runs 0 to 250 and never reaches 0xFF; the last
    // two bytes are set to AB CD, which makes a kept trailer or a missing 0xFF fill easy to spot.
    QByteArray b(size, '\0');
    for (qint64 i = 0; i < size; ++i)
        b[i] = char(i % 251);
    if (size >= 2) {
        b[size - 2] = char(0xAB);
        b[size - 1] = char(0xCD);
    }
    return b;
}

// Writes the whole array or records a test failure, so a short write cannot pass unnoticed.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Puts the firmware file name for a target index inside the temporary folder.
QString idPath(const QTemporaryDir& dir, int target) {
    return dir.filePath(QString::fromLatin1(firmwareFileIds[target]));
}

} // namespace

// Each slot feeds files of chosen sizes to FirmwareImages and checks the bytes kept, the block
// counts and the file states.
class TestFirmwareImages : public QObject {
    Q_OBJECT
private slots:
    void padsToWholeBlocks_data();
    void padsToWholeBlocks();
    void refusedFilesLeaveTargetUntouched_data();
    void refusedFilesLeaveTargetUntouched();
    void stopsAtFirstMissingTarget();
    void loadsAllOnWorkerThread();
    void lcdImageReadsWholeBlocks();
};

// Rows follow from a file size: the two trailing bytes are dropped, the rest is rounded up to
// whole 1024-byte blocks, and 0xFF fills up to that block end. For example, 1027 bytes keep 1025,
// take 2 blocks and are filled from 1025 up to 2048.
void TestFirmwareImages::padsToWholeBlocks_data() {
    QTest::addColumn<qint64>("fileSize");
    QTest::addColumn<int>("loaded"); // bytes kept from the file
    QTest::addColumn<int>("blocks");
    QTest::addColumn<int>("fillEnd"); // 0xFF from `loaded` up to here
    QTest::newRow("2 bytes: nothing but the trailer") << qint64(2) << 0 << 0 << 0;
    QTest::newRow("1026: one block, no fill") << qint64(1026) << 1024 << 1 << 1024;
    QTest::newRow("1027: two blocks, filled") << qint64(1027) << 1025 << 2 << 2048;
    QTest::newRow("3: one byte, filled") << qint64(3) << 1 << 1 << 1024;
    QTest::newRow("1 MiB + 2: full image") << qint64(1048578) << 1048576 << 1024 << 1048576;
}

void TestFirmwareImages::padsToWholeBlocks() {
    QFETCH(qint64, fileSize);
    QFETCH(int, loaded);
    QFETCH(int, blocks);
    QFETCH(int, fillEnd);
    QTemporaryDir dir;
    const QByteArray file = firmwareBytes(fileSize);
    writeFile(idPath(dir, FT_DSP1), file);

    FirmwareImages fw;
    QVERIFY(fw.loadFirmwareFile(dir.path(), FT_DSP1));
    QCOMPARE(fw.fileState(FT_DSP1), FirmwareFileState::Loaded);
    QCOMPARE(fw.blocks(FT_DSP1), blocks);
    QCOMPARE(fw.blockCount()[FT_DSP1], blocks);
    QCOMPARE(fw.firmwareFile(FT_DSP1), file.left(loaded));

    // The image holds three zones in order: the file bytes, the 0xFF fill up to the block end,
    // then zeros to FIRMWARE_IMAGE_SIZE.
    const std::uint8_t* img = fw.image(FT_DSP1);
    QVERIFY(std::equal(img, img + loaded, reinterpret_cast<const std::uint8_t*>(file.constData())));
    for (int i = loaded; i < fillEnd; ++i)
        QVERIFY2(img[i] == 0xFF, qPrintable(QString::number(i)));
    for (int i = fillEnd; i < FIRMWARE_IMAGE_SIZE; ++i)
        QVERIFY2(img[i] == 0, qPrintable(QString::number(i)));
    // Loading one target leaves the LCD block count at zero.
    QCOMPARE(fw.blockCount()[FT_LCD], 0);
    // The last block is always a full 1024 bytes and starts with the file's tail; for 1027 bytes
    // that is block 1, whose first byte is file byte 1024. With no blocks, as in the 2-byte row,
    // there is nothing to check.
    if (blocks > 0) {
        const QByteArray last = fw.firmwareBlock(FT_DSP1, blocks - 1);
        QCOMPARE(last.size(), 1024);
        QCOMPARE(last.left(loaded - (blocks - 1) * 1024),
                 file.mid((blocks - 1) * 1024, loaded - (blocks - 1) * 1024));
    }
}

// A file of 0 or 1 byte holds no more than the trailer and counts as Missing; one byte past 1 MiB
// plus the trailer is Unreadable.
void TestFirmwareImages::refusedFilesLeaveTargetUntouched_data() {
    QTest::addColumn<qint64>("fileSize"); // -1: no file at all
    QTest::addColumn<FirmwareFileState>("state");
    QTest::newRow("missing") << qint64(-1) << FirmwareFileState::Missing;
    QTest::newRow("empty") << qint64(0) << FirmwareFileState::Missing;
    QTest::newRow("1 byte") << qint64(1) << FirmwareFileState::Missing;
    QTest::newRow("1 MiB + 3") << qint64(1048579) << FirmwareFileState::Unreadable;
}

void TestFirmwareImages::refusedFilesLeaveTargetUntouched() {
    QFETCH(qint64, fileSize);
    QFETCH(FirmwareFileState, state);
    QTemporaryDir dir;
    if (fileSize >= 0) writeFile(idPath(dir, FT_MCU), firmwareBytes(fileSize));

    FirmwareImages fw;
    // A refused file leaves the image all zeros, with no blocks and no kept bytes.
    QVERIFY(!fw.loadFirmwareFile(dir.path(), FT_MCU));
    QCOMPARE(fw.fileState(FT_MCU), state);
    QCOMPARE(fw.blocks(FT_MCU), 0);
    QVERIFY(fw.firmwareFile(FT_MCU).isEmpty());
    const std::uint8_t* img = fw.image(FT_MCU);
    QVERIFY(std::all_of(img, img + FIRMWARE_IMAGE_SIZE, [](std::uint8_t b) { return b == 0; }));

    // Loading all stops on this target, so the first missing index is 0.
    QVERIFY(!fw.loadAllFirmware(dir.path()));
    QCOMPARE(fw.firstMissing(), 0);
    QVERIFY(!fw.isPresent(FT_MCU));
}

void TestFirmwareImages::stopsAtFirstMissingTarget() {
    QTemporaryDir dir;
    // Every target after the key file exists, yet loading stops at the missing key file. 3000
    // bytes keep 2998, which is 3 blocks.
    writeFile(idPath(dir, FT_MCU), firmwareBytes(3000));
    writeFile(idPath(dir, FT_DSP1), firmwareBytes(3000));
    writeFile(idPath(dir, FT_DSP2), firmwareBytes(3000));

    FirmwareImages fw;
    QVERIFY(!fw.loadAllFirmware(dir.path()));
    QCOMPARE(fw.firmwarePresent(), (std::array<std::uint8_t, 4>{1, 0, 0, 0}));
    QCOMPARE(fw.blockCount(), (std::array<std::int32_t, 5>{3, 0, 0, 0, 0}));
    QCOMPARE(fw.fileState(FT_KEY), FirmwareFileState::Missing);
    // The DSP1 file exists but is never read, because loading ended at the key.
    QCOMPARE(fw.fileState(FT_DSP1), FirmwareFileState::NotLoaded);
    QCOMPARE(fw.firstMissing(), int(FT_KEY));
    QVERIFY(!fw.allPresent());
    // Index 4 is refused as a firmware file, and it gives no blocks.
    QVERIFY(!fw.loadFirmwareFile(dir.path(), 4));
    QVERIFY(fw.firmwareBlock(4, 0).isEmpty());
}

void TestFirmwareImages::loadsAllOnWorkerThread() {
    QTemporaryDir dir;
    // Block counts: 2048 bytes give 2, 1024 give 1, 4998 give 5, and 0 give 0. A target with zero
    // blocks still counts as present.
    const qint64 sizes[4] = {2050, 1026, 5000, 2};
    for (int t = 0; t < 4; ++t)
        writeFile(idPath(dir, t), firmwareBytes(sizes[t]));

    // loadFirmwareImages runs on a separate thread and hands its result back through the future.
    std::unique_ptr<FirmwareImages> fw =
        std::async(std::launch::async, loadFirmwareImages, dir.path()).get();
    QVERIFY(fw);
    QVERIFY(fw->allPresent());
    QCOMPARE(fw->firstMissing(), -1);
    QCOMPARE(fw->blockCount(), (std::array<std::int32_t, 5>{2, 1, 5, 0, 0}));
}

void TestFirmwareImages::lcdImageReadsWholeBlocks() {
    QTemporaryDir dir;
    // LCD images use 3072-byte blocks. This file gives two full blocks and a 100-byte tail; the
    // other file has 251 blocks.
    const QByteArray file = firmwareBytes(2 * 3072 + 100);
    writeFile(dir.filePath("PG44712033043"), file); // image 2
    writeFile(dir.filePath("PG44712033045"), QByteArray(251 * 3072, '\x11'));

    FirmwareImages fw;
    // The call returns true when the image is not taken (no file, or too many blocks) and false
    // when it loads.
    QVERIFY(fw.loadLcdImage(dir.path(), 0)); // no file: lost
    QCOMPARE(fw.lcdBlock(0, 0), QByteArray(3072, '\0'));
    QVERIFY(!fw.loadLcdImage(dir.path(), 2));
    QCOMPARE(fw.lcdBlock(2, 0) + fw.lcdBlock(2, 1), file.left(6144));
    // The 100-byte tail that does not fill a block is not kept, so block 2 stays zero.
    QCOMPARE(fw.lcdBlock(2, 2), QByteArray(3072, '\0'));
    // Index 250 is past the last block, so an image holds at most 250 blocks, and 251 are refused.
    QVERIFY(fw.lcdBlock(2, 250).isEmpty());
    // More blocks than the image holds: refused, not cut.
    QVERIFY(fw.loadLcdImage(dir.path(), 4));
    QCOMPARE(fw.lcdBlock(4, 0), QByteArray(3072, '\0'));
}

QTEST_GUILESS_MAIN(TestFirmwareImages)
#include "tst_firmwareimages.moc"
