#!/usr/bin/env python3
"""Self-test of the mixer emulator. Talks to it with bytes written out by hand
from the command tables; imports nothing of the emulator itself."""

import concurrent.futures
import json
import os
import random
import select
import signal
import socket
import subprocess
import sys
import tempfile
import termios
import threading
import time
import traceback
import tty

HERE = os.path.dirname(os.path.abspath(__file__))
EMULATOR = os.path.join(HERE, "mixer-emulator")
IN_NETNS = bool(os.environ.get("TOVARK_IN_NETNS"))
TMP = tempfile.mkdtemp(prefix="emu-selftest-")

PROBE = bytes.fromhex("01 20 03 0B 00 01 00 01 F9 01 40")
DISCOVERY = bytes.fromhex("01 02 00 0C 00 00 00 00 00 01 FF FF")
BACKUP_REQUEST = bytes.fromhex("01 20 03 0B 00 01 00 01 2F 00 40")
VERSION_QUERY = bytes.fromhex("01 20 03 0A 00 01 00 01 2C 40")
EMPTY = b"------empty-----"

# Bound of the waits that only guard against a hang: a loaded machine may be
# slow, never this slow. Waits that decide an outcome keep their own, short
# bounds.
HANG = 60

# Every emulator started here, so that the end of the run kills those a
# failed case left running.
STARTED = []
STARTED_LOCK = threading.Lock()


def free_port(kind=socket.SOCK_STREAM):
    with socket.socket(socket.AF_INET, kind) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def spawn(cmd):
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    with STARTED_LOCK:
        STARTED.append(proc)
    return proc


def kill(proc):
    if proc.poll() is None:
        proc.kill()
        proc.wait()
    proc.stdout.close()
    proc.stderr.close()


def end(proc):
    """Ends the emulator with SIGTERM and returns its exit status. One still
    running after the bound is killed, and the case fails."""
    try:
        if proc.poll() is None:
            proc.send_signal(signal.SIGTERM)
        return proc.wait(timeout=HANG)
    except subprocess.TimeoutExpired:
        raise AssertionError("emulator %d still running %d s after SIGTERM" % (proc.pid, HANG)) from None
    finally:
        kill(proc)


class Emulator:
    def __init__(self, *args, tcp=True, udp=False, log=True, runner=()):
        self.tcp_port = free_port() if tcp else 0
        self.udp_port = free_port(socket.SOCK_DGRAM) if udp else 0
        self.log_path = os.path.join(TMP, "log-%d.jsonl" % time.monotonic_ns()) if log else None
        cmd = [EMULATOR, "--bind", "127.0.0.1", "--tcp-port", str(self.tcp_port), "--udp-port", str(self.udp_port)]
        if self.log_path:
            cmd += ["--log", self.log_path]
        self.proc = spawn(list(runner) + cmd + list(args))
        wait_ready(self.proc)

    def connect(self):
        s = socket.create_connection(("127.0.0.1", self.tcp_port), timeout=HANG)
        s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        return s

    def log(self):
        with open(self.log_path) as f:
            return [json.loads(line) for line in f]

    def stop(self):
        rc = end(self.proc)
        assert rc == 0, "emulator exit status %d" % rc

    def __enter__(self):
        return self

    def __exit__(self, failure, *_):
        if failure is not None:
            kill(self.proc)
        elif self.proc.poll() is None:
            self.stop()


def wait_ready(proc, timeout=HANG):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        ready, _, _ = select.select([proc.stdout], [], [], 0.1)
        if ready:
            line = proc.stdout.readline()
            if line.strip() == b"READY":
                return
            if not line:
                break
    proc.kill()
    raise AssertionError("no READY: %s" % proc.stderr.read().decode(errors="replace"))


def recv_exact(s, n, timeout=HANG):
    s.settimeout(timeout)
    out = bytearray()
    while len(out) < n:
        chunk = s.recv(n - len(out))
        if not chunk:
            raise AssertionError("link closed after %d of %d bytes" % (len(out), n))
        out += chunk
    return bytes(out)


