// The backup file reader (the utility's, and the conversion tool's with its
// scene converter), the restore blocks taken from what it read, and the
// scene map on whatever bytes the file holds.
#include "FuzzSupport.h"

#include "conversion/SceneConversion.h"
#include "presets/BackupImage.h"

#include <algorithm>
#include <array>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const char* file = reinterpret_cast<const char*>(bytes);
    fuzzsupport::dialogs().setNextFile(
        fuzzsupport::writeScratchFile(QStringLiteral("backup.ept"), file, size));

    static BackupImage plainImage; // 128 KB: made once
    static BackupImage oldImage;
    static const bool converting = (oldImage.setSceneConverter(&conversion::convertScene), true);
    (void)converting;
    // The last byte picks the reader; both must take a file by its length alone.
    const bool old = size > 0 && (bytes[size - 1] & 1);
    BackupImage& image = old ? oldImage : plainImage;
    std::memset(&image.image(), 0x5A, MEMORY_IMAGE_SIZE);
    const BackupLoadOutcome outcome =
        image.loadBackupFile(old ? oldPresetsFormat() : memoryExportFormat());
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
    if (!old && total != MEMORY_IMAGE_SIZE)
        fuzzsupport::fail("the packet blocks do not cover the image");

    // The scene map on the file's first bytes as an old record.
    std::array<std::uint8_t, conversion::OLD_SCENE_RECORD_SIZE> o{};
    std::memcpy(o.data(), bytes, std::min<std::size_t>(size, o.size()));
    std::array<std::uint8_t, conversion::SCENE_RECORD_SIZE> n;
    n.fill(0xA5);
    conversion::convertScene(o, n);
    if (n[3] != o[3] || n[139] != o[131] || n[129] != 0x0C || n[4583] != 0x0C || n[4611] != 0x40 ||
        n[4610] != 0 || std::memcmp(&n[3595], &o[3331], 970) != 0)
        fuzzsupport::fail("the scene map is off");
    return 0;
}
