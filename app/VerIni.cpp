/*
 * Loads the version settings from lib/Ver.ini, or creates that file with the defaults when it is
 * absent. readVerIni takes one of two paths. An existing file goes through readExisting, where
 * each missing key falls back to its default. A missing file first gets setDefaults in memory and
 * then writeDefaultVerIni, whose IniError is caught into the result's error. The kind decides
 * whether the [ver] labels, the Utype folding and the Delay floor apply.
 */
#include "app/VerIni.h"

#include "platform/IniFile.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
const QString SEC_VER = QStringLiteral("ver");
const QString SEC_APP = QStringLiteral("App-config");

void setDefaults(VersionInfo& v, VerIniKind kind) {
    v.appName = QString::fromLatin1(verini::DEFAULT_NAME);
    v.appVersion = QString::fromLatin1(verini::DEFAULT_VERSION);
    v.appUrl = QString::fromLatin1(verini::DEFAULT_URL);
    v.companyName = QString::fromLatin1(verini::DEFAULT_COMPANY);
    // For the converter, utype and rebootDelay keep the struct's initial 0.
    if (kind == VerIniKind::Utility) {
        v.utype = 0;
        v.rebootDelay = verini::DEFAULT_REBOOT_DELAY;
    }
}

void readExisting(const QString& path, VersionInfo& v, VerIniKind kind) {
    const platform::IniFile ini(path);
    if (kind == VerIniKind::Utility) {
        for (int i = 0; i < 4; ++i)
            v.versionLabels[i] = ini.readString(SEC_VER, QString::fromLatin1(verini::LABEL_KEYS[i]),
                                                QString::fromLatin1(verini::DEFAULT_LABELS[i]));
        // Set only here, so a newly created file or a converter read leaves the four labels empty.
        v.labelsRead = true;
    }
    v.appName =
        ini.readString(SEC_APP, QStringLiteral("Name"), QString::fromLatin1(verini::DEFAULT_NAME));
    v.appVersion = ini.readString(SEC_APP, QStringLiteral("Ver"),
                                  QString::fromLatin1(verini::DEFAULT_VERSION));
    v.companyName = ini.readString(SEC_APP, QStringLiteral("CompName"),
                                   QString::fromLatin1(verini::DEFAULT_COMPANY));
    v.appUrl =
        ini.readString(SEC_APP, QStringLiteral("Url"), QString::fromLatin1(verini::DEFAULT_URL));
    // Only the low byte is kept; the converter stores it as it is.
    v.utype = quint8(ini.readInteger(SEC_APP, QStringLiteral("Utype"), 0) & 0xFF);
    if (kind == VerIniKind::Converter) return;
    // The utility folds any non-zero value to 1, so a stored 2 reads as 1.
    v.utype = v.utype != 0 ? 1 : 0;
    v.rebootDelay = ini.readInteger(SEC_APP, QStringLiteral("Delay"), verini::DEFAULT_REBOOT_DELAY);
    // The mixer needs at least this long to restart after its MCU update.
    if (v.rebootDelay < verini::MIN_REBOOT_DELAY) v.rebootDelay = verini::MIN_REBOOT_DELAY;
}
} // namespace

QString defaultLibDir() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/lib");
}

QString verIniPath(const QString& libDir) {
    return libDir + QStringLiteral("/Ver.ini");
}

void writeDefaultVerIni(const QString& libDir, VerIniKind kind) {
    const QString path = verIniPath(libDir);
    // An existing file is never overwritten; readVerIni calls this only after its own check found
    // no file.
    if (QFileInfo::exists(path)) return;
    platform::IniFile ini(path);
    if (kind == VerIniKind::Utility) {
        for (int i = 0; i < 4; ++i)
            ini.writeString(SEC_VER, QString::fromLatin1(verini::LABEL_KEYS[i]),
                            QString::fromLatin1(verini::DEFAULT_LABELS[i]));
    }
    ini.writeString(SEC_APP, QStringLiteral("Ver"), QString::fromLatin1(verini::DEFAULT_VERSION));
    ini.writeString(SEC_APP, QStringLiteral("Name"), QString::fromLatin1(verini::DEFAULT_NAME));
    ini.writeString(SEC_APP, QStringLiteral("Url"), QString::fromLatin1(verini::DEFAULT_URL));
    ini.writeString(SEC_APP, QStringLiteral("CompName"),
                    QString::fromLatin1(verini::DEFAULT_COMPANY));
    if (kind == VerIniKind::Utility) {
        ini.writeInteger(SEC_APP, QStringLiteral("Utype"), 0);
        ini.writeInteger(SEC_APP, QStringLiteral("Delay"), verini::DEFAULT_REBOOT_DELAY);
    }
}

VerIniResult readVerIni(const QString& libDir, VerIniKind kind) {
    VerIniResult r;
    const QString path = verIniPath(libDir);
    if (QFileInfo::exists(path)) {
        readExisting(path, r.info, kind);
        return r;
    }
    // Defaults first, so that a failed write still leaves usable values.
    setDefaults(r.info, kind);
    try {
        writeDefaultVerIni(libDir, kind);
        // Stays false when the write throws, while info already holds the defaults.
        r.created = true;
    } catch (const platform::IniError& e) {
        r.error = QString::fromStdString(e.what());
    }
    return r;
}
