// The receive framer: which byte streams give which frames, however the
// stream is cut into pieces.
#include "protocol/RecvFramer.h"
#include "support/FakeDebugSink.h"
#include "support/FrameSamples.h"

#include <QRandomGenerator>
#include <QtTest>

using FrameList = QList<QByteArray>;

namespace {

// A frame with `value` at one offset (an early-cut position).
QByteArray withByte(QByteArray f, int offset, char value) {
    // The write goes to the by-value copy, so the caller's frame stays as it was; `offset` must be
    // below the frame's size.
    f[offset] = value;
    return f;
}

// An 11-byte frame whose length byte at offset 3 (0x0B) matches its size; used as the short frame
// that must still be found after long, broken or dropped input.
const QByteArray probeReply = hexBytes("01 20 03 0B 00 01 00 01 F9 01 40");

// The three ways a stream reaches the framer; each row of streams() must give the same frames
// under all of them, so the framer may not depend on where one read ends and the next begins.
enum class Cut { Whole, ByteByByte, RandomPieces };

// Collects every frame the framer dispatches for `stream`; `seed` only matters for RandomPieces,
// where a fixed seed keeps a failing cut reproducible.
FrameList frame(const QByteArray& stream, Cut cut, quint32 seed = 1) {
    FrameList out;
    RecvFramer framer([&](const QByteArray& f) { out.append(f); });
    switch (cut) {
    case Cut::Whole:
        framer.feed(stream);
        break;
    case Cut::ByteByByte:
        for (char c : stream) {
            // Byte by byte goes through recvFrameByte directly rather than feed, so the buffer can
            // be inspected after every single byte.
            framer.recvFrameByte(static_cast<std::uint8_t>(c));
            // A one-element list holding the message can never equal a list of real frames, so the
            // comparison fails and prints the reason.
            if (framer.buffer().size() > RecvFramer::MAX_FRAME_SIZE)
                return {"buffer past its bound"};
        }
        break;
    case Cut::RandomPieces: {
        QRandomGenerator rng(seed);
        qsizetype pos = 0;
        while (pos < stream.size()) {
            // bounded(1, 700) gives 1 to 699 bytes, clipped to what is left, so pieces cut through
            // headers, payloads and frame boundaries alike.
            const qsizetype n = std::min<qsizetype>(rng.bounded(1, 700), stream.size() - pos);
            framer.feed(stream.constData() + pos, n);
            pos += n;
        }
        break;
    }
    }
    return out;
}

} // namespace

class TestFramer : public QObject {
    Q_OBJECT

private slots:
    void streams_data();
    void streams();
    void dspFrameHookRunsBeforeDispatch();
    void handlerFeedingMoreBytesKeepsOrder();
    void bytesDuringAHandlerAreBounded_data();
    void bytesDuringAHandlerAreBounded();
    void clearInsideHandlerDropsUnframedBytes();
    void oldSceneBackupLength();
    void logsShortFramesWhenAsked();
};

