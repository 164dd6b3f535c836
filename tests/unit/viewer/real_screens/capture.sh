#!/usr/bin/env bash
# Captures the screens in this folder again: dialogs of Wine's own programs,
# under Xvfb, in a Wine prefix of its own, under the Japanese locale; xdotool
# clicks the tabs and presses the keys. Needs Wine, Xvfb, ImageMagick and
# xdotool. Usage: capture.sh <prefix folder>
# Each screen is the whole X screen cut down to the dialog (the black
# around it trimmed), saved as PNG.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export CWV_SCREEN=800x600x24
. "$here/capture_common.sh"

# winecfg opens on its Applications tab; its Drives tab is the first of the
# upper row, and once it is chosen the rows swap: the Audio tab is then the
# second of the lower one.
winecfg >/dev/null 2>&1 &
wait_window "Wine 設定"
shoot winecfg-applications
xdotool mousemove 80 38 click 1
sleep 2
shoot winecfg-drives
xdotool mousemove 180 57 click 1
sleep 2
shoot winecfg-audio
xdotool key Escape
wineserver --wait || true

regedit >/dev/null 2>&1 &
wait_window "レジストリ"
shoot regedit
wineserver -k || true

wine notepad >/dev/null 2>&1 &
wait_window "メモ帳"
xdotool key ctrl+f
wait_window "検索"
shoot notepad-find
xdotool key Escape
sleep 1
xdotool key ctrl+o
wait_window "開く"
shoot notepad-open
wineserver -k || true
