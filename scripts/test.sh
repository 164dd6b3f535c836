#!/usr/bin/env bash
# Runs every test: set-up, the three builds, the native unit tests (plain and
# under the sanitizers), the Windows unit and integration tests under Wine
# (code page 932, and the marked part again under code page 1252), the
# benchmarks and a short run of each fuzz target. Ends with one line
# "N passed, N failed"; exits non-zero on any failure.
#   scripts/test.sh            everything
#   CWV_SKIP_SETUP=1 ...       skip the package and OpenCV step
#   CWV_FUZZ_SECONDS=N ...     seconds per fuzz target (default 20)
#   CWV_TEST_JOBS=N ...        native suites at once (default: the cores, 2 to 12)
#   CWV_WINE_JOBS=N ...        Windows suites at once under Wine (default: one more)
# At its end it prints how long each stage and each suite took.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

if [ "${CWV_SKIP_SETUP:-0}" != 1 ]; then
  scripts/setup.sh || { echo "set-up failed"; echo "0 passed, 1 failed"; exit 1; }
fi
scripts/build.sh native asan windows || { echo "build failed"; echo "0 passed, 1 failed"; exit 1; }

. scripts/lib/wine-env.sh
. scripts/lib/wine-slots.sh
trap 'cwv_slots_stop; cwv_wine_stop' EXIT

results=$root/build/results
rm -rf "$results"
mkdir -p "$results"
passed=0
failed=0
times=$results/times.txt
: >"$times"
stage_time() { printf '%-34s %6d s\n' "$1" "$2" >>"$times"; }
stage_time "set-up and builds" "$SECONDS"

