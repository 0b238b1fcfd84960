#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

namespace platform {

// Reads at most limit + 1 bytes, so an oversized file is seen as such
// without reading all of it. nullopt when the file cannot be opened or read.
std::optional<QByteArray> readAtMost(const QString& path, qint64 limit);

// Writes all bytes to a temporary file beside path and renames it over path,
// so an existing file is either replaced whole or left as it was. On failure
// returns false with the reason in *error.
bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

} // namespace platform
