#pragma once
// The version file lib/Ver.ini beside the executable: the firmware version
// labels, the program name, version and maker details, and the wait after an
// MCU update. Read once at start; created with the defaults when missing.
// GUI-free: the window shows any error and applies the values.
#include <QString>
#include <QtGlobal>
#include <array>

struct VersionInfo {
    QString appName;
    QString appVersion;
    QString appUrl;
    QString companyName;
    quint8 utype = 0;
    int rebootDelay = 0; // seconds, at least MIN_REBOOT_DELAY once read
    // MCU, KEY, DSP1, DSP2; stay empty unless read from an existing file.
    std::array<QString, 4> versionLabels;
    bool labelsRead = false;

    // The delay in milliseconds, wide enough for any value of the file.
    qint64 rebootDelayMs() const { return qint64(rebootDelay) * 1000; }
};

namespace verini {
inline constexpr int MIN_REBOOT_DELAY = 25;
inline constexpr int DEFAULT_REBOOT_DELAY = 30;
inline constexpr const char* DEFAULT_NAME = "DigitalMixer Firmware UpdateTool";
inline constexpr const char* DEFAULT_VERSION = "V1.0.1";
inline constexpr const char* DEFAULT_URL = "http://www.tovark.com";
inline constexpr const char* DEFAULT_COMPANY = "Tovark Audio";
inline constexpr std::array<const char*, 4> LABEL_KEYS = {"MCU_VER", "KEY_VER", "DSP1_VER",
                                                          "DSP2_VER"};
inline constexpr std::array<const char*, 4> DEFAULT_LABELS = {
    "MCU_Firmware_1_V4.5", "MCU_Firmware_2_V2.8", "DSP_Firmware_1_V4.0", "DSP_Firmware_2_V4.0"};
} // namespace verini

// Which program reads the file: the utility uses every key, the preset
// converter only the program keys of [App-config] and keeps Utype unfolded.
enum class VerIniKind { Utility, Converter };

struct VerIniResult {
    VersionInfo info;
    bool created = false; // the file was missing and has been written
    QString error;        // why a missing file could not be written; empty when fine
    bool ok() const { return error.isEmpty(); }
};

// <executable folder>/lib
QString defaultLibDir();
QString verIniPath(const QString& libDir);

// Reads the file in libDir, or creates it with the defaults when it is
// missing. The in-memory defaults are in force even when that write fails
// (a missing lib folder must not leave the reboot delay at 0); the failure
// is then reported in error.
VerIniResult readVerIni(const QString& libDir, VerIniKind kind = VerIniKind::Utility);

// Writes the defaults in their fixed key order, only when the file does not
// exist. Throws platform::IniError when the file cannot be written.
void writeDefaultVerIni(const QString& libDir, VerIniKind kind = VerIniKind::Utility);
