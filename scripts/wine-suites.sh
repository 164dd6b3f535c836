#!/usr/bin/env bash
# Runs Windows suites of build/windows under Wine side by side, as the test
# command does: each in a slot (Wine prefix and display) of its own.
#   scripts/wine-suites.sh [ctest arguments...]      e.g. -R pixcheck -L cp1252
#   CWV_WINE_JOBS=N ...    suites at once (default: the cores + 1)
# The reports go to build/results/wine-suites/<test>.xml.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/lib/wine-env.sh
. scripts/lib/wine-slots.sh
trap 'cwv_slots_stop; cwv_wine_stop' EXIT
jobs=${CWV_WINE_JOBS:-$(($(nproc) + 1))}
cwv_slots_start "$root/build/windows" "$jobs" || exit 1
results=$root/build/results/wine-suites
rm -rf "$results"
mkdir -p "$results"
cd build/windows &&
  CWV_RESULTS_DIR=$results ctest --output-on-failure -j "$jobs" "$@"
