"""The flight page and the logbook in a real browser: Debian's Chromium, headless, driven by Selenium,
opens the pages that ventorel-export writes for logs of known shape, offline.

    test_flightpage_browser.py --export PATH [--flightgen PATH] [unittest arguments]

Exits with 77 (skipped) when Chromium, its driver or Selenium is missing. With
VENTOREL_SCREENSHOT_DIR set, it saves flight-page.png there: the page of a generated sample flight,
the cursor on it."""

import argparse
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pagebrowser  # noqa: E402
from pagebrowser import page_point, path_vertices, record, write_log  # noqa: E402

PROGRAMS = {}
RECORDS = 720
HOME = (47_000_000, 8_000_000)
NAME = 'shape <b> & "q".r'  # escaped on the page, shown as it is


def shape_records():
    """Six minutes of a flight of known shape: no position for ten records, then home; 330 m north,
    300 m east, ten records without a position, back south, then still. Altitude climbs a tenth of a
    metre a record with one spike (250 m at record 333) and one dip (-5 m at 444); the mode goes 2, 3
    (record 100), 5 (300); the battery is low from record 500 and critical from 600; the current
    peaks at record 400; the temperature drops to -5 °C at record 650."""
    records = []
    for i in range(RECORDS):
        lat, lon = HOME
        if i < 10 or 210 <= i < 220:
            lat = lon = 0
        elif i < 110:
            lat += (i - 10) * 30
        elif i < 210:
            lat, lon = lat + 99 * 30, lon + (i - 110) * 40
        elif i < 320:
            lat, lon = lat + (319 - i) * 30, lon + 99 * 40
        else:
            lon += 99 * 40
        seconds = i // 2
        records.append(record(
            state=1, lat=lat, lon=lon, alt=2500 if i == 333 else -50 if i == 444 else 1000 + i,
            speed=100 + i % 7, azimuth=900, hour=10, minute=seconds // 60, second=seconds % 60,
            temperature=250 if i == 650 else 20, volt=95 if i >= 600 else 104 if i >= 500 else 126,
            video=118, current=300 if i == 400 else 50, mode=5 if i >= 300 else 3 if i >= 100 else 2))
    return records


def export(log, output):
    subprocess.run([PROGRAMS["export"], log, output], check=True, capture_output=True)


class PageInABrowser(unittest.TestCase):
    """A test class whose setUpClass makes cls.dir (a temporary folder) and cls.browser."""

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.dir.cleanup()

    def open_at_desk_size(self, path):
        self.browser.driver.set_window_size(1280, 900)
        return self.browser.open(path)

    def run_js(self, script, *arguments):
        return self.browser.run(script, *arguments)


