#!/usr/bin/env bash
# The main job: set up, build, then convert the example settings file
# examples/demo.cwv with "Cwvpack.exe -s ... /quiet" under Wine, as a script
# on Windows would (no window, no box: the converter's lines come on standard
# error), and run the executable it generates, which prints the run options
# and the number of settings lines it carries.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/setup.sh
scripts/build.sh windows
. scripts/lib/wine-env.sh
trap cwv_wine_stop EXIT
cwv_wine_start "$root/build/windows/wineprefix"

work=$root/build/demo
rm -rf "$work" && mkdir -p "$work"
cp examples/demo.cwv "$work/"
echo "==> Cwvpack.exe -s demo.cwv /quiet"
# The converter takes Windows paths; "/" separates folders there as "\" does.
status=0
wine build/windows/dist/Cwvpack.exe -s "Z:$work/demo.cwv" /quiet || status=$?
if [ "$status" -ne 0 ] || [ ! -f "$work/demo.exe" ]; then
  echo "the conversion failed (exit code $status)" >&2
  exit 1
fi
echo "wrote build/demo/demo.exe ($(stat -c %s "$work/demo.exe") bytes)"
echo "==> running demo.exe"
wine "$work/demo.exe"
