/*
 * Turns each mixer command into one frame from the MixerFrame builders and writes it through a
 * link client, checking ranges first so an out-of-range index sends nothing. Instance methods use
 * the client and link type set on the object, while the static ones (backup, restore, probe) take
 * the client on each call. Every write goes through sendBytes, which drops the frame when the
 * client is missing or disconnected, or when the frame is empty, so an empty builder result is
 * never sent. On a serial link, each firmware block is preceded by a pause that callers can
 * replace.
 */
#include "protocol/MixerCommands.h"

#include "platform/Waits.h"
#include "protocol/Updatedefine.h"

using namespace mixer;

namespace {

// Milliseconds passed to pause_ before each firmware block on a serial link.
constexpr int SERIAL_BLOCK_PAUSE_MS = 100;

// Block i of a section of equal-sized blocks, or an empty view when the
// section does not hold it.
QByteArrayView blockOf(QByteArrayView section, int i, int count, int size) {
    // The end of block i must lie inside the section, e.g. size 100 and i 2 need at least 300
    // bytes; otherwise an empty view, which builds an empty frame and so sends nothing.
    if (i < 0 || i >= count || section.size() < qsizetype(i + 1) * size) return {};
    // The offset is computed in qsizetype: i 2 and size 100 give bytes 200-299.
    return section.sliced(qsizetype(i) * size, size);
}

// "\r\n SendData: <n>  XX XX ... \r\n "
QByteArray sendDataLine(int n, const QByteArray& frame) {
    // For n 1 and frame 01 20 this gives "\r\n SendData: 1  01 20 \r\n ".
    return "\r\n SendData: " + QByteArray::number(n) + "  " + hexWithTrailingSpaces(frame) +
           "\r\n ";
}

} // namespace

// The default pause sleeps the calling thread for the given milliseconds.
MixerCommands::MixerCommands() : pause_([](int ms) { platform::sleepMs(ms); }) {}

void MixerCommands::setBlockPause(Pause pause) {
    // An empty function restores the default sleep, so pause_ is never empty and sendFirmwareBlock
    // can call it unchecked.
    pause_ = pause ? std::move(pause) : Pause([](int ms) { platform::sleepMs(ms); });
}

bool MixerCommands::canSend(const Client* client) {
    // The null test comes first, so isConnected is never called on a null client.
    return client && client->isConnected();
}

bool MixerCommands::sendBytes(Client* client, const QByteArray& bytes) {
    if (!canSend(client) || bytes.isEmpty()) return false;
    // The write's result is not checked, so true means handed over, not delivered.
    client->write(bytes.constData(), static_cast<int>(bytes.size()));
    return true;
}

void MixerCommands::sendSavePresetName(int type, int index, int target,
                                       QByteArrayView name16) const {
    // The slot travels as one byte; a larger index would rename another slot.
    if (index < 0 || index > 0xFF) return;
    sendBytes(client_, buildSavePresetName(type, index, target, name16));
}

void MixerCommands::sendDeletePreset(int type, int index) const {
    // The same one-byte bound as saving, since the index goes into the frame as it is.
    if (index < 0 || index > 0xFF) return;
    sendBytes(client_, buildDeletePreset(type, index));
}

void MixerCommands::sendUploadPreset(int type, int index) const {
    // The frame carries index + 1, so 254 is the last index whose byte fits; 255 would wrap to 0.
    if (index < 0 || index + 1 > 0xFF) return;
    const QByteArray f = buildUploadPreset(type, index);
    sendBytes(client_, f);
    DebugPrint("load preset from device --" + hexWithLeadingSpaces(f));
}

void MixerCommands::sendListRequest(int type) const {
    sendBytes(client_, buildListRequest(type));
}

void MixerCommands::sendLoadPreset(int type, int target, QByteArrayView presetFrame,
                                   int presetFrameType) const {
    // Only a loaded preset of the type asked has the bytes to send.
    if (presetFrameType != type) return;
    const QByteArray f = buildLoadPreset(type, target, presetFrame);
    // Empty when the type is not a preset type or the stored frame is shorter than that type's
    // length.
    if (f.isEmpty()) return;
    sendBytes(client_, f);
    DebugPrint("load preset from local---- --" + hexWithLeadingSpaces(f));
}

void MixerCommands::sendDspRead(int dsp) const {
    // Only DSP 0 and 1; the connection is tested before logging, so a dropped frame is not logged
    // as sent.
    if (dsp < 0 || dsp > 1 || !canSend(client_)) return;
    const QByteArray f = buildDspRead(dsp);
    // Logged 1-based: dsp 0 shows as "SendData: 1".
    DebugPrint(sendDataLine(dsp + 1, f));
    sendBytes(client_, f);
}

void MixerCommands::sendPrepareUpdate() const {
    sendBytes(client_, buildPrepareUpdate());
}

