#!/usr/bin/env bash
# Makes the release a user downloads, from the checked-out commit:
#   build/release/Cwvpack-<version>-win32.zip
# holding the folder Cwvpack-<version>/ with the files that
# docs/shipped-files.txt lists: the programs, the two player stubs,
# Cwvpack.ini, the help, a Japanese read-me (README.txt),
# THIRD-PARTY-NOTICES.txt (the licences of every library linked in, taken
# from the sources and packages that were built, with the notices of the
# files compiled in: scripts/notices.py) and SHA256SUMS.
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

CACHE_DIR=${CWV_CACHE_DIR:-/var/cache/$(cat "$root/cmake/deps-cache.txt")}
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
# What ships is written once, in docs/shipped-files.txt; the last three of it
# are made here, the others come from the distribution folder.
mapfile -t files < <(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' docs/shipped-files.txt)
made_here=(README.txt THIRD-PARTY-NOTICES.txt SHA256SUMS)
[ "${files[*]: -3}" = "${made_here[*]}" ] ||
  { echo "docs/shipped-files.txt must end with ${made_here[*]}" >&2; exit 1; }
for f in "${files[@]:0:${#files[@]}-3}"; do cp "$dist/$f" "$stage/$f"; done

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
# The texts that the Debian copyright files point to under
# /usr/share/common-licenses go at the end of the notices: a user of the zip
# has no such folder.
common_licenses=()
licence_pointers() { # file -> the file with its pointers turned to the appendix
  local pointer lic script=()
  for pointer in $(grep -o '/usr/share/common-licenses/[A-Za-z0-9.+-]*[A-Za-z0-9+]' "$1" | sort -ru); do
    lic=$(basename "$(readlink -f "$pointer")") # GPL is GPL-3, LGPL is LGPL-3
    [[ " ${common_licenses[*]} " == *" $lic "* ]] || common_licenses+=("$lic")
    script+=(-e "s|$pointer([^A-Za-z0-9.+-]\|\.?\$)|\"$lic\" (its text is at the end of this file)\\1|g")
  done
  sed -E "${script[@]}" "$1"
}
cv=$(source_dir opencv)
png=$(source_dir libpng1.6)
jpeg=$(source_dir libjpeg-turbo)
everything="Linked into Cwvpack.exe, Cwvpack.com, Pixseek.exe and Pixcheck.exe, and into the sample player that Cwvcom.dat and Cwvcomu.dat carry."
imaging="Linked into Pixseek.exe and Pixcheck.exe."
notices_dir=$out/notices
rm -rf "$notices_dir"
mkdir -p "$notices_dir"
for part in opencv libpng libjpeg-turbo; do
  mkdir -p "$notices_dir/$part"
  python3 scripts/notices.py extract "$CACHE_DIR" "$part" >"$notices_dir/$part/notices-of-the-compiled-files"
done
for f in /usr/share/doc/libz-mingw-w64-dev/copyright /usr/share/doc/mingw-w64-i686-dev/copyright \
  /usr/share/doc/gcc-mingw-w64-base/copyright; do
  mkdir -p "$notices_dir/$(basename "$(dirname "$f")")"
  licence_pointers "$f" >"$notices_dir/${f#/usr/share/doc/}"
done
{
  printf '%s %s: third-party software\n\n' "$product" "$version"
  printf '%s\n' "The programs of this package are linked statically with the libraries below." \
    "Each section gives the licence as the source or package that was built carries it," \
    "and, for the libraries built from source, the notices in the files compiled in."
  opencv_notice=()
  [ -f "$cv/NOTICE" ] && opencv_notice=("$cv/NOTICE")
  section "OpenCV $(source_version "$cv") (modules core, imgproc, imgcodecs), Apache License 2.0 and 3-clause BSD License" \
    "$imaging" "$cv/LICENSE" "$cv/COPYRIGHT" "${opencv_notice[@]}" "$notices_dir/opencv/notices-of-the-compiled-files"
  section "libpng $(source_version "$png")" "$imaging" "$png/LICENSE" "$notices_dir/libpng/notices-of-the-compiled-files"
  section "libjpeg-turbo $(source_version "$jpeg")" \
    "$imaging This software is based in part on the work of the Independent JPEG Group." \
    "$jpeg/LICENSE.md" "$jpeg/README.ijg" "$notices_dir/libjpeg-turbo/notices-of-the-compiled-files"
  section "zlib $(package_version libz-mingw-w64-dev) (Debian package libz-mingw-w64-dev)" "$imaging" \
    "$notices_dir/libz-mingw-w64-dev/copyright"
  section "mingw-w64 runtime and winpthreads $(package_version mingw-w64-i686-dev) (Debian package mingw-w64-i686-dev)" \
    "$everything" "$notices_dir/mingw-w64-i686-dev/copyright"
  section "GCC runtime libraries: libstdc++ and libgcc, GCC Runtime Library Exception $(package_version gcc-mingw-w64-i686-posix-runtime) (Debian package gcc-mingw-w64-i686-posix-runtime)" \
    "$everything" "$notices_dir/gcc-mingw-w64-base/copyright"
  for lic in "${common_licenses[@]}"; do
    section "The text of \"$lic\"" "Named by the Debian copyright files above." "/usr/share/common-licenses/$lic"
  done
} >"$notices_dir/THIRD-PARTY-NOTICES.txt"
crlf <"$notices_dir/THIRD-PARTY-NOTICES.txt" >"$stage/THIRD-PARTY-NOTICES.txt"

(cd "$stage" && sha256sum "${files[@]:0:${#files[@]}-1}") >"$stage/SHA256SUMS"

# --- The zip: fixed times, modes and order --------------------------------
chmod 644 "$stage"/*
chmod 755 "$stage" "$stage"/*.exe
touch -d "@$SOURCE_DATE_EPOCH" "$stage" "$stage"/*
zip_file=$out/$name-win32.zip
rm -f "$zip_file"
(cd "$out/stage" && TZ=UTC zip -X -D -q -9 "$zip_file" "${files[@]/#/$name/}")
echo "release: $zip_file ($(stat -c %s "$zip_file") bytes)"
