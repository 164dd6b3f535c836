#!/usr/bin/env bash
# Runs a test program (the command line after this script's name) with a
# helper beside it that takes the X server's own picture of its screen when
# the test asks: the test writes <picture>.take, the helper answers with
# <picture>, a PNG, written whole before it appears under that name. The
# test finds <picture> in CWV_PIXCHECK_XSHOT as a Windows path.
set -u
dir=$(mktemp -d)
shot=$dir/screen.png
export CWV_PIXCHECK_XSHOT="Z:${shot//\//\\}"
# The test's slot (its prefix and display) is taken here, as the picture is
# taken of that display.
. "$(dirname "$0")/../../../scripts/lib/wine-slot-env.sh"
"$@" &
test_pid=$!
while kill -0 "$test_pid" 2>/dev/null; do
  if [ -e "$shot.take" ]; then
    rm -f "$shot.take"
    import -display "$DISPLAY" -window root "$dir/taking.png" && mv "$dir/taking.png" "$shot"
  fi
  sleep 0.1
done
wait "$test_pid"
status=$?
rm -rf "$dir"
exit $status
