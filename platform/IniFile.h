#pragma once
// An INI file that keeps sections and keys in the order they were written
// (QSettings sorts them). Section and key names match case-insensitively.
// Every write goes to disk at once, as the program expects; a write that
// cannot be done throws IniError.
#include <QString>
#include <stdexcept>
#include <vector>

namespace platform {

class IniError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class IniFile {
public:
    // Reads the file when it exists; a missing file is an empty one.
    explicit IniFile(QString path);

    const QString& path() const { return path_; }
    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    QString readString(const QString& section, const QString& key, const QString& def) const;
    // The value as a decimal (or 0x/$ hex) integer, def when absent or not a number.
    int readInteger(const QString& section, const QString& key, int def) const;

    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
    };
    const Section* findSection(const QString& name) const;
    void save() const;

    QString path_;
    std::vector<Section> sections_;
};

} // namespace platform