def recv_frame(s, n, timeout=HANG):
    """One frame of n bytes, skipping noise before its 01 20 03."""
    s.settimeout(timeout)
    while True:
        b = recv_exact(s, 1, timeout)
        if b == b"\x01":
            break
    rest = recv_exact(s, n - 1, timeout)
    assert rest[:2] == b"\x20\x03", rest[:2].hex()
    return b"\x01" + rest


def assert_quiet(s, wait=0.2):
    s.settimeout(wait)
    try:
        extra = s.recv(65536)
    except socket.timeout:
        return
    raise AssertionError("unexpected bytes: %s" % extra[:32].hex())


def head(n, cmd):
    return bytes([0x01, 0x20, 0x03, n & 0xFF, 0x00, 0x01, 0x00, 0x01, cmd])


# Backup packets as the tables give them: (packet, type, length on new firmware).
BACKUP = [(p, 4, 4612) for p in range(1, 25)] + [
    (25, 1, 2892),
    (26, 1, 2892),
    (27, 3, 2300),
    (28, 3, 2300),
    (29, 2, 3276),
    (30, 5, 4612),
]


def read_backup(s, scene_len=4612):
    frames = []
    for p, t, n in BACKUP:
        n = scene_len if t in (4, 5) else n
        f = recv_exact(s, n)
        assert f[:9] == head(n, 0x2F), (p, f[:9].hex())
        assert (f[9], f[10]) == (t, p), (p, f[9], f[10])
        assert f[-1] == 0x40, p
        frames.append(f)
    return frames


# ---- tests -------------------------------------------------------------------


def test_discovery_and_probe():
    with Emulator(udp=True) as emu:
        u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        u.settimeout(HANG)
        u.sendto(DISCOVERY, ("127.0.0.1", emu.udp_port))
        reply, _ = u.recvfrom(200)
        assert len(reply) > 12, len(reply)
        # A 12-byte datagram that is not the probe (e.g. our own reply shape) is ignored.
        u.sendto(DISCOVERY[:11] + b"\x00", ("127.0.0.1", emu.udp_port))
        u.settimeout(0.3)
        try:
            u.recvfrom(200)
            raise AssertionError("answered a datagram that is not the probe")
        except socket.timeout:
            pass
        u.close()
        # Probe connections come and go; each has its own parser state.
        a = emu.connect()
        a.sendall(PROBE[:5])
        b = emu.connect()
        b.sendall(PROBE)
        assert recv_exact(b, 11) == PROBE
        b.close()
        a.sendall(PROBE[5:])
        assert recv_exact(a, 11) == PROBE
        assert_quiet(a)
        a.close()
        c = emu.connect()
        c.sendall(PROBE)
        assert recv_exact(c, 11) == PROBE
        c.close()


