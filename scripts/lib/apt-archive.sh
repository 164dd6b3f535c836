# Sourced by the set-up scripts: the address of Debian's archive as this
# machine's apt uses it (a mirror, a proxy's address), read from apt's own
# view of its sources, so that what the set-up adds goes where the rest
# goes. Debian's own address only when apt names none for bookworm's main.
cwv_debian_archive() {
  local uri
  uri=$(apt-cache policy 2>/dev/null |
    awk '$3 ~ /^bookworm\/main$/ && $2 ~ /^(https?|file|mirror\+[a-z]+):/ {print $2; exit}')
  echo "${uri:-http://deb.debian.org/debian}"
}