class FlightPageInABrowser(PageInABrowser):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory(prefix="ventorel-page-")
        cls.records = shape_records()
        cls.log = os.path.join(cls.dir.name, NAME)
        write_log(cls.log, cls.records)
        cls.page = os.path.join(cls.dir.name, "shape.html")
        export(cls.log, cls.page)
        cls.browser = pagebrowser.Browser()

    def setUp(self):
        self.url = self.open_at_desk_size(self.page)

    def tearDown(self):
        console, requests = self.browser.logs()
        self.assertEqual([m for m in console if m["level"] in ("SEVERE", "WARNING")], [])
        self.assertEqual(set(requests) - {self.url}, set())

    def home(self):
        return next(r for r in self.records if pagebrowser.has_position(r))

    def x_of(self, record):
        return record * 2000 / (RECORDS - 1)

    def cursor_state(self):
        """The readout's record, each chart cursor's x, the path cursor's data and the charts' values."""
        return self.run_js("""
            const readout = document.getElementById('readout').textContent;
            const match = /record (\\d+)/.exec(readout);
            return {record: match ? Number(match[1]) : null, readout: readout,
                    xs: [...document.querySelectorAll('.chart .cursor')].map(l => Number(l.getAttribute('x1'))),
                    path: document.querySelector('.path-cursor').getAttribute('d'),
                    pathShown: document.querySelector('.path-cursor').getAttribute('visibility') !== 'hidden',
                    values: [...document.querySelectorAll('.chart output')].map(o => o.textContent)};""")

    def assert_cursor_at(self, state, record):
        self.assertEqual(state["record"], record, state["readout"])
        self.assertEqual(len(state["xs"]), 6)
        for x in state["xs"]:
            self.assertAlmostEqual(x, self.x_of(record), places=6)
        r = self.records[record]
        self.assertEqual(state["values"][0], "%.1f m" % (r["alt"] / 10))
        self.assertEqual(state["values"][2], "%.1f V" % (r["volt"] / 10))
        if pagebrowser.has_position(r):
            x, y = page_point(self.home(), r)
            self.assertEqual(state["path"], "M%d %dh0" % (x, y))
            self.assertTrue(state["pathShown"])
        else:
            self.assertFalse(state["pathShown"])

    # ---- loading

    def test_loads_offline_and_runs_its_script_alone(self):
        console, requests = self.browser.logs()
        self.assertEqual([m for m in console if m["level"] == "SEVERE"], [])
        self.assertEqual(requests, [self.url])  # the page itself, nothing else
        self.assertEqual(self.run_js("return document.querySelector('h1').textContent"), NAME)
        self.assertEqual(self.run_js("return document.title"), NAME + " - flight page")
        policy = self.run_js("return document.querySelector('meta[http-equiv=Content-Security-Policy]').content")
        self.assertIn("default-src 'none'", policy)
        # Nothing on the page points elsewhere.
        self.assertEqual(self.run_js("""return [...document.querySelectorAll('[src],[href],link,iframe,img,object')]
            .map(e => e.getAttribute('src') || e.getAttribute('href') || e.tagName)
            .filter(ref => !ref.startsWith('#'))"""), [])

    # ---- what it shows

    def test_summary_equals_the_summary_command(self):
        folder, name = os.path.split(self.log)
        summary = json.loads(subprocess.run([PROGRAMS["export"], "--summary", "--json", name], cwd=folder, check=True,
                                            capture_output=True, text=True).stdout)[0]
        text = subprocess.run([PROGRAMS["export"], "--summary", name], cwd=folder, check=True, capture_output=True,
                              text=True).stdout
        shown = dict(self.run_js("""return [...document.querySelectorAll('.summary [data-key]')]
            .map(row => [row.dataset.key, row.querySelector('dd').textContent])"""))
        self.assertEqual(list(shown), list(summary))
        readings = {label.strip(): value.strip() for label, value in
                    (line.split(":", 1) for line in text.splitlines() if ":" in line)}
        labels = self.run_js("return [...document.querySelectorAll('.summary dt')].map(t => t.textContent)")
        for label, value in zip(labels, shown.values()):
            self.assertEqual(value, readings[label], label)
        for key, value in summary.items():
            self.assertEqual(shown[key], reading(key, value), key)
        self.assertEqual(shown["records"], str(RECORDS))
        self.assertEqual(shown["max_altitude_m"], "250.0 m")

    def test_events_list_the_flights_events(self):
        items = self.run_js("""return [...document.querySelectorAll('#event-list li')].map(li =>
            [Number(li.dataset.r), li.dataset.k, li.querySelector('.et').textContent,
             li.querySelector('.ed').textContent, li.querySelector('.es').textContent])""")
        records = [item[0] for item in items]
        self.assertEqual(records, sorted(records))
        found = {(item[0], item[1]): item for item in items}
        for key, sentence in [((100, "mode"), "Flight mode 2 -> 3"), ((300, "mode"), "Flight mode 3 -> 5"),
                              ((210, "position_lost"), "Position lost"),
                              ((220, "position_regained"), "Position regained"),
                              ((333, "max_altitude"), "Max altitude: 250.0 m"),
                              ((400, "max_current"), "Max current: 30.0 A"),
                              ((500, "battery_low"), "Battery low: 10.4 V (3 cells, below 10.5 V)"),
                              ((600, "battery_critical"), "Battery critical: 9.5 V (3 cells, below 9.9 V)")]:
            self.assertIn(key, found)
            self.assertEqual(found[key][4], sentence)
        self.assertEqual(found[(100, "mode")][2:4], ["0:50", "10:00:50"])
        # The command line's list.
        folder, name = os.path.split(self.log)
        listed = [(i[0], i[1], i[2], i[3]) for i in items]
        run = subprocess.run([PROGRAMS["export"], "--events", "--json", name], cwd=folder, capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stderr)
        events = json.loads(run.stdout)[0]["events"]
        self.assertEqual([(e["record"], e["kind"], elapsed(e["elapsed_s"]), e["time"] or "--:--:--")
                          for e in events], listed)

    def test_path_points_are_the_records_positions(self):
        d = self.run_js("return document.querySelector('.track').getAttribute('d')")
        home = self.home()
        expected, line = [], []
        for i, r in enumerate(self.records):
            if not pagebrowser.has_position(r):
                if line:
                    expected.append(line)
                line = []
                continue
            point = page_point(home, r)
            if not line or line[-1] != point:
                line.append(point)
        expected.append(line)
        expected = [line for line in expected if line]
        self.assertEqual(path_vertices(d), expected)
        self.assertEqual(expected[0][0], (0, 0))
        self.assertEqual(expected[0][99], (0, -3302))  # 99 x 30 micro-degrees north: 330.2 m
        self.assertEqual(self.run_js("return document.querySelector('.home').getAttribute('d')"), "M0 0h0")
        last = page_point(home, self.records[-1])
        self.assertEqual(self.run_js("return document.querySelector('.last').getAttribute('d')"), "M%d %dh0" % last)

    def test_chart_extremes_are_the_records_extremes(self):
        self.assert_extremes(self.records)
        # A spike of one record in a flight of 50,000 survives the columns.
        long_records = [record(lat=HOME[0], lon=HOME[1], alt=1000, volt=126, hour=10, minute=i // 120 % 60,
                               second=i // 2 % 60) for i in range(50_000)]
        long_records[31_415]["alt"] = 7000
        long_records[27_182]["current"] = 123
        log = os.path.join(self.dir.name, "long.r")
        write_log(log, long_records)
        page = os.path.join(self.dir.name, "long.html")
        export(log, page)
        self.url = self.browser.open(page)
        self.assert_extremes(long_records)
        self.assertLessEqual(self.run_js("return JSON.parse(document.getElementById('flight-data').textContent).c"), 2000)

    def assert_extremes(self, records):
        fields = [("alt", 10), ("speed", 10), ("volt", 10), ("current", 10), ("video", 10), ("temperature", 1)]
        charts = self.run_js("""return [...document.querySelectorAll('.chart')].map(c =>
            [Number(c.dataset.bottom), Number(c.dataset.top), c.querySelector('.line').getAttribute('d')])""")
        self.assertEqual(len(charts), 6)
        for (field, divisor), (bottom, top, d) in zip(fields, charts):
            values = [r[field] if field != "temperature" or r[field] <= 200 else r[field] - 255 for r in records]
            ys = [y for line in path_vertices(d) for _, y in line]
            unit = (top - bottom) / 1000
            self.assertAlmostEqual(top - min(ys) * unit, max(values) / divisor, delta=unit, msg=field)
            self.assertAlmostEqual(top - max(ys) * unit, min(values) / divisor, delta=unit, msg=field)

    # ---- the cursor

    def point_at(self, x, y):
        """Moves the pointer to (x, y) in the window's CSS pixels."""
        from selenium.webdriver.common.action_chains import ActionBuilder
        actions = ActionBuilder(self.browser.driver)
        actions.pointer_action.move_to_location(round(x), round(y))
        actions.perform()

    def test_pointer_over_a_chart_moves_the_path_point(self):
        for chart, target in ((0, 60), (4, 160), (5, 215)):
            left, top, width, height = self.run_js("""const plot = document.querySelectorAll('.plot')[arguments[0]];
                plot.scrollIntoView({block: 'center'});
                const b = plot.getBoundingClientRect(); return [b.left, b.top, b.width, b.height]""", chart)
            self.point_at(left + target / (RECORDS - 1) * width, top + height / 2)
            state = self.cursor_state()
            self.assertLessEqual(abs(state["record"] - target), 2, state["readout"])
            self.assert_cursor_at(state, state["record"])

    def test_pointer_over_the_path_moves_the_chart_cursor(self):
        for target in (60, 160, 270):
            x, y = page_point(self.home(), self.records[target])
            client = self.run_js("""const svg = document.getElementById('path-view');
                svg.scrollIntoView({block: 'center'});
                const m = svg.getScreenCTM();
                return [m.a * arguments[0] + m.c * arguments[1] + m.e, m.b * arguments[0] + m.d * arguments[1] + m.f]""",
                                 x, y)
            self.point_at(*client)
            state = self.cursor_state()
            self.assertLessEqual(abs(state["record"] - target), 1, state["readout"])
            self.assert_cursor_at(state, state["record"])

    def test_choosing_an_event_shows_its_record(self):
        from selenium.webdriver.common.by import By
        for selector, expected in (('li[data-r="300"][data-k="mode"] button', 300),
                                   ('li[data-k="position_lost"] button', 210)):
            self.browser.driver.find_element(By.CSS_SELECTOR, selector).click()
            self.assert_cursor_at(self.cursor_state(), expected)
            self.assertEqual(self.run_js("return [...document.querySelectorAll('#event-list .chosen')].length"), 1)

    # ---- paper, phones, parsers

    def test_prints_on_at_most_two_pages(self):
        # A flight with more events than paper lists: the first 40 and how many more.
        records = [dict(r, mode=2 + i // 5 % 2) for i, r in enumerate(shape_records())]
        log = os.path.join(self.dir.name, "busy.r")
        write_log(log, records)
        page = os.path.join(self.dir.name, "busy.html")
        export(log, page)
        events = None
        for path in (self.page, page):
            self.url = self.browser.open(path)
            count = self.run_js("return document.querySelectorAll('#event-list li').length")
            for paper, (width, height) in {"A4": (8.27, 11.69), "Letter": (8.5, 11)}.items():
                pdf = os.path.join(self.dir.name, "page-%s.pdf" % paper)
                printed = self.browser.driver.execute_cdp_cmd("Page.printToPDF", {
                    "paperWidth": width, "paperHeight": height, "printBackground": True})
                import base64
                with open(pdf, "wb") as f:
                    f.write(base64.b64decode(printed["data"]))
                info = subprocess.run(["pdfinfo", pdf], check=True, capture_output=True, text=True).stdout
                pages = int(re.search(r"Pages:\s+(\d+)", info).group(1))
                self.assertLessEqual(pages, 2, "%s on %s" % (path, paper))
                first = subprocess.run(["pdftotext", "-layout", "-f", "1", "-l", "1", pdf, "-"], check=True,
                                       capture_output=True, text=True).stdout
                for title in ("MSL Altitude (m)", "Speed", "SysBatVoltage (V)", "SysBatCur (A)", "SysBatVideo (V)",
                              "Temperature"):
                    self.assertIn(title, first, paper)  # every chart on the first page, none cut
                whole_text = subprocess.run(["pdftotext", pdf, "-"], check=True, capture_output=True,
                                            text=True).stdout
                if count > 40:
                    events = count
                    self.assertIn("... %d more" % (count - 40), whole_text)
        self.assertIsNotNone(events)

    def test_parses_as_html5_without_an_error(self):
        import html5lib
        for path in (self.page,):
            with open(path, "rb") as f:
                html5lib.HTMLParser(strict=True, namespaceHTMLElements=False).parse(f.read())

    def test_reads_on_a_phone_without_scrolling_sideways(self):
        self.browser.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True})
        try:
            self.browser.driver.get(self.url)
            self.assertLessEqual(self.run_js("return document.documentElement.scrollWidth"), 390)
            charts, path = self.run_js("""return ['.charts', '.path'].map(s => {
                const b = document.querySelector(s).getBoundingClientRect(); return [b.top, b.bottom, b.width]; })""")
            self.assertGreaterEqual(path[0], charts[1])  # stacked, the path under the charts
            self.assertGreater(path[2], 300)
        finally:
            self.browser.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

    def test_screenshot_of_a_sample_flight(self):
        if not os.environ.get("VENTOREL_SCREENSHOT_DIR") or "flightgen" not in PROGRAMS:
            self.skipTest("VENTOREL_SCREENSHOT_DIR is not set")
        log = os.path.join(self.dir.name, "sample-flight.r")
        subprocess.run([PROGRAMS["flightgen"], "--records", "2400", "--seed", "7", log], check=True,
                       capture_output=True)
        page = os.path.join(self.dir.name, "sample-flight.html")
        export(log, page)
        self.url = self.browser.open(page)
        left, top, width, height = self.run_js(
            "const b = document.querySelector('.plot').getBoundingClientRect(); return [b.left, b.top, b.width, b.height]")
        self.point_at(left + width * 0.59, top + height / 2)
        # The whole page in one picture, beyond the window's height.
        import base64
        width, height = self.run_js("return [document.documentElement.scrollWidth, document.documentElement.scrollHeight]")
        shot = self.browser.driver.execute_cdp_cmd("Page.captureScreenshot", {
            "format": "png", "captureBeyondViewport": True,
            "clip": {"x": 0, "y": 0, "width": width, "height": height, "scale": 1}})
        with open(os.path.join(os.environ["VENTOREL_SCREENSHOT_DIR"], "flight-page.png"), "wb") as f:
            f.write(base64.b64decode(shot["data"]))


class LogbookInABrowser(PageInABrowser):
    """A logbook of flights of known lengths (not in order of their durations), one with a name
    that needs escaping, and one log without records."""

    FLIGHTS = {"morning.r": 900, "noon flight #2.r": 240, "evening.r": 1801, "<night> & day.r": 601}

    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory(prefix="ventorel-logbook-")
        cls.logs = []
        for i, (name, count) in enumerate(cls.FLIGHTS.items()):
            log = os.path.join(cls.dir.name, "logs", name)
            os.makedirs(os.path.dirname(log), exist_ok=True)
            write_log(log, [record(state=1, lat=HOME[0] + 20 * r * (i + 1), lon=HOME[1] + 7 * r, alt=1000 + r % 300,
                                   volt=126 - r // 200, current=40 + i, mode=2 + (r > count // 2), hour=9 + i,
                                   minute=r // 120 % 60, second=r // 2 % 60) for r in range(count)])
            cls.logs.append(log)
        empty = os.path.join(cls.dir.name, "logs", "empty.r")
        open(empty, "wb").close()
        cls.book = os.path.join(cls.dir.name, "book", "logbook.html")
        run = subprocess.run([PROGRAMS["export"], "--logbook", cls.book, "--out-dir",
                              os.path.join(cls.dir.name, "pages"), "--jobs", "2"] + cls.logs + [empty],
                             capture_output=True, text=True)
        assert run.returncode == 1, run.stderr  # the empty log fails, the others are in
        folder = os.path.join(cls.dir.name, "logs")
        cls.summaries = json.loads(subprocess.run([PROGRAMS["export"], "--summary", "--json"] + list(cls.FLIGHTS),
                                                  cwd=folder, check=True, capture_output=True, text=True).stdout)
        cls.browser = pagebrowser.Browser()

    def setUp(self):
        self.url = self.open_at_desk_size(self.book)

    def tearDown(self):
        console, requests = self.browser.logs()
        self.assertEqual([m for m in console if m["level"] in ("SEVERE", "WARNING")], [])
        self.assertTrue(all(url.startswith("file://") for url in requests), requests)

    def rows(self):
        return self.run_js("""return [...document.querySelectorAll('#logbook tbody tr')].map(row =>
            Object.fromEntries([...row.cells].map(cell => [cell.dataset.key, cell.textContent])))""")

    def test_totals_are_the_sums_of_the_summaries(self):
        totals = dict(self.run_js("""return [...document.querySelectorAll('.totals [data-key]')]
            .map(item => [item.dataset.key, item.querySelector('dd').textContent])"""))
        seconds = sum(summary["duration_s"] for summary in self.summaries)
        minutes = (seconds + 30) // 60
        self.assertEqual(totals, {
            "flights": str(len(self.FLIGHTS)),
            "flight_time": "%d:%02d" % (minutes // 60, minutes % 60),
            "path_length_km": fixed(sum(summary["path_length_m"] for summary in self.summaries) / 1000, 2) + " km"})
        # Each row reads as its log's summary.
        rows = {row["file"]: row for row in self.rows()}
        self.assertEqual(set(rows), set(self.FLIGHTS))
        for summary in self.summaries:
            row = rows[summary["file"]]
            for key in ("start_date", "start_time", "duration_s", "max_height_m", "max_distance_m", "path_length_m",
                        "consumed_mah", "min_voltage_v"):
                self.assertEqual(row[key], reading(key, summary[key]), key)
        failed = self.run_js("return [...document.querySelectorAll('.failures li')].map(li => li.textContent)")
        self.assertEqual(failed, ["empty.r: no flight records: the file is empty"])

    def test_sorting_by_duration_orders_the_rows(self):
        from selenium.webdriver.common.by import By
        heading = self.browser.driver.find_element(By.CSS_SELECTOR, 'th[data-key="duration_s"] button')
        by_duration = sorted(self.summaries, key=lambda summary: summary["duration_s"])
        for direction, expected in (("ascending", by_duration), ("descending", by_duration[::-1])):
            heading.click()
            self.assertEqual([row["file"] for row in self.rows()], [summary["file"] for summary in expected])
            self.assertEqual([row["duration_s"] for row in self.rows()],
                             [reading("duration_s", summary["duration_s"]) for summary in expected])
            self.assertEqual(self.run_js("return document.querySelector('th[aria-sort]').dataset.key + ' ' + "
                                         "document.querySelector('th[aria-sort]').getAttribute('aria-sort')"),
                             "duration_s " + direction)
        # Another column: the names, as text.
        self.browser.driver.find_element(By.CSS_SELECTOR, 'th[data-key="file"] button').click()
        self.assertEqual([row["file"] for row in self.rows()], sorted(self.FLIGHTS))

    def test_each_row_links_to_its_flight_page(self):
        from selenium.webdriver.common.by import By
        links = self.run_js("return [...document.querySelectorAll('#logbook a')].map(a => [a.textContent, a.href])")
        self.assertEqual(len(links), len(self.FLIGHTS))
        for name, url in links:
            self.assertTrue(url.startswith("file://"), url)
        name = "noon flight #2.r"
        self.browser.driver.find_element(By.LINK_TEXT, name).click()
        self.assertEqual(self.run_js("return document.querySelector('h1').textContent"), name)
        self.assertEqual(self.run_js("return document.querySelectorAll('.chart').length"), 6)

    def test_parses_as_html5_without_an_error(self):
        import html5lib
        with open(self.book, "rb") as f:
            html5lib.HTMLParser(strict=True, namespaceHTMLElements=False).parse(f.read())

    def test_reads_on_a_phone(self):
        self.browser.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True})
        try:
            self.browser.driver.get(self.url)
            # The table scrolls in its own box; the page itself does not scroll sideways.
            self.assertLessEqual(self.run_js("return document.documentElement.scrollWidth"), 390)
        finally:
            self.browser.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


def elapsed(seconds):
    if seconds >= 3600:
        return "%d:%02d:%02d" % (seconds // 3600, seconds // 60 % 60, seconds % 60)
    return "%d:%02d" % (seconds // 60, seconds % 60)


def fixed(value, decimals):
    text = "%.*f" % (decimals, value)
    return text[1:] if re.fullmatch(r"-0\.?0*", text) else text


def reading(key, value):
    """A summary value of the JSON as the page should read it."""
    if value is None:
        return "unknown"
    lengths = {"max_distance_m", "path_length_m"}
    units = {"takeoff_altitude_m": " m", "max_altitude_m": " m", "max_height_m": " m", "max_speed": "",
             "start_voltage_v": " V", "min_voltage_v": " V", "max_current_a": " A", "avg_current_a": " A",
             "min_video_voltage_v": " V"}
    if key in lengths:
        return fixed(value / 1000, 2) + " km" if value >= 999.95 else fixed(value, 1) + " m"
    if key in units:
        return fixed(value, 1) + units[key]
    if key in ("home_lat", "home_lon"):
        return fixed(value, 6) + "\u00b0"
    if key == "consumed_mah":
        return fixed(value, 0) + " mAh"
    if key in ("min_temperature_c", "max_temperature_c"):
        return "%d \u00b0C" % value
    if key == "duration_s":
        return "%d:%02d:%02d" % (value // 3600, value // 60 % 60, value % 60)
    if key == "time_zone":
        return "UTC%s%d" % ("-" if value < 0 else "+", abs(value))
    return str(value)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--export", required=True)
    parser.add_argument("--flightgen")
    arguments, rest = parser.parse_known_args()
    PROGRAMS["export"] = os.path.abspath(arguments.export)
    if arguments.flightgen:
        PROGRAMS["flightgen"] = os.path.abspath(arguments.flightgen)
    missing = pagebrowser.browser_available()
    if missing:
        print("skipped: " + missing)
        return 77
    program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
