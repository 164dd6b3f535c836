#!/usr/bin/env bash
# Shows that the release does not depend on the build machine's environment:
# rebuilds the dependency cache (scripts/setup.sh: libpng, libjpeg-turbo,
# OpenCV, from Debian's source packages) into another cache folder, under
# another environment, builds the programs against it in a fresh clone of
# the commit and makes the zip there; then compares that zip byte for byte
# with the one that the release command makes in another clone, here,
# against the usual cache.
#
#   scripts/rebuild-elsewhere.sh <new cache folder>
#
# The other environment: an empty HOME of its own, PATH in another order
# (a folder of its own first, with its own python3, then /bin before
# /usr/bin), TMPDIR of its own, umask 027, TZ=Pacific/Kiritimati (UTC+14)
# and the ja_JP.UTF-8 locale. It takes an OpenCV build (a few minutes) and
# the download of the source packages; the test command does not run it.
#   CWV_CACHE_DIR        the usual cache (default /var/cache/ and the name in cmake/deps-cache.txt)
#   CWV_KEEP_ELSEWHERE   set: keep the clones and the log under /var/tmp
#                        (always kept when the zips differ)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
[ $# -eq 1 ] || { echo "usage: $0 <new cache folder>" >&2; exit 2; }
new_cache=$(realpath -m "$1")
cache=${CWV_CACHE_DIR:-/var/cache/$(cat "$root/cmake/deps-cache.txt")}
[ "$new_cache" != "$(realpath -m "$cache")" ] || { echo "the new cache must be another folder than $cache" >&2; exit 2; }
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "commit first: the rebuilds are of the commit" >&2
  exit 2
fi
commit=$(git rev-parse HEAD)
version=$(eval "$(cmake -P cmake/product.cmake)"; echo "$CWV_VERSION")
zip_name=Cwvpack-$version-win32.zip

other=$(mktemp -d /var/tmp/cwv-elsewhere.XXXXXX)
echo "==> the reference: the release command in a clone, here, against $cache"
git clone -q "$root" "$other/reference"
git -C "$other/reference" checkout -q --detach "$commit"
CWV_CACHE_DIR=$cache "$other/reference/scripts/release.sh" >"$other/reference.log" 2>&1 ||
  { tail -n 40 "$other/reference.log"; exit 1; }
tail -n 1 "$other/reference.log"
reference=$other/reference/build/release/$zip_name
reference_stage=$other/reference/build/release/stage/Cwvpack-$version

mkdir -p "$other/home" "$other/tmp" "$other/bin"
ln -s "$(command -v python3)" "$other/bin/python3"
git clone -q "$root" "$other/checkout"
git -C "$other/checkout" checkout -q --detach "$commit"
echo "==> elsewhere: cache $new_cache, checkout $other/checkout"
env -i HOME="$other/home" USER=builder LOGNAME=builder SHELL=/bin/sh \
  PATH="$other/bin:/bin:/sbin:/usr/bin:/usr/sbin:/usr/local/bin" TMPDIR="$other/tmp" \
  TZ=Pacific/Kiritimati LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 \
  CWV_CACHE_DIR="$new_cache" ${CWV_JOBS:+CWV_JOBS=$CWV_JOBS} \
  bash -c 'umask 027 && cd "$1" && env | sort | grep -E "^(HOME|PATH|TMPDIR|TZ|LANG|LC_ALL|CWV_CACHE_DIR)=" &&
    echo "umask $(umask), $(date)" && scripts/setup.sh && scripts/release.sh' _ "$other/checkout" \
  >"$other/log" 2>&1 || { tail -n 40 "$other/log"; echo "the rebuild failed; its log: $other/log" >&2; exit 1; }
grep -E '^(HOME|PATH|TMPDIR|TZ|LANG|LC_ALL|CWV_CACHE_DIR)=|^umask|^release:' "$other/log"
elsewhere=$other/checkout/build/release/$zip_name

echo "==> comparing"
sha256sum "$reference" "$elsewhere"
if cmp "$reference" "$elsewhere"; then
  echo "rebuild-elsewhere: the zips are byte-identical ($(stat -c %s "$reference") bytes)"
  [ -n "${CWV_KEEP_ELSEWHERE:-}" ] || rm -rf "$other"
else
  for f in "$reference_stage"/*; do
    cmp -s "$f" "$other/checkout/build/release/stage/Cwvpack-$version/${f##*/}" || echo "differs: ${f##*/}"
  done
  echo "rebuild-elsewhere: the zips differ (the log: $other/log)"
  exit 1
fi
