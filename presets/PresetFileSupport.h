#pragma once
#include "platform/FileIO.h"
// File handling shared by the single-preset and the backup files: the user's
// name rules, the question before replacing a file, whole reads and atomic
// writes.
#include <QByteArray>
#include <QString>
#include <optional>

namespace presetfiles {

// Leading and trailing control characters and blanks removed (every
// character up to U+0020), as the file names typed by users have always
// been trimmed.
QString trimBlanks(const QString& s);
// True when a file (not a folder) exists at path.
bool fileExistsAt(const QString& path);
// The chosen name trimmed; the extension appended when no file of the
// trimmed name exists (so "a.ept" that does not exist becomes "a.ept.ept").
QString finalSavePath(const QString& chosen, const QString& extension);
// When a file exists at path, asks whether to replace it; true when there is
// no file or the user said Yes.
bool confirmReplace(const QString& path);
// Writes the file atomically (platform::writeWholeFile); on failure shows
// the error message and returns false.
bool writeWholeFile(const QString& path, const QByteArray& bytes);

// Reads a file with a size limit (see platform/FileIO.h).
using platform::readAtMost;

} // namespace presetfiles
