// The version file reader, for the utility and for the preset converter:
// any bytes as lib/Ver.ini.
#include "FuzzSupport.h"

#include "app/VerIni.h"

#include <QDir>

namespace {
QString libDir;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::init(argc, argv);
    // The folder is made once; each input only replaces the file inside it, and the reader is
    // given the folder.
    libDir = fuzzsupport::scratchDir() + QStringLiteral("/lib");
    QDir().mkpath(libDir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    // Each input overwrites the one before, so the version file always exists when the readers
    // run.
    fuzzsupport::writeScratchFile(QStringLiteral("lib/Ver.ini"),
                                  reinterpret_cast<const char*>(bytes), size);
    const VerIniResult utility = readVerIni(libDir, VerIniKind::Utility);
    // Since the file is there, the reader must read it whatever it holds and never make a default
    // one.
    if (!utility.ok() || utility.created)
        fuzzsupport::fail("an existing version file was not simply read");
    // A missing, unreadable or small delay in the file must still come out at or above the
    // minimum.
    if (utility.info.rebootDelay < verini::MIN_REBOOT_DELAY)
        fuzzsupport::fail("the reboot delay is below its minimum");
    if (utility.info.utype > 1) fuzzsupport::fail("utype is not 0 or 1");
    if (!utility.info.labelsRead) fuzzsupport::fail("the version labels were not read");
    // The converter reads the same file; only the application name is compared with the utility's
    // reading.
    const VerIniResult converter = readVerIni(libDir, VerIniKind::Converter);
    if (!converter.ok() || converter.info.appName != utility.info.appName)
        fuzzsupport::fail("the two programs read different names");
    return 0;
}
