/*
 * Parses the file once into an ordered list of sections, each an ordered list of key/value
 * entries, then answers reads from memory and rewrites the whole file through writeWholeFile after
 * every write. Names compare case-insensitively: a repeated section header reuses the first
 * section, and a repeated key keeps its first value. Blank lines, lines starting with ';', lines
 * before any header and lines with no key before '=' are dropped on reading, so the next save
 * leaves them out.
 */
#include "platform/IniFile.h"

#include "platform/FileIO.h"

#include <QFile>

namespace platform {

IniFile::IniFile(QString path) : path_(std::move(path)) {
    QFile f(path_);
    // An unreadable file counts as empty; the first write then replaces it whole.
    if (!f.open(QIODevice::ReadOnly)) return;
    const QByteArray all = f.readAll();
    Section* current = nullptr;
    // Split on '\n' only; trimmed() removes the '\r' that CRLF lines leave.
    for (QByteArray raw : all.split('\n')) {
        QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u';')) continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            QString name = line.mid(1, line.size() - 2).trimmed();
            auto it = std::find_if(sections_.begin(), sections_.end(), [&](const Section& s) {
                return s.name.compare(name, Qt::CaseInsensitive) == 0;
            });
            if (it == sections_.end()) {
                sections_.push_back({name, {}});
                // Taken again after every push_back, which may move the sections; the old pointer
                // is not used after this.
                current = &sections_.back();
            } else {
                current = &*it;
            }
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // eq <= 0 means no '=' at all or an empty key such as "=x"; entries before the first
        // header have no section to go to.
        if (!current || eq <= 0) continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        bool found = false;
        for (auto& e : current->entries) {
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
                found = true; // the first occurrence wins, as on reading
                break;
            }
        }
        if (!found) current->entries.push_back({key, value});
    }
}

const IniFile::Section* IniFile::findSection(const QString& name) const {
    for (const auto& s : sections_) {
        if (s.name.compare(name, Qt::CaseInsensitive) == 0) return &s;
    }
    return nullptr;
}

bool IniFile::sectionExists(const QString& section) const {
    return findSection(section) != nullptr;
}

bool IniFile::valueExists(const QString& section, const QString& key) const {
    const Section* s = findSection(section);
    if (!s) return false;
    for (const auto& e : s->entries) {
        if (e.key.compare(key, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    const Section* s = findSection(section);
    if (!s) return def;
    for (const auto& e : s->entries) {
        if (e.key.compare(key, Qt::CaseInsensitive) == 0) return e.value;
    }
    return def;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const {
    QString v = readString(section, key, QString());
    // An empty value gives def, just like a missing key.
    if (v.isEmpty()) return def;
    bool ok = false;
    int n = 0;
    // For example "$1F" and "0x1f" both give 31, while "12abc" fails the decimal parse and gives
    // def.
    if (v.startsWith(u'$'))
        n = v.mid(1).toInt(&ok, 16);
    else if (v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        n = v.mid(2).toInt(&ok, 16);
    else
        n = v.toInt(&ok, 10);
    return ok ? n : def;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    auto it = std::find_if(sections_.begin(), sections_.end(), [&](const Section& s) {
        return s.name.compare(section, Qt::CaseInsensitive) == 0;
    });
    if (it == sections_.end()) {
        sections_.push_back({section, {}});
        // The iterator is taken again because push_back may invalidate the old one.
        it = sections_.end() - 1;
    }
    bool found = false;
    for (auto& e : it->entries) {
        if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
            e.value = value;
            found = true;
            break;
        }
    }
    if (!found) it->entries.push_back({key, value});
    // Saves even when the value did not change; if saving throws, memory already holds the new
    // value while the file keeps the old one.
    save();
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::save() const {
    QByteArray out;
    bool first = true;
    for (const auto& s : sections_) {
        // Sections are separated by one blank line; with no sections the file is written empty.
        if (!first) out += "\n";
        first = false;
        out += "[" + s.name.toUtf8() + "]\n";
        for (const auto& e : s.entries)
            out += e.key.toUtf8() + "=" + e.value.toUtf8() + "\n";
    }
    QString reason;
    if (!writeWholeFile(path_, out, &reason))
        throw IniError("Cannot write " + path_.toStdString() + ": " + reason.toStdString());
}

} // namespace platform
