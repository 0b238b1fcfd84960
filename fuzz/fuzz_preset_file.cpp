// The single-preset file reader: byte 0 is the type selected in the dialog
// (any value, also none of the four), the rest is the file.
#include "FuzzSupport.h"

#include "presets/PresetFile.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size < 1) return 0;
    // The byte is read as signed before the remainder, so 0xFB gives -5 % 6 = -5 and 0x07 gives 1;
    // the types -5..-1, 4 and 5 name none of the four presets and must be refused.
    const int type = static_cast<std::int8_t>(bytes[0]) % 6; // -5..5
    const char* file = reinterpret_cast<const char*>(bytes) + 1;
    const qsizetype length = static_cast<qsizetype>(size - 1);
    fuzzsupport::dialogs().setNextFile(
        fuzzsupport::writeScratchFile(QStringLiteral("preset.bin"), file, size - 1));

    PresetBuffer buffer;
    const PresetLoadOutcome outcome = loadPresetFile(type, buffer);
    // The reader may accept a file only when the type is one of 0..3 and the file has exactly that
    // type's length; the outcome must match this exactly, both ways.
    const bool valid = type >= 0 && type < 4 && length == presetFileLength(type);
    if ((outcome == PresetLoadOutcome::Loaded) != valid)
        fuzzsupport::fail("a preset file was taken by anything but its length");
    if (valid) {
        // A loaded buffer keeps the selected type and the file's bytes after its header as the
        // frame.
        if (buffer.type() != type || buffer.frame() != QByteArray(file + PRESET_FILE_HEADER_SIZE,
                                                                  length - PRESET_FILE_HEADER_SIZE))
            fuzzsupport::fail("the loaded frame is not the file's");
    } else if (!buffer.isEmpty()) {
        // A refused file of any type or length leaves the freshly made buffer empty.
        fuzzsupport::fail("a refused file changed the buffer");
    }
    return 0;
}
