/*
 * Bounded file read: at most limit + 1 bytes, nullopt when the file cannot be opened or read.
 */
#include "platform/FileRead.h"

#include <QFile>

namespace platform {

std::optional<QByteArray> readAtMost(const QString& path, qint64 limit)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes;
    // A negative limit returns an empty array without reading anything.
    while (bytes.size() <= limit) {
        QByteArray chunk = f.read(limit + 1 - bytes.size());
        if (chunk.isEmpty()) {
            if (f.error() != QFileDevice::NoError)
                return std::nullopt;
            break;
        }
        bytes += chunk;
    }
    return bytes;
}

} // namespace platform
