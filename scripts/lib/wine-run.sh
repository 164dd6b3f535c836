#!/usr/bin/env bash
# Runs a Windows program under Wine. ctest uses this as the emulator of the
# cross build:
#   wine-run.sh --prefix <wineprefix> program.exe [args...]
# Under the test command, the slot that ctest gave the test (its own prefix
# and display, scripts/lib/wine-slots.sh) wins; otherwise WINEPREFIX, WINEDEBUG
# and DISPLAY from the caller's environment win over --prefix.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" = "--prefix" ]; then
  default_prefix=$2
  shift 2
fi
. "$here/wine-slot-env.sh"
export WINEPREFIX=${WINEPREFIX:-${default_prefix:-$HOME/.wine}}
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installer dialogs when the prefix is first made.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
# Told to the tests: 32-bit code runs through an emulator here, many times
# slower (a sweep that the native suites run in full may take a sample).
emulator=/proc/sys/fs/binfmt_misc/qemu-i386
if [ -e "$emulator" ] && [ "$(head -n 1 "$emulator")" = enabled ]; then
  export CWV_EMULATED_32BIT=1
fi
exec wine "$@"
