// The backup image, the backup run and the backup file.
#include "presets/BackupImage.h"

#include "platform/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray eptHeader("\x51\x31\x37\x4D\x65\x6D\x6F\x72\x79\x45\x78\x70\x6F\x72\x74\x2D", 16);

// Packet p of a backup as the mixer sends it: (type, length) by packet.
struct PacketShape {
    int type;
    int length;
};
// Packets 1 to 24 are type 4 at 4612 bytes, 25 and 26 type 1 at 2892, 27 and 28 type 3 at 2300, 29
// type 2 at 3276, and 30 type 5 at 4612. Together they make 110688 + 5784 + 4600 + 3276 + 4612 =
// 128960 bytes, which is the size of the image.
PacketShape shapeOf(int p) {
    if (p <= 24) return {4, 4612};
    if (p <= 26) return {1, 2892};
    if (p <= 28) return {3, 2300};
    if (p == 29) return {2, 3276};
    return {5, 4612};
}

// Builds a frame of exactly length bytes: a fixed nine-byte head with the low byte of the length
// at index 3 (4612 gives 0x04), the type at index 9, the packet number at index 10, a seeded fill,
// and a last byte of 0x40.
QByteArray backupFrame(int type, int packet, int length, int seed) {
    QByteArray f(length, '\0');
    const char head[] = {0x01, 0x20, 0x03, char(length & 0xFF), 0x00, 0x01, 0x00, 0x01, 0x2F};
    for (int i = 0; i < 9; ++i)
        f[i] = head[i];
    f[9] = char(type);
    f[10] = char(packet);
    for (int i = 11; i < length - 1; ++i)
        f[i] = char((i * 7 + seed * 29 + packet) & 0xFF);
    f[length - 1] = 0x40;
    return f;
}

QByteArray packetFrame(int p, int seed = 0) {
    const PacketShape s = shapeOf(p);
    return backupFrame(s.type, p, s.length, seed);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray imageBytes(const BackupImage& b) {
    return QByteArray(reinterpret_cast<const char*>(&b.image()), sizeof(MemoryImage));
}

// Feeds packets 1-30 except those listed; returns the concatenated frames.
QByteArray runBackup(BackupImage& b, int seed, std::initializer_list<int> skip = {}) {
    // Skipped packets are still appended, so the result is always the full 128960 bytes a complete
    // run of that seed would give.
    QByteArray all;
    b.startBackup();
    for (int p = 1; p <= 30; ++p) {
        const QByteArray f = packetFrame(p, seed);
        all += f;
        if (std::find(skip.begin(), skip.end(), p) != skip.end()) continue;
        const BackupPacketResult r = b.storeBackupPacket(f);
        // Unexpected outcomes only warn, so the run always feeds the remaining packets; the
        // callers check the effects afterwards.
        if (r.outcome != (p == 30 ? BackupPacketOutcome::LastPacket : BackupPacketOutcome::Stored))
            qWarning("packet %d: unexpected outcome %d", p, int(r.outcome));
        if (r.packet != p) qWarning("packet %d reported as %d", p, r.packet);
    }
    return all;
}

} // namespace

class TestBackup : public QObject {
    Q_OBJECT
    platform::ScriptedDialogs* ui = nullptr;
    std::unique_ptr<QTemporaryDir> dir;

private slots:
    // Each test gets fresh scripted dialogs and a fresh temporary folder, so queued answers, logs
    // and files never carry over; cleanup removes the dialogs again.
    void init() {
        ui = &platform::installScriptedDialogs();
        dir = std::make_unique<QTemporaryDir>();
    }
    void cleanup() { platform::setDialogs(nullptr); }

    void fullBackupWritesHeaderAndPackets();
    void incompleteBackupWritesNothing();
    void mismatchedPacketsIgnored_data();
    void mismatchedPacketsIgnored();
    void packetsOutsideARunIgnored();
    void writeFailureReported();
    void oldPresetsHeader();
    void chooseFileRules();
    void loadChecksExactLength();
    void loadDeclinedOrNoFile();
};

void TestBackup::fullBackupWritesHeaderAndPackets() {
    BackupImage b;
    const QByteArray frames = runBackup(b, 1);
    QVERIFY(!b.backupRunning());
    QVERIFY(b.allPacketsArrived());

    const QString path = dir->filePath("mem1.ept");
    // The spaces around the path are trimmed before the file is created. 16 header bytes plus
    // 128960 bytes of packets give 128976.
    QCOMPARE(b.writeBackupFile("  " + path + " "), BackupWriteOutcome::Written);
    const QByteArray file = readFile(path);
    QCOMPARE(file.size(), 128976);
    QCOMPARE(file, eptHeader + frames);
    // The file table's offsets: DSP channel, DFX, GEQ, current scene.
    QCOMPARE(file.mid(110704, 2892), packetFrame(25, 1));
    QCOMPARE(file.mid(116488, 2300), packetFrame(27, 1));
    QCOMPARE(file.mid(121088, 3276), packetFrame(29, 1));
    QCOMPARE(file.mid(124364), packetFrame(30, 1));
    QVERIFY(ui->messages().isEmpty());

    // Restore order: the block of each packet, as stored.
    QCOMPARE(b.packetBlock(1), packetFrame(1, 1));
    QCOMPARE(b.packetBlock(26), packetFrame(26, 1));
    QCOMPARE(b.packetBlock(30), packetFrame(30, 1));
    // Packet numbers outside 1 to 30 give an empty block.
    QVERIFY(b.packetBlock(0).isEmpty());
    QVERIFY(b.packetBlock(31).isEmpty());
}

