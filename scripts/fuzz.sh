#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer on the
# libraries as well) and runs each of them for a set time from a seed corpus that the sample
# generator makes.
#
#   scripts/fuzz.sh [SECONDS_PER_TARGET]      default 180
#
# Environment: FUZZ_BUILD (build directory, default build-fuzz), FUZZ_JOBS (targets run at the same
# time, default 2), FUZZ_TARGETS (names to run, default all).
# The corpus grows in $FUZZ_BUILD/fuzz-corpus/<target> from run to run; inputs that fail a check
# land in $FUZZ_BUILD/fuzz-artifacts. Exit code 1 when any target failed.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-180}
build=${FUZZ_BUILD:-build-fuzz}
jobs=${FUZZ_JOBS:-2}
all_targets=(flylog outputs richtext escape formula names columnindex)
read -r -a targets <<< "${FUZZ_TARGETS:-${all_targets[*]}}"

# Everything the build needs, and clang with its libFuzzer runtime.
bash scripts/install-deps.sh fuzz

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja \
  -DVENTOREL_BUILD_APP=OFF -DVENTOREL_BUILD_TESTS=OFF -DVENTOREL_BUILD_BENCH=OFF \
  -DVENTOREL_BUILD_FUZZ=ON -DVENTOREL_SANITIZE=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g" \
  "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link" > /dev/null
nice -n 10 cmake --build "$build" --target fuzz_all -j 2

seeds="$build/fuzz-seeds"
rm -rf "$seeds"
"$build/fuzz_seeds" "$seeds"
mkdir -p "$build/fuzz-artifacts" "$build/fuzz-logs"

# Report every sanitizer finding as a failure of the input, with a whole stack.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:symbolize=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

max_len() {
  case "$1" in
    flylog | outputs) echo 2600 ;;  # a file name and five blocks of 512 bytes: several blocks, statistics rows
    *) echo 4096 ;;
  esac
}

run_target() {
  local name=$1
  local corpus="$build/fuzz-corpus/$name"
  mkdir -p "$corpus"
  nice -n 10 "$build/fuzz_$name" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
    -max_len="$(max_len "$name")" -print_final_stats=1 \
    -artifact_prefix="$build/fuzz-artifacts/$name-" "$corpus" "$seeds/fuzz_$name" \
    > "$build/fuzz-logs/$name.log" 2>&1
}

declare -A status
declare -a pids
running=0
for name in "${targets[@]}"; do
  echo "fuzz_$name: ${seconds}s"
  run_target "$name" &
  pids[$!]=$name
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n -p done_pid && rc=0 || rc=$?
    status[${pids[$done_pid]}]=$rc
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n -p done_pid && rc=0 || rc=$?
  status[${pids[$done_pid]}]=$rc
  running=$((running - 1))
done

failed=0
printf '\n%-12s %12s %10s %8s  %s\n' target executions "exec/s" corpus result
for name in "${targets[@]}"; do
  log="$build/fuzz-logs/$name.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  size=$(find "$build/fuzz-corpus/$name" -type f | wc -l)
  if [ "${status[$name]}" = 0 ]; then
    result=ok
  else
    result="FAILED (see $log)"
    failed=1
  fi
  printf '%-12s %12s %10s %8s  %s\n' "$name" "${runs:-?}" "${speed:-?}" "$size" "$result"
done
if [ "$failed" = 1 ]; then
  echo
  for name in "${targets[@]}"; do
    [ "${status[$name]}" = 0 ] && continue
    echo "---- fuzz_$name"
    grep -A3 -m1 -e '==== fuzz check failed' -e 'ERROR: AddressSanitizer' -e 'runtime error' \
      -e 'ERROR: libFuzzer' "$build/fuzz-logs/$name.log" || true
  done
fi
exit "$failed"
