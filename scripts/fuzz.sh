#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build/fuzz and runs them on their seeds.
#   scripts/fuzz.sh                   every target, 20 s each
#   scripts/fuzz.sh TARGET [SECONDS]  one target ("all" for every one)
#   scripts/fuzz.sh --seeds           writes the seeds into tests/fuzz/corpus
#   CWV_FUZZ_JOBS=N ...               N fuzzing processes per target
# New inputs that a run finds go to build/fuzz/corpus/TARGET (the committed
# seeds in tests/fuzz/corpus stay as they are); a finding is written to
# build/fuzz/findings/ and the script exits 1. Prints one line per target:
#   fuzz TARGET: ok, N executions in S s
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
target=${1:-all}
seconds=${2:-20}
jobs=${CWV_FUZZ_JOBS:-1}
tree=build/fuzz

echo "==> building the fuzz targets"
mkdir -p build
if [ ! -f "$tree/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$tree" -G Ninja -DCWV_FUZZ=ON -DCWV_BENCHMARKS=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >build/fuzz.configure.log 2>&1 ||
    { tail -n 40 build/fuzz.configure.log; echo "fuzz: the fuzz tree cannot be configured"; exit 1; }
fi
if [ "$target" = --seeds ]; then
  cmake --build "$tree" --target make_seeds || exit 1
  ASAN_OPTIONS=detect_leaks=0 "$tree/tests/fuzz/make_seeds" tests/fuzz/corpus examples
  exit $?
fi
cmake --build "$tree" --target fuzzers || { echo "fuzz: the fuzz targets do not build"; exit 1; }

targets=()
for d in tests/fuzz/corpus/*/; do targets+=("$(basename "$d")"); done
if [ "$target" != all ]; then
  [ -d "tests/fuzz/corpus/$target" ] || { echo "unknown fuzz target $target (one of: ${targets[*]})" >&2; exit 2; }
  targets=("$target")
fi

mkdir -p "$tree/findings" "$tree/logs"
# One target's run; its verdict goes to <log>.verdict.
run_target() {
  local t=$1 corpus=$tree/corpus/$1 log=$tree/logs/$1.log rc runs
  mkdir -p "$corpus"
  # An input that runs for 30 s (a hang) or needs 2 GB is a finding too.
  local args=(-max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1
    -artifact_prefix="$tree/findings/$t-")
  [ "$jobs" -gt 1 ] && args+=(-fork="$jobs")
  # Sanitizer reports stop the run; leaks count as findings.
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$tree/tests/fuzz/$t" "${args[@]}" "$corpus" "tests/fuzz/corpus/$t" >"$log" 2>&1
  rc=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  [ -n "$runs" ] || runs=$(grep -oE '#[0-9]+' "$log" | tail -n 1 | tr -d '#')
  if [ $rc -eq 0 ]; then
    echo "fuzz $t: ok, ${runs:-?} executions in $seconds s"
  else
    echo "fuzz $t: FAILED (exit $rc) after ${runs:-?} executions; see $log"
    grep -E 'ERROR|check failed|runtime error|SUMMARY|Test unit written' "$log" | head -n 10
  fi >"$log.verdict"
}
# The targets run side by side (CWV_FUZZ_SERIAL=1: one after another): each
# runs for its given time, so the whole takes that time once.
pids=()
for t in "${targets[@]}"; do
  if [ "${CWV_FUZZ_SERIAL:-0}" = 1 ]; then run_target "$t"; else run_target "$t" & pids+=($!); fi
done
[ ${#pids[@]} -eq 0 ] || wait "${pids[@]}"
failed=0
for t in "${targets[@]}"; do
  cat "$tree/logs/$t.log.verdict"
  grep -q "^fuzz $t: ok" "$tree/logs/$t.log.verdict" || failed=$((failed + 1))
done
[ "$failed" -eq 0 ]