void TestBackup::incompleteBackupWritesNothing() {
    BackupImage b;
    const QString path = dir->filePath("mem1.ept");
    runBackup(b, 1);
    QCOMPARE(b.writeBackupFile(path), BackupWriteOutcome::Written);
    const QByteArray old = readFile(path);

    // A second run that misses packet 7: the image still holds packet 7 of
    // the first run, but that must not make a file of mixed runs.
    runBackup(b, 2, {7});
    QVERIFY(!b.allPacketsArrived());
    // Bit 6 of the set marks packet 7, since bits count from zero.
    QVERIFY(!b.arrivedPackets().test(6));
    QCOMPARE(b.writeBackupFile(path), BackupWriteOutcome::Incomplete);
    QCOMPARE(readFile(path), old);
    QCOMPARE(ui->messages().size(), 1);
    QVERIFY(ui->messages()[0].contains("incomplete"));
    QVERIFY(ui->messages()[0].contains("No file was written"));

    // Packet 30 missing as well: no file at a new name either.
    ui->clear();
    const QString fresh = dir->filePath("mem2.ept");
    runBackup(b, 3, {30});
    QCOMPARE(b.writeBackupFile(fresh), BackupWriteOutcome::Incomplete);
    QVERIFY(!QFile::exists(fresh));
    // A path of only blanks is reported as NoPath.
    QCOMPARE(b.writeBackupFile("   "), BackupWriteOutcome::NoPath);
}

void TestBackup::mismatchedPacketsIgnored_data() {
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<BackupPacketOutcome>("outcome");
    QTest::newRow("scene one byte short")
        << backupFrame(4, 5, 4611, 0) << BackupPacketOutcome::Rejected;
    QTest::newRow("scene one byte long")
        << backupFrame(4, 5, 4613, 0) << BackupPacketOutcome::Rejected;
    QTest::newRow("scene type on packet 25")
        << backupFrame(4, 25, 4612, 0) << BackupPacketOutcome::Rejected;
    QTest::newRow("DFX type on GEQ packet")
        << backupFrame(3, 29, 3276, 0) << BackupPacketOutcome::Rejected;
    QTest::newRow("current scene type on packet 24")
        << backupFrame(5, 24, 4612, 0) << BackupPacketOutcome::Rejected;
    // Packet numbers outside 1 to 30 are Invalid, while a valid number with the wrong type or
    // length is Rejected. In every row the image and the arrived set stay untouched.
    QTest::newRow("packet 0") << backupFrame(4, 0, 4612, 0) << BackupPacketOutcome::Invalid;
    QTest::newRow("packet 31") << backupFrame(5, 31, 4612, 0) << BackupPacketOutcome::Invalid;
    // Ten bytes end just before index 10, where the packet number would be.
    QTest::newRow("too short for a packet byte")
        << QByteArray(10, '\x2F') << BackupPacketOutcome::Invalid;
    // A mismatched packet 30 stores nothing, yet it is still reported as LastPacket.
    QTest::newRow("packet 30 of scene type")
        << backupFrame(4, 30, 4612, 0) << BackupPacketOutcome::LastPacket;
}

void TestBackup::mismatchedPacketsIgnored() {
    QFETCH(QByteArray, frame);
    QFETCH(BackupPacketOutcome, outcome);
    BackupImage b;
    b.startBackup();
    const QByteArray before = imageBytes(b);
    QCOMPARE(b.storeBackupPacket(frame).outcome, outcome);
    QCOMPARE(imageBytes(b), before);
    QVERIFY(b.arrivedPackets().none());
}

void TestBackup::packetsOutsideARunIgnored() {
    BackupImage b;
    QCOMPARE(b.storeBackupPacket(packetFrame(3)).outcome, BackupPacketOutcome::NotRunning);
    // Before any run the image is all zero bytes.
    QVERIFY(b.packetBlock(3) == QByteArray(4612, '\0'));

    runBackup(b, 1);
    // After packet 30 the run is over: a late frame changes nothing.
    QCOMPARE(b.storeBackupPacket(packetFrame(3, 9)).outcome, BackupPacketOutcome::NotRunning);
    QCOMPARE(b.packetBlock(3), packetFrame(3, 1));

    // stopBackup ends a run just as packet 30 does.
    b.startBackup();
    b.stopBackup();
    QCOMPARE(b.storeBackupPacket(packetFrame(3, 9)).outcome, BackupPacketOutcome::NotRunning);
}

