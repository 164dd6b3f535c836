#!/usr/bin/env bash
# Makes the release a user downloads, from the checked-out commit:
#   build/release/Cwvpack-<version>-win32.zip
# holding the folder Cwvpack-<version>/ with the three programs, the two
# player stubs, Cwvpack.ini, the help, a Japanese read-me (README.txt),
# THIRD-PARTY-NOTICES.txt (the licences of every library linked in, taken
# from the sources and packages that were built) and SHA256SUMS.
#
# The same commit gives the same bytes wherever it is built: the PE
# timestamps and the zip's file times are the commit's time, and the zip
# lists its files in a fixed order without extra attributes.
#   CWV_CACHE_DIR     the libraries cross-built by scripts/setup.sh
#   CWV_RELEASE_DIR   where to put the zip (default build/release)
#   CWV_RELEASE_TREE  the build tree of the programs (default <release dir>/windows;
#                     the test command names build/windows)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

CACHE_DIR=${CWV_CACHE_DIR:-/var/cache/cwvpack-deps}
export CWV_CACHE_DIR=$CACHE_DIR
out=${CWV_RELEASE_DIR:-$root/build/release}
version=$(sed -n 's/^project(Cwvpack VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "no version in CMakeLists.txt" >&2; exit 1; }
product=$(sed -n 's/^set(CWV_PRODUCT_NAME "\(.*\)")$/\1/p' CMakeLists.txt)
copyright=$(sed -n 's/^set(CWV_COPYRIGHT "\(.*\)")$/\1/p' CMakeLists.txt)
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
cmake --build "$tree" --target cwv_converter_dist Pixseek Pixcheck help_chm
dist=$tree/dist

name=Cwvpack-$version
stage=$out/stage/$name
rm -rf "$out/stage"
mkdir -p "$stage"
shipped=(Cwvpack.exe Cwvcom.dat Cwvcomu.dat Cwvpack.ini CWVPACK.chm Pixseek.exe Pixcheck.exe)
for f in "${shipped[@]}"; do cp "$dist/$f" "$stage/$f"; done

# --- The read-me: Shift-JIS with CR LF, as Notepad on every Windows reads it.
crlf() { sed 's/\r*$/\r/'; }
sed -e "s/@PRODUCT@/$product/" -e "s/@VERSION@/$version/" -e "s/@COPYRIGHT@/$copyright/" \
  docs/release-readme.ja.txt | iconv -f UTF-8 -t CP932 | crlf >"$stage/README.txt"

# --- The notices ----------------------------------------------------------
source_dir() { # package -> its unpacked source in the cache
  find "$CACHE_DIR/src/$1" -mindepth 1 -maxdepth 1 -type d | head -n 1
}
source_version() { dpkg-parsechangelog -l "$1/debian/changelog" -SVersion; }
package_version() { dpkg-query -W -f='${Version}' "$1"; }
section() { # title, what it is in, files...
  local title=$1 where=$2 f
  shift 2
  printf '\n%s\n%s\n%s\n\n' "========================================================================" \
    "$title" "========================================================================"
  printf '%s\n' "$where"
  for f in "$@"; do
    [ -s "$f" ] || { echo "missing licence file $f" >&2; exit 1; }
    printf '\n--- %s ---\n\n' "$(basename "$f")"
    cat "$f"
  done
}
cv=$(source_dir opencv)
png=$(source_dir libpng1.6)
jpeg=$(source_dir libjpeg-turbo)
all_three="Linked into Cwvpack.exe, Pixseek.exe and Pixcheck.exe."
imaging="Linked into Pixseek.exe and Pixcheck.exe."
{
  printf '%s %s: third-party software\n\n' "$product" "$version"
  printf '%s\n' "The programs of this package are linked statically with the libraries below." \
    "Each section gives the licence as the source or package that was built carries it."
  opencv_notice=()
  [ -f "$cv/NOTICE" ] && opencv_notice=("$cv/NOTICE")
  section "OpenCV $(source_version "$cv") (modules core, imgproc, imgcodecs), Apache License 2.0" \
    "$imaging" "$cv/LICENSE" "$cv/COPYRIGHT" "${opencv_notice[@]}"
  section "libpng $(source_version "$png")" "$imaging" "$png/LICENSE"
  section "libjpeg-turbo $(source_version "$jpeg")" \
    "$imaging This software is based in part on the work of the Independent JPEG Group." \
    "$jpeg/LICENSE.md" "$jpeg/README.ijg"
  section "zlib $(package_version libz-mingw-w64-dev) (Debian package libz-mingw-w64-dev)" "$imaging" \
    /usr/share/doc/libz-mingw-w64-dev/copyright
  section "mingw-w64 runtime and winpthreads $(package_version mingw-w64-i686-dev) (Debian package mingw-w64-i686-dev)" \
    "$all_three" /usr/share/doc/mingw-w64-i686-dev/copyright
  section "GCC runtime libraries: libstdc++ and libgcc, GCC Runtime Library Exception $(package_version gcc-mingw-w64-i686-posix-runtime) (Debian package gcc-mingw-w64-i686-posix-runtime)" \
    "$all_three" /usr/share/doc/gcc-mingw-w64-base/copyright
} | crlf >"$stage/THIRD-PARTY-NOTICES.txt"

files=("${shipped[@]}" README.txt THIRD-PARTY-NOTICES.txt)
(cd "$stage" && sha256sum "${files[@]}") >"$stage/SHA256SUMS"
files+=(SHA256SUMS)

# --- The zip: fixed times, modes and order --------------------------------
chmod 644 "$stage"/*
chmod 755 "$stage" "$stage"/*.exe
touch -d "@$SOURCE_DATE_EPOCH" "$stage" "$stage"/*
zip_file=$out/$name-win32.zip
rm -f "$zip_file"
(cd "$out/stage" && TZ=UTC zip -X -D -q -9 "$zip_file" "${files[@]/#/$name/}")
echo "release: $zip_file ($(stat -c %s "$zip_file") bytes)"
