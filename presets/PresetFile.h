#pragma once
// Single-preset files: a 16-byte header and one preset frame exactly as the
// mixer sent it (reply to the preset request, command 0x32).
//
// These functions do the user dialogs and the file work only. What follows
// from their outcome (the status text mode, the notification to the preset
// dialog, the frame sent to the mixer) is the caller's.
#include "protocol/Updatedefine.h"

#include <QByteArray>
#include <QString>

inline constexpr char presetFileHeader[] = "**PresetExport**";
constexpr int PRESET_FILE_HEADER_SIZE = 16;
static_assert(sizeof(presetFileHeader) - 1 == PRESET_FILE_HEADER_SIZE);

// File length of a preset of type t (header + frame); 0 for an invalid type.
int presetFileLength(int type);
// "PresetExportFile(*<ext>)" for a type; "" for an invalid type.
QString presetFileFilter(int type);

// The frame of the last loaded preset file, together with its type, so that
// a frame is never sent as a preset of another type (the lengths differ).
class PresetBuffer {
public:
    bool isEmpty() const { return type_ < 0; }
    // -1 while empty.
    int type() const { return type_; }
    const QByteArray& frame() const { return frame_; }
    // The stored frame when it is a frame of this type, otherwise empty.
    QByteArray frameFor(int type) const;
    // Takes a frame of exactly presetFrameLen[type] bytes; false (and
    // unchanged) otherwise.
    bool replace(int type, const QByteArray& frame);
    void clear();

private:
    int type_ = -1;
    QByteArray frame_;
};

enum class PresetSaveOutcome {
    Saved,       // the file was written
    WrongFrame,  // bad type or length: "Not right preset file to exported!" shown
    Declined,    // the confirmation was answered No
    Cancelled,   // no file chosen, an empty name, or replacing a file declined
    WriteFailed, // the file could not be written; the error was shown
};

enum class PresetLoadOutcome {
    Loaded,       // the buffer holds the file's frame
    Declined,     // the confirmation was answered No
    Cancelled,    // no file chosen, an empty name or no such file
    SizeMismatch, // the file is not 16 + presetFrameLen[type] bytes long
    ReadFailed,   // the file exists but could not be read
};

// Asks, lets the user choose a file and writes header + frame to it. The
// extension of the type is appended when no file of the chosen name exists;
// an existing file is replaced only after the user agreed, and atomically.
PresetSaveOutcome savePresetFile(int type, const QByteArray& frame);

// Asks, lets the user choose a file and, when it has exactly the length of a
// file of this type, replaces the buffer with its frame. The header is not
// compared: the length alone ties a file to a type. The buffer is unchanged
// unless the outcome is Loaded.
PresetLoadOutcome loadPresetFile(int type, PresetBuffer& buffer);
