#!/usr/bin/env bash
# Runs a test program (the command after this script's name, the emulator
# first) with a small file system of its own mapped as a Wine drive, so that
# a conversion can fill it: a tmpfs of 4 MB mounted on a folder of this run
# and linked as a free drive letter in the Wine prefix that the program runs
# in. The letter reaches the program in CWV_SMALL_DRIVE ("S:"). Where nothing
# can be mounted (not root, no tmpfs), CWV_SMALL_DRIVE_MISSING says why and
# the program skips its cases. The link and the mount go at the end,
# whatever the outcome.
set -u
root=$(cd "$(dirname "$0")/../../.." && pwd)
# The prefix that scripts/wine-run.sh will take: the slot's, else the one
# the emulator names, else the caller's.
default_prefix=
if [ "${2:-}" = --prefix ]; then default_prefix=$3; fi
. "$root/scripts/lib/wine-slot-env.sh"
prefix=${WINEPREFIX:-${default_prefix:-$HOME/.wine}}

dir=$(mktemp -d)
link=
cleanup() {
  [ -n "$link" ] && rm -f "$link"
  mountpoint -q "$dir" && umount "$dir"
  rmdir "$dir" 2>/dev/null
}
trap cleanup EXIT

if ! error=$(mount -t tmpfs -o size=4m,mode=0777 cwv-small-drive "$dir" 2>&1); then
  export CWV_SMALL_DRIVE_MISSING="no small file system can be mounted here: ${error:-mount failed}"
elif [ ! -d "$prefix/dosdevices" ]; then
  export CWV_SMALL_DRIVE_MISSING="the Wine prefix $prefix has no dosdevices folder yet"
else
  for letter in s t u v w x y; do
    if [ ! -e "$prefix/dosdevices/$letter:" ] && [ ! -L "$prefix/dosdevices/$letter:" ]; then
      link=$prefix/dosdevices/$letter:
      ln -s "$dir" "$link"
      export CWV_SMALL_DRIVE="${letter^^}:"
      break
    fi
  done
  [ -n "$link" ] || export CWV_SMALL_DRIVE_MISSING="no free drive letter in $prefix"
fi
"$@"
status=$?
cleanup
trap - EXIT
exit $status
