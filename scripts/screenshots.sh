#!/usr/bin/env bash
# Draws the window's pictures in docs/ with ventorel_screenshots (built with the tests) on the
# offscreen platform, on the screens the window tests use: no display is needed.
#
#   bash scripts/screenshots.sh [BUILD]
#
#   docs/screenshot.png          the single chart with the value cursor and its hint, scale 1
#   docs/screenshot-flight.png   separate scales, the path and the summary, scale 1
#   docs/window-scale2.png       the same at scale 2 (QT_SCALE_FACTOR=2)
#   docs/screenshot-events.png   the path and the events pane, an event chosen, scale 1
#   docs/flight-page.png         the flight page of a generated flight in headless Chromium, the
#                                cursor on it (the browser test's picture; left alone without Chromium)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
cmake --build "$build" --target ventorel_screenshots ventorel-export ventorel-flightgen > /dev/null

shot() {  # SCREEN SCALE ARGUMENTS...
  local screen=$1 scale=$2
  shift 2
  QT_QPA_PLATFORM="offscreen:configfile=$root/tests/app/$screen" QT_SCALE_FACTOR=$scale \
    "$build/ventorel_screenshots" "$@" 2> >(grep -v -e 'does not support raise' -e 'XDG_RUNTIME_DIR' >&2)
}

shot offscreen-1600x1000.json 1 "$root/docs/screenshot.png"
shot offscreen-1600x1000.json 1 --flight "$root/docs/screenshot-flight.png"
shot offscreen-1600x1000.json 2 --flight "$root/docs/window-scale2.png"
shot offscreen-1600x1000.json 1 --events "$root/docs/screenshot-events.png"
VENTOREL_SCREENSHOT_DIR="$root/docs" PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 \
  "$root/tests/interop/test_flightpage_browser.py" --export "$build/ventorel-export" \
  --flightgen "$build/ventorel-flightgen" \
  FlightPageInABrowser.test_screenshot_of_a_sample_flight > /dev/null 2>&1 ||
  echo "docs/flight-page.png left as it was (no Chromium, its driver or Selenium?)" >&2
echo "docs/screenshot.png, docs/screenshot-flight.png, docs/window-scale2.png, docs/screenshot-events.png, docs/flight-page.png"
