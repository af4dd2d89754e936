"""The flight page of a 1,000,000-record flight in Debian's Chromium (headless): how long the page
takes to be drawn, and how long a pointer move over a chart or the path takes to update the cursor.
Goals: drawn in under 1 s, a pointer move in under 16 ms (one frame at 60 Hz).

    python3 bench/flightpage_browser.py [BUILD_DIR]

"Drawn" is performance.now() in the second animation frame after the load event, noted by a script
the browser runs in the page before the page's own: from the start of the navigation until the
first frame with everything laid out and painted. The first contentful paint is shown beside it. A pointer move is a
pointermove event dispatched on the altitude chart (or the path) and a read of the cursor's box,
which makes the browser apply the change to the layout: the script's work and the layout it
causes, measured in the page with performance.now(); the goal holds for 95 of 100 moves (a garbage
collection or a busy machine can stall any one). Exits with 1 when a goal is missed."""

import os
import statistics
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "interop"))
import pagebrowser  # noqa: E402

RECORDS = 1_000_000
LOADS = 5
MOVES = 200

# Runs in every new document before the page's scripts (through DevTools: the page's policy does not
# apply to it).
NOTE_DRAWN = """addEventListener('load', () => requestAnimationFrame(() => requestAnimationFrame(() => {
  window.ventorelDrawn = performance.now(); })));"""
DRAWN = """const done = arguments[arguments.length - 1];
const poll = () => window.ventorelDrawn === undefined ? setTimeout(poll, 10) :
  done([window.ventorelDrawn, (performance.getEntriesByName('first-contentful-paint')[0] || {}).startTime || 0]);
poll();"""

MOVE = """const [selector, count] = arguments;
const target = document.querySelector(selector), box = target.getBoundingClientRect();
const cursor = document.querySelector('.chart .cursor'), times = [];
for (let i = 0; i < count; ++i) {
  const x = box.left + box.width * (i + 0.5) / count, y = box.top + box.height * ((i * 7) % count + 0.5) / count;
  const start = performance.now();
  target.dispatchEvent(new PointerEvent('pointermove', {clientX: x, clientY: y, bubbles: true}));
  cursor.getBoundingClientRect();
  times.push(performance.now() - start);
}
return times;"""


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, len(ordered) * share // 100)]


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    missing = pagebrowser.browser_available()
    if missing:
        print("flight page in a browser: skipped, " + missing)
        return 0
    with tempfile.TemporaryDirectory(prefix="ventorel-bench-page-") as folder:
        log, page = os.path.join(folder, "million.r"), os.path.join(folder, "million.html")
        subprocess.run([os.path.join(build, "ventorel-flightgen"), "--records", str(RECORDS), log], check=True,
                       capture_output=True)
        subprocess.run([os.path.join(build, "ventorel-export"), log, page], check=True, capture_output=True)
        size = os.path.getsize(page)
        browser = pagebrowser.Browser()
        try:
            browser.driver.execute_cdp_cmd("Page.enable", {})
            browser.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": NOTE_DRAWN})
            drawn, painted = [], []
            for _ in range(LOADS):
                browser.open(page)
                times = browser.driver.execute_async_script(DRAWN)
                drawn.append(times[0])
                painted.append(times[1])
            chart = browser.run(MOVE, ".chart .plot", MOVES)
            path = browser.run(MOVE, "#path-view", MOVES)
            console, _ = browser.logs()
        finally:
            browser.close()
    errors = [m for m in console if m["level"] == "SEVERE"]
    chart_max, path_max = max(chart), max(path)
    with open("/proc/loadavg") as f:
        load = " ".join(f.read().split()[:3])
    print("flight page of %d records (%d KB) in Chromium, %d loads, %d moves (load: %s):" % (
        RECORDS, size // 1024, LOADS, MOVES, load))
    print("  drawn                  median %7.1f ms  min %7.1f ms  (goal < 1000 ms)" % (statistics.median(drawn),
                                                                                       min(drawn)))
    print("  first contentful paint median %7.1f ms" % statistics.median(painted))
    print("  pointer over a chart   median %7.2f ms  95%% %7.2f ms  max %7.2f ms  (goal < 16 ms)" % (
        statistics.median(chart), percentile(chart, 95), chart_max))
    print("  pointer over the path  median %7.2f ms  95%% %7.2f ms  max %7.2f ms  (goal < 16 ms)" % (
        statistics.median(path), percentile(path, 95), path_max))
    if errors:
        print("  console errors: %s" % errors)
    missed = statistics.median(drawn) >= 1000 or percentile(chart, 95) >= 16 or percentile(path, 95) >= 16 or errors
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
