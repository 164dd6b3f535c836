#!/usr/bin/env bash
# Runs the viewer's screen test once on each screen that users have, at its
# scaling, each on an X server of that size of its own:
#   with_screens.sh <scripts folder> <prefix> <emulator and test program ...>
# Wine runs in the prefix of the slot that the test command gave this suite
# (scripts/lib/wine-slot-env.sh), else in <prefix>, a prefix of this suite's
# own: never in one that another suite may be using, as the prefix's
# wineserver is stopped between screens (the display of a prefix's
# programs cannot change under a running wineserver).
set -u
scripts=$1
own_prefix=$2
shift 2
# shellcheck source=/dev/null
. "$scripts/lib/wine-env.sh"
# shellcheck source=/dev/null
. "$scripts/lib/wine-slot-env.sh"
prefix=$own_prefix
[ -n "${CWV_SLOT_TAKEN:-}" ] && prefix=$WINEPREFIX
report=${GTEST_OUTPUT:-}
failed=0
# Width x height and DPI: 1366 × 768 at 125 %, 1920 × 1080 at 150 % and
# 175 %, 2560 × 1440 at 200 %, 1280 × 1024 at 100 %.
for screen in 1366x768:120 1920x1080:144 1920x1080:168 2560x1440:192 1280x1024:96; do
  size=${screen%%:*}
  dpi=${screen##*:}
  echo "== $size at $dpi DPI"
  # A report for each screen beside the suite's own name.
  case $report in
    *.xml) export GTEST_OUTPUT="${report%.xml}.$size-$dpi.xml" ;;
    *\\) export GTEST_OUTPUT="${report}pixcheck_screens_tests.$size-$dpi.xml" ;;
  esac
  unset DISPLAY
  CWV_XVFB_PID=""
  CWV_SCREEN="${size}x24" cwv_start_xvfb || { failed=1; continue; }
  cwv_wine_start "$prefix"
  CWV_PIXCHECK_SCREEN=$size CWV_PIXCHECK_SCREEN_DPI=$dpi "$@" --gtest_filter='PixcheckScreens.*' || failed=1
  cwv_wine_stop
done
exit $failed
