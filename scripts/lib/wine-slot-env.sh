# Sourced by scripts/lib/wine-run.sh and by the wrappers of suites that need the
# display before the program starts: when ctest has given this test a slot
# (see scripts/lib/wine-slots.sh), takes that slot's Wine prefix and display,
# unless the caller chose a prefix or a display of its own (or no display). Also names the
# test's GoogleTest report after the test, in CWV_RESULTS_DIR.
if [ -z "${CWV_SLOT_TAKEN:-}" ] && [ -n "${CWV_SLOTS_DIR:-}" ] && [ "${CTEST_RESOURCE_GROUP_COUNT:-0}" -ge 1 ]; then
  cwv_slot_type=${CTEST_RESOURCE_GROUP_0:-}
  cwv_slot_alloc_var=CTEST_RESOURCE_GROUP_0_${cwv_slot_type^^}
  cwv_slot_alloc=${!cwv_slot_alloc_var:-}
  cwv_slot_id=${cwv_slot_alloc#id:}
  cwv_slot_id=${cwv_slot_id%%,*}
  if [ -n "$cwv_slot_type" ] && [ -f "$CWV_SLOTS_DIR/$cwv_slot_type-$cwv_slot_id/env" ]; then
    # A wrapper that made a prefix of its own (an X server with two
    # monitors needs one whose desktop started there) keeps it: the test
    # command leaves WINEPREFIX unset.
    cwv_own_prefix=${WINEPREFIX:-}
    . "$CWV_SLOTS_DIR/$cwv_slot_type-$cwv_slot_id/env"
    [ -n "$cwv_own_prefix" ] && WINEPREFIX=$cwv_own_prefix
    export WINEPREFIX
    [ "${DISPLAY-}" = cwv-slot ] && export DISPLAY=$CWV_SLOT_DISPLAY
    export CWV_SLOT_TAKEN=$cwv_slot_type-$cwv_slot_id
  else
    echo "wine-slot-env: no slot for allocation '$cwv_slot_type' '$cwv_slot_alloc'" >&2
  fi
  unset cwv_slot_type cwv_slot_alloc_var cwv_slot_alloc cwv_slot_id cwv_own_prefix
fi
if [ -n "${CWV_RESULTS_DIR:-}" ] && [ -n "${CWV_TEST_NAME:-}" ] && [ -z "${GTEST_OUTPUT:-}" ]; then
  # Programs under Wine write their reports only to a Windows path.
  export GTEST_OUTPUT="xml:Z:${CWV_RESULTS_DIR//\//\\}\\$CWV_TEST_NAME.xml"
fi
