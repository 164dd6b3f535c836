#!/usr/bin/env bash
# The Windows build's matching against the native build's, on the same CPU:
# one program (tests/bench/imagefinder/match_timing.cpp) built in both trees
# times one pass (matchTemplate + minMaxLoc) and the finder's banded match on
# the same image files, for methods 1 to 3 of the three benchmark cases. The
# two run in interleaved rounds, the order alternating; each figure is the
# median of the rounds' medians, and a line
#   windows/native one-pass 1920x1080 32x24 method 1: <ratio>
#   windows/native banded 1920x1080 32x24 method 1: <ratio>
# gives the ratio, after a line with the two times. The verdicts of the two builds must be the same line, or
# the script fails.
#
# The ratio means something only where the CPU runs 32-bit x86 code itself.
# Where the kernel hands it to an emulator (binfmt_misc's qemu-i386), the
# Windows side runs many times slower for reasons that have nothing to do
# with the build, so each line says that instead of giving a figure;
# CWV_BENCH_FORCE=1 runs it anyway (the figures then mean nothing).
# Slow, so it is not part of scripts/test.sh.
#   scripts/bench-native-ratio.sh [rounds] [reps]     (defaults 5 and 3)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
rounds=${1:-5}
reps=${2:-3}

cases=("1920x1080 32x24" "1920x1080 64x64" "3840x2160 48x48")
emulator=/proc/sys/fs/binfmt_misc/qemu-i386
if [ -e "$emulator" ] && [ "$(head -n 1 "$emulator")" = enabled ] && [ "${CWV_BENCH_FORCE:-0}" != 1 ]; then
  for c in "${cases[@]}"; do
    for m in 1 2 3; do
      for kind in one-pass banded; do
        echo "windows/native $kind $c method $m: cannot be measured on this machine" \
          "(its CPU runs no 32-bit x86 code; $emulator emulates it, many times slower)"
      done
    done
  done
  exit 0
fi

# Only the two programs are built, in trees configured as scripts/build.sh
# configures them.
configure() { # tree [args...]
  local tree=$1
  shift
  [ -f "build/$tree/build.ninja" ] || cmake -S . -B "build/$tree" -G Ninja "$@" >"build/$tree.configure.log" 2>&1 ||
    { tail -n 40 "build/$tree.configure.log"; exit 1; }
}
mkdir -p build
configure native
configure windows -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=Release
cmake --build build/native --target match_timing >/dev/null
cmake --build build/windows --target match_timing >/dev/null

work=$(mktemp -d)
. scripts/lib/wine-env.sh
trap 'cwv_wine_stop; rm -rf "$work"' EXIT
cwv_wine_start "$root/build/windows/wineprefix"
build/native/tests/bench/imagefinder/match_timing write "$work"
# The Windows program sees the folder through Wine's drive Z:.
win_work="Z:${work//\//\\}"

for ((r = 1; r <= rounds; r++)); do
  run_native() { build/native/tests/bench/imagefinder/match_timing time "$work" "$reps" >"$work/native.$r"; }
  run_windows() {
    wine build/windows/tests/win/imagefinder/match_timing.exe time "$win_work" "$reps" | tr -d '\r' >"$work/windows.$r"
  }
  if ((r % 2)); then
    run_windows
    run_native
  else
    run_native
    run_windows
  fi
  echo "round $r of $rounds done" >&2
done

# The verdicts: the same from both builds and in every round.
results=$(cat "$work"/windows.* "$work"/native.* | grep '^result ' | sort -u)
if [ "$(echo "$results" | cut -d: -f1 | uniq -d)" != "" ]; then
  echo "the builds' verdicts differ:" >&2
  echo "$results" >&2
  exit 1
fi

# Per figure, the median over rounds of each build, then their ratio.
awk -F': ' '
  function median(list,   n, v, i, j, t) {
    n = split(list, v, " ")
    for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return v[int((n + 1) / 2)]
  }
  /^(one-pass|banded) / {
    side = FILENAME ~ /windows\.[0-9]+$/ ? "windows" : "native"
    times[side, $1] = times[side, $1] " " $2
    if (!(($1) in seen)) { seen[$1] = 1; order[++count] = $1 }
  }
  END {
    for (i = 1; i <= count; i++) {
      k = order[i]
      w = median(times["windows", k]); n = median(times["native", k])
      printf "%s: windows %.1f ms, native %.1f ms\n", k, w, n
      printf "windows/native %s: %.2f\n", k, w / n
    }
  }' "$work"/windows.* "$work"/native.*
echo "$results"