void TestFramer::streams_data() {
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<FrameList>("expected");

    // A 12-byte reply (length byte 0x0C), paired with probeReply to show two frames of different
    // length back to back.
    const QByteArray restoreAck = hexBytes("01 20 03 0C 00 01 00 01 30 04 01 40");
    QTest::newRow("short frame") << probeReply << FrameList{probeReply};
    // The leading bytes hold 0x01, 0x20 and 0x40 without a valid header; the framer has to drop
    // them and still start at the real 01 20 03.
    QTest::newRow("garbage, then two frames back to back")
        << hexBytes("FF 00 40 01 20 FF") + probeReply + restoreAck
        << FrameList{probeReply, restoreAck};
    // The extra 0x01 makes the framer read 01 01 as a header start; it fails there and does not
    // rescan from the second 0x01, so the whole probe reply is lost.
    QTest::newRow("second 01 breaks the header and the frame is lost")
        << hexBytes("01") + probeReply << FrameList{};
    // The header breaks at its third byte (01 where 03 is needed); the 01 20 that follows is not
    // taken as a new start, so nothing comes out.
    QTest::newRow("broken third byte is not retried as a start")
        << hexBytes("01 20 01 20 03 0B 00 01 00 01 F9 01 40") << FrameList{};

    // Long frames carrying 0x40 where their length byte would have cut them.
    const QByteArray at = "@";
    QByteArray list1 = sampleNameList(1, at + "DSP name       ");
    QByteArray list2 = sampleNameList(2, at + "GEQ name       ");
    // Lists 3 and 4 get their 0x40 by overwriting offset 138 rather than through the first name.
    QByteArray list3 = withByte(sampleNameList(3, "DFX name        "), 138, '@');
    QByteArray list4 = withByte(sampleNameList(4, "Scene name      "), 138, '@');
    QTest::newRow("DSP Channel list, first name starts with @") << list1 << FrameList{list1};
    QTest::newRow("GEQ list, first name starts with @") << list2 << FrameList{list2};
    QTest::newRow("DFX list, 0x40 at 138") << list3 << FrameList{list3};
    QTest::newRow("Scene list, 0x40 at 138") << list4 << FrameList{list4};

    // Backup lengths follow the type byte: 2892 for type 1, 2300 for type 3, 3276 for type 2 and
    // 4612 for types 4 and 5; three of them get a 0x40 well before their end.
    const QByteArray dspPacket = withByte(sampleFrame(0x2F, 2892, 1, 25), 75, 0x40);
    const QByteArray dfxPacket = withByte(sampleFrame(0x2F, 2300, 3, 27), 251, 0x40);
    const QByteArray geqPacket = withByte(sampleFrame(0x2F, 3276, 2, 29), 203, 0x40);
    const QByteArray scenePacket = sampleFrame(0x2F, 4612, 4, 1);
    const QByteArray currentScene = sampleFrame(0x2F, 4612, 5, 30);
    QTest::newRow("backup DSP Channel, 0x40 at 75") << dspPacket << FrameList{dspPacket};
    QTest::newRow("backup DFX, 0x40 at 251") << dfxPacket << FrameList{dfxPacket};
    QTest::newRow("backup GEQ, 0x40 at 203") << geqPacket << FrameList{geqPacket};
    QTest::newRow("backup scene") << scenePacket << FrameList{scenePacket};
    QTest::newRow("backup current scene") << currentScene << FrameList{currentScene};
    // Overwriting the last byte (2891 of 2892) with 0x41 shows the frame is closed by its type's
    // length, not by finding a final 0x40.
    const QByteArray noEnd = withByte(dspPacket, 2891, 0x41);
    QTest::newRow("backup packet needs no end byte") << noEnd << FrameList{noEnd};
    // A type 3 packet of DSP length: the framer cuts it at 2300, the 592 bytes after that form no
    // frame, and the probe reply behind them is still found.
    const QByteArray dfxTyped = sampleFrame(0x2F, 2892, 3, 27);
    QTest::newRow("2892 bytes of type 3 end at the DFX length")
        << dfxTyped + probeReply << FrameList{dfxTyped.left(2300), probeReply};

    // Presets use code 0x32; the Scene preset is 4569 bytes, while the 70-byte DSP Channel preset
    // ends by its length byte.
    const QByteArray scenePreset = withByte(sampleFrame(0x32, 4569, 4, 1), 216, 0x40);
    QTest::newRow("Scene preset, 0x40 at 216") << scenePreset << FrameList{scenePreset};
    const QByteArray dspPreset = sampleFrame(0x32, 70, 1, 1);
    QTest::newRow("DSP Channel preset by its length byte") << dspPreset << FrameList{dspPreset};
    // DSP data (code 0xF2) is 269 bytes; the 0x40 at 12 comes right after the header, and with its
    // last byte (268) set to 0x00 the frame still comes out.
    const QByteArray dspData = withByte(sampleFrame(0xF2, 269, 2, 1), 12, 0x40);
    QTest::newRow("DSP data, 0x40 at 12") << dspData << FrameList{dspData};
    const QByteArray dspDataNoEnd = withByte(dspData, 268, 0x00);
    QTest::newRow("DSP data needs no end byte") << dspDataNoEnd << FrameList{dspDataNoEnd};

    // Type 5 has no fixed list length, so the frame ends where its length byte 0x0B says, after 11
    // bytes.
    const QByteArray listType5 = hexBytes("01 20 03 0B 00 01 00 01 18 05 40");
    QTest::newRow("list of an unknown type ends by its length byte")
        << listType5 << FrameList{listType5};

    // A Scene preset without its end byte keeps growing until it passes the
    // bound; the probe reply swallowed meanwhile is lost, the next one found.
    const QByteArray badScene = withByte(scenePreset, 4568, 0x41);
    // The 40 bytes of 0x55 hold no start byte, so the framer skips them and frames the second
    // probe reply.
    QTest::newRow("buffer bound after a lost end")
        << badScene + probeReply + QByteArray(40, '\x55') + probeReply << FrameList{probeReply};
    // Neither code 0x55 nor length 5 lets this header start a frame, and the 5000 bytes of 0x40
    // that follow cannot end one, so only the probe reply comes out.
    QTest::newRow("code outside the table, length byte below 11")
        << hexBytes("01 20 03 05 00 01 00 01 55 00 40") + QByteArray(5000, 0x40) + probeReply
        << FrameList{probeReply};

    // Expected frames are found by walking the sample stream without the framer: the type byte at
    // offset 9 of each packet picks its length, e.g. type 3 gives 2300, and pos jumps to the next
    // packet.
    const QByteArray all = sampleBackupStream();
    FrameList packets;
    for (qsizetype pos = 0; pos < all.size();) {
        const int len = (static_cast<unsigned char>(all[pos + 9]) == 4 ||
                         static_cast<unsigned char>(all[pos + 9]) == 5)
                            ? 4612
                            : (all[pos + 9] == 1   ? 2892
                               : all[pos + 9] == 3 ? 2300
                                                   : 3276);
        packets.append(all.mid(pos, len));
        pos += len;
    }
    QTest::newRow("the 30 backup packets") << all << packets;
}

