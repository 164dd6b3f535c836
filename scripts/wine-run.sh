#!/usr/bin/env bash
# Runs a Windows program under Wine in the build tree's own prefix. ctest
# uses this as the emulator of the cross build:
#   wine-run.sh --prefix <wineprefix> program.exe [args...]
# WINEPREFIX, WINEDEBUG and DISPLAY from the caller's environment win.
set -euo pipefail
if [ "${1:-}" = "--prefix" ]; then
  export WINEPREFIX=${WINEPREFIX:-$2}
  shift 2
fi
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installer dialogs when the prefix is first made.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
exec wine "$@"
