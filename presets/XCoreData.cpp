/*
 * Keeps the program's one TData. It holds four fixed name tables chosen by preset type, plus the
 * status code and the other shared fields. A slot is NAME_SIZE bytes at offset index*NAME_SIZE in
 * its table. Every slot accessor checks that the whole field lies inside the table before it reads
 * or writes.
 */
#include "presets/XCoreData.h"

#include "link/Zelcomm.h"
#include "protocol/Updatedefine.h"

namespace {

// Indexed by statusMode; getStatusText guards the index, so entries 0 to STATUS_MODE_COUNT-1 are
// the only ones read.
const char* const statusTexts[TData::STATUS_MODE_COUNT] = {
    "Mixer preset list loaded.",
    "Preset name saved.",
    "Preset saved to computer.",
    "Preset deleted successfully.",
    "Preset loaded successfully.",
    "All mixer presets successfully saved to computer file.",
    "Successfully restored all presets to mixer memory.",
};

} // namespace

TData::TData() {
    // Each type's slots, as many as presetSlotCount gives, start as EMPTY_NAME.
    for (int type = 0; type < PRESET_TYPE_COUNT; ++type)
        fillEmptyNames(type);
}

std::span<unsigned char> TData::nameTable(int type) {
    switch (type) {
    case PT_DSP_CHANNEL:
        return dspChannelNames;
    case PT_GEQ:
        return geqNames;
    case PT_DFX:
        return dfxNames;
    case PT_SCENE:
        return sceneNames;
    default:
        return {};
    }
}

std::span<const unsigned char> TData::nameTable(int type) const {
    // Reuses the non-const switch; the const result keeps callers from writing through it.
    return const_cast<TData*>(this)->nameTable(type);
}

QByteArrayView TData::presetName(int type, int index) const {
    const auto table = nameTable(type);
    // For a 48-slot table, index 47 ends at 48*16 = 768, the table size, and is accepted; index 48
    // ends at 784 and is refused.
    if (index < 0 || std::size_t(index + 1) * NAME_SIZE > table.size()) return {};
    return QByteArrayView(table.data() + std::size_t(index) * NAME_SIZE, NAME_SIZE);
}

bool TData::setNameTable(int type, QByteArrayView names) {
    const auto table = nameTable(type);
    // An unknown type gives an empty table, so it is refused even for an empty list.
    if (table.empty() || std::size_t(names.size()) != table.size()) return false;
    std::copy(names.begin(), names.end(), table.begin());
    return true;
}

QString TData::getPresetItemText(int index, int type) const {
    const QByteArrayView name = presetName(type, index);
    if (name.isEmpty()) return {};
    // The printed number is index + 1, so slot 0 is listed as preset 1.
    return FormatPresetNumber(index + 1) +
           BytesToString(reinterpret_cast<const unsigned char*>(name.data()), NAME_SIZE);
}

QString TData::getStatusText() {
    QString text;
    if (statusMode >= 0 && statusMode < STATUS_MODE_COUNT)
        text = QString::fromLatin1(statusTexts[statusMode]);
    // Reading consumes the mode: a second call without a new mode returns mode 0's text.
    statusMode = 0;
    return text;
}

void TData::setPresetName(int type, int index, const QString& text) {
    const auto table = nameTable(type);
    if (index < 0 || std::size_t(index + 1) * NAME_SIZE > table.size()) return;
    CopyFixedName(table.data() + std::size_t(index) * NAME_SIZE, text, NAME_SIZE);
}

void TData::fillEmptyNames(int type) {
    if (!isPresetType(type)) return;
    for (int i = 0; i < presetSlotCount[std::size_t(type)]; ++i)
        setPresetName(type, i, QString::fromLatin1(EMPTY_NAME));
}

TData& Data() {
    // A function-local static, built on the first call; C++ makes that first construction
    // thread-safe.
    static TData instance;
    return instance;
}
