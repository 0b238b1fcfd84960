// Single-preset files: saving a received preset frame and loading it back.
#include "presets/PresetFile.h"

#include "platform/Dialogs.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The 16 bytes written in front of each saved frame, so a file is always 16 bytes longer than its
// frame.
const QByteArray header("\x2A\x2A\x50\x72\x65\x73\x65\x74\x45\x78\x70\x6F\x72\x74\x2A\x2A", 16);

// A preset reply as the mixer sends it: header, command 0x32, wire type,
// some data, end byte 0x40.
QByteArray presetFrame(int length, int wireType, char seed) {
    QByteArray f(length, '\0');
    // Only the low 8 bits of the length go into byte 3. A 4569-byte Scene frame, 0x11D9, carries
    // 0xD9 there.
    const char head[] = {0x01, 0x20, 0x03, char(length & 0xFF), 0x00, 0x01, 0x00, 0x01, 0x32};
    for (int i = 0; i < 9; ++i)
        f[i] = head[i];
    f[9] = char(wireType);
    // The fill depends on the seed and the position, so frames built for different types differ in
    // content. The char arithmetic wraps.
    for (int i = 10; i < length - 1; ++i)
        f[i] = char(seed + i * 13);
    f[length - 1] = 0x40;
    return f;
}

// Returns an empty array when the file cannot be opened, so a missing file never equals the
// expected content.
QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// The QVERIFY returns from this helper only, so the calling test keeps running after a failed
// open.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The scripted dialogs log each call as its kind, a colon, the title, a bar, and then the text.
const QString askSave =
    "confirm:Save Preset to file.|Preset received, are you sure that you want to save to computer "
    "file ?";
const QString askLoad =
    "confirm:Export preset to mixer|Are you sure to change mixer active settings?";

} // namespace

// A fresh set of scripted dialogs and a fresh temporary directory are installed before each test.
// The answers queued with queueConfirm and queueFile are handed out in the order the dialogs are
// asked.
class TestPresetFile : public QObject {
    Q_OBJECT
    platform::ScriptedDialogs* ui = nullptr;
    // Held by unique_ptr so that each init replaces the previous directory, which deletes it
    // together with its files.
    std::unique_ptr<QTemporaryDir> dir;

private slots:
    void init() {
        ui = &platform::installScriptedDialogs();
        dir = std::make_unique<QTemporaryDir>();
    }
    // Uninstalls the scripted dialogs so the next test starts with a new script.
    void cleanup() { platform::setDialogs(nullptr); }

    void roundTripPerType_data();
    void roundTripPerType();
    void extensionRules();
    void replacingAskedFirst();
    void nothingWrittenWhenNotConfirmed();
    void wrongFrameRefused();
    void unwritableFileReported();
    void loadChecksExactLength();
    void loadDeclinedOrNoFile();
};

// File length is frame length plus the 16-byte header: 70 + 16 = 86, 44 + 16 = 60, 25 + 16 = 41,
// and 4569 + 16 = 4585.
void TestPresetFile::roundTripPerType_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("frameLen");
    QTest::addColumn<int>("fileLen");
    QTest::addColumn<QString>("ext");
    QTest::newRow("DSP Channel") << 0 << 70 << 86 << ".sDsp";
    QTest::newRow("GEQ") << 1 << 44 << 60 << ".sGEQ";
    QTest::newRow("DFX") << 2 << 25 << 41 << ".sDFX";
    QTest::newRow("Scene") << 3 << 4569 << 4585 << ".sScen";
}

void TestPresetFile::roundTripPerType() {
    QFETCH(int, type);
    QFETCH(int, frameLen);
    QFETCH(int, fileLen);
    QFETCH(QString, ext);
    // The wire type is the preset type plus one. For example, DFX is type 2 and wire type 3.
    const QByteArray frame = presetFrame(frameLen, type + 1, char(type * 31));

    ui->queueConfirm(true);
    ui->queueFile(dir->filePath("show1"));
    QCOMPARE(savePresetFile(type, frame), PresetSaveOutcome::Saved);
    // "show1" does not exist, so the type's extension is appended.
    const QString written = dir->filePath("show1" + ext);
    const QByteArray bytes = readFile(written);
    QCOMPARE(bytes.size(), fileLen);
    QCOMPARE(bytes, header + frame);
    QCOMPARE(ui->log(), QStringList({askSave, "save:Save As"}));

    ui->clear();
    PresetBuffer buffer;
    ui->queueConfirm(true);
    // Load trims the spaces around the chosen path before opening it.
    ui->queueFile("  " + written + " ");
    QCOMPARE(loadPresetFile(type, buffer), PresetLoadOutcome::Loaded);
    QCOMPARE(buffer.type(), type);
    QCOMPARE(buffer.frame(), frame);
    QCOMPARE(buffer.frameFor(type), frame);
    QVERIFY(buffer.frameFor((type + 1) % 4).isEmpty()); // never sent as another type
    QCOMPARE(ui->log(), QStringList({askLoad, "open:Open"}));
    QVERIFY(ui->messages().isEmpty());
}

