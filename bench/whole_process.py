#!/usr/bin/env python3
"""Whole-process benchmark: `ventorel LOG.r` against Kst 2 on the same flight, from process start
until the window answers a click on its File menu with its charts drawn, and the peak resident set
at that moment.

    python3 bench/whole_process.py BUILD_DIR [--records 14400,1000000] [--runs 3] [--timeout 120]

What it does, per flight size:
  1. `ventorel-flightgen --records N --log-version 2` writes LOG.r into a new temporary folder.
     The script decodes LOG.r itself (512-byte blocks, 30-byte records) and writes flight.txt for
     Kst, one line per record, seven columns separated by spaces: the time axis as the window has
     it (record index / 2, seconds), then the window's six series in its order: MSL altitude (m,
     raw / 10), speed (raw / 10), battery voltage (raw / 10), current (raw / 10), video battery
     (raw / 10) and temperature (raw when <= 200, else raw - 255). The texts are checked against
     `ventorel-export LOG.r out.csv` on the first, middle and last records and on the first one
     with a temperature below zero: two decoders that must agree.
  2. Both programs run on an Xvfb display of their own (1600x1000, 24 bits, no window manager)
     whose frame buffer Xvfb keeps in a file (-fbdir, XWD format): the script reads the screen
     from that file, without starting a program per look. Each program gets a new, empty settings
     folder (XDG_CONFIG_HOME) per start, so that no start inherits a window size or a recent file
     from the one before, and the pointer is parked in the screen's corner, outside both windows.
       Ventorel: `ventorel LOG.r`
       Kst:      `kst2 flight.txt -x 1 -y 2 -y 3 -y 4 -y 5 -y 6 -y 7`
  3. One start of each program is not timed: it finds the program's settled picture. The script
     waits until the program's largest visible window has shown the same image (give or take 4
     tiles of 16x16 pixels, such as a memory or clock text) for 3 seconds while that image holds
     chart ink, and keeps it as the reference. Chart ink: 40 or more tiles with 12 or more
     chromatic pixels each, two of whose colour channels differ by 4 or more steps of 16 (every
     curve of both programs but Kst's black one; axes, grid, text and the widgets' greys are not
     chromatic). A window that waits unpainted while its program loads holds none. Tiles that
     changed during those 3 seconds are volatile and left out from then on. Then it clicks File
     and waits for the menu, a new visible window of the process, whose place is noted; closes it
     with Escape; and checks that the window settles on the same picture again (the program
     answered its menu, so it had nothing left to draw).
  4. Timed starts alternate, Ventorel then Kst, `--runs` times. The clock starts just before the
     process is created. Every 20 ms the script compares the window's place on the screen with
     the reference, tile by tile. The charts count as drawn when
       - no more than 1 % of the ink tiles (those with chromatic pixels) differ, and
       - no more than max(4, 1 % of them) of all the other, non-volatile tiles differ.
     An empty window, a progress display, axes without curves, charts drawn with a partial flight
     or a different zoom, or a missing curve all differ from the settled picture in many more
     tiles than that, in both programs: a curve across a plot crosses dozens of tiles (any one of
     Ventorel's six, 48 or more ink tiles against a limit of 2; Kst's black one, about 50 other
     tiles against a limit of 17).
     Then the script clicks File (xdotool) and waits until the screen where the menu opens
     changes from what it showed just before the click: the menu is drawn, so the window has
     answered. That moment is the time of the run, and VmHWM of the process (/proc/PID/status) at
     that moment is its peak RSS.
     A new visible window of the process must confirm the menu, and the main window must have the
     reference's geometry, or the run counts as failed. The process is then killed.
  5. A run that has not drawn its charts and answered within --timeout seconds (120 by default),
     or whose program exits, is a failure and gives no figure. The table shows each program's
     fastest and slowest time, the median and the median peak; the goals are checked on the
     medians, Kst's being taken in the same run.

Goals: at 1,000,000 records Ventorel's time no more than Kst's and its peak RSS no more than 1.5x
Kst's; at 14,400 records ahead of Kst on both. A missed goal is printed as FAIL and does not change
the exit code; a failed run (no figure) or an error of the set-up gives exit code 1. Both windows
open at their own default size (no window manager to ask for another), which the table names.

Needs Xvfb, xdotool and kst2 (the bench set of scripts/install-deps.sh).
"""

