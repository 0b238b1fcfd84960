// The data module: name tables by preset type, list lines, status texts.
#include "presets/XCoreData.h"
#include "protocol/Updatedefine.h"

#include <QtTest>

// Each private slot is one QtTest case; every case builds its own TData, so no name or status
// state carries over between cases.
class TestData : public QObject {
    Q_OBJECT

private slots:
    void freshTablesReadEmpty();
    void namesGoToTheirTypesTable();
    void namesArePaddedAndCut();
    void outOfRangeIsRefused();
    void wholeListReplacesTable();
    void statusTextsReadOnce();
};

// Checks a default-constructed TData. Each of the four tables holds presetSlotCount[type] slots of
// 16 bytes, and every slot reads as the placeholder name.
void TestData::freshTablesReadEmpty() {
    TData data;
    for (int type = 0; type < 4; ++type) {
        const int slotCount = presetSlotCount[size_t(type)];
        // The table size is slots times 16 bytes. For example, the 24 Scene slots that
        // wholeListReplacesTable relies on give 384 bytes.
        QCOMPARE(int(data.nameTable(type).size()), slotCount * 16);
        // A list line is the 1-based slot number padded to three digits, a dot, and then the
        // 16-byte field, so slot 0 shows as "001.".
        QCOMPARE(data.getPresetItemText(0, type), QString("001.------empty-----"));
        QCOMPARE(data.getPresetItemText(slotCount - 1, type),
                 QStringLiteral("%1.------empty-----").arg(slotCount, 3, 10, QChar('0')));
    }
    // Slot index 99 of DFX becomes "100.", which fills the three digits.
    QCOMPARE(data.getPresetItemText(99, PT_DFX), QString("100.------empty-----"));
    QCOMPARE(data.getStatusText(), QString("Mixer preset list loaded."));
    // startAllowed starts false.
    QVERIFY(!data.startAllowed);
}

void TestData::namesGoToTheirTypesTable() {
    // The fields are declared DSP, DFX, GEQ, Scene; the accessor goes by
    // PresetType (DSP 0, GEQ 1, DFX 2, Scene 3).
    TData data;
    data.setPresetName(PT_DSP_CHANNEL, 47, "dsp");
    data.setPresetName(PT_GEQ, 1, "geq");
    data.setPresetName(PT_DFX, 103, "dfx");
    data.setPresetName(PT_SCENE, 23, "scene");
    // Reads the raw 16 bytes of one slot straight from a table field, bypassing the accessors.
    // This shows which table each write actually landed in.
    const auto field = [](const auto& table, int slot) {
        return QByteArray(reinterpret_cast<const char*>(table.data()) + slot * 16, 16);
    };
    // Short names are padded with spaces to the full 16 bytes.
    QCOMPARE(field(data.dspChannelNames, 47), QByteArray("dsp             "));
    QCOMPARE(field(data.geqNames, 1), QByteArray("geq             "));
    QCOMPARE(field(data.dfxNames, 103), QByteArray("dfx             "));
    QCOMPARE(field(data.sceneNames, 23), QByteArray("scene           "));
    QCOMPARE(data.presetName(PT_DFX, 103).toByteArray(), QByteArray("dfx             "));
    QCOMPARE(data.getPresetItemText(1, PT_GEQ), QString("002.geq             "));
    // The same slot index in another type's table keeps its placeholder, so the tables do not
    // share storage.
    QCOMPARE(data.getPresetItemText(1, PT_DSP_CHANNEL), QString("002.------empty-----"));
}