void TestFramer::streams() {
    QFETCH(QByteArray, stream);
    QFETCH(FrameList, expected);
    // Each row runs under five cuts: whole, byte by byte and three seeded random piecings; all
    // must give the same list.
    QCOMPARE(frame(stream, Cut::Whole), expected);
    QCOMPARE(frame(stream, Cut::ByteByByte), expected);
    for (quint32 seed : {1u, 2u, 3u})
        QCOMPARE(frame(stream, Cut::RandomPieces, seed), expected);
}

void TestFramer::dspFrameHookRunsBeforeDispatch() {
    QStringList events;
    RecvFramer framer(
        [&](const QByteArray& f) { events << QStringLiteral("frame %1").arg(f.size()); });
    // The hook fires once, for the 269-byte DSP data frame and not for the probe reply, and before
    // that frame reaches the handler.
    framer.setDspFrameHook([&] { events << "hook"; });
    framer.feed(sampleFrame(0xF2, 269, 3, 7));
    framer.feed(probeReply);
    QCOMPARE(events, (QStringList{"hook", "frame 269", "frame 11"}));
}

void TestFramer::handlerFeedingMoreBytesKeepsOrder() {
    // While the first frame is handled, the second arrives (a nested event
    // loop). The rest of the first piece was received earlier and comes first.
    const QByteArray a = hexBytes("01 20 03 0C 00 01 00 01 30 04 01 40");
    const QByteArray b = hexBytes("01 20 03 0C 00 01 00 01 30 04 02 40");
    const QByteArray c = hexBytes("01 20 03 0C 00 01 00 01 30 04 03 40");
    FrameList got;
    int depth = 0;
    int maxDepth = 0;
    // The handler is set after construction so the lambda can capture the framer itself.
    RecvFramer framer;
    framer.setFrameHandler([&](const QByteArray& f) {
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        got.append(f);
        // At dispatch the framer's buffer is already empty: the unframed bytes of b are held
        // outside it, which is why c, fed here, comes out after b.
        QVERIFY(framer.buffer().isEmpty());
        // Only the first frame feeds more; otherwise every dispatch would feed c again without
        // end.
        if (got.size() == 1) framer.feed(c);
        --depth;
    });
    framer.feed(a + b);
    QCOMPARE(got, (FrameList{a, b, c}));
    // A depth of 1 shows the nested feed queues its bytes and frames nothing from inside the
    // running handler.
    QCOMPARE(maxDepth, 1);
}