void TestPresetFile::extensionRules() {
    const QByteArray frame = presetFrame(4569, 4, 7);
    // A new name that already ends in the extension still gets it appended.
    ui->queueConfirm(true);
    ui->queueFile(dir->filePath("show1.sScen"));
    QCOMPARE(savePresetFile(PT_SCENE, frame), PresetSaveOutcome::Saved);
    QCOMPARE(readFile(dir->filePath("show1.sScen.sScen")), header + frame);
    QVERIFY(!QFile::exists(dir->filePath("show1.sScen")));

    // An existing chosen file keeps its name (no second extension).
    writeFile(dir->filePath("old"), "previous");
    ui->queueConfirm(true);
    ui->queueFile(dir->filePath("old"));
    ui->queueConfirm(true); // replace it
    QCOMPARE(savePresetFile(PT_SCENE, frame), PresetSaveOutcome::Saved);
    QCOMPARE(readFile(dir->filePath("old")), header + frame);
    QVERIFY(!QFile::exists(dir->filePath("old.sScen")));

    // A blank name is no name.
    ui->queueConfirm(true);
    // The name is blank after trimming, so save ends as Cancelled and nothing is written.
    ui->queueFile("   ");
    QCOMPARE(savePresetFile(PT_SCENE, frame), PresetSaveOutcome::Cancelled);
}

// The replace question is asked for the name after its extension is added, not for the name typed.
void TestPresetFile::replacingAskedFirst() {
    // "show1" does not exist, but the name it becomes does.
    const QString target = dir->filePath("show1.sDFX");
    writeFile(target, "keep me");
    const QByteArray frame = presetFrame(25, 3, 1);
    const QString askReplace =
        QStringLiteral("confirm:Confirm Save As|%1 already exists.\nDo you want to replace it?")
            .arg(target);

    ui->queueConfirm(true);
    ui->queueFile(dir->filePath("show1"));
    // The third answer declines the replace, which gives Cancelled and leaves "keep me" in place.
    ui->queueConfirm(false);
    QCOMPARE(savePresetFile(PT_DFX, frame), PresetSaveOutcome::Cancelled);
    QCOMPARE(readFile(target), QByteArray("keep me"));
    // The order of the questions is: save confirmation, then file dialog, then replace question
    // with the full target path.
    QCOMPARE(ui->log(), QStringList({askSave, "save:Save As", askReplace}));

    ui->queueConfirm(true);
    ui->queueFile(dir->filePath("show1"));
    ui->queueConfirm(true);
    QCOMPARE(savePresetFile(PT_DFX, frame), PresetSaveOutcome::Saved);
    QCOMPARE(readFile(target), header + frame);
}

void TestPresetFile::nothingWrittenWhenNotConfirmed() {
    const QByteArray frame = presetFrame(70, 1, 2);
    // A no on the first confirmation gives Declined before the file dialog is shown.
    ui->queueConfirm(false);
    ui->queueFile(dir->filePath("a"));
    QCOMPARE(savePresetFile(PT_DSP_CHANNEL, frame), PresetSaveOutcome::Declined);
    QCOMPARE(ui->log(), QStringList({askSave})); // no file dialog either

    ui->clear();
    ui->queueConfirm(true);
    // nullopt stands for a closed file dialog, which gives Cancelled and leaves the directory with
    // no files.
    ui->queueFile(std::nullopt);
    QCOMPARE(savePresetFile(PT_DSP_CHANNEL, frame), PresetSaveOutcome::Cancelled);
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList());
}