void MixerCommands::sendUpdateBegin(int target, const std::array<int, 5>& blockCount) const {
    // The target itself indexes blockCount, so only targets FT_MCU to FT_LCD pass.
    if (target < FT_MCU || target > FT_LCD || !canSend(client_)) return;
    const QByteArray f = buildUpdateBegin(target, blockCount[static_cast<std::size_t>(target)]);
    DebugPrint(sendDataLine(target, f));
    sendBytes(client_, f);
}

void MixerCommands::sendFirmwareBlock(int block, int target, const FirmwareSource& firmware) const {
    if (target < FT_MCU || target > FT_LCD || block < 0) return;
    // Once block reaches the target's count, the raw END_OF_IMAGE byte goes instead; a count of 0
    // makes every block this byte.
    if (block >= firmware.blockCount[static_cast<std::size_t>(target)]) {
        sendBytes(client_, QByteArray(1, static_cast<char>(END_OF_IMAGE)));
        return;
    }
    // Tested before the pause, so a dead link does not sleep.
    if (!canSend(client_)) return;
    QByteArrayView image;
    // Only targets up to FT_DSP2 have an image; for the others image stays empty and the block
    // carries zeros.
    if (target <= FT_DSP2) image = firmware.images[static_cast<std::size_t>(target)];
    const QByteArray f =
        buildFirmwareBlock(block, target, reinterpret_cast<const unsigned char*>(image.data()),
                           static_cast<std::size_t>(image.size()));
    // The mixer's serial receiver needs time to program each block.
    if (linkType_ == 0) {
        // Only link type 0 (serial) pauses; on TCP the blocks go back to back.
        pause_(SERIAL_BLOCK_PAUSE_MS);
        DebugPrint("sleeop in 57600.......100 sleeop ...");
    }
    sendBytes(client_, f);
}

void MixerCommands::sendLcdBlock(int block, int image, QByteArrayView blockBytes) const {
    if (block < 0 || image < 0 || image >= LCD_IMAGE_COUNT) return;
    // Any block from LCD_BLOCKS_PER_IMAGE on ends the image; the end handler runs even when the
    // byte was not handed over.
    if (block >= LCD_BLOCKS_PER_IMAGE) {
        sendBytes(client_, QByteArray(1, static_cast<char>(END_OF_IMAGE)));
        if (lcdEnd_) lcdEnd_();
        return;
    }
    sendBytes(client_, buildLcdBlock(block, image, blockBytes));
}

void MixerCommands::sendVersionQuery() const {
    const QByteArray f = buildVersionQuery();
    sendBytes(client_, f);
    DebugPrint("send cmd to read MCUVer  --" + hexWithLeadingSpaces(f));
}

void MixerCommands::sendBackupRequest(Client* client) {
    const QByteArray f = buildBackupRequest();
    sendBytes(client, f);
    DebugPrint("memory export --" + hexWithLeadingSpaces(f));
}

void MixerCommands::sendRestoreScene(Client* client, int i, QByteArrayView sceneBlocks) {
    const QByteArrayView stored = blockOf(sceneBlocks, i, SCENE_BLOCK_COUNT, SCENE_BLOCK_SIZE);
    // An out-of-range i or a short section gives an empty view; tested here so neither the frame
    // nor the log line goes out.
    if (stored.isEmpty() || !canSend(client)) return;
    sendRestoreBlock(client, stored);
    DebugPrint("you has send memoryimport -sence now...");
}

void MixerCommands::sendRestoreDspChannel(Client* client, int i, QByteArrayView dspChannelBlocks) {
    // No test here: an empty view makes buildRestoreBlock return an empty frame, which sendBytes
    // drops.
    sendRestoreBlock(client,
                     blockOf(dspChannelBlocks, i, DSP_CHANNEL_BLOCK_COUNT, DSP_CHANNEL_BLOCK_SIZE));
}

void MixerCommands::sendRestoreDfx(Client* client, int i, QByteArrayView dfxBlocks) {
    sendRestoreBlock(client, blockOf(dfxBlocks, i, DFX_BLOCK_COUNT, DFX_BLOCK_SIZE));
}

void MixerCommands::sendRestoreGeq(Client* client, QByteArrayView geqBlock) {
    // Block 0 of a one-block section: at least GEQ_BLOCK_SIZE bytes are needed, and only those are
    // sent.
    sendRestoreBlock(client, blockOf(geqBlock, 0, 1, GEQ_BLOCK_SIZE));
}

void MixerCommands::sendCurrentScene(Client* client, QByteArrayView currentSceneBlock) {
    sendRestoreBlock(client, blockOf(currentSceneBlock, 0, 1, SCENE_BLOCK_SIZE));
}

void MixerCommands::sendRestoreBlock(Client* client, QByteArrayView storedFrame) {
    // A stored frame shorter than the header builds to empty and is not sent.
    sendBytes(client, buildRestoreBlock(storedFrame));
}

void MixerCommands::sendProbe(Client* client) {
    sendBytes(client, buildProbe());
}
