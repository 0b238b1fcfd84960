#pragma once
// Mixer replies for tests, built by hand from the frame layout (not with the
// program's builders): 01 20 03, length low byte, 00 01 00 01, code, then the
// type and packet bytes, filler, and the end byte 0x40.
#include <QByteArray>
#include <cstdint>

QByteArray sampleFrame(std::uint8_t code, int length, std::uint8_t type, std::uint8_t packet = 0,
                       char fill = 0x11);
// A name-list reply of type t (1-4) with every name `name` (16 bytes).
QByteArray sampleNameList(std::uint8_t type, const QByteArray& name16);
// The 30 backup packets of the 4612-byte layout, in the order the mixer
// sends them, as one stream.
QByteArray sampleBackupStream();
// Bytes from hex text like "01 20 03".
QByteArray hexBytes(const char* text);
