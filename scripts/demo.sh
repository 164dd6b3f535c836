#!/usr/bin/env bash
# The main job: set up, build, then show the stub cipher at work: the sample
# file is enciphered into the player stub format with cwvstub and deciphered
# again under Wine by the Windows build of the same tool.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/setup.sh
scripts/build.sh native windows
. scripts/wine-env.sh
trap cwv_wine_stop EXIT
cwv_wine_start "$root/build/windows/wineprefix"

work=$root/build/demo
rm -rf "$work" && mkdir -p "$work"
cp build/windows/tools/cwvstub.exe "$work/"
echo "==> enciphering cwvstub.exe into a stub (native tool)"
build/native/tools/cwvstub pack "$work/cwvstub.exe" "$work/Cwvcom.dat"
echo "==> deciphering it under Wine (Windows tool)"
(cd "$work" && wine cwvstub.exe unpack Cwvcom.dat Player.exe)
cmp "$work/cwvstub.exe" "$work/Player.exe" && echo "round trip: identical ($(stat -c %s "$work/Player.exe") bytes)"
