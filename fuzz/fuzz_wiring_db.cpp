// A keyed wiring store file with damage, opened and read through the store,
// then written to: the engine must report a damaged file, never crash or
// hang. The first input byte chooses the damage: even, the input's bytes are
// laid over the plain image of a small diagram at the offsets they name and
// the result is encrypted as the page cipher writes it (damage the engine
// sees after decryption); odd, they are laid over the encrypted file
// (damage in whole cipher blocks).
#include "FuzzSupport.h"

#include "platform/DebugOutput.h"
#include "platform/StrConvert.h"
#include "wiring/PageCipher.h"
#include "wiring/WiringStore.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <mbedtls/aes.h>

namespace {
QString storeFile; // the store's file, in the scratch folder
QByteArray plainImage;
QByteArray keyedImage;
wiringdb::DerivedKey storeKey;

using wiringstore::SqlRow;

QByteArray fileBytes(const QString& name) {
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly)) fuzzsupport::fail("cannot read the store file");
    return f.readAll();
}

void writeStore(const QByteArray& bytes) {
    QFile::remove(storeFile + "-journal");
    QFile f(storeFile);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        fuzzsupport::fail("cannot write the store file");
}

// A diagram of a few panels and wires, written by the store itself.
QByteArray diagramImage() {
    QFile::remove(storeFile);
    std::vector<SqlRow> modules;
    for (int i = 1; i <= 4; ++i)
        modules.push_back({i, 10 * i, 20, 120, 80, i == 1 ? 153 : 5, 0x1200 + i, 1, 1,
                           QStringLiteral("Device %1").arg(i), QStringLiteral("label"),
                           QStringLiteral("130105143022125-3-7-1-11-1-1@"),
                           i == 1 ? QStringLiteral("130105143022125-1-21-1-1@") : QString()});
    std::vector<SqlRow> wires;
    for (int i = 0; i < 6; ++i)
        wires.push_back({QString::number(130105143022125ll + i), 1, 0x00FF00, i & 1, 0, i, 153, 1,
                         i, 5, 2, 3, 11, 1, QStringLiteral("12:40-80:40-80:%1").arg(95 + i)});
    if (!wiringstore::saveDiagram("LineTable", "DeviceModTable", modules, wires))
        fuzzsupport::fail("cannot write the diagram");
    return fileBytes(storeFile);
}

QByteArray encrypt(QByteArray bytes) {
    mbedtls_aes_context aes;
    mbedtls_aes_init(&aes);
    mbedtls_aes_setkey_enc(&aes, storeKey.data(), 256);
    auto* p = reinterpret_cast<unsigned char*>(bytes.data());
    for (qsizetype at = 0; at + 16 <= bytes.size(); at += 16)
        mbedtls_aes_crypt_ecb(&aes, MBEDTLS_AES_ENCRYPT, p + at, p + at);
    mbedtls_aes_free(&aes);
    return bytes;
}

void readEverything() {
    wiringstore::readTable("DeviceModTable", [](const wiringstore::RowView& row) {
        for (int c = 0; c < 9; ++c)
            (void)row.integer(c);
        for (int c = 9; c < 13; ++c)
            (void)row.text(c);
    });
    try {
        wiringstore::readTable("LineTable", [](const wiringstore::RowView& row) {
            (void)row.text(0);
            (void)wiringstore::fetchPoints(row.text(14));
        });
    } catch (const EConvertError&) {
        // The store's documented exception for a malformed point list.
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::init(argc, argv);
    // Through the setting: libFuzzer reads its corpus folders, given
    // relative to the current folder, after this.
    storeFile = QDir(fuzzsupport::scratchDir()).filePath("iomLib");
    qputenv(wiringstore::kPathVariable, QFile::encodeName(storeFile));
    storeKey = wiringdb::deriveKey(wiringstore::kDefaultPassphrase);
    qputenv(wiringstore::kPassphraseVariable, "");
    plainImage = diagramImage();
    qunsetenv(wiringstore::kPassphraseVariable);
    keyedImage = diagramImage();
    if (encrypt(plainImage) != keyedImage)
        fuzzsupport::fail("the keyed file is not the encrypted plain one");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size < 1) return 0;
    const bool afterDecryption = (bytes[0] & 1) == 0;
    QByteArray image = afterDecryption ? plainImage : keyedImage;
    // Patches of three bytes: a 16-bit offset into the file and a byte to
    // put there; a last, shorter patch cuts the file at its offset.
    for (std::size_t at = 1; at < size; at += 3) {
        if (at + 1 >= size) break;
        const qsizetype offset = ((bytes[at] << 8) | bytes[at + 1]) % (image.size() + 1);
        if (at + 2 >= size) {
            image.truncate(offset);
            break;
        }
        if (offset < image.size()) image[offset] = char(bytes[at + 2]);
    }
    writeStore(afterDecryption ? encrypt(image) : image);
    readEverything();
    wiringstore::insertLine("LineTable",
                            SqlRow{QStringLiteral("130105143022999"), 1, 0, 0, 0, 0, 153, 1, 2, 5,
                                   2, 3, 11, 1, QStringLiteral("1:2-3:4")});
    readEverything();
    return 0;
}
