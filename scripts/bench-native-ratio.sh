#!/usr/bin/env bash
# The Windows build's matching against the native build's, on the same CPU:
# one program (tests/bench/imagefinder/match_timing.cpp) built in both trees
# times one pass (matchTemplate + minMaxLoc) and the finder's banded match on
# the same image files, for methods 1 to 3 of the three benchmark cases. The
# two run in interleaved rounds, the order alternating; each figure is the
# median of the rounds' medians, and a line
#   all cores: windows/native one-pass 1920x1080 32x24 method 1: <ratio>
#   all cores: windows/native banded 1920x1080 32x24 method 1: <ratio>
# gives the ratio, after a line with the two times. The repeated calls of one
# process find their heap warm from the second on; Pixseek matches once per
# process, so each case and method is also timed as the first call of a
# fresh process (first-one-pass, first-banded: one process per figure and
# round, after loading the images as the finder loads them). Then, per case
# and method, what the bands gain on each build (banded/one-pass, repeated
# calls), side by side. All of it runs twice: on all the machine's cores and
# pinned to two of them (taskset -c 0,1), as on a small laptop; the banded
# match gets as many threads as the run has cores on both builds. The
# verdicts of the two builds must be the same line, or the script fails.
# Last, Pixseek.exe from process start to its caption's verdict against a
# program that only makes its window (tests/win/imagefinder/pixseek_bench.cpp
# --starts-only), under Wine on all cores.
#
# The ratio means something only where the CPU runs 32-bit x86 code itself.
# Where the kernel hands it to an emulator (binfmt_misc's qemu-i386), the
# Windows side runs many times slower for reasons that have nothing to do
# with the build, so each line says that instead of giving a figure;
# CWV_BENCH_FORCE=1 runs it anyway (the figures then mean nothing).
# Slow, so it is not part of scripts/test.sh.
#   scripts/bench-native-ratio.sh [rounds] [reps] [starts]   (defaults 5, 3 and 10)
#   CWV_BENCH_CORES="all 2"   the runs to make (all cores, two cores)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
rounds=${1:-5}
reps=${2:-3}
starts=${3:-10}
read -r -a core_runs <<<"${CWV_BENCH_CORES:-all 2}"

cases=("1920x1080 32x24" "1920x1080 64x64" "3840x2160 48x48")
emulator=/proc/sys/fs/binfmt_misc/qemu-i386
if [ -e "$emulator" ] && [ "$(head -n 1 "$emulator")" = enabled ] && [ "${CWV_BENCH_FORCE:-0}" != 1 ]; then
  for c in "${cases[@]}"; do
    for m in 1 2 3; do
      for kind in one-pass banded first-one-pass first-banded; do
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
cmake --build build/windows --target match_timing pixseek_bench >/dev/null

work=$(mktemp -d)
. scripts/lib/wine-env.sh
trap 'cwv_wine_stop; rm -rf "$work"' EXIT
cwv_wine_start "$root/build/windows/wineprefix"
build/native/tests/bench/imagefinder/match_timing write "$work"
# The Windows program sees the folder through Wine's drive Z:.
win_work="Z:${work//\//\\}"

native=build/native/tests/bench/imagefinder/match_timing
windows=build/windows/tests/win/imagefinder/match_timing.exe

