#pragma once
// The send operations: each builds one frame (see MixerFrame.h) and writes it
// through a link client, but only when that client exists and is connected;
// otherwise the frame is dropped without a word. Nothing here waits for or
// reads a reply.
//
// The stores the frames come from (names, preset buffer, backup image,
// firmware images) belong to the caller and are passed in on each call.
#include "link/Zelcomm.h"
#include "protocol/MixerFrame.h"

#include <QByteArrayView>
#include <array>
#include <functional>

// The firmware images of targets 0-3 (1 MiB each, or empty when not loaded)
// and the block count of each target. The count of the LCD set (target 4) is
// the fifth entry and stays 0.
struct FirmwareSource {
    std::array<QByteArrayView, 4> images;
    std::array<int, 5> blockCount{};
};

class MixerCommands {
public:
    using Pause = std::function<void(int ms)>;

    MixerCommands();

    // The client of the open link, or none. Not owned.
    void setClient(Client* client) { client_ = client; }
    Client* client() const { return client_; }
    // 0 serial, 1 TCP.
    void setLinkType(int linkType) { linkType_ = linkType; }
    int linkType() const { return linkType_; }
    // The pause before each firmware block on a serial link; sleeps by default.
    void setBlockPause(Pause pause);
    // Called when the last LCD block has gone, so the window can offer Connect
    // again.
    void setLcdImageEndHandler(std::function<void()> handler) { lcdEnd_ = std::move(handler); }

    // name16: the 16 name bytes of the slot (empty when there is no such slot).
    void sendSavePresetName(int type, int index, int target, QByteArrayView name16) const;
    void sendDeletePreset(int type, int index) const;
    void sendUploadPreset(int type, int index) const;
    void sendListRequest(int type) const;
    // presetFrame holds the preset loaded from a file and presetFrameType its
    // type (-1: nothing loaded). Sends nothing unless it is of the type asked.
    void sendLoadPreset(int type, int target, QByteArrayView presetFrame,
                        int presetFrameType) const;
    void sendDspRead(int dsp) const;
    void sendPrepareUpdate() const;
    void sendUpdateBegin(int target, const std::array<int, 5>& blockCount) const;
    // Sends END_OF_IMAGE instead once block reaches the target's block count.
    void sendFirmwareBlock(int block, int target, const FirmwareSource& firmware) const;
    // blockBytes: the 3072 bytes of that block of the LCD image (fewer or none
    // go out as zeros).
    void sendLcdBlock(int block, int image, QByteArrayView blockBytes) const;
    void sendVersionQuery() const;

    // These go through the client they are given. The block stores are the
    // backup image's sections: 24 scene blocks, 2 DSP Channel blocks, 2 DFX
    // blocks back to back, or the single GEQ / current-scene block.
    static void sendBackupRequest(Client* client);
    static void sendRestoreScene(Client* client, int i, QByteArrayView sceneBlocks);
    static void sendRestoreDspChannel(Client* client, int i, QByteArrayView dspChannelBlocks);
    static void sendRestoreDfx(Client* client, int i, QByteArrayView dfxBlocks);
    static void sendRestoreGeq(Client* client, QByteArrayView geqBlock);
    static void sendCurrentScene(Client* client, QByteArrayView currentSceneBlock);
    // Any one stored backup frame, sent back as a restore block.
    static void sendRestoreBlock(Client* client, QByteArrayView storedFrame);
    // Thread-safe: the serial scan calls it with its own client.
    static void sendProbe(Client* client);

    // True when the client exists and reports connected.
    static bool canSend(const Client* client);
    // Writes the bytes when canSend(); returns whether they were handed over.
    static bool sendBytes(Client* client, const QByteArray& bytes);

private:
    Client* client_ = nullptr;
    int linkType_ = 0;
    Pause pause_;
    std::function<void()> lcdEnd_;
};