import argparse
import datetime
import mmap
import os
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import time

SCREEN_W, SCREEN_H = 1600, 1000
TILE = 16
POLL_S = 0.02
SETTLE_S = 3.0
SETTLE_POLL_S = 0.25
STILL_TILES = 4           # tiles that may change while a window counts as still
INK_PIXELS_PER_TILE = 12  # chromatic pixels that make a tile an ink tile
MIN_INK_TILES = 40        # a settled window holds at least this many ink tiles
CHROMA_NIBBLES = 4        # two channels this many steps of 16 apart: a chromatic pixel
MENU_WAIT_S = 10.0        # for the menu window to be listed once the menu is drawn
FILE_MENU_AT = (18, 10)   # in the window: the first item of the menu bar, "File" in both programs
PARK_POINTER_AT = (SCREEN_W - 1, SCREEN_H - 1)
DEFAULT_SIZES = (14400, 1000000)

MIB = 1 << 20

# Quantising a channel to 4 bits: its high nibble in place, or shifted down. A pixel is chromatic
# when, for some pair of channels, the two nibbles are far apart; pairing them in one byte lets
# bytes.translate decide that for a whole image at once.
NIBBLE_HIGH = bytes(v & 0xF0 for v in range(256))
NIBBLE_LOW = bytes(v >> 4 for v in range(256))
FAR_APART = bytes(1 if abs((c >> 4) - (c & 15)) >= CHROMA_NIBBLES else 0 for c in range(256))


class BenchError(Exception):
    pass


# ---------------------------------------------------------------------------------------------
# The flight


RECORD = struct.Struct("<x8xiH2x3xB2xHHHx")  # altitude, speed, temperature, voltage, video, current
BLOCK, BLOCK_HEAD, RECORD_SIZE, MAX_PER_BLOCK = 512, 2, 30, 17


def decode_log(path):
    """The six shown quantities of every record of a version 2 log, as the window shows them."""
    data = open(path, "rb").read()
    if not data or data[0] != 2:
        raise BenchError(f"{path}: not a version 2 log")
    rows = []
    for start in range(BLOCK, len(data), BLOCK):
        if start + BLOCK_HEAD > len(data):
            raise BenchError(f"{path}: cut inside a block")
        tag, count = data[start], data[start + 1]
        if tag != 2 or count > MAX_PER_BLOCK:
            continue
        if start + BLOCK_HEAD + count * RECORD_SIZE > len(data):
            raise BenchError(f"{path}: cut inside a block")
        for i in range(count):
            alt, speed, temp, volt, video, current = RECORD.unpack_from(data, start + BLOCK_HEAD + i * RECORD_SIZE)
            rows.append((alt, speed, volt, current, video, temp if temp <= 200 else temp - 255))
    return rows


def tenths(raw):
    sign = "-" if raw < 0 else ""
    return f"{sign}{abs(raw) // 10}.{abs(raw) % 10}"


def kst_line(index, row):
    alt, speed, volt, current, video, temp = row
    values = [tenths(index * 5)] + [tenths(raw) for raw in (alt, speed, volt, current, video)] + [str(temp)]
    return " ".join(values) + "\n"


def write_kst_text(rows, path):
    with open(path, "w") as f:
        chunk = 50000
        for first in range(0, len(rows), chunk):
            f.write("".join(kst_line(i, rows[i]) for i in range(first, min(first + chunk, len(rows)))))


CSV_COLUMNS = ("altitude_m", "speed", "battery_v", "current_a", "video_battery_v", "temperature_c")


