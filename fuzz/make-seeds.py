#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into OUT/<target>/.

The frames come from the mixer emulator's own model (tests/emulator), so
the seeds are the replies a mixer really sends; the small text seeds are
written out here. Usage: make-seeds.py OUT
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "emulator"))

import mixer_model as m  # noqa: E402
import mixer_wire as w  # noqa: E402


def write(out, target, name, data):
    d = os.path.join(out, target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def session_seed(op, arg=0, tcp=True, piece=0, old=False):
    """The two leading bytes of a fuzz_session input."""
    return bytes([(op & 7) | ((arg & 7) << 3) | (0x40 if old else 0) | (0x80 if tcp else 0), piece])


def main():
    out = sys.argv[1]
    mixer = m.Mixer(m.Options(seed="fuzz"))
    cut = m.Mixer(m.Options(seed="fuzz", at_cut=True))
    noise = b"\x00\x7f\x40\x20"

    # ---- fuzz_session: byte streams from the mixer ----------------------
    lists = b"".join(mixer.list_frame(t) for t in (1, 2, 3, 4))
    write(out, "fuzz_session", "lists", session_seed(0) + lists)
    write(out, "fuzz_session", "lists-at-cut-split", session_seed(0, piece=7)
          + b"".join(cut.list_frame(t) for t in (1, 2, 3, 4)))
    backup = b"".join(mixer.backup_frames())
    write(out, "fuzz_session", "backup", session_seed(1) + backup)
    write(out, "fuzz_session", "backup-bytewise-tail", session_seed(1, piece=1) + backup[-5000:])
    # The conversion tool on an old firmware: 4312-byte scenes, the version reply.
    old = m.Mixer(m.Options(seed="fuzz", firmware_version=0x24))
    old_cut = m.Mixer(m.Options(seed="fuzz", firmware_version=0x24, at_cut=True))
    version = w.build(0x2C, bytes([0, 0, 0, 0x24]))
    write(out, "fuzz_session", "old-backup", session_seed(1, old=True) + version + b"".join(old.backup_frames()))
    write(out, "fuzz_session", "old-backup-at-cut-split",
          session_seed(1, old=True, piece=40) + b"".join(old_cut.backup_frames()))
    # Backups the harness completes (bit 3 of the arg): packets 1-29 arrive
    # before the stream and 30 after it, so a stream of a frame or two reaches
    # the scene conversion and the file writer.
    old_frames = old.backup_frames()
    write(out, "fuzz_session", "old-complete-scene", session_seed(1, 1, old=True) + version + old_frames[4])
    write(out, "fuzz_session", "old-complete-current", session_seed(1, 1, old=True, piece=64) + old_frames[-1])
    write(out, "fuzz_session", "complete-scene", session_seed(1, 1) + mixer.backup_frames()[0])
    write(out, "fuzz_session", "old-restore-acks", session_seed(2, old=True)
          + b"".join(w.build(0x30, bytes([t, p])) for p, t, _ in old.plan()))
    acks = b"".join(w.build(0x30, bytes([t, p])) for p, t, _ in mixer.plan())
    write(out, "fuzz_session", "restore-acks", session_seed(2) + acks)
    write(out, "fuzz_session", "restore-acks-noisy", session_seed(2, piece=3)
          + b"".join(noise + w.build(0x30, bytes([t, p])) for p, t, _ in mixer.plan()))
    for t in (1, 2, 3, 4):
        write(out, "fuzz_session", "preset-%d" % t, session_seed(3, t - 1) + mixer.preset_frame(t, 1))
        write(out, "fuzz_session", "preset-loaded-%d" % t,
              session_seed(4, t - 1) + w.build(0x33, bytes([t])))
    write(out, "fuzz_session", "preset-scene-at-cut", session_seed(3, 3, piece=50) + cut.preset_frame(4, 2))
    for target in range(4):
        code_ready, code_ack = (0xFA, 0xFB) if target == 0 else (0xF0, 0xF1)
        stream = mixer._ready_reply(code_ready, target, 0)
        stream += b"".join(mixer._ack(code_ack, target, b, 0) for b in (1, 2, 3))
        write(out, "fuzz_session", "firmware-%d" % target, session_seed(5, target) + stream)
    write(out, "fuzz_session", "firmware-fail", session_seed(5, 1)
          + mixer._ready_reply(0xF0, 1, 0) + mixer._ack(0xF1, 1, 1, 1))
    write(out, "fuzz_session", "firmware-lcd", session_seed(5, 4)
          + mixer._ready_reply(0xF0, 4, 0) + mixer._ack(0xF1, 4, 1, 0, 3))
    dsp = b"".join(mixer.dsp_frame(2, q) for q in range(1, w.DSP_LAST_PACKET + 1))
    write(out, "fuzz_session", "dsp", session_seed(6) + dsp)
    write(out, "fuzz_session", "dsp-short", session_seed(6, piece=200) + dsp[:269 * 3] + dsp[-269:])

    # ---- fuzz_probe_reply ----------------------------------------------------
    probe = w.build(0xF9, b"\x01")
    write(out, "fuzz_probe_reply", "reply", probe)
    write(out, "fuzz_probe_reply", "noise-then-reply", noise + probe + probe)
    write(out, "fuzz_probe_reply", "other-reply", mixer.list_frame(4)[:40] + probe)

    # ---- fuzz_preset_file: type byte, then the file -------------------------
    for t in (1, 2, 3, 4):
        write(out, "fuzz_preset_file", "file-%d" % t, bytes([t - 1]) + mixer.preset_file(t, 1))
    write(out, "fuzz_preset_file", "wrong-type", bytes([3]) + mixer.preset_file(1, 1))

    # ---- fuzz_backup_file ----------------------------------------------------
    write(out, "fuzz_backup_file", "backup.ept", mixer.backup_file())
    write(out, "fuzz_backup_file", "short.ept", mixer.backup_file()[:-1])
    old_file = bytearray(old.old_presets_file())
    old_file[-1] |= 1  # the last byte picks the conversion tool's reader
    write(out, "fuzz_backup_file", "old.oldPts", bytes(old_file))

    # ---- fuzz_verini -----------------------------------------------------------
    write(out, "fuzz_verini", "defaults.ini",
          b"[ver]\r\nMCU_VER=MCU_Firmware_1_V4.5\r\nKEY_VER=MCU_Firmware_2_V2.8\r\n"
          b"DSP1_VER=DSP_Firmware_1_V4.0\r\nDSP2_VER=DSP_Firmware_2_V4.0\r\n\r\n"
          b"[App-config]\r\nVer=V1.0.1\r\nName=DigitalMixer Firmware UpdateTool\r\n"
          b"Url=http://www.tovark.com\r\nCompName=Tovark Audio\r\nUtype=0\r\nDelay=30\r\n")
    write(out, "fuzz_verini", "odd.ini",
          b"[App-config]\nDelay=-7\nUtype=256\nDelay=0x20\n[ver\nMCU_VER\n=x\n[App-config]\nName = a=b ;c\n")

    # ---- fuzz_hexstr -----------------------------------------------------------
    write(out, "fuzz_hexstr", "pairs", b"61 62 63")
    write(out, "fuzz_hexstr", "mixed", b"0x41 123 A zz 0F\xc3\xa9ff")

    # ---- fuzz_wiring_texts: port links \0 head links \0 point list -------------
    write(out, "fuzz_wiring_texts", "stored-row",
          b"130105143022125-3-7-1-11-1-1@130105143022126-3-9-23-10-1-0@\0"
          b"130105143022125-1-21-1-1@130105143022127-3-20-1-0@\0"
          b"12:40-80:40-80:95")
    write(out, "fuzz_wiring_texts", "odd",
          b" 130105143022125 - 3 -x-24-11-1-1@@-1--@\0-5-21-1-1@\0"
          b"5:7--9:1- 5 : 7 -$10:0x1f-a:1")

    # ---- fuzz_wiring_db: damage patches (offset hi, lo, byte) ----------------
    write(out, "fuzz_wiring_db", "plain-header", bytes([0, 0, 16, 0x40, 0, 100, 0]))
    write(out, "fuzz_wiring_db", "plain-root", bytes([0, 0x04, 0x00, 0x0d, 0x04, 0x05, 0xff]))
    write(out, "fuzz_wiring_db", "cipher-block", bytes([1, 0x08, 0x10, 0x55, 0x0c, 0x20]))


if __name__ == "__main__":
    main()