def test_name_lists_rename_delete():
    with Emulator("--name-at", "0", "@first", "--empty-slot", "3:5", "--name-at", "4:1", "Show") as emu:
        s = emu.connect()
        lists = {}
        for t, n in ((1, 779), (2, 779), (3, 1675), (4, 395)):
            s.sendall(head(11, 0x18) + bytes([t, 0x40]))
            f = recv_exact(s, n)
            assert f[:10] == head(n, 0x18) + bytes([t]), (t, f[:10].hex())
            assert f[-1] == 0x40
            lists[t] = [f[10 + 16 * i : 26 + 16 * i] for i in range((n - 11) // 16)]
        assert_quiet(s)
        assert lists[1][0] == b"@first" + b" " * 10, lists[1][0]
        assert lists[3][5] == EMPTY
        assert lists[4][1] == b"Show" + b" " * 12
        assert lists[4][0] != EMPTY and lists[4][23] == EMPTY
        # Rename Scene slot 2 (29 bytes), delete Scene slot 0 (12 bytes): no replies.
        s.sendall(head(29, 0x16) + bytes([4, 1, 2]) + b"Renamed scene  X" + b"\x40")
        s.sendall(head(12, 0x17) + bytes([4, 0, 0x40]))
        assert_quiet(s)
        s.sendall(head(11, 0x18) + bytes([4, 0x40]))
        f = recv_exact(s, 395)
        assert f[10:26] == EMPTY
        assert f[42:58] == b"Renamed scene  X"
        assert f[26:42] == lists[4][1]
        s.close()


def test_backup_new_firmware_matches_expect_file():
    path = os.path.join(TMP, "expect.ept")
    subprocess.run([EMULATOR, "--seed", "7", "--expect-backup", path], check=True, timeout=HANG)
    data = open(path, "rb").read()
    assert len(data) == 128976 and data[:16] == b"Q17MemoryExport-", len(data)
    with Emulator("--seed", "7") as emu:
        s = emu.connect()
        s.sendall(BACKUP_REQUEST)
        frames = read_backup(s)
        assert_quiet(s)
        assert b"".join(frames) == data[16:]
        # Version reply: 14 bytes, version in byte 12.
        s.sendall(VERSION_QUERY)
        v = recv_exact(s, 14)
        assert v[:9] == head(14, 0x2C) and v[-1] == 0x40 and v[12] >= 0x40, v.hex()
        s.close()


def test_backup_old_firmware_and_seed():
    with Emulator("--firmware-version", "0x3F", "--seed", "7") as emu:
        s = emu.connect()
        s.sendall(VERSION_QUERY)
        v = recv_exact(s, 14)
        assert v[12] == 0x3F, v.hex()
        s.sendall(BACKUP_REQUEST)
        frames = read_backup(s, scene_len=4312)
        assert_quiet(s)
        s.close()
    path = os.path.join(TMP, "old.ept")
    subprocess.run([EMULATOR, "--seed", "7", "--firmware-version", "63", "--expect-backup", path], check=True, timeout=HANG)
    assert open(path, "rb").read()[16:] == b"".join(frames)
    other = os.path.join(TMP, "other.ept")
    subprocess.run([EMULATOR, "--seed", "8", "--firmware-version", "63", "--expect-backup", other], check=True, timeout=HANG)
    assert open(other, "rb").read() != open(path, "rb").read()


def test_expect_old_presets_and_version_delay():
    path = os.path.join(TMP, "conv.oldPts")
    with Emulator("--firmware-version", "0x24", "--seed", "3", "--version-delay-ms", "400") as emu:
        s = emu.connect()
        s.sendall(VERSION_QUERY)
        t0 = time.monotonic()
        # Other requests are answered while the version reply waits.
        s.sendall(BACKUP_REQUEST)
        frames = read_backup(s, scene_len=4312)
        v = recv_exact(s, 14)
        assert v[12] == 0x24 and time.monotonic() - t0 >= 0.35, v.hex()
        s.close()
    subprocess.run([EMULATOR, "--seed", "3", "--firmware-version", "0x24", "--expect-old-presets", path], check=True, timeout=HANG)
    data = open(path, "rb").read()
    assert len(data) == 128976 and data[:16] == b"*All OldPresets*"
    first, cur = data[16 : 16 + 4612], data[124364:]
    old, old_cur = frames[0], frames[29]
    # A few offsets of the map, in plain figures.
    assert first[:31] == old[:31] and first[3] == 4312 & 0xFF
    assert first[31:129] == old[31:129] and first[129:133] == b"\x0c" * 4 and first[133:139] == bytes(6)
    assert first[139] == old[131] and first[3595:4565] == old[3331:4301]
    assert first[4582:4586] == b"\x01\x0c\x01\x01" and first[4611] == 0x40
    assert cur[9:11] == bytes([5, 30]) and cur[3595:4565] == old_cur[3331:4301]
    assert data[110704:124364] == b"".join(frames[24:29])
    bad = subprocess.run([EMULATOR, "--expect-old-presets", path + ".new"], capture_output=True, timeout=HANG)
    assert bad.returncode == 2 and not os.path.exists(path + ".new")


def test_backup_faults():
    with Emulator("--drop-backup-packet", "5", "--drop-backup-packet", "30") as emu:
        s = emu.connect()
        s.sendall(BACKUP_REQUEST)
        got = []
        for p, t, n in BACKUP:
            if p in (5, 30):
                continue
            f = recv_exact(s, n)
            got.append(f[10])
        assert got == [p for p, _, _ in BACKUP if p not in (5, 30)]
        assert_quiet(s)
        s.close()
    # Old version byte, but scene 2 in the new layout.
    with Emulator("--firmware-version", "0x24", "--new-layout-scene", "2") as emu:
        s = emu.connect()
        s.sendall(BACKUP_REQUEST)
        for p, t, n in BACKUP:
            n = n if p == 2 or t not in (4, 5) else 4312
            f = recv_exact(s, n)
            assert f[:9] == head(n, 0x2F) and f[10] == p and f[-1] == 0x40, (p, f[:11].hex())
        assert_quiet(s)
        s.close()
    with Emulator("--drop-after-backup-packets", "3") as emu:
        s = emu.connect()
        s.sendall(BACKUP_REQUEST)
        for p, t, n in BACKUP[:3]:
            recv_exact(s, n)
        s.settimeout(HANG)
        assert s.recv(100) == b"", "link not closed after 3 packets"
        s.close()


def test_restore_ack_and_wrong_length():
    with Emulator("--frame-timeout-ms", "300") as emu:
        s = emu.connect()
        s.sendall(BACKUP_REQUEST)
        frames = read_backup(s)
        # GEQ packet 29 changed and sent back as a restore block.
        block = bytearray(frames[28])
        block[8] = 0x31
        block[100] ^= 0xFF
        s.sendall(bytes(block))
        assert recv_exact(s, 12) == head(12, 0x30) + bytes([2, 29, 0x40])
        # A 4312-byte scene on new firmware is no restore block: never acknowledged.
        short = bytearray(frames[0][:4311] + b"\x40")
        short[3] = 4312 & 0xFF
        short[8] = 0x31
        s.sendall(bytes(short))
        assert_quiet(s, 0.8)
        # The parser recovers: a proper scene block is acknowledged.
        good = bytearray(frames[0])
        good[8] = 0x31
        s.sendall(bytes(good))
        assert recv_exact(s, 12) == head(12, 0x30) + bytes([4, 1, 0x40])
        # The restored GEQ block comes back in the next backup.
        s.sendall(BACKUP_REQUEST)
        again = read_backup(s)
        block[8] = 0x2F
        assert again[28] == bytes(block)
        s.close()
        kinds = [(r["kind"], r.get("note", "")) for r in emu.log() if r["link"] == "tcp"]
        assert any(k == "garbage" and "timed out" in n for k, n in kinds), kinds


def block_frame(code, target, number, data):
    return head(1040, code) + bytes([target, number >> 8, number & 0xFF]) + data + b"\x00\x00\x00\x40"


def test_firmware_update():
    dump = os.path.join(TMP, "fw")
    with Emulator("--dump-firmware", dump, "--reboot-ms", "400", "--fail-block", "1:0") as emu:
        s = emu.connect()
        s.sendall(head(11, 0xF8) + b"\x00\x40")
        s.sendall(head(15, 0xFA) + bytes([0, 0x00, 0x02, 0x01, 0x01, 0x40]))
        assert recv_exact(s, 15) == head(15, 0xFA) + bytes([0, 0, 0, 0, 0, 0x40])
        d0, d1 = os.urandom(1024), b"\xFF" * 1024
        s.sendall(block_frame(0xFB, 0, 0, d0))
        assert recv_exact(s, 15) == head(15, 0xFB) + bytes([0, 0, 1, 0, 0, 0x40])
        # Block 0 again: not the one expected; status 1, next still 1.
        s.sendall(block_frame(0xFB, 0, 0, d0))
        assert recv_exact(s, 15) == head(15, 0xFB) + bytes([0, 0, 1, 1, 0, 0x40])
        s.sendall(block_frame(0xFB, 0, 1, d1))
        assert recv_exact(s, 15) == head(15, 0xFB) + bytes([0, 0, 2, 0, 0, 0x40])
        assert open(os.path.join(dump, "target-0.bin"), "rb").read() == d0 + d1
        # Rebooting: the probe is ignored, then answered again.
        s.sendall(PROBE)
        assert_quiet(s, 0.2)
        time.sleep(0.3)
        s.sendall(PROBE)
        assert recv_exact(s, 11) == PROBE
        # KEY: ready, then block 0 fails on request.
        s.sendall(head(15, 0xF0) + bytes([1, 0x00, 0x01, 0x01, 0x01, 0x40]))
        assert recv_exact(s, 15) == head(15, 0xF0) + bytes([1, 0, 0, 0, 0, 0x40])
        s.sendall(block_frame(0xF1, 1, 0, d0))
        assert recv_exact(s, 15) == head(15, 0xF1) + bytes([1, 0, 0, 1, 0, 0x40])
        # DSP1 with an empty image: the lone 0x04 ends it.
        s.sendall(head(15, 0xF0) + bytes([2, 0x00, 0x00, 0x01, 0x01, 0x40]))
        assert recv_exact(s, 15) == head(15, 0xF0) + bytes([2, 0, 0, 0, 0, 0x40])
        s.sendall(b"\x04")
        assert recv_exact(s, 15) == head(15, 0xF1) + bytes([2, 0, 0, 0, 0, 0x40])
        assert open(os.path.join(dump, "target-2.bin"), "rb").read() == b""
        s.close()
        kinds = [r["kind"] for r in emu.log() if r["link"] == "tcp"]
        assert "end-of-image" in kinds and "raw" in kinds, kinds
    with Emulator("--not-ready", "3", "--drop-after-blocks", "1") as emu:
        s = emu.connect()
        s.sendall(head(15, 0xF0) + bytes([3, 0x00, 0x01, 0x01, 0x01, 0x40]))
        assert recv_exact(s, 15)[12] == 1
        s.sendall(head(15, 0xF0) + bytes([2, 0x00, 0x05, 0x01, 0x01, 0x40]))
        assert recv_exact(s, 15)[12] == 0
        s.sendall(block_frame(0xF1, 2, 0, d0))
        s.settimeout(HANG)
        assert s.recv(100) == b"", "link not dropped after the first block"
        s.close()


def test_presets():
    exp = os.path.join(TMP, "p.sScen")
    subprocess.run([EMULATOR, "--seed", "3", "--expect-preset", "4", "24", exp], check=True, timeout=HANG)
    with Emulator("--seed", "3") as emu:
        s = emu.connect()
        for t, n in ((1, 70), (2, 44), (3, 25), (4, 4569)):
            s.sendall(head(12, 0x32) + bytes([t, 1, 0x40]))
            f = recv_exact(s, n)
            assert f[:10] == head(n, 0x32) + bytes([t]) and f[-1] == 0x40, (t, f[:10].hex())
        s.sendall(head(12, 0x32) + bytes([4, 24, 0x40]))
        f = recv_exact(s, 4569)
        want = open(exp, "rb").read()
        assert want == b"**PresetExport**" + f and len(want) == 4585
        # Loading a preset (DFX, 25 bytes) is acknowledged with 0x33.
        s.sendall(head(25, 0x23) + bytes([3, 1]) + bytes(13) + b"\x40")
        assert recv_exact(s, 11) == head(11, 0x33) + bytes([3, 0x40])
        # A Scene load is 4569 bytes whatever its length byte says.
        s.sendall(head(4569, 0x23) + bytes([4, 0]) + bytes(4557) + b"\x40")
        assert recv_exact(s, 11) == head(11, 0x33) + bytes([4, 0x40])
        s.close()


def test_dsp_read():
    with Emulator("--stall-dsp-after", "5") as emu:
        s = emu.connect()
        req = head(15, 0xF2) + bytes([2, 1, 1, 1, 1, 0x40])
        s.sendall(req)
        for q in range(1, 6):
            f = recv_exact(s, 269)
            assert f[:12] == head(269, 0xF2) + bytes([2, q >> 8, q & 0xFF]) and f[-1] == 0x40
        assert_quiet(s)
        s.sendall(req[:9] + b"\x03" + req[10:])
        for q in range(1, 322):
            f = recv_exact(s, 269)
            assert (f[9], f[10] << 8 | f[11]) == (3, q), (q, f[:12].hex())
        assert_quiet(s)
        s.close()


def test_split_garbage_at_cut():
    with Emulator("--split", "--garbage", "--at-cut", "--delay-ms", "1") as emu:
        s = emu.connect()
        s.sendall(PROBE)
        assert recv_frame(s, 11) == PROBE
        s.sendall(head(11, 0x18) + bytes([3, 0x40]))
        f = recv_frame(s, 1675)
        assert f[9] == 3 and f[-1] == 0x40 and f[138] == 0x40
        s.sendall(head(15, 0xF2) + bytes([2, 1, 1, 1, 1, 0x40]))
        f = recv_frame(s, 269)
        assert f[12] == 0x40
        s.close()


def test_parser_noise_and_log():
    with Emulator() as emu:
        s = emu.connect()
        # Noise, a broken header, then a probe split in two sends.
        s.sendall(b"\x55\x01\x01\x20\x03" + PROBE[:6])
        time.sleep(0.05)
        s.sendall(PROBE[6:])
        assert recv_exact(s, 11) == PROBE
        s.sendall(b"\x04")
        assert_quiet(s, 0.2)
        s.close()
        time.sleep(0.1)
        recs = [r for r in emu.log() if r["link"] == "tcp"]
        for r in recs:
            assert set(r) >= {"time", "link", "kind", "hex"}, r
        data = [(r["kind"], r["hex"]) for r in recs if r["kind"] != "event"]
        # 55 is noise, 01 01 breaks the header, 01 20 03 01 is no known frame start.
        assert data[0] == ("garbage", "5501012003"), data
        assert ("frame", PROBE.hex()) in data, data
        assert ("end-of-image", "04") in data, data


def open_pty(link):
    fd = os.open(link, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(fd)
    return fd


def pty_read(fd, n, wait=HANG):
    """Up to n bytes; stops early at a hangup (EOF or EIO)."""
    got = b""
    deadline = time.monotonic() + wait
    while len(got) < n and time.monotonic() < deadline:
        r, _, _ = select.select([fd], [], [], 0.2)
        if r:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            got += chunk
    return got


def test_pty_link():
    link = os.path.join(TMP, "pty-link")
    with Emulator("--pty", link, "--drop-after-backup-packets", "1", tcp=False) as emu:
        assert os.path.islink(link)
        fd = open_pty(link)
        assert termios.tcgetattr(fd)[4] == termios.B57600
        os.write(fd, PROBE)
        assert pty_read(fd, 11) == PROBE
        # A dropped serial link delivers what was sent first, then hangs up;
        # the symlink then names a fresh pty.
        old = os.readlink(link)
        os.write(fd, BACKUP_REQUEST)
        got = pty_read(fd, 4613)
        os.close(fd)
        assert len(got) == 4612 and got[9:11] == b"\x04\x01", len(got)
        deadline = time.monotonic() + HANG
        while os.readlink(link) == old and time.monotonic() < deadline:
            time.sleep(0.05)
        fd = open_pty(link)
        os.write(fd, PROBE)
        assert pty_read(fd, 11) == PROBE
        os.close(fd)
        emu.stop()
        assert not os.path.lexists(link), "pty symlink left behind"


def test_default_ports():
    # Only inside a private network namespace: binds the mixer's real ports.
    if not IN_NETNS:
        print("skip test_default_ports (not in a network namespace)")
        return
    p = spawn([EMULATOR])
    try:
        wait_ready(p)
        u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        u.settimeout(HANG)
        u.sendto(DISCOVERY, ("127.0.0.1", 8000))
        assert len(u.recvfrom(200)[0]) > 12
        u.close()
        s = socket.create_connection(("127.0.0.1", 5000), timeout=HANG)
        s.sendall(PROBE)
        assert recv_exact(s, 11) == PROBE
        s.close()
    except BaseException:
        kill(p)
        raise
    assert end(p) == 0


# Runs the emulator with every Condition (and so every Event) holding its lock
# for a few milliseconds each time it is taken, as a thread preempted just
# after taking it does on a loaded machine. The emulator's own code runs
# unchanged; only the moments in which a lock is held grow.
HELD_LOCKS = """
import runpy, sys, threading, time

class HeldCondition(threading.Condition):
    def __enter__(self):
        taken = super().__enter__()
        time.sleep(0.01)
        return taken

threading.Condition = HeldCondition
sys.argv = sys.argv[1:]
runpy.run_path(sys.argv[0], run_name="__main__")
"""


def sigterm_trial(seed, held_locks, traffic):
    rng = random.Random(seed)
    runner = (sys.executable, "-c", HELD_LOCKS) if held_locks else ()
    with Emulator(runner=runner, log=False) as emu:
        busy = threading.Event()
        done = threading.Event()

        def talk():
            try:
                with emu.connect() as s:
                    while not done.is_set():
                        s.sendall(PROBE)
                        recv_exact(s, 11)
                        busy.set()
            except (OSError, AssertionError):
                pass  # the emulator ended while we talked

        talker = threading.Thread(target=talk)
        if traffic:
            talker.start()
            assert busy.wait(HANG), "no answer to the traffic"
        time.sleep(rng.uniform(0, 0.12))
        # Several signals in quick succession: each may land at another
        # step of the emulator's loop or of its shutdown.
        extra = rng.randint(0, 3)
        for _ in range(extra):
            emu.proc.send_signal(signal.SIGTERM)
            time.sleep(rng.uniform(0, 0.003))
        try:
            rc = end(emu.proc)
            # One signal asks for a clean end; a further one that comes
            # while Python shuts down may end it at once.
            assert rc == 0 or (extra and rc == -signal.SIGTERM), "emulator exit status %d" % rc
        finally:
            done.set()
            if traffic:
                talker.join(HANG)


def test_sigterm_ends_at_any_moment():
    # Idle and during traffic, with the emulator as it is and with its locks
    # held longer: each copy exits with status 0 soon after SIGTERM.
    base = int(os.environ.get("TOVARK_SELFTEST_SEED", time.time_ns() % 1000000))
    cases = [(base + i, held, traffic) for i in range(12) for held in (False, True) for traffic in (False, True)]
    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        futures = {pool.submit(sigterm_trial, *case): case for case in cases}
        failures = []
        for fut in concurrent.futures.as_completed(futures):
            try:
                fut.result()
            except AssertionError as e:
                failures.append("seed %d held_locks %s traffic %s: %s" % (futures[fut] + (e,)))
    assert not failures, "%d of %d trials failed:\n%s" % (len(failures), len(cases), "\n".join(sorted(failures)))


def run_one(fn):
    t0 = time.monotonic()
    try:
        fn()
        return True, time.monotonic() - t0, ""
    except Exception:
        return False, time.monotonic() - t0, traceback.format_exc()


def main():
    # Every case has its own emulator and ports, so they run side by side.
    tests = [(n, f) for n, f in sorted(globals().items()) if n.startswith("test_") and callable(f)]
    if len(sys.argv) > 1:
        tests = [(n, f) for n, f in tests if n in sys.argv[1:]]
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=len(tests)) as pool:
            results = [(name, pool.submit(run_one, fn)) for name, fn in tests]
            passed = failed = 0
            for name, fut in results:
                ok, secs, trace = fut.result()
                if ok:
                    passed += 1
                    print("PASS %s (%.2f s)" % (name, secs))
                else:
                    failed += 1
                    print("FAIL %s (%.2f s)\n%s" % (name, secs, trace))
                sys.stdout.flush()
    finally:
        with STARTED_LOCK:
            left = [p for p in STARTED if p.poll() is None]
        for p in left:
            kill(p)
        if left:
            print("killed %d emulators a case left running" % len(left))
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
