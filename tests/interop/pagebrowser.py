"""What the browser tests and the browser benchmark of the flight page share: flight logs written
byte by byte (the .r format: 512-byte blocks, a version 2 header block, 30-byte little-endian
records), the local frame of the page's path, and headless Chromium driven by Selenium."""

import math
import os
import shutil
import struct
import tempfile

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
EARTH_RADIUS_M = 6371008.8

RECORD_FIELDS = ("state", "lat", "lon", "alt", "speed", "azimuth", "hour", "minute", "second", "temperature",
                 "rotate", "volt", "video", "current", "mode")
RECORD_FORMAT = "<BiiiHHBBBBHHHHB"  # 30 bytes, as stored


def record(**values):
    """A record with every field 0 but those given (lat, lon in micro-degrees; alt, speed, volt,
    video, current in tenths; temperature as stored)."""
    unknown = set(values) - set(RECORD_FIELDS)
    if unknown:
        raise ValueError("no such record field: %s" % ", ".join(sorted(unknown)))
    return {name: values.get(name, 0) for name in RECORD_FIELDS}


def write_log(path, records, date=(2024, 6, 15), time=(10, 0, 0), time_zone=2):
    """Writes a version 2 log: the header block, then blocks of up to 17 records."""
    assert struct.calcsize(RECORD_FORMAT) == 30
    out = bytearray()
    header = struct.pack("<HHhhhhhhb", 112, 3, date[0], date[1], date[2], time[0], time[1], time[2], time_zone)
    out += bytes([2, 0]) + header
    out += bytes(512 - len(out))
    for start in range(0, len(records), 17):
        chunk = records[start:start + 17]
        block = bytearray([2, len(chunk)])
        for r in chunk:
            block += struct.pack(RECORD_FORMAT, *(r[name] for name in RECORD_FIELDS))
        block += bytes(512 - len(block))
        out += block
    with open(path, "wb") as f:
        f.write(out)


def has_position(r):
    return (r["lat"] != 0 or r["lon"] != 0) and -90_000_000 <= r["lat"] <= 90_000_000 and \
        -180_000_000 <= r["lon"] < 180_000_000


def whole(value):
    """Rounded half away from zero, as C's llround."""
    return int(math.copysign(math.floor(abs(value) + 0.5), value))


def page_point(home, r):
    """A record's point on the page's path: decimetres east and south of home."""
    per_micro_degree = math.pi / 180 / 1e6 * EARTH_RADIUS_M
    north = (r["lat"] - home["lat"]) * per_micro_degree
    east = (r["lon"] - home["lon"]) * per_micro_degree * math.cos(home["lat"] * math.pi / 180 / 1e6)
    return whole(east * 10), whole(-north * 10)


def path_vertices(d):
    """The points of SVG path data as the page writes it (M, m, l, h, v with whole numbers):
    a list of polylines, each a list of (x, y)."""
    import re
    tokens = re.findall(r"[MmLlHhVvZz]|-?\d+", d)
    lines, x, y, command, i = [], 0, 0, None, 0
    while i < len(tokens):
        if tokens[i].isalpha():
            command = tokens[i]
            i += 1
            continue
        if command in "Mm":
            dx, dy = int(tokens[i]), int(tokens[i + 1])
            x, y = (dx, dy) if command == "M" else (x + dx, y + dy)
            lines.append([(x, y)])
            command = "l" if command == "m" else "L"
            i += 2
        elif command in "Ll":
            dx, dy = int(tokens[i]), int(tokens[i + 1])
            x, y = (dx, dy) if command == "L" else (x + dx, y + dy)
            lines[-1].append((x, y))
            i += 2
        elif command in "Hh":
            x = int(tokens[i]) if command == "H" else x + int(tokens[i])
            lines[-1].append((x, y))
            i += 1
        elif command in "Vv":
            y = int(tokens[i]) if command == "V" else y + int(tokens[i])
            lines[-1].append((x, y))
            i += 1
        else:
            raise ValueError("unexpected path data: " + tokens[i])
    return lines


class Browser:
    """Headless Chromium with a fresh profile, its console and network logged."""

    def __init__(self, width=1280, height=900):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        self.profile = tempfile.mkdtemp(prefix="ventorel-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for argument in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                         "--disable-background-networking", "--disable-component-update", "--disable-sync",
                         "--user-data-dir=" + self.profile, "--window-size=%d,%d" % (width, height),
                         "--hide-scrollbars"):
            options.add_argument(argument)
        options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
        self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        self.driver.execute_cdp_cmd("Network.enable", {})

    def close(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)

    def open(self, path, offline=True):
        """Loads a page from a file with the network switched off; returns its URL."""
        self.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": offline, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
        self.logs()  # what earlier pages left
        url = "file://" + os.path.abspath(path)
        self.driver.get(url)
        return url

    def logs(self):
        """The console messages and the URLs requested since the last call."""
        import json
        console = self.driver.get_log("browser")
        requests = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                requests.append(message["params"]["request"]["url"])
        return console, requests

    def run(self, script, *arguments):
        return self.driver.execute_script(script, *arguments)


def browser_available():
    """None when the browser tests can run, else why not."""
    for program in (CHROMIUM, CHROMEDRIVER):
        if not os.access(program, os.X_OK):
            return program + " is not installed"
    try:
        import selenium  # noqa: F401
    except ImportError:
        return "python3-selenium is not installed"
    return None
