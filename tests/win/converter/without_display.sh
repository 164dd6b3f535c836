#!/usr/bin/env bash
# Runs a test program (the command line after this script's name) as a build
# server runs Wine: with no X display at all, in a Wine prefix of its own
# made for this run without one, so that its wineserver and every Wine
# process of the run have never had a display. The test program is a
# console program and needs none itself. The prefix goes at the end.
set -u
dir=$(mktemp -d)
export WINEPREFIX=$dir/prefix
export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
unset DISPLAY WAYLAND_DISPLAY
# The report of this run under its own name in the report folder.
if [ -n "${GTEST_OUTPUT:-}" ] && [ "${GTEST_OUTPUT: -1}" = '\' ]; then
  export GTEST_OUTPUT="${GTEST_OUTPUT}cwvpack_no_display_tests.xml"
fi
wineboot --init >/dev/null 2>&1
wineserver --wait
"$@"
status=$?
wineserver -k >/dev/null 2>&1
wineserver --wait
rm -rf "$dir"
exit $status