void TestData::namesArePaddedAndCut() {
    TData data;
    data.setPresetName(PT_SCENE, 0, "ab");
    QCOMPARE(data.getPresetItemText(0, PT_SCENE), QString("001.ab              "));
    // A 20-character name keeps only its first 16 characters.
    data.setPresetName(PT_SCENE, 0, "ABCDEFGHIJKLMNOPQRST");
    QCOMPARE(data.getPresetItemText(0, PT_SCENE), QString("001.ABCDEFGHIJKLMNOP"));
    // A name as the mixer sent it may hold zero bytes; the line keeps all 16.
    data.sceneNames[2 * 16 + 3] = 0;
    // 4 characters of prefix plus all 16 field bytes gives 20, even with a zero byte in the
    // middle.
    QCOMPARE(data.getPresetItemText(2, PT_SCENE).size(), 20);
    // fillEmptyNames puts the placeholder back into every slot of one type and overwrites the
    // names set above.
    data.fillEmptyNames(PT_SCENE);
    QCOMPARE(data.getPresetItemText(0, PT_SCENE), QString("001.------empty-----"));
}

void TestData::outOfRangeIsRefused() {
    TData data;
    // Copies taken before the bad calls, to prove that those calls changed nothing.
    const auto before = data.dfxNames;
    const auto sceneBefore = data.sceneNames;
    data.setPresetName(PT_DFX, 104, "x");
    data.setPresetName(PT_DFX, -1, "x");
    // Types outside 0 to 3 (4, -1, and 7 in fillEmptyNames) are ignored rather than indexed.
    data.setPresetName(4, 0, "x");
    data.setPresetName(-1, 0, "x");
    data.fillEmptyNames(7);
    QCOMPARE(data.dfxNames, before);
    QCOMPARE(data.sceneNames, sceneBefore);
    // Slot 24 is one past the last Scene slot, so the read gives an empty string.
    QVERIFY(data.getPresetItemText(24, PT_SCENE).isEmpty());
    QVERIFY(data.getPresetItemText(-1, PT_GEQ).isEmpty());
    QVERIFY(data.getPresetItemText(0, 4).isEmpty());
    QVERIFY(data.presetName(PT_DSP_CHANNEL, 48).isEmpty());
    // An unknown type yields an empty table.
    QVERIFY(data.nameTable(4).empty());
}

void TestData::wholeListReplacesTable() {
    TData data;
    QByteArray names;
    // Each name is "Scene ", two digits and 8 spaces, which is exactly 16 bytes, so 24 names make
    // 384 bytes.
    for (int i = 0; i < 24; ++i)
        names += QByteArray("Scene ") + QByteArray::number(i).rightJustified(2, '0') +
                 QByteArray(8, ' ');
    // 383 bytes is one short, so the whole list is refused and the table keeps its placeholders.
    QVERIFY(!data.setNameTable(PT_SCENE, names.left(names.size() - 1)));
    QCOMPARE(data.getPresetItemText(0, PT_SCENE), QString("001.------empty-----"));
    QVERIFY(data.setNameTable(PT_SCENE, names));
    QCOMPARE(data.getPresetItemText(23, PT_SCENE), QString("024.Scene 23        "));
    // A list for an unknown type is refused even when its length is right.
    QVERIFY(!data.setNameTable(4, names));
}

// Reading the status text resets statusMode to 0, so each message is shown once and later reads
// fall back to the list-loaded text. Modes 0 to 6 follow the array order. Modes 7 and -1 give an
// empty string but are still reset.
void TestData::statusTextsReadOnce() {
    const char* texts[] = {
        "Mixer preset list loaded.",
        "Preset name saved.",
        "Preset saved to computer.",
        "Preset deleted successfully.",
        "Preset loaded successfully.",
        "All mixer presets successfully saved to computer file.",
        "Successfully restored all presets to mixer memory.",
    };
    TData data;
    for (int mode = 0; mode < 7; ++mode) {
        data.statusMode = mode;
        QCOMPARE(data.getStatusText(), QString(texts[mode]));
        QCOMPARE(data.statusMode, 0);
        QCOMPARE(data.getStatusText(), QString("Mixer preset list loaded."));
    }
    for (int mode : {7, -1}) {
        data.statusMode = mode;
        QCOMPARE(data.getStatusText(), QString());
        QCOMPARE(data.statusMode, 0);
    }
}

QTEST_GUILESS_MAIN(TestData)
#include "tst_data.moc"
