#!/usr/bin/env bash
# Runs the pipeline benchmark and prints its comparison table, then runs the per-unit benchmark
# programs briefly, then the flight page in Chromium, then, when the window is built, the
# whole-process benchmark against Kst.
#
#   bash bench/run.sh [BUILD_DIR]
#
# Environment: BENCH_REPETITIONS (default 3), BENCH_FILTER (a --benchmark_filter regex for the
# pipeline, e.g. '/100000/'), BENCH_OTHERS=0 to leave out the per-unit programs, BENCH_JSON to keep
# the pipeline's JSON results at that path, BENCH_BROWSER=0 to leave out the flight page in Chromium,
# BENCH_WHOLE=0 to leave out the whole-process benchmark.
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
reps=${BENCH_REPETITIONS:-3}
status=0

json=${BENCH_JSON:-}
cleanup=
if [ -z "$json" ]; then
  json=$(mktemp "${TMPDIR:-/tmp}/bench-pipeline.XXXXXX.json")
  cleanup=$json
fi
trap '[ -n "$cleanup" ] && rm -f "$cleanup"' EXIT

if [ -x "$build/bench_pipeline" ]; then
  echo "=== bench_pipeline (load: $(cut -d' ' -f1-3 /proc/loadavg))"
  args=(--benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true
        --benchmark_out="$json" --benchmark_out_format=json)
  [ -n "${BENCH_FILTER:-}" ] && args+=(--benchmark_filter="$BENCH_FILTER")
  "$build/bench_pipeline" "${args[@]}" || status=1
  python3 "$here/pipeline_table.py" "$json" || status=1
  echo "(load at the end: $(cut -d' ' -f1-3 /proc/loadavg))"
else
  echo "bench_pipeline is not built in $build" >&2
  status=1
fi

if [ "${BENCH_OTHERS:-1}" != 0 ]; then
  for b in "$build"/bench_*; do
    [ -x "$b" ] || continue
    [ "$(basename "$b")" = bench_pipeline ] && continue
    echo
    echo "=== $(basename "$b")"
    "$b" --benchmark_repetitions=1 || status=1
  done
fi
if [ "${BENCH_BROWSER:-1}" != 0 ] && [ -x "$build/ventorel-export" ]; then
  echo
  echo "=== the flight page in a browser"
  /usr/bin/python3 "$here/flightpage_browser.py" "$build" || status=1
fi
if [ "${BENCH_WHOLE:-1}" != 0 ]; then
  echo
  if [ -x "$build/ventorel" ]; then
    python3 "$here/whole_process.py" "$build" || status=1
  else
    echo "ventorel is not built in $build: no whole-process benchmark"
  fi
fi
exit $status
