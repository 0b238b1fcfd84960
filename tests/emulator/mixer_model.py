"""The emulated mixer: its memory, the content it derives from the seed, and
what it answers to each request. Transport-free: handle() returns actions
that the link runs (send frames, close the link)."""

import os
import random
import string
import threading
import time

import mixer_wire as w

NAME_CHARS = string.ascii_letters + string.digits
NAME_PREFIX = {1: "Chan", 2: "GEQ", 3: "DFX", 4: "Scene"}


class Send:
    """Frames to send, in order, on the link that asked."""

    def __init__(self, frames, dsp_stream=False, delay_ms=0):
        self.frames = frames
        self.dsp_stream = dsp_stream
        self.delay_ms = delay_ms


class Close:
    """Close the link (a dropped cable)."""


class Options:
    """Plain holder of the behaviour switches (filled from the command line)."""

    def __init__(self, **kw):
        self.seed = "0"
        self.firmware_version = 0x42
        self.silent = False
        self.not_ready = None  # None: always ready; set of targets (or {"all"})
        self.fail_blocks = []  # (target or None, block)
        self.drop_after_blocks = None
        self.stall_dsp_after = None
        self.names_at = []  # (type, index, bytes16)
        self.empty_slots = []  # (type, index)
        self.drop_backup_packets = set()
        self.new_layout_scenes = set()  # scene packets sent 4612 bytes long on old firmware
        self.drop_after_backup_packets = None
        self.reboot_ms = 500
        self.dump_dir = None
        self.at_cut = False
        self.lists_after_change = False
        self.version_delay_ms = 0
        for k, v in kw.items():
            setattr(self, k, v)


def pad_name(text):
    raw = text.encode("latin-1", "replace") if isinstance(text, str) else bytes(text)
    return (raw + b" " * 16)[:16]


