#!/usr/bin/env bash
# Runs the viewer's screen test once on each screen that users have, at its
# scaling: for each, an X server of that size of its own, and Wine in a
# prefix of this suite's own (the X server a prefix's programs use cannot
# change under a running wineserver, so the wineserver is stopped between
# screens, which must not touch another suite's prefix).
#   with_screens.sh <wine-env.sh> <prefix> <emulator and test program ...>
set -u
env_script=$1
prefix=$2
shift 2
# shellcheck source=/dev/null
. "$env_script"
report=${GTEST_OUTPUT:-}
failed=0
# Width x height and DPI: 1366 × 768 at 125 %, 1920 × 1080 at 150 % and
# 175 %, 2560 × 1440 at 200 %, 1280 × 1024 at 100 %.
for screen in 1366x768:120 1920x1080:144 1920x1080:168 2560x1440:192 1280x1024:96; do
  size=${screen%%:*}
  dpi=${screen##*:}
  echo "== $size at $dpi DPI"
  unset DISPLAY
  CWV_XVFB_PID=""
  CWV_SCREEN="${size}x24" cwv_start_xvfb || { failed=1; continue; }
  cwv_wine_start "$prefix"
  if [ -n "$report" ] && [ "${report: -1}" = '\' ]; then
    export GTEST_OUTPUT="${report}pixcheck_screens_tests-$size-$dpi.xml"
  fi
  CWV_PIXCHECK_SCREEN=$size CWV_PIXCHECK_SCREEN_DPI=$dpi "$@" --gtest_filter='PixcheckScreens.*' || failed=1
  cwv_wine_stop
done
exit $failed