# One run on the cores that its prefix leaves: run <label> [taskset ...]
run() {
  local label=$1 out
  shift
  local threads
  threads=$("$@" nproc)
  out=$work/$label
  mkdir -p "$out"
  echo "$label: $threads threads; load average $(cut -d' ' -f1-3 /proc/loadavg) at the start" >"$out/load"
  for ((r = 1; r <= rounds; r++)); do
    run_native() { "$@" "$native" time "$work" "$reps" "$threads" >"$out/native.$r"; }
    run_windows() { "$@" wine "$windows" time "$win_work" "$reps" "$threads" | tr -d '\r' >"$out/windows.$r"; }
    if ((r % 2)); then
      run_windows "$@"
      run_native "$@"
    else
      run_native "$@"
      run_windows "$@"
    fi
    # The first call of a fresh process, each figure in a process of its own.
    for c in 1 2 3; do
      for m in 1 2 3; do
        for kind in one-pass banded; do
          if ((r % 2)); then
            "$@" wine "$windows" first "$win_work" "$kind" "$c" "$m" "$threads" | tr -d '\r' >>"$out/windows.$r"
            "$@" "$native" first "$work" "$kind" "$c" "$m" "$threads" >>"$out/native.$r"
          else
            "$@" "$native" first "$work" "$kind" "$c" "$m" "$threads" >>"$out/native.$r"
            "$@" wine "$windows" first "$win_work" "$kind" "$c" "$m" "$threads" | tr -d '\r' >>"$out/windows.$r"
          fi
        done
      done
    done
    echo "$label: round $r of $rounds done" >&2
  done
  echo "load average $(cut -d' ' -f1-3 /proc/loadavg) at the end" >>"$out/load"
}

# The figures of one run: report <label>
report() {
  local label=$1 out=$work/$1 results
  cat "$out/load"
  # The verdicts: the same from both builds and in every round.
  results=$(cat "$out"/windows.* "$out"/native.* | grep '^result ' | sort -u)
  if [ "$(echo "$results" | cut -d: -f1 | uniq -d)" != "" ]; then
    echo "$label: the builds' verdicts differ:" >&2
    echo "$results" >&2
    exit 1
  fi
  # Per figure, the median over rounds of each build, then their ratio; then
  # each build's banded time against its own one pass.
  awk -F': ' -v label="$label" '
    function median(list,   n, v, i, j, t) {
      n = split(list, v, " ")
      for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
      return v[int((n + 1) / 2)]
    }
    /^(one-pass|banded|first-one-pass|first-banded) / {
      side = FILENAME ~ /windows\.[0-9]+$/ ? "windows" : "native"
      times[side, $1] = times[side, $1] " " $2
      if (!(($1) in seen)) { seen[$1] = 1; order[++count] = $1 }
    }
    END {
      for (i = 1; i <= count; i++) {
        k = order[i]
        w = median(times["windows", k]); n = median(times["native", k])
        med["windows", k] = w; med["native", k] = n
        printf "%s: %s: windows %.1f ms, native %.1f ms\n", label, k, w, n
        printf "%s: windows/native %s: %.2f\n", label, k, w / n
      }
      for (i = 1; i <= count; i++) {
        k = order[i]
        if (k !~ /^banded /) continue
        o = k; sub(/^banded /, "one-pass ", o)
        c = k; sub(/^banded /, "", c)
        printf "%s: banded/one-pass %s: windows %.3f (%.1fx), native %.3f (%.1fx)\n", label, c,
          med["windows", k] / med["windows", o], med["windows", o] / med["windows", k],
          med["native", k] / med["native", o], med["native", o] / med["native", k]
      }
    }' "$out"/windows.* "$out"/native.*
  echo "$results" | sed "s/^/$label: /"
}

for cores in "${core_runs[@]}"; do
  case $cores in
    all) run "all cores" ;;
    2) run "2 cores" taskset -c 0,1 ;;
    *) echo "CWV_BENCH_CORES: all or 2, not $cores" >&2; exit 2 ;;
  esac
done
for cores in "${core_runs[@]}"; do
  case $cores in
    all) report "all cores" ;;
    2) report "2 cores" ;;
  esac
done

# From start to the caption's verdict, against a program that only makes
# its window.
if [ "$starts" -gt 0 ]; then
  echo "start to caption: load average $(cut -d' ' -f1-3 /proc/loadavg)"
  wine build/windows/tests/win/imagefinder/pixseek_bench.exe --starts-only "$starts" | tr -d '\r' | grep -v '^Parallel'
fi
