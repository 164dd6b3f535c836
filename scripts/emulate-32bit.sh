#!/usr/bin/env bash
# Runs 32-bit x86 programs (Wine's loader, so every Windows program of the
# tests) through a user-mode emulator, or stops doing so:
#   scripts/emulate-32bit.sh auto   only where the machine cannot run 32-bit
#                                   code itself (what scripts/setup.sh does)
#   scripts/emulate-32bit.sh on     also where it can: every developer can
#                                   try the slow kind of machine
#   scripts/emulate-32bit.sh off    takes the emulator away again
# "on" affects EVERY 32-bit program on the machine (all users, all Wine
# prefixes) until "off" or a reboot: run the slow kind only where nobody
# else works, and undo it afterwards. Each call checks what is already so
# and does only what is missing, so a second call takes a moment.
#
# The kernel hands 32-bit programs to the emulator through binfmt_misc.
# Debian 12's emulator (7.2) lacks MAP_FIXED_NOREPLACE, without which Wine
# cannot lay out its address space, so the static emulator of Debian 13 is
# fetched into the cache, from the archive that this machine's apt uses,
# with apt lists of its own that leave the system's sources alone.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/apt-archive.sh"

mode=${1:-auto}
CACHE_DIR=${CWV_CACHE_DIR:-/var/cache/cwvpack-deps}
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
qdir=$CACHE_DIR/qemu
QEMU=$qdir/qemu-i386
binfmt=/proc/sys/fs/binfmt_misc
entry=$binfmt/qemu-i386

step() { printf '\n==> %s\n' "$*"; }
can_run_32bit() { /usr/lib/wine/wine --version >/dev/null 2>&1; }
registered() { [ -e "$entry" ] && grep -qx enabled "$entry" && grep -q "^interpreter $QEMU\$" "$entry"; }

fetch() {
  [ -x "$QEMU" ] && return
  step "fetching a user-mode emulator for 32-bit x86"
  local archive
  archive=$(cwv_debian_archive)
  mkdir -p "$qdir/parts" "$qdir/lists/partial" "$qdir/cache/archives/partial" "$qdir/deb"
  cat >"$qdir/parts/trixie.sources" <<EOF2
Types: deb
URIs: $archive
Suites: trixie
Components: main
Architectures: amd64
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF2
  local apt_opts=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$qdir/parts"
    -o Dir::State::Lists="$qdir/lists" -o Dir::Cache="$qdir/cache" -o Debug::NoLocking=1)
  apt-get "${apt_opts[@]}" update -q >/dev/null
  (cd "$qdir/deb" && apt-get "${apt_opts[@]}" download qemu-user 2>&1 | grep -v '^W: Download is performed unsandboxed' || true)
  dpkg-deb -x "$qdir"/deb/qemu-user_*.deb "$qdir/x"
  cp "$qdir/x/usr/bin/qemu-i386" "$QEMU"
  rm -rf "$qdir/x" "$qdir/lists" "$qdir/cache"
}

unregister() { [ -e "$entry" ] && echo -1 | $SUDO tee "$entry" >/dev/null || true; }

register() {
  [ -e "$binfmt/register" ] || $SUDO mount -t binfmt_misc binfmt_misc "$binfmt"
  registered && return
  unregister
  step "registering the emulator for 32-bit x86 programs"
  printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:'"$QEMU"':F' |
    $SUDO tee "$binfmt/register" >/dev/null
}

case $mode in
  auto)
    can_run_32bit && exit 0
    fetch
    register
    ;;
  on)
    fetch
    register
    echo "32-bit x86 programs now run through $QEMU, for every program on this machine;" \
      "scripts/emulate-32bit.sh off (or CWV_EMULATE_32BIT=0 scripts/setup.sh) undoes it" >&2
    ;;
  off)
    if [ -e "$entry" ]; then
      step "taking the emulator for 32-bit x86 programs away"
      unregister
    fi
    can_run_32bit || {
      echo "this machine runs no 32-bit code without the emulator: Wine cannot run here" \
        "(scripts/emulate-32bit.sh auto brings it back)" >&2
      exit 1
    }
    exit 0
    ;;
  *) echo "usage: scripts/emulate-32bit.sh auto|on|off" >&2; exit 2 ;;
esac
can_run_32bit || { echo "32-bit programs still do not run; Wine cannot run here" >&2; exit 1; }
