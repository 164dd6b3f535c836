#!/usr/bin/env bash
# Captures the cross-scaling screens in this folder again: the same dialogs
# of Wine's own programs rendered at 96, 120 and 144 DPI (the prefix's
# LogPixels), under the Japanese locale and the C locale, under Xvfb; xdotool
# presses the keys. Needs Wine, Xvfb, ImageMagick and xdotool.
# Usage: capture-dpi.sh <prefix folder>
# Each screen is the whole X screen cut down to the dialog (the black around
# it trimmed), saved as PNG: <program>-<dialog>-<locale>-<dpi>.png.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export CWV_SCREEN=1024x768x24
. "$here/capture_common.sh"

set_dpi() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  wine reg add 'HKCC\Software\Fonts' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  wineserver --wait || true
}

for locale in ja C; do
  if [ $locale = ja ]; then export LC_ALL=ja_JP.UTF-8; find=検索; font=フォント; else export LC_ALL=C; find=Find; font=Font; fi
  for dpi in 96 120 144; do
    set_dpi $dpi
    # The font dialog of wordpad: its Format menu (Alt+O), Font (F).
    wine "C:\\Program Files\\Windows NT\\Accessories\\wordpad.exe" >/dev/null 2>&1 &
    wait_window "Wordpad|WordPad|ワードパッド|Document|ドキュメント"
    # The keys go to the window that has the focus: a click in the document.
    xdotool mousemove 300 260 click 1
    sleep 1
    xdotool key alt+o
    sleep 1
    xdotool key f
    wait_window "$font"
    shoot wordpad-font-$locale-$dpi
    wineserver -k || true
    sleep 1
    # The find dialog of notepad (Ctrl+F).
    wine notepad >/dev/null 2>&1 &
    wait_window "メモ帳|Notepad"
    xdotool mousemove 200 150 click 1
    sleep 1
    xdotool key ctrl+f
    wait_window "$find"
    shoot notepad-find-$locale-$dpi
    wineserver -k || true
    sleep 1
  done
done
set_dpi 96
