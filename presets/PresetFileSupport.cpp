/*
 * Implements the preset file helpers. A typed save name is trimmed and, unless it names an
 * existing file, gets the extension. An existing path is replaced only after the user agrees.
 * Write failures go through the message dialog.
 */
#include "presets/PresetFileSupport.h"

#include "platform/Dialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace presetfiles {

QString trimBlanks(const QString& s) {
    qsizetype b = 0;
    qsizetype e = s.size();
    // Trims from both ends, and e never passes b, so an all-blank string comes back empty.
    while (b < e && s.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 0x20)
        --e;
    return s.mid(b, e - b);
}

bool fileExistsAt(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QString finalSavePath(const QString& chosen, const QString& extension) {
    QString path = trimBlanks(chosen);
    // An empty or all-blank choice trims to "", which is no file, so the result is the extension
    // alone.
    if (!fileExistsAt(path)) path += extension;
    return path;
}

bool confirmReplace(const QString& path) {
    // QFileInfo::exists is also true for a folder, so a folder of that name prompts too.
    if (!QFileInfo::exists(path)) return true;
    return platform::dialogs().confirm(
        QStringLiteral("Confirm Save As"),
        QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(path));
}

bool writeWholeFile(const QString& path, const QByteArray& bytes) {
    QString reason;
    if (platform::writeWholeFile(path, bytes, &reason)) return true;
    platform::dialogs().message(QStringLiteral("Cannot create file \"%1\". %2").arg(path, reason));
    return false;
}

} // namespace presetfiles
