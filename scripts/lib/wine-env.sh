# Sourced by the scripts that run Windows programs: an Xvfb display of our
# own and a Wine prefix inside the build folder.
#   cwv_wine_start <prefix>   starts Xvfb, prepares the prefix, exports the environment
#   cwv_wine_stop             stops the prefix's wineserver and our Xvfb

CWV_XVFB_PID=""

cwv_start_xvfb() {
  # Xvfb picks a free display number itself and writes it to the pipe once it
  # listens, so that servers started side by side never race for a number.
  local size=${CWV_SCREEN:-1280x1024x24} fifo n=""
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  # shellcheck disable=SC2086
  Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp ${CWV_XVFB_OPTIONS:-} 3>"$fifo" >/dev/null 2>&1 &
  CWV_XVFB_PID=$!
  read -r -t 60 n <"$fifo" || true
  rm -f "$fifo"
  [ -n "$n" ] || { echo "Xvfb did not start" >&2; return 1; }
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
    cwv_prepare_prefix
  fi
}

# Makes the prefix WINEPREFIX names as every run of ours wants it: booted,
# Japanese text in the programs' fonts, frames drawn by Wine; then marks it
# ready (.cwv-ready).
cwv_prepare_prefix() {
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
}

cwv_wine_stop() {
  if [ -n "${WINEPREFIX:-}" ]; then wineserver -k >/dev/null 2>&1 || true; fi
  if [ -n "$CWV_XVFB_PID" ]; then
    kill "$CWV_XVFB_PID" >/dev/null 2>&1 || true
    wait "$CWV_XVFB_PID" 2>/dev/null || true
    CWV_XVFB_PID=""
  fi
}
