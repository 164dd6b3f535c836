#!/usr/bin/env bash
# Makes the release a user downloads, from the checked-out commit:
#   build/release/Cwvpack-<version>-win32.zip
# holding the folder Cwvpack-<version>/ with the files that
# docs/shipped-files.txt lists: the programs, the two player stubs,
# Cwvpack.ini, the help, the project's licence (LICENSE.txt), a Japanese
# read-me (README.txt), THIRD-PARTY-NOTICES.txt (the licences of what the
# programs link, from their link maps: scripts/lib/notices.py) and SHA256SUMS.
#
# The same commit gives the same bytes wherever it is built, and in a build
# tree that made the release of another commit: the PE timestamps, the
# help's time and the zip's file times are the commit's time (the build
# makes again what carries it when it changes: CMakeLists.txt), and the zip
# lists its files in a fixed order without extra attributes.
#   CWV_CACHE_DIR     the libraries cross-built by scripts/setup.sh
#   CWV_RELEASE_DIR   where to put the zip (default build/release)
#   CWV_RELEASE_TREE  the build tree of the programs (default <release dir>/windows;
#                     the test command names build/windows)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

CACHE_DIR=${CWV_CACHE_DIR:-/var/cache/$(cat "$root/cmake/deps-cache.txt")}
export CWV_CACHE_DIR=$CACHE_DIR
out=${CWV_RELEASE_DIR:-$root/build/release}
# The version, the product's name, the copyright line and the licence, as
# cmake/product.cmake sets them for the build.
eval "$(cmake -P cmake/product.cmake)"
version=$CWV_VERSION product=$CWV_PRODUCT_NAME copyright=$CWV_COPYRIGHT licence=$CWV_LICENSE
[ -n "$version" ] || { echo "no version in cmake/product.cmake" >&2; exit 1; }
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "warning: the checkout has uncommitted changes; the release is not the commit's" >&2
fi

# --- The programs ---------------------------------------------------------
tree=${CWV_RELEASE_TREE:-$out/windows}
mkdir -p "$out"
echo "==> building the programs in $tree"
if [ ! -f "$tree/build.ninja" ]; then
  cmake -S . -B "$tree" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
    -DCMAKE_BUILD_TYPE=Release >"$out.configure.log" 2>&1 || { tail -n 40 "$out.configure.log"; exit 1; }
fi
cmake --build "$tree" --target cwv_converter_dist Pixseek Pixcheck help_chm third_party_notices
dist=$tree/dist

name=Cwvpack-$version
stage=$out/stage/$name
rm -rf "$out/stage"
mkdir -p "$stage"
# What ships is written once, in docs/shipped-files.txt; the last four of it
# are made here, the others come from the distribution folder.
mapfile -t files < <(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' docs/shipped-files.txt)
made_here=(LICENSE.txt README.txt THIRD-PARTY-NOTICES.txt SHA256SUMS)
[ "${files[*]: -4}" = "${made_here[*]}" ] ||
  { echo "docs/shipped-files.txt must end with ${made_here[*]}" >&2; exit 1; }
for f in "${files[@]:0:${#files[@]}-4}"; do cp "$dist/$f" "$stage/$f"; done

# --- The read-me: Shift-JIS with CR LF, as Notepad on every Windows reads it.
crlf() { sed 's/\r*$/\r/'; }
sed -e "s|@PRODUCT@|$product|" -e "s|@VERSION@|$version|" -e "s|@COPYRIGHT@|$copyright|" -e "s|@LICENSE@|$licence|" \
  docs/release-readme.ja.txt | iconv -f UTF-8 -t CP932 | crlf >"$stage/README.txt"

# --- The notices: written by the build from the link maps of every shipped
# program (cmake/notices.cmake, scripts/lib/notices.py), as Notepad on Japanese
# Windows 7 reads them (UTF-8 with a byte-order mark, CR LF).
cp "$dist/THIRD-PARTY-NOTICES.txt" "$stage/THIRD-PARTY-NOTICES.txt"
# The project's own licence, with CR LF for Notepad.
crlf <LICENSE >"$stage/LICENSE.txt"

# The checksums with CR LF, as a Windows user reads them; sha256sum -c reads
# them either way. The read-me says how to compare them on Windows.
(cd "$stage" && sha256sum "${files[@]:0:${#files[@]}-1}") | crlf >"$stage/SHA256SUMS"

# --- The zip: fixed times, modes and order --------------------------------
chmod 644 "$stage"/*
chmod 755 "$stage" "$stage"/*.exe
touch -d "@$SOURCE_DATE_EPOCH" "$stage" "$stage"/*
zip_file=$out/$name-win32.zip
rm -f "$zip_file"
(cd "$out/stage" && TZ=UTC zip -X -D -q -9 "$zip_file" "${files[@]/#/$name/}")
echo "release: $zip_file ($(stat -c %s "$zip_file") bytes)"
