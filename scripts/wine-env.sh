# Sourced by the scripts that run Windows programs: an Xvfb display of our
# own and a Wine prefix inside the build folder.
#   cwv_wine_start <prefix>   starts Xvfb, prepares the prefix, exports the environment
#   cwv_wine_stop             stops the prefix's wineserver and our Xvfb

CWV_XVFB_PID=""

cwv_start_xvfb() {
  local n=90
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  CWV_XVFB_PID=$!
  for _ in $(seq 1 100); do
    [ -e "/tmp/.X11-unix/X$n" ] && break
    sleep 0.1
  done
  export DISPLAY=":$n"
}

cwv_wine_start() {
  export WINEPREFIX=$1
  export WINEARCH=win32
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export LC_ALL=${LC_ALL:-ja_JP.UTF-8}
  [ -n "${DISPLAY:-}" ] && [ -n "$CWV_XVFB_PID" ] || cwv_start_xvfb
  if [ ! -f "$WINEPREFIX/.cwv-ready" ]; then
    echo "preparing the Wine prefix $WINEPREFIX (once)"
    mkdir -p "$WINEPREFIX"
    wineboot --init >/dev/null 2>&1 || true
    wineserver --wait || true
    # Japanese text in the wizard's font renders with IPA P Gothic.
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'ＭＳ Ｐゴシック' /t REG_SZ /d 'IPAPGothic' /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'MS UI Gothic' /t REG_SZ /d 'IPAPGothic' /f >/dev/null 2>&1
    # Wine draws the window frames itself: Xvfb runs no window manager.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null 2>&1
    wineserver --wait || true
    touch "$WINEPREFIX/.cwv-ready"
  fi
}

cwv_wine_stop() {
  if [ -n "${WINEPREFIX:-}" ]; then wineserver -k >/dev/null 2>&1 || true; fi
  if [ -n "$CWV_XVFB_PID" ]; then
    kill "$CWV_XVFB_PID" >/dev/null 2>&1 || true
    wait "$CWV_XVFB_PID" 2>/dev/null || true
    CWV_XVFB_PID=""
  fi
}
