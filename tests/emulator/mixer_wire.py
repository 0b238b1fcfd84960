"""Frame layout of the mixer link, seen from the mixer's side.

Everything here is written out from the command tables on purpose: the
emulator must not borrow the programs' idea of a frame, or it would agree with
their mistakes. The receive parser has its own length table; the length byte
of restore blocks, Scene preset loads and LCD blocks is not their length.
"""

HEADER = b"\x01\x20\x03"
DEVICE = b"\x00\x01\x00\x01"
END = 0x40
END_OF_IMAGE = 0x04

SCENE_LEN_NEW = 4612
SCENE_LEN_OLD = 4312
OLD_FIRMWARE_BELOW = 0x40

# Wire preset type -> (name, frame length of a preset, slot count).
PRESET_LEN = {1: 70, 2: 44, 3: 25, 4: 4569}
SLOTS = {1: 48, 2: 48, 3: 104, 4: 24}
TYPE_NAMES = {1: "DSP Channel", 2: "GEQ", 3: "DFX", 4: "Scene"}

EMPTY_NAME = b"------empty-----"
DISCOVERY_PROBE = bytes([0x01, 0x02, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0xFF, 0xFF])

FW_BLOCK = 1024
LCD_BLOCK = 3072
LCD_BLOCKS_PER_IMAGE = 250
LCD_IMAGES = 21
DSP_LAST_PACKET = 321
DSP_DATA = 256

# Fixed request lengths by command code (PC to mixer).
FIXED_LEN = {
    0x16: 29,  # rename
    0x17: 12,  # delete
    0x18: 11,  # list request
    0x2C: 10,  # version query (no payload byte)
    0x2F: 11,  # backup request
    0x32: 12,  # preset upload request
    0xF0: 15,  # update begin
    0xFA: 15,  # MCU update begin
    0xFB: 1040,  # MCU block
    0xF2: 15,  # DSP read
    0xF8: 11,  # prepare update
    0xF9: 11,  # probe
}

RESTORE_LEN_FIXED = {1: 2892, 2: 3276, 3: 2300}  # types 4 and 5 depend on firmware


def scene_len(version):
    return SCENE_LEN_OLD if version < OLD_FIRMWARE_BELOW else SCENE_LEN_NEW


def backup_plan(scene_length):
    """(packet, type, length) of the 30 backup packets in sending order."""
    plan = [(p, 4, scene_length) for p in range(1, 25)]
    plan += [(25, 1, 2892), (26, 1, 2892), (27, 3, 2300), (28, 3, 2300), (29, 2, 3276)]
    plan.append((30, 5, scene_length))
    return plan


def restore_len(block_type, scene_length):
    if block_type in (4, 5):
        return scene_length
    return RESTORE_LEN_FIXED.get(block_type)


def convert_old_scene(old):
    """A 4312-byte scene frame of the old firmware in the 4612-byte layout.

    The head (31 bytes) stays, length byte included. The 33 blocks of 100
    bytes become blocks of 108: their first 98 bytes, four 0x0C, six zeros.
    The 970-byte body follows; then 17 zeros, 01 0C 01 01, 25 zeros and the
    end byte. The old 11-byte tail is dropped."""
    assert len(old) == SCENE_LEN_OLD
    out = bytearray(old[:31])
    for k in range(33):
        block = old[31 + 100 * k : 31 + 100 * k + 100]
        out += block[:98] + b"\x0c" * 4 + b"\x00" * 6
    out += old[3331:4301]
    out += b"\x00" * 17 + b"\x01\x0c\x01\x01" + b"\x00" * 25 + bytes([END])
    assert len(out) == SCENE_LEN_NEW
    return bytes(out)


def build(cmd, payload, length_byte=None):
    """A complete frame: header, length byte, device, code, payload, end byte."""
    n = 10 + len(payload)
    lb = (n & 0xFF) if length_byte is None else length_byte
    return HEADER + bytes([lb]) + DEVICE + bytes([cmd]) + bytes(payload) + bytes([END])


def poison_cut(frame):
    """Put 0x40 where a 'length byte equals size' test would end a long frame early."""
    n = len(frame)
    lb = frame[3]
    if n > 255 and lb >= 11 and lb < n:
        frame = bytearray(frame)
        frame[lb - 1] = END
        frame = bytes(frame)
    return frame


class Event:
    __slots__ = ("kind", "data", "note")

    def __init__(self, kind, data, note=None):
        self.kind = kind  # "frame", "end-of-image", "garbage"
        self.data = bytes(data)
        self.note = note

    def __repr__(self):
        return "Event(%s, %d bytes, %r)" % (self.kind, len(self.data), self.note)