class Mixer:
    def __init__(self, opts):
        self.o = opts
        self.lock = threading.RLock()
        self.scene_length = w.scene_len(opts.firmware_version)
        self.names = {t: self._seed_names(t) for t in w.SLOTS}
        for t, i in opts.empty_slots:
            self.names[t][i] = w.EMPTY_NAME
        for t, i, text in opts.names_at:
            self.names[t][i] = pad_name(text)
        self.backup = {p: self._seed_backup_packet(p, t, self._sent_length(p, t, n)) for p, t, n in self.plan()}
        self.prepared = False
        self.image = None  # the firmware image being received
        self.blocks_seen = 0
        self.drop_blocks_done = False
        self.dsp_reads = 0
        self.rebooting_until = 0.0
        self.loaded_presets = {}

    # ---- content from the seed -------------------------------------------

    def _rng(self, *parts):
        return random.Random("/".join(str(x) for x in (self.o.seed,) + parts))

    def _seed_names(self, t):
        rng = self._rng("names", t)
        names = []
        for i in range(w.SLOTS[t]):
            # Slot 0 is always named and the last slot always empty, so tests
            # have both kinds whatever the seed.
            if i == w.SLOTS[t] - 1 or (i > 0 and rng.random() < 0.3):
                names.append(w.EMPTY_NAME)
                continue
            head = "%s %02d " % (NAME_PREFIX[t], i + 1)
            tail = "".join(rng.choice(NAME_CHARS) for _ in range(16 - len(head)))
            names.append(pad_name(head + tail))
        return names

    def _finish(self, frame):
        return w.poison_cut(frame) if self.o.at_cut else frame

    def plan(self):
        return w.backup_plan(self.scene_length)

    def _sent_length(self, p, t, n):
        # A mixer whose version reply does not match the scenes it sends.
        if t in (4, 5) and p in self.o.new_layout_scenes:
            return w.SCENE_LEN_NEW
        return n

    def _seed_backup_packet(self, p, t, n):
        body = self._rng("backup", self.scene_length, p).randbytes(n - 12)
        return self._finish(w.build(0x2F, bytes([t, p]) + body))

    def preset_frame(self, t, slot):
        n = w.PRESET_LEN[t]
        body = self._rng("preset", t, slot).randbytes(n - 12)
        return self._finish(w.build(0x32, bytes([t, slot]) + body))

    def list_frame(self, t):
        with self.lock:
            names = b"".join(self.names[t])
        return self._finish(w.build(0x18, bytes([t]) + names))

    def dsp_frame(self, d, q):
        data = self._rng("dsp", d, q).randbytes(w.DSP_DATA)
        return self._finish(w.build(0xF2, bytes([d, q >> 8, q & 0xFF]) + data))

    def dsp_file(self, d):
        # The data bytes of each frame exactly as sent (--at-cut included).
        return b"".join(self.dsp_frame(d, q)[12 : 12 + w.DSP_DATA] for q in range(1, 322)) + b"\r\n"

    def backup_frames(self):
        with self.lock:
            return [self.backup[p] for p, _, _ in self.plan()]

    def backup_file(self):
        return b"Q17MemoryExport-" + b"".join(self.backup_frames())

    def preset_file(self, t, slot):
        return b"**PresetExport**" + self.preset_frame(t, slot)

    def old_presets_file(self):
        """The conversion tool's file of this (old-firmware) backup: the
        scenes moved to the new layout, the other blocks as sent."""
        frames = self.backup_frames()
        scenes = [w.convert_old_scene(f) if len(f) == w.SCENE_LEN_OLD else f for f in frames]
        return b"*All OldPresets*" + b"".join(scenes)

    # ---- state ------------------------------------------------------------

    def rebooting(self):
        return time.monotonic() < self.rebooting_until

    def _write_dump(self, name, data):
        if not self.o.dump_dir:
            return
        os.makedirs(self.o.dump_dir, exist_ok=True)
        path = os.path.join(self.o.dump_dir, name)
        tmp = path + ".part"
        with open(tmp, "wb") as f:
            f.write(data)
        os.replace(tmp, path)

    def _end_image(self):
        img = self.image
        self.image = None
        if img["target"] == 4:
            return
        self._write_dump("target-%d.bin" % img["target"], bytes(img["data"]))
        if img["target"] == 0:
            # The MCU restarts with its new firmware and hears nothing for a while.
            self.rebooting_until = time.monotonic() + self.o.reboot_ms / 1000.0

    def _not_ready(self, target):
        nr = self.o.not_ready
        return nr is not None and ("all" in nr or target in nr)

    def _fails(self, target, block):
        return any((t is None or t == target) and b == block for t, b in self.o.fail_blocks)

    # ---- requests -----------------------------------------------------------

    def handle(self, frame):
        """Returns (actions, note) for one complete frame from the PC."""
        with self.lock:
            actions, note = self._handle(frame)
        if self.o.silent:
            actions = [a for a in actions if isinstance(a, Close)]
        return actions, note

    def _handle(self, f):
        cmd = f[8]
        n = len(f)
        if cmd == 0xF9:
            note = None if f[9] == 0x01 else "probe byte 9 is 0x%02X" % f[9]
            return [Send([w.build(0xF9, b"\x01")])], note
        if cmd == 0x2C:
            v = self.o.firmware_version & 0xFF
            if self.o.version_delay_ms:
                # Answered later, from a thread of its own; the link goes on meanwhile.
                return [Send([w.build(0x2C, bytes([0, 0, 0, v]))], delay_ms=self.o.version_delay_ms)], None
            return [Send([w.build(0x2C, bytes([0, 0, 0, v]))])], None
        if cmd == 0x18:
            t = f[9]
            if t not in w.SLOTS:
                return [], "list request for unknown type %d" % t
            return [Send([self.list_frame(t)])], None
        if cmd == 0x16:
            return self._rename(f)
        if cmd == 0x17:
            return self._delete(f)
        if cmd == 0x32:
            t, slot = f[9], f[10]
            if t not in w.SLOTS or not 1 <= slot <= w.SLOTS[t]:
                return [], "preset request for type %d slot %d: no such preset" % (t, slot)
            return [Send([self.preset_frame(t, slot)])], None
        if cmd == 0x23:
            t = f[9]
            self.loaded_presets[t] = bytes(f)
            return [Send([w.build(0x33, bytes([t]))])], None
        if cmd == 0x2F:
            return self._backup(f)
        if cmd == 0x31:
            return self._restore(f)
        if cmd == 0xF8:
            self.prepared = True
            return [], None
        if cmd in (0xF0, 0xFA):
            return self._begin(f)
        if cmd in (0xF1, 0xFB):
            if cmd == 0xF1 and f[3] == 0xF0:
                return self._lcd_block(f)
            return self._block(f)
        if cmd == 0xF2:
            return self._dsp_read(f)
        return [], "unknown command 0x%02X (%d bytes), not answered" % (cmd, n)

    def _after_change(self):
        if self.o.lists_after_change:
            return [Send([self.list_frame(1)])]
        return []

    def _rename(self, f):
        t, idx = f[9], f[11]
        if t not in w.SLOTS or idx >= w.SLOTS[t]:
            return [], "rename of type %d slot %d: no such slot" % (t, idx)
        self.names[t][idx] = bytes(f[12:28])
        return self._after_change(), None

    def _delete(self, f):
        t, idx = f[9], f[10]
        if t not in w.SLOTS or idx >= w.SLOTS[t]:
            return [], "delete of type %d slot %d: no such slot" % (t, idx)
        self.names[t][idx] = w.EMPTY_NAME
        return self._after_change(), None

    def _backup(self, f):
        note = None if f[9] == 0 else "backup request byte 9 is 0x%02X" % f[9]
        frames = []
        actions = []
        sent = 0
        for (p, _, _), frame in zip(self.plan(), self.backup_frames()):
            if p in self.o.drop_backup_packets:
                continue
            frames.append(frame)
            sent += 1
            limit = self.o.drop_after_backup_packets
            if limit is not None and sent >= limit:
                actions = [Send(frames), Close()]
                break
        if not actions:
            actions = [Send(frames)]
        return actions, note

    def _restore(self, f):
        t, p = f[9], f[10]
        note = None
        if any(pp == p and tt == t for pp, tt, _ in self.plan()):
            stored = bytearray(f)
            stored[8] = 0x2F
            self.backup[p] = bytes(stored)
        else:
            note = "restore block type %d packet %d matches no backup packet; not stored" % (t, p)
        return [Send([w.build(0x30, bytes([t, p]))])], note

    def _ready_reply(self, cmd, target, status):
        return w.build(cmd, bytes([target, 0, 0, status, 0]))

    def _begin(self, f):
        cmd, t = f[8], f[9]
        count = (f[10] << 8) | f[11]
        notes = []
        if (cmd == 0xFA) != (t == 0):
            notes.append("begin code 0x%02X for target %d" % (cmd, t))
        if t == 0 and not self.prepared:
            notes.append("MCU begin without prepare")
        if self.image is not None:
            notes.append("begin while target %d was open; abandoned" % self.image["target"])
            self.image = None
        if t > 4 or self._not_ready(t):
            notes.append("not ready")
            return [Send([self._ready_reply(cmd, t, 1)])], "; ".join(notes) or None
        self.image = {"target": t, "count": count, "next": 0, "data": bytearray(), "lcd": 0}
        self.prepared = False
        return [Send([self._ready_reply(cmd, t, 0)])], "; ".join(notes) or None

    def _ack(self, cmd, target, next_block, status, image=0):
        return w.build(cmd, bytes([target, next_block >> 8, next_block & 0xFF, status, image]))

    def _block(self, f):
        cmd, g = f[8], f[9]
        b = (f[10] << 8) | f[11]
        img = self.image
        if img is None or img["target"] != g or g == 4:
            return [Send([self._ack(cmd, g, b, 1)])], "block %d of target %d: no such image open" % (
                b,
                g,
            )
        if (cmd == 0xFB) != (g == 0):
            return [Send([self._ack(cmd, g, img["next"], 1)])], "block code 0x%02X for target %d" % (
                cmd,
                g,
            )
        if b != img["next"]:
            return [Send([self._ack(cmd, g, img["next"], 1)])], "block %d, expected %d" % (
                b,
                img["next"],
            )
        notes = []
        if any(f[1036:1039]):
            notes.append("bytes 1036-1038 not zero")
        if self._fails(g, b):
            return [Send([self._ack(cmd, g, b, 1)])], "block %d failed on request" % b
        img["data"] += f[12:1036]
        img["next"] += 1
        self.blocks_seen += 1
        limit = self.o.drop_after_blocks
        if limit is not None and not self.drop_blocks_done and self.blocks_seen >= limit:
            self.drop_blocks_done = True
            return [Close()], "link dropped after %d blocks" % self.blocks_seen
        reply = self._ack(cmd, g, img["next"], 0)
        if img["next"] >= img["count"]:
            self._end_image()
        return [Send([reply])], "; ".join(notes) or None

    def _lcd_block(self, f):
        m = f[9]
        b = (f[10] << 8) | f[11]
        img = self.image
        if img is None or img["target"] != 4 or m != img["lcd"] or b != img["next"]:
            return [Send([self._ack(0xF1, 4, b, 1, m)])], "unexpected LCD block %d of image %d" % (
                b,
                m,
            )
        img["data"] += f[12:3084]
        img["next"] += 1
        if img["next"] < w.LCD_BLOCKS_PER_IMAGE:
            return [Send([self._ack(0xF1, 4, img["next"], 0, m)])], None
        self._write_dump("lcd-%d.bin" % m, bytes(img["data"]))
        img.update(next=0, data=bytearray(), lcd=m + 1)
        if m + 1 >= w.LCD_IMAGES:
            self.image = None
        return [Send([self._ack(0xF1, 4, 0, 0, m + 1)])], None

    def end_of_image(self):
        """The lone 0x04: returns (actions, note)."""
        with self.lock:
            img = self.image
            if img is None or img["target"] == 4:
                return [], "no firmware image open"
            cmd = 0xFB if img["target"] == 0 else 0xF1
            got = img["next"]
            status = 0 if got == img["count"] else 1
            note = "image of target %d ended after %d of %d blocks" % (
                img["target"],
                got,
                img["count"],
            )
            self._end_image()
            actions = [Send([self._ack(cmd, img["target"], got, status)])]
        if self.o.silent:
            actions = []
        return actions, note

    def _dsp_read(self, f):
        d = f[9]
        note = None
        if d not in (2, 3) or bytes(f[10:14]) != b"\x01\x01\x01\x01":
            note = "unusual DSP read request"
        self.dsp_reads += 1
        last = w.DSP_LAST_PACKET
        if self.o.stall_dsp_after is not None and self.dsp_reads == 1:
            last = min(last, self.o.stall_dsp_after)
        frames = [self.dsp_frame(d, q) for q in range(1, last + 1)]
        return [Send(frames, dsp_stream=True)], note
