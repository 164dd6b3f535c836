# Read by ctest in the Windows tree: when the suites run in slots (each its
# own Wine prefix and display, made by scripts/lib/wine-slots.sh, which exports
# CWV_SLOTS_DIR), the slots' description tells ctest what it hands out to
# the tests that ask for one. Without slots, tests run as they are.
if(DEFINED ENV{CWV_SLOTS_DIR} AND EXISTS "$ENV{CWV_SLOTS_DIR}/resources.json")
  set(CTEST_RESOURCE_SPEC_FILE "$ENV{CWV_SLOTS_DIR}/resources.json")
endif()
