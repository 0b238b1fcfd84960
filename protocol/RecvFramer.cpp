#include "protocol/RecvFramer.h"

#include "link/Zelcomm.h"
#include "protocol/MixerFrame.h"

#include <QScopeGuard>

using namespace mixer;

RecvFramer::RecvFramer(FrameHandler handler) : handler_(std::move(handler)) {
    rxFrame_.reserve(MAX_FRAME_SIZE);
}

int RecvFramer::longFrameLength(std::uint8_t code, std::uint8_t type, int sceneBackupLength) {
    switch (code) {
    case CMD_LIST_REQUEST:
        // 11 bytes around the 16-byte names of every slot of the type.
        return type >= 1 && type <= PRESET_TYPE_COUNT
                   ? FRAME_MIN_SIZE + PRESET_NAME_SIZE * presetSlotCount[type - 1]
                   : 0;
    case CMD_BACKUP_ALL:
        switch (type) {
        case 1:
            return DSP_CHANNEL_BLOCK_SIZE;
        case 2:
            return GEQ_BLOCK_SIZE;
        case 3:
            return DFX_BLOCK_SIZE;
        case 4:
        case 5:
            return sceneBackupLength;
        default:
            return 0;
        }
    case CMD_UPLOAD_PRESET:
        return type == PT_SCENE + 1 ? presetFrameLen[PT_SCENE] : 0;
    case CMD_READ_DSP:
        return DSP_DATA_FRAME_SIZE;
    default:
        return 0;
    }
}

void RecvFramer::recvFrameByte(std::uint8_t b) {
    const char c = static_cast<char>(b);
    feed(QByteArrayView(&c, 1));
}

void RecvFramer::feed(QByteArrayView bytes) {
    if (bytes.isEmpty()) return;
    if (draining_) {
        if (pending_.size() + bytes.size() > MAX_PENDING_SIZE) {
            // Nobody has read for too long: what waits is no longer one
            // coherent stream. Start again from the next frame start.
            DebugPrint("receive queue overflow, dropped");
            pending_.clear();
            return;
        }
        pending_.append(bytes);
        return;
    }
    draining_ = true;
    const auto done = qScopeGuard([this] {
        draining_ = false;
        pending_.clear();
    });
    consume(bytes);
    while (!pending_.isEmpty()) {
        const QByteArray next = std::exchange(pending_, QByteArray());
        consume(next);
    }
}

void RecvFramer::clear() {
    rxFrame_.resize(0);
    pending_.clear();
    longLength_ = 0;
    ++generation_;
}

void RecvFramer::consume(QByteArrayView bytes) {
    const unsigned generation = generation_;
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p < end) {
        // Inside a frame, bytes before the next size at which a rule can
        // decide are plain appends: take them in one go.
        const qsizetype n = rxFrame_.size();
        if (n >= FRAME_MIN_SIZE) {
            const qsizetype run = std::min<qsizetype>(end - p, nextDecisionSize(n) - n - 1);
            if (run > 0) {
                rxFrame_.append(p, run);
                p += run;
                continue;
            }
        }
        step(static_cast<std::uint8_t>(*p++));
        // A clear() from inside the handler also drops what came before it.
        if (generation != generation_) return;
    }
}

qsizetype RecvFramer::nextDecisionSize(qsizetype n) const {
    const qsizetype lengthByte = static_cast<std::uint8_t>(rxFrame_[3]);
    if (longLength_ != 0 && n < longLength_) return longLength_;
    if (longLength_ == 0 && n < lengthByte) return lengthByte;
    // Nothing can complete any more; the byte past the bound drops it.
    return MAX_FRAME_SIZE + 1;
}

void RecvFramer::step(std::uint8_t b) {
    const qsizetype n0 = rxFrame_.size();
    if ((n0 == 0 && b != 0x01) || (n0 == 1 && b != 0x20) || (n0 == 2 && b != 0x03)) {
        rxFrame_.resize(0);
        return;
    }
    if (n0 >= MAX_FRAME_SIZE) {
        // A lost end or a wrong length: give the partial frame up.
        rxFrame_.resize(0);
        longLength_ = 0;
        return;
    }
    rxFrame_.append(static_cast<char>(b));
    const qsizetype n = n0 + 1;
    if (n < FRAME_MIN_SIZE) return;

    const auto code = static_cast<std::uint8_t>(rxFrame_[8]);
    if (n == FRAME_MIN_SIZE)
        longLength_ =
            longFrameLength(code, static_cast<std::uint8_t>(rxFrame_[9]), sceneBackupLength_);

    bool complete = false;
    bool byLengthByte = false;
    if (longLength_ == 0) {
        byLengthByte = n == static_cast<std::uint8_t>(rxFrame_[3]) && b == FRAME_END;
        complete = byLengthByte;
    } else if (n == longLength_) {
        // Lists and the Scene preset must also end on the end byte.
        const bool endTested = code == CMD_LIST_REQUEST || code == CMD_UPLOAD_PRESET;
        complete = !endTested || b == FRAME_END;
    }
    if (!complete) return;

    if (code == CMD_READ_DSP && dspHook_) dspHook_();
    // Empty the buffer before dispatching: bytes that arrive meanwhile begin
    // the next frame.
    const QByteArray frame(rxFrame_.constData(), n);
    rxFrame_.resize(0);
    longLength_ = 0;
    if (handler_) handler_(frame);
    if (byLengthByte && logShortFrames_)
        DebugPrint("receive cmd " +
                   hexWithTrailingSpaces(QByteArrayView(&frame.constData()[8], 1)).trimmed());
}