class FrameParser:
    """Cuts the PC's byte stream into frames by command code and type byte.

    A candidate frame whose length byte, device bytes or end byte are wrong is
    rejected as garbage and the parser resyncs at the next 01 20 03. A partial
    frame that sees no byte for `timeout` seconds is dropped. A 0x04 byte at a
    clean frame boundary is the end-of-image marker; inside a garbage run it is
    just garbage.
    """

    def __init__(self, scene_length, timeout=2.0):
        self.scene_length = scene_length
        self.timeout = timeout
        self.buf = bytearray()
        self.last = 0.0
        self.clean = True
        self._garbage = bytearray()
        self._garbage_note = None

    def reset(self):
        self.buf.clear()
        self._garbage.clear()
        self._garbage_note = None
        self.clean = True

    # Returns (length, expected length byte, None) or (None, None, reason);
    # reason "more" means not enough bytes yet.
    def _length_of(self, buf):
        if len(buf) < 9:
            return None, None, "more"
        cmd = buf[8]
        if cmd in FIXED_LEN:
            n = FIXED_LEN[cmd]
            return n, n & 0xFF, None
        if cmd == 0xF1:
            if buf[3] == 0xF0:
                return 3088, 0xF0, None
            return 1040, 1040 & 0xFF, None
        if cmd in (0x31, 0x23):
            if len(buf) < 10:
                return None, None, "more"
            t = buf[9]
            n = restore_len(t, self.scene_length) if cmd == 0x31 else PRESET_LEN.get(t)
            if n is None:
                return None, None, "command 0x%02X with unknown type byte %d" % (cmd, t)
            return n, n & 0xFF, None
        # A code the mixer does not know: trust its length byte.
        if buf[3] >= 10:
            return buf[3], buf[3], None
        return None, None, "unknown command 0x%02X with length byte %d" % (cmd, buf[3])

    def _drop(self, count, note=None):
        self._garbage += self.buf[:count]
        del self.buf[:count]
        if note and not self._garbage_note:
            self._garbage_note = note
        self.clean = False

    def _resync_from(self, start):
        """Index of the next 01 20 03 at or after start, or len(buf)."""
        i = self.buf.find(HEADER, start)
        return len(self.buf) if i < 0 else i

    def _flush_garbage(self, out):
        if self._garbage:
            out.append(Event("garbage", self._garbage, self._garbage_note))
            self._garbage = bytearray()
            self._garbage_note = None

    def _parse(self, out):
        buf = self.buf
        while buf:
            if buf[0] != 0x01:
                if buf[0] == END_OF_IMAGE and self.clean and not self._garbage:
                    out.append(Event("end-of-image", b"\x04"))
                    del buf[0]
                    continue
                # Skip to the next possible frame start.
                i = 1
                while i < len(buf) and buf[i] != 0x01:
                    i += 1
                self._drop(i)
                continue
            if (len(buf) >= 2 and buf[1] != 0x20) or (len(buf) >= 3 and buf[2] != 0x03):
                self._drop(1)
                continue
            n, lb, why = self._length_of(buf)
            if n is None:
                if why == "more":
                    break
                self._drop(self._resync_from(1), why)
                continue
            if len(buf) < n:
                break
            problems = []
            # A converted scene keeps the length byte of the old frame it came
            # from; the new firmware takes it as well.
            converted = buf[8] == 0x31 and buf[9] in (4, 5) and buf[3] == SCENE_LEN_OLD & 0xFF
            if buf[3] != lb and not converted:
                problems.append("length byte 0x%02X, expected 0x%02X" % (buf[3], lb))
            if bytes(buf[4:8]) != DEVICE:
                problems.append("device bytes %s" % bytes(buf[4:8]).hex())
            if buf[n - 1] != END:
                problems.append("end byte 0x%02X" % buf[n - 1])
            if problems:
                note = "rejected %d-byte frame of command 0x%02X: %s" % (
                    n,
                    buf[8],
                    "; ".join(problems),
                )
                self._drop(self._resync_from(1), note)
                continue
            self._flush_garbage(out)
            out.append(Event("frame", buf[:n]))
            del buf[:n]
            self.clean = True
        self._flush_garbage(out)

    def feed(self, data, now):
        out = []
        if data:
            self.buf += data
            self.last = now
        self._parse(out)
        return out

    def poll(self, now):
        """Drops a partial frame that has waited too long; returns the events."""
        out = []
        if self.buf and now - self.last >= self.timeout:
            while self.buf and now - self.last >= self.timeout:
                self._drop(self._resync_from(1), "incomplete frame timed out")
                self._parse(out)
        elif not self.buf and not self.clean and now - self.last >= self.timeout:
            # A quiet line is a clean boundary again.
            self.clean = True
        return out
