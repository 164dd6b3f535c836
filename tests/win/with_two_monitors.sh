#!/usr/bin/env bash
# Runs a test program under Wine on an X server of its own that has two
# monitors, as Wine sees them through Xinerama:
#   primary    1280 x 1024 at (0, 0)
#   secondary  1024 x 768  at (-1024, 0), left of the primary one
# Usage: with_two_monitors.sh --prefix <dir> [--report <name>] <command...>
#   <dir>     a Wine prefix made once for these runs (each run works in a
#             copy of it, so that two runs at once never share a wineserver)
#   <name>    the report's file name where GTEST_OUTPUT names a folder
# The server is Xorg with its dummy video driver, started as root on a free
# display number. It never touches a console: the dummy driver asks for no
# VT, the VT number is given (so no VT is looked for), -sharevts and
# -novtswitch keep it from switching, and no input device is configured.
set -u
template=""
report=""
while [ $# -gt 0 ]; do
  case $1 in
    --prefix) template=$2; shift 2 ;;
    --report) report=$2; shift 2 ;;
    *) break ;;
  esac
done
[ -n "$template" ] && [ $# -gt 0 ] || { echo "usage: $0 --prefix <dir> [--report <name>] <command...>" >&2; exit 2; }
command -v Xorg >/dev/null || { echo "Xorg is not installed (scripts/setup.sh installs it)" >&2; exit 1; }

dir=$(mktemp -d)
xorg_pid=""
run_prefix=""
stop() {
  if [ -n "$run_prefix" ]; then
    WINEPREFIX=$run_prefix wineserver -k >/dev/null 2>&1 || true
    rm -rf "$run_prefix"
  fi
  if [ -n "$xorg_pid" ]; then
    kill "$xorg_pid" 2>/dev/null || true
    wait "$xorg_pid" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap stop EXIT
trap 'exit 130' INT TERM

cat >"$dir/xorg.conf" <<'EOF'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "AutoAddGPU" "false"
  Option "AllowEmptyInput" "true"
  Option "DontVTSwitch" "true"
  Option "DontZap" "true"
  Option "Xinerama" "true"
  Option "BlankTime" "0"
  Option "StandbyTime" "0"
  Option "SuspendTime" "0"
  Option "OffTime" "0"
EndSection
Section "Device"
  Identifier "card0"
  Driver "dummy"
  VideoRam 32768
EndSection
Section "Device"
  Identifier "card1"
  Driver "dummy"
  VideoRam 32768
EndSection
Section "Monitor"
  Identifier "monitor0"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "1280x1024" 108.00 1280 1328 1440 1688 1024 1025 1028 1066 +hsync +vsync
EndSection
Section "Monitor"
  Identifier "monitor1"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "1024x768" 65.00 1024 1048 1184 1344 768 771 777 806 -hsync -vsync
EndSection
Section "Screen"
  Identifier "screen0"
  Device "card0"
  Monitor "monitor0"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1280x1024"
    Virtual 1280 1024
  EndSubSection
EndSection
Section "Screen"
  Identifier "screen1"
  Device "card1"
  Monitor "monitor1"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1024x768"
    Virtual 1024 768
  EndSubSection
EndSection
# X screen 0 is Wine's primary monitor; Wine puts its top left corner at
# (0, 0), which leaves screen 1 at negative x.
Section "ServerLayout"
  Identifier "two monitors"
  Screen 0 "screen0" 1024 0
  Screen 1 "screen1" 0 0
EndSection
EOF

# Xorg picks a free display number itself and writes it to the pipe once it
# listens.
mkfifo "$dir/display"
Xorg -displayfd 3 -config "$dir/xorg.conf" -configdir "$dir" -logfile "$dir/Xorg.log" \
  -nolisten tcp -noreset -novtswitch -sharevts -keeptty vt63 3>"$dir/display" >/dev/null 2>&1 &
xorg_pid=$!
n=""
read -r -t 60 n <"$dir/display" || true
if [ -z "$n" ]; then
  echo "Xorg did not start; its log:" >&2
  cat "$dir/Xorg.log" >&2 2>/dev/null
  exit 1
fi
export DISPLAY=":$n"

# The prefix, made once (a lock keeps two first runs from making it both),
# as every prefix of ours is made.
. "$(dirname "$0")/../../scripts/lib/wine-env.sh"
export WINEARCH=win32 WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
mkdir -p "$(dirname "$template")"
(
  flock 9
  if [ ! -f "$template/.cwv-ready" ]; then
    echo "preparing the Wine prefix $template (once)"
    rm -rf "$template"
    mkdir -p "$template"
    export WINEPREFIX=$template
    cwv_prepare_prefix
  fi
) 9>"$template.lock"
run_prefix=$(mktemp -d "$template.run.XXXXXX")
cp -a "$template/." "$run_prefix/"
export WINEPREFIX=$run_prefix

if [ -n "$report" ] && [ -n "${GTEST_OUTPUT:-}" ] && [ "${GTEST_OUTPUT: -1}" = '\' ]; then
  export GTEST_OUTPUT="${GTEST_OUTPUT}${report}.xml"
fi
"$@"