# Adds the counts of the GoogleTest reports in $1 to the totals, and counts
# a test that failed without a report (a crash, a time-out) as one failure.
tally() {
  local dir=$1 ctest_log=$2 f t fl er di sk name
  for f in "$dir"/*.xml; do
    [ -e "$f" ] || continue
    read -r t fl er di < <(sed -n 's/.*<testsuites tests="\([0-9]*\)" failures="\([0-9]*\)" disabled="\([0-9]*\)" errors="\([0-9]*\)".*/\1 \2 \4 \3/p' "$f" | head -n 1)
    sk=$(grep -c 'result="skipped"' "$f")
    passed=$((passed + t - fl - er - di - sk))
    failed=$((failed + fl + er))
  done
  while read -r name; do
    f=$dir/$name.xml
    if [ ! -e "$f" ] || grep -q '<testsuites tests="[0-9]*" failures="0" disabled="[0-9]*" errors="0"' "$f"; then
      echo "!! $name ended abnormally"
      failed=$((failed + 1))
    fi
  done < <(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (.*)$/\1/p' "$ctest_log")
}

# Each suite's time, from ctest's lines "n/m Test #k: name .... Passed 1.2 sec".
suite_times() { # label log
  sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .* \([0-9.]*\) sec$/\1 \2/p' "$2" |
    while read -r name sec; do printf '%-34s %6.0f s\n' "$1: $name" "$sec"; done >>"$times"
}

run_ctest() { # label tree [ctest args...]
  local label=$1 tree=$2 start=$SECONDS
  shift 2
  mkdir -p "$results/$label"
  # Native programs write their reports into the folder; those under Wine
  # name theirs after the test (scripts/lib/wine-slot-env.sh).
  local xml="xml:$results/$label/"
  [ "$tree" = windows ] && xml=""
  (cd "build/$tree" && CWV_RESULTS_DIR="$results/$label" GTEST_OUTPUT="$xml" \
    ctest --output-on-failure "$@") >"$results/$label.log" 2>&1
  grep -E '^ *[0-9]+/[0-9]+ Test|tests passed|FAILED|Failure|Expected|Which is|error' "$results/$label.log" |
    sed "s/^/[$label] /"
  suite_times "$label" "$results/$label.log"
  stage_time "$label (all)" $((SECONDS - start))
}

jobs=${CWV_TEST_JOBS:-$(nproc)}
[ "$jobs" -lt 2 ] && jobs=2
[ "$jobs" -gt 12 ] && jobs=12

# The native suites, plain and under the sanitizers, beside the Windows ones.
(
  run_ctest native native -j "$jobs" >"$results/native.out"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_ctest sanitizers asan -j "$jobs" >"$results/sanitizers.out"
) &
native_pid=$!

# Fuzzing: each target briefly on its seeds, so that the targets keep
# building and finding nothing; beside the suites, as it runs for a fixed time.
fuzz_start=$SECONDS
(scripts/fuzz.sh all "${CWV_FUZZ_SECONDS:-20}" >"$results/fuzz.log" 2>&1; echo $? >"$results/fuzz.rc"
  echo "fuzz smoke $((SECONDS - fuzz_start))" >"$results/fuzz.time") &
fuzz_pid=$!

# The Windows suites: every suite under code page 932 and the marked ones
# under 1252, side by side, each in a slot (prefix and display) of its own.
# One slot more per code page than tests run at once, so that a suite never
# waits for a slot that a finished suite's Wine is still leaving.
wine_jobs=${CWV_WINE_JOBS:-$((jobs + 1))}
echo "==> Windows suites under Wine: $wine_jobs at a time"
slots_start=$SECONDS
cwv_slots_start "$root/build/windows" "$wine_jobs" || { echo "the Wine slots could not be prepared"; echo "0 passed, 1 failed"; exit 1; }
stage_time "Wine slots ready" $((SECONDS - slots_start))
wine_start=$SECONDS
# The release check builds in a fresh clone meanwhile; it needs no Wine.
(DISPLAY= scripts/lib/release-check.sh "$results" >"$results/release-check.txt" 2>&1) &
release_pid=$!
run_ctest wine windows -j "$wine_jobs"
cwv_slots_stop
wait "$release_pid"
stage_time "Wine suites and the release check" $((SECONDS - wine_start))
wait "$native_pid"
cat "$results/native.out" "$results/sanitizers.out"
tally "$results/native" "$results/native.log"
tally "$results/sanitizers" "$results/sanitizers.log"
tally "$results/wine" "$results/wine.log"

# The wizard tests leave a screenshot of each page for people to look at.
for bmp in build/windows/screenshots/*.bmp; do
  [ -e "$bmp" ] || continue
  convert "$bmp" "${bmp%.bmp}.png" && rm -f "$bmp"
done
ls build/windows/screenshots/*.png 2>/dev/null | sed 's/^/screenshot: /'

echo "==> release"
grep -v '^release-check: ' "$results/release-check.txt"
read -r rel_ok rel_bad < <(sed -n 's/^release-check: \([0-9]*\) passed, \([0-9]*\) failed$/\1 \2/p' "$results/release-check.txt")
passed=$((passed + ${rel_ok:-0}))
failed=$((failed + ${rel_bad:-1}))

# A target that finds something counts as a failure, and so does each target
# when they do not build.
wait "$fuzz_pid"
echo "==> fuzz smoke"
stage_time "fuzz smoke (beside the suites)" "$(sed -n 's/^fuzz smoke //p' "$results/fuzz.time")"
fuzz_targets=$(find tests/fuzz/corpus -mindepth 1 -maxdepth 1 -type d | wc -l)
fuzz_rc=$(cat "$results/fuzz.rc")
grep -E '^fuzz |^  |ERROR|check failed' "$results/fuzz.log" | head -n 40
fuzz_ok=$(grep -c '^fuzz .*: ok' "$results/fuzz.log")
fuzz_bad=$(grep -c '^fuzz .*: FAILED' "$results/fuzz.log")
if [ "$fuzz_rc" -ne 0 ] && [ "$fuzz_bad" -eq 0 ]; then
  tail -n 20 "$results/fuzz.log"
  fuzz_bad=$((fuzz_targets - fuzz_ok))
fi
passed=$((passed + fuzz_ok))
failed=$((failed + fuzz_bad))

# Benchmarks: figures to read, not pass or fail; a benchmark that crashes fails.
echo "==> benchmarks"
bench_start=$SECONDS
for b in $(find build/native/tests/bench -name "*_bench" -type f -perm -u+x | sort); do
  [ -x "$b" ] || continue
  if "$b" --benchmark_min_time=0.2 2>&1 | tee "$results/$(basename "$b").txt" | grep -E '^BM_|ratio|^parallel/one-pass|^banded-one-thread/|^all-threads/|^stream/whole'; then
    passed=$((passed + 1))
  else
    echo "!! $b failed"
    failed=$((failed + 1))
  fi
done

stage_time "benchmarks" $((SECONDS - bench_start))
stage_time "the whole test command" "$SECONDS"

# Where the time went: the stages, then every suite, longest first.
echo "==> times"
grep -v ': ' "$times"
grep ': ' "$times" | awk '{ print $(NF-1), $0 }' | sort -rn | cut -d' ' -f2-

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
