#!/usr/bin/env bash
# Measures the Windows build of the image finder under Wine: ImgSearch in
# bands against one pass, whether OpenCV's parallel backend runs in parallel,
# and Pixseek.exe from process start to published caption. Slow where 32-bit
# code is emulated, so it is not part of scripts/test.sh.
#   scripts/bench-pixseek.sh [runs] [starts]     (defaults 5 and 5)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/build.sh windows >/dev/null
cmake --build build/windows --target pixseek_bench >/dev/null
. scripts/lib/wine-env.sh
trap cwv_wine_stop EXIT
cwv_wine_start "$root/build/windows/wineprefix"
wine build/windows/tests/win/imagefinder/pixseek_bench.exe "${1:-5}" "${2:-5}"
echo "stripped size of Pixseek.exe: $(stat -c %s build/windows/dist/Pixseek.exe) bytes"