void TestFramer::bytesDuringAHandlerAreBounded_data() {
    QTest::addColumn<int>("frames");
    QTest::addColumn<bool>("allKept");
    // 12-byte frames: a backup stream's worth is kept whole; an endless
    // stream under a modal box is not.
    QTest::newRow("a backup's worth") << 128976 / 12 << true;
    // MAX_PENDING_SIZE / 12 frames fill the pending bytes exactly, and every one must still be
    // delivered.
    QTest::newRow("at the bound") << RecvFramer::MAX_PENDING_SIZE / 12 << true;
    // 100000 frames of 12 bytes are 1,200,000 bytes; some are dropped, and only an upper bound on
    // what is kept is checked.
    QTest::newRow("beyond the bound") << 100000 << false;
}

void TestFramer::bytesDuringAHandlerAreBounded() {
    QFETCH(int, frames);
    QFETCH(bool, allKept);
    const QByteArray a = hexBytes("01 20 03 0C 00 01 00 01 30 04 01 40");
    int got = 0;
    RecvFramer framer;
    framer.setFrameHandler([&](const QByteArray&) {
        // All nested feeds happen inside the first dispatch, so they pile up as pending bytes
        // until the handler returns.
        if (++got == 1) {
            for (int i = 0; i < frames; ++i)
                framer.feed(a); // a modal box is open: nothing is framed meanwhile
        }
    });
    framer.feed(a);
    if (allKept)
        QCOMPARE(got, 1 + frames);
    else
        QVERIFY(got <= 1 + RecvFramer::MAX_PENDING_SIZE / 12);
    // The receive path goes on working.
    got = 1;
    framer.feed(a);
    QCOMPARE(got, 2);
}

void TestFramer::clearInsideHandlerDropsUnframedBytes() {
    const QByteArray a = hexBytes("01 20 03 0C 00 01 00 01 30 04 01 40");
    const QByteArray b = hexBytes("01 20 03 0C 00 01 00 01 30 04 02 40");
    FrameList got;
    RecvFramer framer;
    framer.setFrameHandler([&](const QByteArray& f) {
        got.append(f);
        if (got.size() == 1) {
            framer.feed(b.left(5));  // arrives during the wait
            framer.clear();          // the wait empties the receive buffer
            framer.feed(probeReply); // arrives after the clear
        }
    });
    // The first piece already holds b whole, yet clear() drops it with the partial bytes, so only
    // the probe reply follows a.
    framer.feed(a + b);
    QCOMPARE(got, (FrameList{a, probeReply}));
    // After the clear the framer starts fresh: a complete b fed later is framed normally.
    framer.feed(b);
    QCOMPARE(got.last(), b);
}

void TestFramer::oldSceneBackupLength() {
    FrameList got;
    RecvFramer framer([&](const QByteArray& f) { got.append(f); });
    // With the old length, type 4 and 5 backup packets end at 4312 bytes, while the type 1 packet
    // keeps its 2892.
    framer.setSceneBackupLength(RecvFramer::OLD_SCENE_BACKUP_SIZE);
    const QByteArray oldScene = withByte(sampleFrame(0x2F, 4312, 4, 3), 215, 0x40);
    const QByteArray oldCurrent = sampleFrame(0x2F, 4312, 5, 30);
    const QByteArray dsp = sampleFrame(0x2F, 2892, 1, 25);
    framer.feed(oldScene + oldCurrent + dsp);
    QCOMPARE(got, (FrameList{oldScene, oldCurrent, dsp}));
}

void TestFramer::logsShortFramesWhenAsked() {
    FakeDebugSink debug;
    RecvFramer framer([](const QByteArray&) {});
    // Logging is off by default, so this short frame writes no line.
    framer.feed(probeReply);
    QVERIFY(debug.lines().isEmpty());
    framer.setLogShortFrames(true);
    framer.feed(probeReply);
    framer.feed(sampleFrame(0x2F, 2892, 1, 25)); // a long frame: no line
    // The line names the code byte at offset 8 of the probe reply in hex; the long frame adds
    // nothing.
    QCOMPARE(debug.lines(), QList<QByteArray>{"receive cmd F9"});
}

QTEST_GUILESS_MAIN(TestFramer)
#include "tst_framer.moc"