void TestBackup::writeFailureReported() {
    BackupImage b;
    runBackup(b, 1);
    QCOMPARE(b.writeBackupFile(dir->filePath("missing/dir/mem.ept")),
             BackupWriteOutcome::WriteFailed);
    QCOMPARE(ui->messages().size(), 1);
    QVERIFY(ui->messages()[0].startsWith("Cannot create file \""));
}

void TestBackup::oldPresetsHeader() {
    BackupImage b;
    const QByteArray frames = runBackup(b, 4);
    const QString path = dir->filePath("conv.oldPts");
    QCOMPARE(b.writeBackupFile(path, oldPresetsFormat().header), BackupWriteOutcome::Written);
    QCOMPARE(readFile(path), QByteArray("*All OldPresets*") + frames);
    QCOMPARE(oldPresetsFormat().extension, QString(".oldPts"));
    QCOMPARE(memoryExportFormat().header, eptHeader);
}

void TestBackup::chooseFileRules() {
    const QString ask =
        "confirm:Save to file|Are you sure that you want to save all presets to a computer file ?";
    ui->queueConfirm(false);
    QCOMPARE(chooseBackupFile().outcome, BackupChooseOutcome::Declined);
    QCOMPARE(ui->log(), QStringList({ask}));

    struct Case {
        QString chosen;
        QString path;
    } cases[] = {{"mem1", "mem1.ept"}, {"mem1.ept", "mem1.ept.ept"}};
    for (const Case& c : cases) {
        ui->queueConfirm(true);
        ui->queueFile(" " + dir->filePath(c.chosen));
        const BackupChoice r = chooseBackupFile();
        QCOMPARE(r.outcome, BackupChooseOutcome::Chosen);
        QCOMPARE(r.path, dir->filePath(c.path));
    }

    // An existing file keeps its name, after the question.
    writeFile(dir->filePath("old.ept"), "x");
    // Choosing an existing file asks a third question; declining it cancels the choice instead of
    // asking for another name.
    for (bool replace : {false, true}) {
        ui->clear();
        ui->queueConfirm(true);
        ui->queueFile(dir->filePath("old.ept"));
        ui->queueConfirm(replace);
        const BackupChoice r = chooseBackupFile();
        QCOMPARE(r.outcome, replace ? BackupChooseOutcome::Chosen : BackupChooseOutcome::Cancelled);
        if (replace) QCOMPARE(r.path, dir->filePath("old.ept"));
        QCOMPARE(ui->log().size(), 3);
        QVERIFY(ui->log()[2].startsWith("confirm:Confirm Save As|"));
    }

    ui->queueConfirm(true);
    // A blank file name counts as cancelled.
    ui->queueFile(" ");
    QCOMPARE(chooseBackupFile().outcome, BackupChooseOutcome::Cancelled);
}

void TestBackup::loadChecksExactLength() {
    BackupImage source;
    const QByteArray frames = runBackup(source, 5);
    // Any header: the length alone decides.
    writeFile(dir->filePath("ok.ept"), QByteArray(16, '?') + frames);
    // Files one byte short and one byte long are both refused without a message and without
    // changing the loaded image.
    writeFile(dir->filePath("short.ept"), (eptHeader + frames).chopped(1));
    writeFile(dir->filePath("long.ept"), eptHeader + frames + '\0');

    BackupImage b;
    runBackup(b, 6);
    const QByteArray before = imageBytes(b);
    for (const char* name : {"short.ept", "long.ept"}) {
        ui->queueConfirm(true);
        ui->queueFile(dir->filePath(name));
        QCOMPARE(b.loadBackupFile(), BackupLoadOutcome::SizeMismatch);
        QCOMPARE(imageBytes(b), before);
    }
    QVERIFY(ui->messages().isEmpty());

    ui->queueConfirm(true);
    ui->queueFile(dir->filePath("ok.ept"));
    QCOMPARE(b.loadBackupFile(), BackupLoadOutcome::Loaded);
    // The loaded image is the file minus its 16-byte header, byte for byte.
    QCOMPARE(imageBytes(b), frames);
    QCOMPARE(b.packetBlock(1), packetFrame(1, 5));
}

void TestBackup::loadDeclinedOrNoFile() {
    BackupImage b;
    ui->queueConfirm(false);
    QCOMPARE(b.loadBackupFile(), BackupLoadOutcome::Declined);
    QCOMPARE(ui->log(),
             QStringList({"confirm:Restore all presets to mixer|Are you sure you want to "
                          "overwrite all presets in your mixer?"}));
    ui->queueConfirm(true);
    ui->queueFile(std::nullopt);
    QCOMPARE(b.loadBackupFile(), BackupLoadOutcome::Cancelled);
    ui->queueConfirm(true);
    ui->queueFile(dir->filePath("absent.ept"));
    // A file that does not exist counts as cancelled, and the image stays all zeros.
    QCOMPARE(b.loadBackupFile(), BackupLoadOutcome::Cancelled);
    QCOMPARE(imageBytes(b), QByteArray(128960, '\0'));
}

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
