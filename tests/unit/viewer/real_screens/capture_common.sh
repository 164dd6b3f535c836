# Sourced by capture.sh and capture-dpi.sh: Wine started under Xvfb in the
# prefix given (the screen's size in CWV_SCREEN), and the two steps every
# capture takes. Expects "here" (this folder) to be set.
root=$(cd "$here/../../../.." && pwd)
# shellcheck source=/dev/null
. "$root/scripts/lib/wine-env.sh"
export LC_ALL=ja_JP.UTF-8
cwv_wine_start "${1:?prefix folder}"
trap cwv_wine_stop EXIT

# Waits until a window whose name holds the words is mapped.
wait_window() {
  for _ in $(seq 1 120); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 && { sleep 1; return 0; }
    sleep 0.5
  done
  echo "no window \"$1\"" >&2
  return 1
}

# The whole X screen cut down to the dialog (the black around it trimmed).
shoot() {
  import -window root "$here/$1.tmp.png"
  convert "$here/$1.tmp.png" -trim +repage -strip "$here/$1.png"
  rm -f "$here/$1.tmp.png"
}
