// Hexadecimal text to bytes, from any text; and bytes to text and back.
#include "FuzzSupport.h"

#include "app/Lconvert.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const QByteArray raw(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
    for (const QString& text : {QString::fromLatin1(raw), QString::fromUtf8(raw)}) {
        // Each byte takes at least one digit and reading moves on by two.
        const QByteArray out = HexStrToStr(text);
        if (out.size() > (text.size() + 1) / 2)
            fuzzsupport::fail("more bytes than the text can hold");
    }
    const QString hex = StrToHexStr(raw);
    if (hex.size() != (raw.isEmpty() ? 0 : raw.size() * 3 - 1))
        fuzzsupport::fail("hex text of the wrong length");
    if (HexStrToStr(hex) != raw) fuzzsupport::fail("bytes do not survive hex text and back");
    return 0;
}
