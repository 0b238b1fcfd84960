#pragma once
// Cuts the byte stream from the mixer into frames.
//
// A frame begins 01 20 03. Short frames end where their length byte says, on
// an end byte 0x40. The long replies (name lists, backup packets, the Scene
// preset, DSP data) cannot state their length in one byte; they are known by
// command and type byte and end only at their full length, so a data byte of
// 0x40 inside them never cuts them short.
//
// Re-entrancy: the frame handler may run a nested event loop that feeds more
// bytes. Those are queued and framed, in arrival order, after the handler
// returns; frames are never dispatched inside one another. The queue is
// bounded (a modal box left open must not let it grow without limit).
// clear() drops the partial frame and every byte not framed yet.
#include "protocol/Updatedefine.h"

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <functional>

class RecvFramer {
public:
    using FrameHandler = std::function<void(const QByteArray& frame)>;

    // The longest frame any rule accepts; a partial frame that grows past it
    // is dropped.
    static constexpr int MAX_FRAME_SIZE = SCENE_BLOCK_SIZE;
    // The most bytes kept while a frame is being handled: more than the
    // longest stream the mixer sends after one request (a whole backup, a
    // DSP image). Bytes beyond it are dropped, like a frame that outgrows
    // its bound.
    static constexpr int MAX_PENDING_SIZE = 32 * MAX_FRAME_SIZE;
    static constexpr int SCENE_BACKUP_SIZE = SCENE_BLOCK_SIZE;
    // Scenes of the old firmware, as the conversion tool receives them.
    static constexpr int OLD_SCENE_BACKUP_SIZE = 4312;

    explicit RecvFramer(FrameHandler handler = {});

    void setFrameHandler(FrameHandler handler) { handler_ = std::move(handler); }
    // Runs just before a complete DSP data frame is handed on (the DSP read's
    // watchdog restarts its count there).
    void setDspFrameHook(std::function<void()> hook) { dspHook_ = std::move(hook); }
    // Length of the scene backup packets (types 4 and 5).
    void setSceneBackupLength(int length) { sceneBackupLength_ = length; }
    int sceneBackupLength() const { return sceneBackupLength_; }
    // Writes "receive cmd XX" after each frame completed by its length byte.
    void setLogShortFrames(bool on) { logShortFrames_ = on; }

    void recvFrameByte(std::uint8_t b);
    void feed(const char* data, qsizetype count) { feed(QByteArrayView(data, count)); }
    void feed(QByteArrayView bytes);
    void clear();

    // The partial frame collected so far.
    const QByteArray& buffer() const { return rxFrame_; }

    // Full length of a known long frame with this command and type byte, or 0.
    static int longFrameLength(std::uint8_t code, std::uint8_t type, int sceneBackupLength);

private:
    void consume(QByteArrayView bytes);
    void step(std::uint8_t b);
    qsizetype nextDecisionSize(qsizetype n) const;

    FrameHandler handler_;
    std::function<void()> dspHook_;
    QByteArray rxFrame_;
    QByteArray pending_;
    int sceneBackupLength_ = SCENE_BACKUP_SIZE;
    int longLength_ = 0;
    bool logShortFrames_ = false;
    bool draining_ = false;
    unsigned generation_ = 0;
};
