#pragma once
// Developer tool: turns any file into the text of a C byte array, so that a
// firmware image can be compiled into another program.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>

// Array names; entries 0 and 1 are chosen by the "DSP1" / "DSP2" selection.
inline constexpr std::array<const char*, 5> firmwareArrayNames = {
    "DspImage1", "DspImage2", "McuImage", "KeyImage", "LcdImage"};

// The whole output file: head, a CR before every 16th entry, "0x" + two
// upper-case hex digits + "," per byte, tail, CR LF.
QByteArray sourceArrayText(const QByteArray& data, const QString& arrayName);

// "f" + array name + ".cpp" in the given folder.
QString sourceArrayPath(const QString& programDir, int index);

// Asks for an input file through platform::dialogs() and writes the array
// text for the name of index into programDir. Returns the (trimmed) input
// path, or "0" when no file was chosen or the export failed; a failure to
// read the input or write the output is described in *error.
QString exportSourceArray(int index, const QString& programDir, QString* error = nullptr);

// The developer page's "Browser" button. selectedIndex is the "DSP Select"
// item (-1: none, nothing happens). edInput receives the exported path;
// success shows "Sucess export files", a failure shows its error message.
void dspSendClick(int selectedIndex, const QString& programDir, QStringList& edInput);
