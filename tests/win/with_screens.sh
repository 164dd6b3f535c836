#!/usr/bin/env bash
# Runs part of a test program once on each of several screens that users
# have, each on an X server of that size of its own, with a task bar's room
# kept out of the work area where asked:
#   with_screens.sh <scripts folder> <prefix> <gtest filter> <screens> <emulator and test program ...>
# <screens> lists WIDTHxHEIGHT:DPI[:bottom|:left], e.g. "1366x768:144:bottom":
# a task bar 48 pixels thick at 100 % (scaled by the DPI) along that edge,
# set as the X root window's work area (_NET_WORKAREA), which Wine reports
# as the monitor's work area. The program gets the screen in CWV_SCREEN_SIZE,
# its scaling in CWV_SCREEN_DPI and the task bar's edge in CWV_TASK_BAR.
# Wine runs in the prefix of the slot that the test command gave this suite
# (scripts/lib/wine-slot-env.sh), else in <prefix>, a prefix of this suite's
# own: never in one that another suite may be using, as the prefix's
# wineserver is stopped between screens (the display of a prefix's
# programs cannot change under a running wineserver).
set -u
scripts=$1
own_prefix=$2
filter=$3
screens=$4
shift 4
# shellcheck source=/dev/null
. "$scripts/lib/wine-env.sh"
# shellcheck source=/dev/null
. "$scripts/lib/wine-slot-env.sh"
prefix=$own_prefix
[ -n "${CWV_SLOT_TAKEN:-}" ] && prefix=$WINEPREFIX
report=${GTEST_OUTPUT:-}
failed=0
for screen in $screens; do
  IFS=: read -r size dpi bar <<<"$screen"
  bar=${bar:-none}
  echo "== $size at $dpi DPI, task bar: $bar"
  # A report for each screen beside the suite's own name.
  name="$size-$dpi"
  [ "$bar" = none ] || name="$name-$bar"
  case $report in
    *.xml) export GTEST_OUTPUT="${report%.xml}.$name.xml" ;;
    *\\) export GTEST_OUTPUT="${report}screens.$name.xml" ;;
  esac
  unset DISPLAY
  CWV_XVFB_PID=""
  # No reset when the last client leaves: the work area set below stays
  # until Wine connects.
  CWV_XVFB_OPTIONS=-noreset CWV_SCREEN="${size}x24" cwv_start_xvfb || { failed=1; continue; }
  w=${size%x*}
  h=${size#*x}
  thick=$(((48 * dpi + 48) / 96))
  case $bar in
    bottom) xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "0,0,$w,$((h - thick))" ;;
    left) xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "$thick,0,$((w - thick)),$h" ;;
  esac
  cwv_wine_start "$prefix"
  CWV_SCREEN_SIZE=$size CWV_SCREEN_DPI=$dpi CWV_TASK_BAR=$bar "$@" --gtest_filter="$filter" || failed=1
  cwv_wine_stop
done
exit $failed
