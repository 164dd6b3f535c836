#!/usr/bin/env bash
# Runs every test: set-up, the three builds, the native unit tests (plain and
# under the sanitizers), the Windows unit and integration tests under Wine
# (code page 932, and the marked part again under code page 1252), the
# benchmarks and a short run of each fuzz target. Ends with one line
# "N passed, N failed"; exits non-zero on any failure.
#   scripts/test.sh            everything
#   CWV_SKIP_SETUP=1 ...       skip the package and OpenCV step
#   CWV_FUZZ_SECONDS=N ...     seconds per fuzz target (default 20)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

if [ "${CWV_SKIP_SETUP:-0}" != 1 ]; then
  scripts/setup.sh || { echo "set-up failed"; echo "0 passed, 1 failed"; exit 1; }
fi
scripts/build.sh native asan windows || { echo "build failed"; echo "0 passed, 1 failed"; exit 1; }

. scripts/wine-env.sh
trap cwv_wine_stop EXIT

results=$root/build/results
rm -rf "$results"
mkdir -p "$results"
passed=0
failed=0

# Adds the counts of the GoogleTest reports in $1 to the totals, and counts
# a test program that failed without a report (a crash) as one failure.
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

run_ctest() { # label tree [ctest args...]
  local label=$1 tree=$2
  shift 2
  echo "==> tests: $label"
  mkdir -p "$results/$label"
  local xml="xml:$results/$label/"
  # Programs under Wine write their reports only to a Windows path.
  [ "$tree" = windows ] && xml="xml:Z:${results//\//\\}\\$label\\"
  (cd "build/$tree" && GTEST_OUTPUT="$xml" ctest --output-on-failure "$@") 2>&1 |
    tee "$results/$label.log" | grep -E '^ *[0-9]+/[0-9]+ Test|tests passed|FAILED|Failure|Expected|Which is|error' || true
  tally "$results/$label" "$results/$label.log"
}

run_ctest native native
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_ctest sanitizers asan

LC_ALL=ja_JP.UTF-8 cwv_wine_start "$root/build/windows/wineprefix"
LC_ALL=ja_JP.UTF-8 run_ctest wine-cp932 windows
wineserver -k >/dev/null 2>&1 || true
LC_ALL=C.UTF-8 run_ctest wine-cp1252 windows -L cp1252
cwv_wine_stop

# The wizard tests leave a screenshot of each page for people to look at.
for bmp in build/windows/screenshots/*.bmp; do
  [ -e "$bmp" ] || continue
  convert "$bmp" "${bmp%.bmp}.png" && rm -f "$bmp"
done
ls build/windows/screenshots/*.png 2>/dev/null | sed 's/^/screenshot: /'

# The release: the command in a fresh clone of this commit, what its zip
# holds, and the programs' headers and resources read from the files.
scripts/release-check.sh "$results" | tee "$results/release-check.txt" | grep -v '^release-check: '
read -r rel_ok rel_bad < <(sed -n 's/^release-check: \([0-9]*\) passed, \([0-9]*\) failed$/\1 \2/p' "$results/release-check.txt")
passed=$((passed + ${rel_ok:-0}))
failed=$((failed + ${rel_bad:-1}))

# Benchmarks: figures to read, not pass or fail; a benchmark that crashes fails.
echo "==> benchmarks"
for b in $(find build/native/tests/bench -name "*_bench" -type f -perm -u+x | sort); do
  [ -x "$b" ] || continue
  if "$b" --benchmark_min_time=0.2 2>&1 | tee "$results/$(basename "$b").txt" | grep -E '^BM_|ratio|^parallel/one-pass|^banded-one-thread/|^all-threads/|^stream/whole'; then
    passed=$((passed + 1))
  else
    echo "!! $b failed"
    failed=$((failed + 1))
  fi
done

# Fuzzing: each target briefly on its seeds, so that the targets keep
# building and finding nothing. A target that finds something counts as a
# failure, and so does each target when they do not build.
echo "==> fuzz smoke"
fuzz_targets=$(find tests/fuzz/corpus -mindepth 1 -maxdepth 1 -type d | wc -l)
scripts/fuzz.sh all "${CWV_FUZZ_SECONDS:-20}" >"$results/fuzz.log" 2>&1
fuzz_rc=$?
grep -E '^fuzz |^  |ERROR|check failed' "$results/fuzz.log" | head -n 40
fuzz_ok=$(grep -c '^fuzz .*: ok' "$results/fuzz.log")
fuzz_bad=$(grep -c '^fuzz .*: FAILED' "$results/fuzz.log")
if [ "$fuzz_rc" -ne 0 ] && [ "$fuzz_bad" -eq 0 ]; then
  tail -n 20 "$results/fuzz.log"
  fuzz_bad=$((fuzz_targets - fuzz_ok))
fi
passed=$((passed + fuzz_ok))
failed=$((failed + fuzz_bad))

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
