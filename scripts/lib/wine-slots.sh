# Sourced by the test command after scripts/lib/wine-env.sh: "slots" in which the Windows suites run side
# by side. A slot is a Wine prefix and an Xvfb display of its own, for one
# code page; ctest hands each running suite one slot (its resource
# allocation, from the file that cwv_slots_start writes), and
# scripts/lib/wine-slot-env.sh turns that allocation into WINEPREFIX and DISPLAY.
#   cwv_slots_start <tree> <count>   prepares <count> slots per code page
#   cwv_slots_stop                   stops their wineservers and displays
#
# Each code page has one template prefix, made once with wineboot and kept
# in the tree; a slot's prefix is a copy of it made for this run, with the
# half a gigabyte of system DLLs hard-linked (nothing writes to them) and
# everything else (registry, profile, temporary folder) copied.

CWV_SLOT_XVFB_PIDS=()
CWV_SLOTS_DIR=""

# The code pages the suites run under: the ctest resource type, the locale.
cwv_code_pages() {
  printf '%s\n' "wine932 ja_JP.UTF-8" "wine1252 C.UTF-8"
}

# Makes the template prefix $1 under the locale $2 unless it is ready.
cwv_template_prefix() {
  local prefix=$1 locale=$2
  [ -f "$prefix/.cwv-ready" ] && return 0
  rm -rf "$prefix"
  mkdir -p "$prefix"
  (
    export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=$locale
    cwv_prepare_prefix
  )
}

cwv_slots_start() {
  local tree=$1 count=$2 type locale i slot json="" sep="" pids=()
  CWV_SLOTS_DIR=$tree/slots
  rm -rf "$CWV_SLOTS_DIR"
  mkdir -p "$CWV_SLOTS_DIR"
  # The templates of both code pages are made side by side, on a display
  # of their own.
  local own_display=""
  if [ -z "${DISPLAY:-}" ] || [ "$DISPLAY" = cwv-slot ]; then
    cwv_start_xvfb || return 1
    own_display=$CWV_XVFB_PID
    CWV_XVFB_PID=""
  fi
  while read -r type locale; do
    cwv_template_prefix "$tree/wineprefix-$type" "$locale" &
    pids+=($!)
  done < <(cwv_code_pages)
  wait "${pids[@]}"
  if [ -n "$own_display" ]; then
    kill "$own_display" 2>/dev/null || true
    wait "$own_display" 2>/dev/null || true
  fi
  while read -r type locale; do
    local ids="" isep=""
    for ((i = 0; i < count; i++)); do
      slot=$CWV_SLOTS_DIR/$type-$i
      mkdir -p "$slot"
      mkdir -p "$slot/prefix"
      tar -C "$tree/wineprefix-$type" --exclude=./drive_c/windows/system32 -cf - . | tar -C "$slot/prefix" -xf -
      cp -al "$tree/wineprefix-$type/drive_c/windows/system32" "$slot/prefix/drive_c/windows/system32"
      CWV_SCREEN=${CWV_SCREEN:-1280x1024x24} cwv_start_xvfb || return 1
      CWV_SLOT_XVFB_PIDS+=("$CWV_XVFB_PID")
      CWV_XVFB_PID=""
      printf 'WINEPREFIX=%q\nCWV_SLOT_DISPLAY=%q\nCWV_SLOT_LOCALE=%q\n' "$slot/prefix" "$DISPLAY" "$locale" >"$slot/env"
      ids+="$isep{\"id\": \"$i\", \"slots\": 1}"
      isep=", "
    done
    json+="$sep\"$type\": [$ids]"
    sep=", "
  done < <(cwv_code_pages)
  printf '{"version": {"major": 1, "minor": 0}, "local": [{%s}]}\n' "$json" >"$CWV_SLOTS_DIR/resources.json"
  # Nothing runs in the caller's own prefix or display: a suite that is
  # given no slot fails visibly instead of sharing one.
  unset WINEPREFIX
  export DISPLAY=cwv-slot
  export CWV_SLOTS_DIR
}

cwv_slots_stop() {
  local env pid
  if [ -n "$CWV_SLOTS_DIR" ]; then
    for env in "$CWV_SLOTS_DIR"/*/env; do
      [ -e "$env" ] || continue
      (. "$env" && WINEPREFIX=$WINEPREFIX wineserver -k >/dev/null 2>&1) || true
    done
  fi
  for pid in "${CWV_SLOT_XVFB_PIDS[@]}"; do
    kill "$pid" >/dev/null 2>&1 || true
    wait "$pid" 2>/dev/null || true
  done
  CWV_SLOT_XVFB_PIDS=()
}
