#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

namespace platform {

// Reads at most limit + 1 bytes, so an oversized file is seen as such
// without reading all of it. nullopt when the file cannot be opened or read.
std::optional<QByteArray> readAtMost(const QString& path, qint64 limit);

} // namespace platform
