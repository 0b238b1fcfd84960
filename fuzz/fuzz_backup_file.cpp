// The backup file reader, and the restore blocks taken from what it read.
#include "FuzzSupport.h"

#include "presets/BackupImage.h"

#include <cstring>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const char* file = reinterpret_cast<const char*>(bytes);
    fuzzsupport::dialogs().setNextFile(
        fuzzsupport::writeScratchFile(QStringLiteral("backup.ept"), file, size));

    static BackupImage image; // 128 KB: made once
    std::memset(&image.image(), 0x5A, MEMORY_IMAGE_SIZE);
    const BackupLoadOutcome outcome = image.loadBackupFile();
    const bool valid = size == static_cast<std::size_t>(BACKUP_FILE_SIZE);
    if ((outcome == BackupLoadOutcome::Loaded) != valid)
        fuzzsupport::fail("a backup file was taken by anything but its length");
    const QByteArrayView held(reinterpret_cast<const char*>(&image.image()), MEMORY_IMAGE_SIZE);
    if (valid) {
        if (held != QByteArrayView(file + BACKUP_FILE_HEADER_SIZE, MEMORY_IMAGE_SIZE))
            fuzzsupport::fail("the image is not the file's");
    } else if (held != QByteArray(MEMORY_IMAGE_SIZE, char(0x5A))) {
        fuzzsupport::fail("a refused file changed the image");
    }
    // Every packet the restore may ask for comes back whole or not at all.
    qsizetype total = 0;
    for (int p = -1; p <= BACKUP_PACKET_COUNT + 1; ++p)
        total += image.packetBlock(p).size();
    if (total != MEMORY_IMAGE_SIZE) fuzzsupport::fail("the packet blocks do not cover the image");
    return 0;
}