def check_against_csv(build, log, rows, folder):
    """Compares the text columns of a few records with what ventorel-export writes for them."""
    csv_path = os.path.join(folder, "check.csv")
    run_checked([os.path.join(build, "ventorel-export"), log, csv_path])
    wanted = {0, len(rows) // 2, len(rows) - 1}
    below_zero = next((i for i, row in enumerate(rows) if row[5] < 0), None)
    if below_zero is not None:
        wanted.add(below_zero)
    found = {}
    with open(csv_path, newline="") as f:
        names = f.readline().strip().split(",")
        index = {name: names.index(name) for name in ("record",) + CSV_COLUMNS}
        for line in f:
            cells = line.rstrip("\r\n").split(",")
            record = int(cells[index["record"]])
            if record in wanted:
                found[record] = cells
    os.remove(csv_path)
    if set(found) != wanted:
        raise BenchError(f"{csv_path}: records {sorted(wanted - set(found))} missing")
    for record in sorted(wanted):
        ours = kst_line(record, rows[record]).split()
        theirs = [f"{record / 2}"] + [found[record][index[name]] for name in CSV_COLUMNS]
        if [float(x) for x in ours] != [float(x) for x in theirs]:
            raise BenchError(f"record {record}: the text columns {ours} differ from the CSV's {theirs}")
    return sorted(wanted)


def make_flight(build, records, seed, folder):
    gen = os.path.join(build, "ventorel-flightgen")
    log = os.path.join(folder, f"flight-{records}.r")
    text = os.path.join(folder, f"flight-{records}.txt")
    args = [gen, "--records", str(records), "--log-version", "2", "--seed", str(seed), log]
    help_text = subprocess.run([gen, "--help"], capture_output=True, text=True).stdout
    if "--force" in help_text:
        args.insert(1, "--force")
    run_checked(args)
    rows = decode_log(log)
    if len(rows) != records:
        raise BenchError(f"{log}: {len(rows)} records decoded, {records} asked for")
    write_kst_text(rows, text)
    checked = check_against_csv(build, log, rows, folder)
    return log, text, checked


def run_checked(args):
    result = subprocess.run(args, capture_output=True, text=True)
    if result.returncode != 0:
        raise BenchError(f"{' '.join(args)}: exit code {result.returncode}: {result.stderr.strip()}")
    return result.stdout


# ---------------------------------------------------------------------------------------------
# The display and its frame buffer


def read_display_number(fd):
    """The display number Xvfb writes to -displayfd once it accepts connections."""
    number = b""
    with os.fdopen(fd, "rb") as pipe:
        while not number.endswith(b"\n"):
            byte = pipe.read(1)
            if not byte:
                raise BenchError("Xvfb did not start")
            number += byte
    return number.decode().strip()


class Display:
    """An Xvfb server of its own, its screen read from the XWD file it keeps."""

    def __init__(self, folder):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{SCREEN_W}x{SCREEN_H}x24",
             "-fbdir", folder, "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        self.file = self.fb = None
        try:
            self.name = ":" + read_display_number(read_end)
            self.env = dict(os.environ, DISPLAY=self.name, QT_QPA_PLATFORM="xcb")
            self.env.pop("WAYLAND_DISPLAY", None)
            self.file = open(os.path.join(folder, "Xvfb_screen0"), "rb")
            self.fb = mmap.mmap(self.file.fileno(), 0, access=mmap.ACCESS_READ)
            self.read_layout()
        except BaseException:
            self.close()
            raise

    def read_layout(self):
        """From the XWD header: where the pixels start and how many bytes a line takes."""
        header = struct.unpack(">25I", self.fb[:100])
        header_size, width, height = header[0], header[4], header[5]
        byte_order, bits_per_pixel, self.stride, colours = header[7], header[11], header[12], header[19]
        red_mask, green_mask, blue_mask = header[14:17]
        if (width, height, bits_per_pixel, byte_order) != (SCREEN_W, SCREEN_H, 32, 0) or \
                (red_mask, green_mask, blue_mask) != (0xFF0000, 0xFF00, 0xFF):
            raise BenchError(f"unexpected frame buffer layout: {header}")
        self.offset = header_size + colours * 12
        if len(self.fb) < self.offset + self.stride * height:
            raise BenchError("the frame buffer file is shorter than its screen")

    def close(self):
        if self.fb is not None:
            self.fb.close()
        if self.file is not None:
            self.file.close()
        self.process.terminate()
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True).stdout

    def rows(self, rect):
        """The pixels of rect (x, y, w, h) as one bytes object per line, 4 bytes a pixel (BGRX)."""
        x, y, w, h = rect
        fb, stride, base = self.fb, self.stride, self.offset + x * 4
        return [fb[base + line * stride: base + line * stride + w * 4] for line in range(y, y + h)]

    def visible_windows(self, pid):
        """(id, (x, y, w, h)) of the process's visible windows."""
        windows = []
        for wid in self.xdotool("search", "--onlyvisible", "--pid", str(pid)).split():
            geometry = {}
            for line in self.xdotool("getwindowgeometry", "--shell", wid).splitlines():
                key, _, value = line.partition("=")
                geometry[key] = value
            try:
                rect = tuple(int(geometry[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
            except (KeyError, ValueError):
                continue  # gone in between
            windows.append((wid, rect))
        return windows

    def park_pointer(self):
        self.xdotool("mousemove", str(PARK_POINTER_AT[0]), str(PARK_POINTER_AT[1]))


def clip(rect):
    x, y, w, h = rect
    x0, y0 = max(x, 0), max(y, 0)
    x1, y1 = min(x + w, SCREEN_W), min(y + h, SCREEN_H)
    if x1 <= x0 or y1 <= y0:
        raise BenchError(f"window {rect} is off the screen")
    return (x0, y0, x1 - x0, y1 - y0)


def tiles_of(rect):
    _, _, w, h = rect
    return [(tx, ty) for ty in range((h + TILE - 1) // TILE) for tx in range((w + TILE - 1) // TILE)]


def differing_tiles(rows_a, rows_b, width, skip=frozenset(), stop_after=None):
    """Tiles (tx, ty) in which two images of the same size differ, volatile ones left out."""
    found = []
    for ty in range((len(rows_a) + TILE - 1) // TILE):
        band = range(ty * TILE, min((ty + 1) * TILE, len(rows_a)))
        lines = [y for y in band if rows_a[y] != rows_b[y]]
        if not lines:
            continue
        for tx in range((width + TILE - 1) // TILE):
            if (tx, ty) in skip:
                continue
            a, b = tx * TILE * 4, min((tx + 1) * TILE, width) * 4
            if any(rows_a[y][a:b] != rows_b[y][a:b] for y in lines):
                found.append((tx, ty))
                if stop_after is not None and len(found) > stop_after:
                    return found
    return found


def chromatic_mask(pixels):
    """One byte per pixel of BGRX pixels: 1 where two colour channels lie far apart."""
    blue, green, red = pixels[0::4], pixels[1::4], pixels[2::4]
    n = len(blue)

    def far(high, low):
        code = (int.from_bytes(high.translate(NIBBLE_HIGH), "little")
                | int.from_bytes(low.translate(NIBBLE_LOW), "little"))
        return int.from_bytes(code.to_bytes(n, "little").translate(FAR_APART), "little")

    return (far(red, green) | far(green, blue) | far(red, blue)).to_bytes(n, "little")


def ink_tiles(rows, width):
    mask = chromatic_mask(b"".join(rows))
    ink = set()
    for tx, ty in tiles_of((0, 0, width, len(rows))):
        a, b = tx * TILE, min((tx + 1) * TILE, width)
        lines = range(ty * TILE, min((ty + 1) * TILE, len(rows)))
        count = sum(mask[y * width + a: y * width + b].count(1) for y in lines)
        if count >= INK_PIXELS_PER_TILE:
            ink.add((tx, ty))
    return ink


# ---------------------------------------------------------------------------------------------
# One program


class Program:
    def __init__(self, name, args, workdir):
        self.name = name
        self.args = args
        self.workdir = workdir
        self.reference = None  # set by calibrate()

    def start(self, display):
        config = tempfile.mkdtemp(prefix="config-", dir=self.workdir)
        runtime = tempfile.mkdtemp(prefix="runtime-", dir=self.workdir)
        env = dict(display.env, XDG_CONFIG_HOME=config, XDG_RUNTIME_DIR=runtime)
        started = time.monotonic()
        process = subprocess.Popen(self.args, env=env, cwd=self.workdir, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return process, started, (config, runtime)


def stop(process, folders):
    if process.poll() is None:
        process.send_signal(signal.SIGKILL)
    process.wait()
    for folder in folders:
        shutil.rmtree(folder, ignore_errors=True)


def peak_rss_mib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) * 1024 / MIB
    raise BenchError(f"no VmHWM for process {pid}")


def main_window(display, pid):
    windows = display.visible_windows(pid)
    if not windows:
        return None
    return max(windows, key=lambda w: w[1][2] * w[1][3])


class Reference:
    def __init__(self, rect, rows, volatile, ink, menu_rect):
        self.rect = rect
        self.rows = rows
        self.volatile = volatile
        self.ink = ink
        self.menu_rect = menu_rect
        others = len(tiles_of(rect)) - len(volatile) - len(ink)
        self.ink_limit = len(ink) // 100
        self.other_limit = max(STILL_TILES, others // 100)

    def drawn(self, display):
        live = display.rows(self.rect)
        changed = differing_tiles(live, self.rows, self.rect[2], self.volatile,
                                  stop_after=self.ink_limit + self.other_limit + 1)
        ink = sum(1 for t in changed if t in self.ink)
        return ink <= self.ink_limit and len(changed) - ink <= self.other_limit


def wait_for(condition, deadline, pause):
    while time.monotonic() < deadline:
        result = condition()
        if result:
            return result
        time.sleep(pause)
    return None


def click_file_menu(display, rect):
    display.xdotool("mousemove", str(rect[0] + FILE_MENU_AT[0]), str(rect[1] + FILE_MENU_AT[1]), "click", "1")


def settle(display, process, name, deadline):
    """(rect, rows, volatile tiles, when) of the main window once it has held a picture with chart
    ink, give or take STILL_TILES tiles, for SETTLE_S seconds."""
    previous_rect, previous, still_since, volatile = None, None, None, set()
    while True:
        if time.monotonic() > deadline:
            raise BenchError(f"{name}'s window did not settle with charts drawn in time "
                             f"(it must stay unchanged for {SETTLE_S:g} s)")
        if process.poll() is not None:
            raise BenchError(f"{name} exited with code {process.returncode}")
        found = main_window(display, process.pid)
        rect = clip(found[1]) if found else None
        rows = display.rows(rect) if rect else None
        changed = None
        if rect and rect == previous_rect:
            changed = differing_tiles(rows, previous, rect[2])
        if changed is not None and len(changed) <= STILL_TILES:
            volatile.update(changed)
            if still_since is not None and time.monotonic() - still_since >= SETTLE_S:
                return rect, rows, volatile, still_since
            # A window that waits unpainted or empty while its program loads is still too.
            if still_since is None and len(ink_tiles(rows, rect[2])) >= MIN_INK_TILES:
                still_since = time.monotonic()
        else:
            still_since, volatile = None, set()
        previous_rect, previous = rect, rows
        time.sleep(SETTLE_POLL_S)


def calibrate(display, program, timeout, log):
    """The settled picture of the program's window, its volatile and ink tiles and its menu's place."""
    display.park_pointer()
    process, started, folders = program.start(display)
    try:
        deadline = started + timeout
        rect, rows, volatile, settled_at = settle(display, process, program.name, deadline)
        ink = ink_tiles(rows, rect[2]) - volatile
        before = {wid for wid, _ in display.visible_windows(process.pid)}
        click_file_menu(display, rect)

        def menu():
            new = [w for w in display.visible_windows(process.pid) if w[0] not in before]
            return new[0] if new else None

        popup = wait_for(menu, deadline, 0.05)
        if not popup:
            raise BenchError(f"{program.name}'s File menu did not open within {timeout:g} s of its start")
        menu_rect = clip(popup[1])
        reference = Reference(rect, rows, frozenset(volatile), frozenset(ink), menu_rect)
        # The program answered its menu, so it had nothing left to do: once the menu is closed,
        # the window must settle on the same picture.
        display.xdotool("key", "Escape")
        display.park_pointer()
        again = settle(display, process, program.name, time.monotonic() + timeout)
        if again[0] != rect or not reference.drawn(display):
            raise BenchError(f"{program.name}'s window changed after it answered its menu")
        log(f"  {program.name}: window {rect[2]}x{rect[3]} at {rect[0]},{rect[1]}, {len(ink)} ink tiles, "
            f"{len(volatile)} volatile, menu {menu_rect[2]}x{menu_rect[3]} at {menu_rect[0]},{menu_rect[1]}; "
            f"settled after {settled_at - started:.2f} s")
        return reference
    finally:
        stop(process, folders)


def timed_run(display, program, timeout):
    """(seconds, seconds until the charts were seen drawn, peak MiB, None), or (None, None, None,
    why it failed)."""
    ref = program.reference
    display.park_pointer()
    process, started, folders = program.start(display)
    try:
        deadline = started + timeout

        def exited():
            return process.poll() is not None

        while not ref.drawn(display):
            if exited():
                return None, None, None, f"exited with code {process.returncode} before drawing"
            if time.monotonic() > deadline:
                return None, None, None, f"no charts drawn within {timeout:g} s"
            time.sleep(POLL_S)
        drawn_at = time.monotonic() - started
        # The menu opens where the calibration saw it; the screen there changes when it is drawn.
        before_click = display.rows(ref.menu_rect)
        click_file_menu(display, ref.rect)
        while display.rows(ref.menu_rect) == before_click:
            if exited():
                return None, None, None, f"exited with code {process.returncode} before its menu opened"
            if time.monotonic() > deadline:
                return None, None, None, f"charts drawn at {drawn_at:.2f} s, menu not open within {timeout:g} s"
            time.sleep(POLL_S / 4)
        answered = time.monotonic() - started
        peak = peak_rss_mib(process.pid)
        # The menu must be a window of its own, and the main window where the reference had it.
        windows = wait_for(lambda: [w for w in display.visible_windows(process.pid)
                                    if clip(w[1]) == ref.menu_rect], time.monotonic() + MENU_WAIT_S, 0.05)
        if not windows:
            return None, None, None, "the screen changed where the menu opens, but no menu window appeared"
        main = main_window(display, process.pid)
        if not main or clip(main[1]) != ref.rect:
            return None, None, None, f"main window at {main[1] if main else None}, not {ref.rect}"
        return answered, drawn_at, peak, None
    finally:
        stop(process, folders)
        wait_for(lambda: not ref.drawn(display), time.monotonic() + 10, 0.05)


# ---------------------------------------------------------------------------------------------
# The table


def load_average():
    with open("/proc/loadavg") as f:
        return ", ".join(f.read().split()[:3])


def describe(times, peaks, failures, runs):
    if not times:
        return f"failed ({len(failures)} of {runs})", "-", None, None
    text = f"{min(times):.2f}-{max(times):.2f} s, median {statistics.median(times):.2f}"
    if failures:
        text += f" ({len(failures)} of {runs} failed)"
    return text, f"{statistics.median(peaks):.0f}", statistics.median(times), statistics.median(peaks)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", help="the build folder that holds ventorel, ventorel-export and ventorel-flightgen")
    parser.add_argument("--records", default=",".join(str(n) for n in DEFAULT_SIZES),
                        help="flight sizes, comma separated (default: %(default)s)")
    parser.add_argument("--runs", type=int, default=3, help="timed starts of each program per size (default: 3)")
    parser.add_argument("--timeout", type=float, default=120.0, help="seconds a start may take (default: 120)")
    parser.add_argument("--seed", type=int, default=1, help="seed of the generated flights (default: 1)")
    args = parser.parse_args()
    sizes = [int(n.replace("_", "")) for n in args.records.split(",") if n.strip()]

    def log(text):
        print(text, flush=True)

    build = os.path.abspath(args.build)
    missing = [tool for tool in ("Xvfb", "xdotool", "kst2") if not shutil.which(tool)]
    missing += [os.path.join(build, p) for p in ("ventorel", "ventorel-export", "ventorel-flightgen")
                if not os.access(os.path.join(build, p), os.X_OK)]
    if missing:
        print(f"whole_process.py: missing {', '.join(missing)} (bash scripts/install-deps.sh bench; "
              f"a build with the window)", file=sys.stderr)
        return 1

    workdir = tempfile.mkdtemp(prefix="ventorel-whole-")
    display = None
    results = []
    failed_runs = 0
    try:
        display = Display(workdir)
        log(f"=== whole process against Kst (display {display.name}, {os.cpu_count()} CPUs, "
            f"load {load_average()})")
        for records in sizes:
            log(f"{records:,} records: writing the flight")
            log_path, text_path, checked = make_flight(build, records, args.seed, workdir)
            log(f"  flight.txt agrees with ventorel-export's CSV on records {', '.join(map(str, checked))}")
            programs = [
                Program("Ventorel", [os.path.join(build, "ventorel"), log_path], workdir),
                Program("Kst", ["kst2", text_path, "-x", "1"] + [a for c in range(2, 8) for a in ("-y", str(c))],
                        workdir),
            ]
            figures = {p.name: ([], [], []) for p in programs}
            for program in programs:
                try:
                    program.reference = calibrate(display, program, args.timeout, log)
                except BenchError as error:
                    # No settled picture, no timed start: every run of this program fails.
                    figures[program.name][2].extend([f"untimed start: {error}"] * args.runs)
                    failed_runs += args.runs
                    log(f"  {program.name}: FAILED: {error}")
            for run in range(1, args.runs + 1):
                for program in programs:
                    if program.reference is None:
                        continue
                    seconds, drawn_at, peak, why = timed_run(display, program, args.timeout)
                    times, peaks, failures = figures[program.name]
                    if why:
                        failures.append(why)
                        failed_runs += 1
                        log(f"  run {run} {program.name}: FAILED: {why}")
                    else:
                        times.append(seconds)
                        peaks.append(peak)
                        log(f"  run {run} {program.name}: {seconds:.2f} s (charts seen drawn at {drawn_at:.2f} s), "
                            f"peak {peak:.0f} MB")
            window_sizes = {p.name: f"{p.reference.rect[2]}x{p.reference.rect[3]}" if p.reference else "-"
                            for p in programs}
            results.append((records, figures, window_sizes))
            for path in (log_path, text_path):
                os.remove(path)
    except BenchError as error:
        print(f"whole_process.py: {error}", file=sys.stderr)
        return 1
    finally:
        if display:
            display.close()
        shutil.rmtree(workdir, ignore_errors=True)

    print_table(results, args.runs)
    return 1 if failed_runs else 0


def print_table(results, runs):
    header = ["records", "Ventorel time", "peak MB", "Kst time", "peak MB", "time ratio", "memory ratio"]
    rows, notes, verdicts = [], [], []
    for records, figures, window_sizes in results:
        v_text, v_peak_text, v_time, v_peak = describe(*figures["Ventorel"], runs)
        k_text, k_peak_text, k_time, k_peak = describe(*figures["Kst"], runs)
        time_ratio = v_time / k_time if v_time and k_time else None
        peak_ratio = v_peak / k_peak if v_peak and k_peak else None
        rows.append([f"{records:,}", v_text, v_peak_text, k_text, k_peak_text,
                     f"{time_ratio:.2f}x" if time_ratio else "-", f"{peak_ratio:.2f}x" if peak_ratio else "-"])
        notes.append(f"{records:,} records: windows "
                     + ", ".join(f"{name} {size}" for name, size in window_sizes.items()))
        for label, ratio, (limit, strict) in zip(("time", "peak RSS"), (time_ratio, peak_ratio), goals_for(records)):
            if limit is None:
                continue
            ok = ratio is not None and (ratio < limit if strict else ratio <= limit)
            shown = f"{ratio:.2f}x" if ratio else "no figure"
            verdicts.append(f"{'PASS' if ok else 'FAIL'}  {records:,} records: Ventorel's {label} "
                            f"{'<' if strict else '<='} {limit:g}x Kst's (median ratio {shown})")
    widths = [max(len(h), *(len(r[i]) for r in rows)) for i, h in enumerate(header)]
    print()
    print(f"Whole process against Kst ({datetime.date.today().isoformat()}, load at the end {load_average()}): "
          f"time from process start until the File menu opens with the charts drawn, {runs} alternating "
          f"starts each (fastest-slowest, median); peak = median VmHWM at that moment, MB of 2^20 bytes; "
          f"ratio = Ventorel / Kst of the medians")
    print("  ".join(h.ljust(w) for h, w in zip(header, widths)).rstrip())
    print("  ".join("-" * w for w in widths))
    for row in rows:
        print("  ".join(c.ljust(w) for c, w in zip(row, widths)).rstrip())
    for note in notes:
        print(note)
    for records, figures, _ in results:
        for name, (_, _, failures) in figures.items():
            for why in sorted(set(failures)):
                print(f"{records:,} records: {name} failed {failures.count(why)}x: {why}")
    print()
    for line in verdicts:
        print(line)


def goals_for(records):
    """((time limit, strict), (peak limit, strict)) as ratios Ventorel / Kst, or None."""
    if records >= 1000000:
        return (1.0, False), (1.5, False)
    if records <= 14400:
        return (1.0, True), (1.0, True)
    return (None, False), (None, False)


if __name__ == "__main__":
    sys.exit(main())
