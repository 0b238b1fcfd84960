/*
 * Bounded reading and all-or-nothing writing of whole files, through QFile and QSaveFile.
 */
#include "platform/FileIO.h"

#include <QFile>
#include <QSaveFile>

namespace platform {

std::optional<QByteArray> readAtMost(const QString& path, qint64 limit) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes;
    // Stops once limit + 1 bytes are in; for example limit 4 on a 10-byte file returns 5 bytes, so
    // size() > limit marks it oversized.
    while (bytes.size() <= limit) {
        QByteArray chunk = f.read(limit + 1 - bytes.size());
        // An empty chunk is end of file unless the device reports an error.
        if (chunk.isEmpty()) {
            if (f.error() != QFileDevice::NoError) return std::nullopt;
            break;
        }
        bytes += chunk;
    }
    return bytes;
}

bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile f(path);
    if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit()) return true;
    if (error) *error = f.errorString();
    // Drops the temporary file, so path keeps its old content.
    f.cancelWriting();
    return false;
}

} // namespace platform
