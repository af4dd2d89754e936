#!/usr/bin/env bash
# Runs every benchmark program of a build and prints their tables.
set -euo pipefail
build=${1:-build}
status=0
for b in "$build"/bench_*; do
  [ -x "$b" ] || continue
  echo "=== $(basename "$b")"
  "$b" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true || status=1
done
exit $status