void TestPresetFile::wrongFrameRefused() {
    struct Case {
        int type;
        int length;
    } cases[] = {{PT_GEQ, 43}, {PT_GEQ, 45}, {PT_SCENE, 4568}, {-1, 25}, {4, 25}};
    for (const Case& c : cases) {
        ui->clear();
        ui->queueConfirm(true);
        ui->queueFile(dir->filePath("x"));
        QCOMPARE(savePresetFile(c.type, presetFrame(c.length, c.type + 1, 0)),
                 PresetSaveOutcome::WrongFrame);
        // A wrong frame is refused before any confirmation: the log holds only the message.
        QCOMPARE(ui->log(), QStringList({"message:Not right preset file to exported!"}));
    }
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList());
}

void TestPresetFile::unwritableFileReported() {
    ui->queueConfirm(true);
    ui->queueFile(dir->filePath("no/such/folder/p"));
    // The folder does not exist, so opening fails and exactly one message is shown.
    QCOMPARE(savePresetFile(PT_GEQ, presetFrame(44, 2, 0)), PresetSaveOutcome::WriteFailed);
    QCOMPARE(ui->messages().size(), 1);
    QVERIFY(ui->messages()[0].startsWith("Cannot create file \""));
}

void TestPresetFile::loadChecksExactLength() {
    const QByteArray sceneFrame = presetFrame(4569, 4, 5);
    PresetBuffer buffer;
    // The buffer starts holding a valid Scene frame, so the test can check that failed loads leave
    // it unchanged.
    QVERIFY(buffer.replace(PT_SCENE, sceneFrame));

    // A DSP Channel file, and Scene files one byte short and long, while
    // Scene is selected.
    const QByteArray files[] = {header + presetFrame(70, 1, 0), (header + sceneFrame).chopped(1),
                                header + sceneFrame + '\x40'};
    // These files are 86, 4584 and 4586 bytes, against the 4585 bytes Scene needs. Each gives
    // SizeMismatch and leaves the buffer as it was.
    for (const QByteArray& content : files) {
        writeFile(dir->filePath("in.sScen"), content);
        ui->queueConfirm(true);
        ui->queueFile(dir->filePath("in.sScen"));
        QCOMPARE(loadPresetFile(PT_SCENE, buffer), PresetLoadOutcome::SizeMismatch);
        QCOMPARE(buffer.type(), int(PT_SCENE));
        QCOMPARE(buffer.frame(), sceneFrame);
    }

    // The header is not compared: any 41-byte file is a DFX preset.
    const QByteArray dfxFrame = presetFrame(25, 3, 9);
    writeFile(dir->filePath("odd.sDFX"), QByteArray(16, 'Z') + dfxFrame);
    ui->queueConfirm(true);
    ui->queueFile(dir->filePath("odd.sDFX"));
    QCOMPARE(loadPresetFile(PT_DFX, buffer), PresetLoadOutcome::Loaded);
    QCOMPARE(buffer.type(), int(PT_DFX));
    QCOMPARE(buffer.frame(), dfxFrame);
    // A successful load replaces the buffer's type, so the earlier Scene frame is no longer handed
    // out.
    QVERIFY(buffer.frameFor(PT_SCENE).isEmpty());
    QVERIFY(ui->messages().isEmpty());
}

void TestPresetFile::loadDeclinedOrNoFile() {
    PresetBuffer buffer;
    ui->queueConfirm(false);
    // A no on the load confirmation gives Declined, and the log shows that no open dialog
    // followed.
    QCOMPARE(loadPresetFile(PT_GEQ, buffer), PresetLoadOutcome::Declined);
    QCOMPARE(ui->log(), QStringList({askLoad}));

    ui->queueConfirm(true);
    ui->queueFile(std::nullopt);
    // A closed dialog, a missing file and a folder all end as Cancelled, and the buffer stays
    // empty throughout.
    QCOMPARE(loadPresetFile(PT_GEQ, buffer), PresetLoadOutcome::Cancelled);
    ui->queueConfirm(true);
    ui->queueFile(dir->filePath("absent.sGEQ"));
    QCOMPARE(loadPresetFile(PT_GEQ, buffer), PresetLoadOutcome::Cancelled);
    ui->queueConfirm(true);
    ui->queueFile(dir->path()); // a folder is no file
    QCOMPARE(loadPresetFile(PT_GEQ, buffer), PresetLoadOutcome::Cancelled);
    QVERIFY(buffer.isEmpty());
}

QTEST_GUILESS_MAIN(TestPresetFile)
#include "tst_presetfile.moc"
