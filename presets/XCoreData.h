#pragma once
// The data module: what the windows and the protocol code share about the
// mixer's presets and the operation under way. Names are fixed 16-byte
// fields, space-padded, never zero-terminated.
#include "protocol/Updatedefine.h"

#include <QByteArrayView>
#include <QString>
#include <array>
#include <span>

class TData {
public:
    static constexpr int NAME_SIZE = PRESET_NAME_SIZE;
    static constexpr int STATUS_MODE_COUNT = 7;
    static constexpr const char* EMPTY_NAME = "------empty------";

    TData();

    // The name table of a PresetType (presetSlotCount × 16 bytes); empty for
    // a type outside 0-3. The fields below are not in PresetType order.
    std::span<unsigned char> nameTable(int type);
    std::span<const unsigned char> nameTable(int type) const;
    // The 16 bytes of one slot; empty when there is no such slot.
    QByteArrayView presetName(int type, int index) const;
    // Replaces a whole table with a list as the mixer sent it; refused (false)
    // unless it holds exactly the table's bytes.
    bool setNameTable(int type, QByteArrayView names);

    // "001.name............" for the preset list; empty for no such slot.
    QString getPresetItemText(int index, int type) const;
    // The text of statusMode (empty outside 0-6); resets the mode to 0.
    QString getStatusText();
    void setPresetName(int type, int index, const QString& text);
    void fillEmptyNames(int type);

    bool startAllowed = false;
    std::array<unsigned char, 48 * NAME_SIZE> dspChannelNames{};
    std::array<unsigned char, 104 * NAME_SIZE> dfxNames{};
    std::array<unsigned char, 48 * NAME_SIZE> geqNames{};
    std::array<unsigned char, 24 * NAME_SIZE> sceneNames{};
    QString backupPath;
    std::array<QString, 4> versionLabels;
    int statusMode = 0;
};

// The program's data module.
TData& Data();
