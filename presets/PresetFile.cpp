/*
 * Handles single-preset files: a type's frame length and extension give the file length and dialog
 * filter, PresetBuffer holds one frame tagged with its type, and the save and load functions run
 * the dialogs and then write or read header plus frame.
 */
#include "presets/PresetFile.h"

#include "link/Zelcomm.h"
#include "platform/Dialogs.h"
#include "presets/PresetFileSupport.h"

using namespace presetfiles;

int presetFileLength(int type) {
    return isPresetType(type) ? PRESET_FILE_HEADER_SIZE + presetFrameLen[type] : 0;
}

QString presetFileFilter(int type) {
    if (!isPresetType(type)) return {};
    const QString ext = QString::fromLatin1(presetFileExt[type]);
    return QStringLiteral("PresetExportFile(*%1)").arg(ext);
}

QByteArray PresetBuffer::frameFor(int type) const {
    // A request for another type, including any request while empty (-1), gets an empty array.
    return type == type_ ? frame_ : QByteArray();
}

bool PresetBuffer::replace(int type, const QByteArray& frame) {
    // Tested first, so a refused frame leaves both type and frame as they were.
    if (!isPresetType(type) || frame.size() != presetFrameLen[type]) return false;
    type_ = type;
    frame_ = frame;
    return true;
}

void PresetBuffer::clear() {
    type_ = -1;
    frame_.clear();
}

PresetSaveOutcome savePresetFile(int type, const QByteArray& frame) {
    platform::Dialogs& ui = platform::dialogs();
    // Type and length are tested before the confirmation, so a bad frame produces only this
    // message.
    if (!isPresetType(type) || frame.size() != presetFrameLen[type]) {
        ui.message(QStringLiteral("Not right preset file to exported!"));
        return PresetSaveOutcome::WrongFrame;
    }
    if (!ui.confirm(QStringLiteral("Save Preset to file."),
                    QStringLiteral(
                        "Preset received, are you sure that you want to save to computer file ?")))
        return PresetSaveOutcome::Declined;
    const std::optional<QString> chosen =
        ui.saveFile(QStringLiteral("Save As"), presetFileFilter(type));
    if (!chosen || trimBlanks(*chosen).isEmpty()) return PresetSaveOutcome::Cancelled;
    const QString path = finalSavePath(*chosen, QString::fromLatin1(presetFileExt[type]));
    if (!confirmReplace(path)) return PresetSaveOutcome::Cancelled;
    // The header is written as its 16 characters without the terminating zero, followed by the
    // frame.
    if (!writeWholeFile(path, QByteArray(presetFileHeader, PRESET_FILE_HEADER_SIZE) + frame))
        return PresetSaveOutcome::WriteFailed;
    return PresetSaveOutcome::Saved;
}

PresetLoadOutcome loadPresetFile(int type, PresetBuffer& buffer) {
    platform::Dialogs& ui = platform::dialogs();
    if (!ui.confirm(QStringLiteral("Export preset to mixer"),
                    QStringLiteral("Are you sure to change mixer active settings?")))
        return PresetLoadOutcome::Declined;
    const std::optional<QString> chosen =
        ui.openFile(QStringLiteral("Open"), presetFileFilter(type));
    if (!chosen) return PresetLoadOutcome::Cancelled;
    const QString path = trimBlanks(*chosen);
    if (!fileExistsAt(path)) return PresetLoadOutcome::Cancelled;
    // The type is tested only after the dialogs, so an invalid type still shows them and ends as
    // SizeMismatch.
    if (!isPresetType(type)) return PresetLoadOutcome::SizeMismatch;
    const int expected = presetFileLength(type);
    const std::optional<QByteArray> bytes = readAtMost(path, expected);
    if (!bytes) return PresetLoadOutcome::ReadFailed;
    if (bytes->size() != expected) return PresetLoadOutcome::SizeMismatch;
    // The length check above leaves exactly presetFrameLen[type] bytes after the header, so
    // replace accepts the frame and the buffer takes this type.
    buffer.replace(type, bytes->mid(PRESET_FILE_HEADER_SIZE));
    DebugPrint("Load preset over success true ....");
    return PresetLoadOutcome::Loaded;
}
