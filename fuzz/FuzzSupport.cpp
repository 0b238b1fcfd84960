#include "FuzzSupport.h"

#include "platform/DebugOutput.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace fuzzsupport {
namespace {
YesDialogs* installed = nullptr;
QTemporaryDir* scratch = nullptr;

// Scratch files go to a memory file system where the system has one: the
// store target writes a whole store file for every input, and on a disk
// that writing takes more of each run than the store's own work.
QString scratchTemplate() {
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    const QString base = shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
    return base + QStringLiteral("/tovark-fuzz-XXXXXX");
}
} // namespace

void init(int* argc, char*** argv) {
    // Kept for the life of the process: libFuzzer never returns to main.
    static QCoreApplication app(*argc, *argv);
    static QTemporaryDir dir(scratchTemplate());
    scratch = &dir;
    platform::setDebugSink([](const QByteArray&) {});
    auto d = std::make_unique<YesDialogs>();
    installed = d.get();
    platform::setDialogs(std::move(d));
}

QString scratchDir() {
    return scratch->path();
}

QString writeScratchFile(const QString& name, const char* data, std::size_t size) {
    const QString path = scratch->filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(data, static_cast<qint64>(size)) != static_cast<qint64>(size))
        fail("cannot write the scratch file");
    return path;
}

YesDialogs& dialogs() {
    return *installed;
}

void fail(const char* what) {
    std::fprintf(stderr, "fuzz property broken: %s\n", what);
    std::abort();
}

} // namespace fuzzsupport
