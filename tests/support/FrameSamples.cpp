#include "support/FrameSamples.h"

// Fills the frame, then overwrites the eight header bytes, the code, the type and packet bytes,
// and the end byte, so the fill shows only in the bytes left between them.
QByteArray sampleFrame(std::uint8_t code, int length, std::uint8_t type, std::uint8_t packet,
                       char fill) {
    QByteArray f(length, fill);
    // Only the low byte of the length goes in; 4612 is 0x1204, so 0x04 is written there.
    const char head[] = {0x01, 0x20, 0x03, static_cast<char>(length & 0xFF),
                         0x00, 0x01, 0x00, 0x01};
    for (int i = 0; i < 8; ++i)
        f[i] = head[i];
    f[8] = static_cast<char>(code);
    // The checks keep short frames in range, and the end byte, written last, replaces a type or
    // packet byte at index length - 1.
    if (length > 9) f[9] = static_cast<char>(type);
    if (length > 10) f[10] = static_cast<char>(packet);
    f[length - 1] = 0x40;
    return f;
}

QByteArray sampleNameList(std::uint8_t type, const QByteArray& name16) {
    // Slots per type, indexed by type: type 3 has 104 names, so its frame is 11 + 16 * 104 = 1675
    // bytes, with names starting at offset 10.
    static const int slotCounts[] = {0, 48, 48, 104, 24};
    QByteArray f = sampleFrame(0x18, 11 + 16 * slotCounts[type], type);
    for (int i = 0; i < slotCounts[type]; ++i)
        f.replace(10 + 16 * i, 16, name16.left(16));
    return f;
}

QByteArray sampleBackupStream() {
    QByteArray all;
    // Packets 1 to 24 are type 4 with fill 0x22; packets 25 to 30 follow in types 1, 3, 2 and 5.
    for (int p = 1; p <= 24; ++p)
        all += sampleFrame(0x2F, 4612, 4, static_cast<std::uint8_t>(p), 0x22);
    all += sampleFrame(0x2F, 2892, 1, 25);
    all += sampleFrame(0x2F, 2892, 1, 26);
    all += sampleFrame(0x2F, 2300, 3, 27);
    all += sampleFrame(0x2F, 2300, 3, 28);
    all += sampleFrame(0x2F, 3276, 2, 29);
    all += sampleFrame(0x2F, 4612, 5, 30);
    return all;
}

QByteArray hexBytes(const char* text) {
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}
