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
# holds, and the programs' headers and resources read from the files. The
# clone's programs are a second build of the commit in another folder:
# byte for byte those of build/windows.
echo "==> release"
verdict() { # what, then the command that checks it
  local what=$1
  shift
  if "$@" >>"$results/release.log" 2>&1; then
    echo "ok: $what"
    passed=$((passed + 1))
  else
    echo "!! release: $what"
    failed=$((failed + 1))
  fi
}
clone=$root/build/release-check
rm -rf "$clone"
zip_listing() { unzip -Z1 "$1"; }
expected_listing() {
  local f
  for f in Cwvpack.exe Cwvcom.dat Cwvcomu.dat Cwvpack.ini CWVPACK.chm Pixseek.exe Pixcheck.exe \
    README.txt THIRD-PARTY-NOTICES.txt SHA256SUMS; do echo "$1/$f"; done
}
has_notices() { # every library linked in, with a phrase of its licence
  local n=$1
  grep -q "^OpenCV .*Apache License 2.0" "$n" && grep -q "Apache License" "$n" &&
    grep -q "^libpng " "$n" && grep -q "PNG Reference Library License" "$n" &&
    grep -q "^libjpeg-turbo " "$n" && grep -q "Independent JPEG Group" "$n" &&
    grep -q "^zlib " "$n" && grep -q "Jean-loup Gailly and Mark Adler" "$n" &&
    grep -q "^mingw-w64 runtime and winpthreads " "$n" && grep -q "winpthreads" "$n" &&
    grep -q "^GCC runtime libraries" "$n" && grep -q "GCC RUNTIME LIBRARY EXCEPTION" "$n"
}
same_programs() {
  local f
  for f in Cwvpack.exe Pixseek.exe Pixcheck.exe Cwvcom.dat Cwvcomu.dat; do
    cmp "$1/$f" "$2/$f" || return 1
  done
}
version=$(sed -n 's/^project(Cwvpack VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
commit=$(git rev-parse HEAD)
release_start=$SECONDS
if git clone -q "$root" "$clone" >>"$results/release.log" 2>&1 &&
  git -C "$clone" checkout -q --detach "$commit" &&
  "$clone/scripts/release.sh" >>"$results/release.log" 2>&1; then
  echo "ok: the release command in a fresh clone ($((SECONDS - release_start)) s)"
  passed=$((passed + 1))
  zip_file=$clone/build/release/Cwvpack-$version-win32.zip
  stage=$clone/build/release/stage/Cwvpack-$version
  unpacked=$clone/build/release/unpacked
  verdict "the zip holds what a user installs" diff <(zip_listing "$zip_file") <(expected_listing "Cwvpack-$version")
  verdict "a notice for each library linked in" has_notices "$stage/THIRD-PARTY-NOTICES.txt"
  verdict "the checksums verify" bash -c "mkdir -p '$unpacked' && cd '$unpacked' && unzip -q -o '$zip_file' && cd Cwvpack-$version && sha256sum --quiet -c SHA256SUMS"
  verdict "programs and stubs built in two folders are byte-identical" same_programs "$stage" build/windows/dist
  # The same package made from build/windows, another folder and another
  # locale (the Wine runs above set LC_ALL): the same zip, byte for byte.
  local_zip=$root/build/release-local/${zip_file##*/}
  verdict "the release command on build/windows" bash -c "CWV_RELEASE_TREE='$root/build/windows' \
    CWV_RELEASE_DIR='$root/build/release-local' scripts/release.sh" &&
    verdict "the zip made from build/windows is byte-identical" cmp "$zip_file" "$local_zip"
  python3 scripts/check-pe.py "$stage" "$version" --epoch "$(git log -1 --format=%ct "$commit")" --readme README.md \
    --help-page "$clone/build/release/windows/help/configured/index.html" | tee "$results/pe-check.txt" | grep -v '^ok: '
  read -r pe_ok pe_bad < <(sed -n 's/^pe-check: \([0-9]*\) passed, \([0-9]*\) failed$/\1 \2/p' "$results/pe-check.txt")
  passed=$((passed + ${pe_ok:-0}))
  failed=$((failed + ${pe_bad:-1}))
  echo "release: $(stat -c %s "$zip_file") bytes, $(zip_listing "$zip_file" | wc -l) files"
else
  echo "!! the release command failed in a fresh clone"
  tail -n 20 "$results/release.log"
  failed=$((failed + 1))
fi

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
