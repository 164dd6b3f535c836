#!/usr/bin/env bash
# Prepares this Debian 12 machine for building and testing:
#   1. the Debian packages (cross compiler, Wine, Xvfb, fonts, libraries, tools);
#   2. a way to run 32-bit x86 programs (Wine's loader) where the machine has none
#      (scripts/emulate-32bit.sh; CWV_EMULATE_32BIT=1 also where it has one, to
#      try the slow kind of machine, CWV_EMULATE_32BIT=0 takes it away again:
#      either affects every 32-bit program on the machine until undone);
#   3. the Japanese locale that Wine needs for code page 932;
#   4. OpenCV 4.6 for Windows (static core, imgproc, imgcodecs with PNG and JPEG),
#      cross-built from Debian's source packages into a cache folder outside
#      the checkout.
# Every step checks whether it is already done, so a second run takes seconds.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/apt-archive.sh"

# The cache folder's name depends on how OpenCV is built (section 4), so
# that trees built against one set of build choices keep theirs while
# another is built; cmake/deps-cache.txt names it for every script and for
# the toolchain file.
root=$(cd "$(dirname "$0")/.." && pwd)
CACHE_DIR=${CWV_CACHE_DIR:-/var/cache/$(cat "$root/cmake/deps-cache.txt")}
JOBS=${CWV_JOBS:-$(nproc)}

step() { printf '\n==> %s\n' "$*"; }
have_pkg() { dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null | grep -qx installed; }

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

PACKAGES=(
  build-essential cmake ninja-build pkg-config git dpkg-dev ca-certificates
  g++-mingw-w64-i686-posix mingw-w64-i686-dev libz-mingw-w64-dev
  wine wine32:i386 fonts-wine xvfb x11-utils imagemagick xdotool fonts-ipafont-gothic locales
  libopencv-dev libgtest-dev libgmock-dev googletest libbenchmark-dev libssl-dev
  fp-utils stress-ng zip unzip
  # The release check reads the programs' headers and resources with pefile.
  python3 python3-pefile
  # Two monitors for the tests: Xorg's dummy driver with Xinerama, which
  # 32-bit Wine reads through the i386 libraries.
  xserver-xorg-core xserver-xorg-video-dummy libxinerama1:i386 libxrandr2:i386
  clang libclang-rt-14-dev
)

# --- 1. Debian packages ---------------------------------------------------
apt_updated=0
apt_update() {
  if [ "$apt_updated" -eq 0 ]; then
    step "apt-get update"
    $SUDO apt-get update -q
    apt_updated=1
  fi
}

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  step "adding the i386 architecture (for 32-bit Wine)"
  $SUDO dpkg --add-architecture i386
  apt_updated=0
  need_update=1
fi

# apt-get source needs a deb-src entry for Debian's archive, at the address
# that this machine's apt takes it from (a mirror behind which it sits).
if ! grep -rqs -E '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  step "adding a deb-src entry for Debian's archive"
  $SUDO tee /etc/apt/sources.list.d/cwvpack-deb-src.sources >/dev/null <<EOF
Types: deb-src
URIs: $(cwv_debian_archive)
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  need_update=1
fi

missing=()
for p in "${PACKAGES[@]}"; do
  have_pkg "$p" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ] || [ "${need_update:-0}" -eq 1 ]; then
  apt_update
fi
if [ "${#missing[@]}" -gt 0 ]; then
  step "installing ${#missing[@]} packages: ${missing[*]}"
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# --- 2. Running 32-bit programs --------------------------------------------
# Wine runs our i686 programs with its 32-bit loader, a 32-bit Linux program.
# Some virtual machines cannot execute 32-bit x86 code at all; there the
# kernel hands 32-bit programs to a user-mode emulator (scripts/emulate-32bit.sh).
# CWV_EMULATE_32BIT=1 does so also where the machine runs them itself, so that
# every developer can run the slow kind; CWV_EMULATE_32BIT=0 undoes it.
case ${CWV_EMULATE_32BIT:-} in
  1) "$here/emulate-32bit.sh" on ;;
  0) "$here/emulate-32bit.sh" off ;;
  "") "$here/emulate-32bit.sh" auto ;;
  *) echo "CWV_EMULATE_32BIT is 1 (emulate), 0 (do not) or unset (only where needed)" >&2; exit 2 ;;
esac

# --- 3. Japanese locale ---------------------------------------------------
if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; then
  step "generating the ja_JP.UTF-8 locale"
  if ! grep -qx 'ja_JP.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo 'ja_JP.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  fi
  $SUDO locale-gen
fi

# --- 4. OpenCV for Windows ------------------------------------------------
# The cache is keyed by the versions of the sources and the toolchain, so an
# upgraded package rebuilds it.
MINGW_CXX=i686-w64-mingw32-g++-posix
MINGW_CC=i686-w64-mingw32-gcc-posix
SYSROOT=/usr/i686-w64-mingw32
PREFIX=$CACHE_DIR/mingw-i686
STAMP=$PREFIX/.opencv-ready
src_version() { apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/{print $2; exit}'; }

# OpenCV is built for size: Pixseek.exe links it statically, and the
# linker keeps every function of each object file it pulls in (the unwind
# tables of a 32-bit mingw program refer to all of them). Without the
# run-time dispatched SSE4/AVX copies and at -Os the program is under 4 MB.
# The baseline is SSE3, which every x86 processor since 2005 has: with it
# OpenCV's DFT takes its SSE3 radix-4 path, up to 11 % faster than the SSE2
# code on the same CPU, for the same size (measured); OpenCV refuses to start
# on a processor without it.
OPENCV_TUNING=(-DCPU_BASELINE=SSE3 -DCPU_DISPATCH= "-DCMAKE_CXX_FLAGS_RELEASE=-Os -DNDEBUG"
  "-DCMAKE_C_FLAGS_RELEASE=-Os -DNDEBUG")
# Only the files where matchTemplate and minMaxLoc spend their time are built
# for speed (-O2): the DFT correlation, the spectrum products and plane
# copies around it, the integral images, the normalisation and minMaxLoc.
# At -Os these run 1.3-1.7 times as long as the native build's code on the
# same CPU, at -O2 1.0-1.2 times; -O2 for the whole library is no faster than
# for these files and makes Pixseek.exe 17 % larger, these cost about 2 %.
# module:file of the module's src folder, and the flag they get.
OPENCV_SPEED_FILES=(core:dxt.cpp core:channels.cpp core:copy.cpp core:arithm.cpp core:arithm.dispatch.cpp
  core:convert.dispatch.cpp core:minmax.cpp imgproc:templmatch.cpp imgproc:sumpixels.dispatch.cpp)
OPENCV_SPEED_FLAG=-O2
# The libraries are built to give the same bytes wherever and whenever they
# are built: source paths in __FILE__ are mapped to "deps/...", the build
# dates come from each source package's changelog (SOURCE_DATE_EPOCH), and
# OpenCV's build report, which Pixseek and Pixcheck carry, loses its build
# time, host name and cache paths (see opencv_build_report below).
REPRO_FLAGS="-ffile-prefix-map=$CACHE_DIR=deps"
# The stamp holds these settings, so a cache built with others is rebuilt;
# the choices without the folder also name the cache folder.
OPENCV_CHOICES="tuning: ${OPENCV_TUNING[*]}; ${OPENCV_SPEED_FLAG}: ${OPENCV_SPEED_FILES[*]}; reproducible: 3"
OPENCV_KEY="$OPENCV_CHOICES ${REPRO_FLAGS}"
cache_name="cwvpack-deps-$(printf '%s' "$OPENCV_CHOICES" | sha256sum | cut -c1-12)"
if [ "$(cat "$root/cmake/deps-cache.txt")" != "$cache_name" ]; then
  echo "OpenCV's build choices have changed: write $cache_name into cmake/deps-cache.txt" >&2
  exit 1
fi
# The runtime's sources, of the version installed: the third-party notices
# are read from the files of it that the linker pulls in (scripts/lib/notices.py).
if [ -z "$(find "$CACHE_DIR/src/mingw-w64" -mindepth 1 -maxdepth 1 -type d 2>/dev/null)" ]; then
  step "mingw-w64 runtime sources (for the third-party notices)"
  runtime_version=$(dpkg-query -W -f='${source:Version}' mingw-w64-i686-dev)
  [ -n "$(src_version mingw-w64)" ] || apt_update
  mkdir -p "$CACHE_DIR/src/mingw-w64"
  (cd "$CACHE_DIR/src/mingw-w64" && apt-get source -q "mingw-w64=$runtime_version" >&2)
fi
if [ -f "$STAMP" ] && [ "$(cat "$STAMP")" = "$OPENCV_KEY" ]; then
  echo "OpenCV for Windows: cached in $PREFIX"
  exit 0
fi

if [ -z "$(src_version opencv)" ]; then apt_update; fi
mkdir -p "$CACHE_DIR/src" "$PREFIX"
TOOLCHAIN=$CACHE_DIR/mingw-toolchain.cmake
cat >"$TOOLCHAIN" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER $MINGW_CC)
set(CMAKE_CXX_COMPILER $MINGW_CXX)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH $SYSROOT $PREFIX)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF

fetch_source() { # package -> prints the unpacked folder
  local pkg=$1 dir
  dir=$(find "$CACHE_DIR/src/$pkg" -mindepth 1 -maxdepth 1 -type d 2>/dev/null | head -n 1)
  if [ -z "$dir" ]; then
    mkdir -p "$CACHE_DIR/src/$pkg"
    (cd "$CACHE_DIR/src/$pkg" && apt-get source -q "$pkg" >&2)
    dir=$(find "$CACHE_DIR/src/$pkg" -mindepth 1 -maxdepth 1 -type d | head -n 1)
  fi
  echo "$dir"
}

changelog_epoch() { # source folder -> the time of its package's last changelog entry
  dpkg-parsechangelog -l "$1/debian/changelog" -STimestamp
}

# cross_cmake source build [args...]; AFTER_CONFIGURE names a command run
# between configuring and building.
cross_cmake() {
  local src=$1 build=$2
  shift 2
  SOURCE_DATE_EPOCH=$(changelog_epoch "$src")
  export SOURCE_DATE_EPOCH
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DCMAKE_C_FLAGS="$REPRO_FLAGS" -DCMAKE_CXX_FLAGS="$REPRO_FLAGS" "$@" >"$build.configure.log" 2>&1 ||
    { tail -n 40 "$build.configure.log"; return 1; }
  if [ -n "${AFTER_CONFIGURE:-}" ]; then "$AFTER_CONFIGURE" "$build"; fi
  cmake --build "$build" -j "$JOBS" | awk 'NR % 25 == 1 || /FAILED|error/'
  cmake --install "$build" >/dev/null
  unset SOURCE_DATE_EPOCH
}

# OpenCV's build report (cv::getBuildInformation, linked into the programs)
# as its configuration wrote it, less what differs from build to build or
# names the build machine: the time, the host's kernel, the cache folder
# (also in the install prefix that its data file search knows), and the
# folders where PATH found the build tools (the compilers, the build tool and
# the Python of the build, which may live in the build user's home folder):
# those keep their names only. A report that still names the home folder,
# a temporary folder or the cache stops the build.
opencv_build_report() {
  local report=("$1/modules/core/version_string.inc" "$1/opencv_data_config.hpp") f
  sed -i -E -e '/Timestamp:/d' -e '/Host:/d' -e "s|$CACHE_DIR|deps|g" \
    -e '/(CMake build tool|C\+\+ Compiler|C Compiler|Python \(for build\)):/ s|/[^ "]*/||' "${report[@]}"
  for f in "${report[@]}"; do
    if grep -nE "(^|[^[:alnum:]_.-])(/root|/home|/tmp|/var/tmp)(/|\b)|$CACHE_DIR${HOME:+|$HOME}${TMPDIR:+|$TMPDIR}" "$f"; then
      echo "OpenCV's build report in $f still names a folder of the build machine" >&2
      return 1
    fi
  done
}

# The per-file flags go in through OpenCV's own hooks: a file named
# POST_CREATE_MODULE_LIBRARY_opencv_<module>.cmake in OPENCV_CMAKE_HOOKS_DIR
# runs in the folder where the module's library is made, just after it is.
# OpenCV adds each module's folder twice (first as "<module>/.firstpass"),
# so a source property set from anywhere else against the source folder
# lands on the first pass and silently does nothing; here it lands on the
# target's own folder. check_opencv_speed_flags below reads build.ninja to
# make sure.
HOOKS=$CACHE_DIR/opencv-hooks
rm -rf "$HOOKS"
mkdir -p "$HOOKS"
for entry in "${OPENCV_SPEED_FILES[@]}"; do
  printf 'set_property(SOURCE "${CMAKE_CURRENT_SOURCE_DIR}/src/%s" APPEND PROPERTY COMPILE_OPTIONS %s)\n' \
    "${entry#*:}" "$OPENCV_SPEED_FLAG" >>"$HOOKS/POST_CREATE_MODULE_LIBRARY_opencv_${entry%%:*}.cmake"
done

# Every object of the three libraries must be built with exactly one of the
# two optimisation levels, the speed flag last on the listed files' lines
# and absent from all others, or the build stops.
check_opencv_speed_flags() {
  local build=$1
  awk -v speed="$OPENCV_SPEED_FLAG" -v files="${OPENCV_SPEED_FILES[*]}" '
    BEGIN {
      n = split(files, list, " ")
      for (i = 1; i <= n; i++) {
        split(list[i], part, ":")
        want["modules/" part[1] "/CMakeFiles/opencv_" part[1] ".dir/src/" part[2] ".obj"] = 1
      }
    }
    /^build modules\/(core|imgproc|imgcodecs)\/CMakeFiles\/opencv_[a-z]+\.dir\/.*\.obj: CXX_COMPILER/ {
      obj = $2; sub(/:$/, "", obj); inside = 1; next
    }
    inside && /^  FLAGS = / {
      last = ""
      for (i = 3; i <= NF; i++) if ($i ~ /^-O/) last = $i
      if (obj in want) { seen[obj] = 1; if (last != speed) bad = bad "\n  " obj " gets " last }
      else if (last != "-Os") bad = bad "\n  " obj " gets " last
      count++
      inside = 0
    }
    /^$/ { inside = 0 }
    END {
      for (o in want) if (!(o in seen)) bad = bad "\n  " o " is not built"
      if (count < 100) bad = bad "\n  only " count " objects found"
      if (bad != "") { print "OpenCV optimisation flags are not as intended:" bad > "/dev/stderr"; exit 1 }
      printf "OpenCV: %d objects at -Os, %d at %s\n", count - length(want), length(want), speed
    }' "$build/build.ninja"
}
opencv_configured() {
  opencv_build_report "$1"
  check_opencv_speed_flags "$1"
}

step "libpng for Windows"
png_src=$(fetch_source libpng1.6)
cross_cmake "$png_src" "$CACHE_DIR/build-png" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
  -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_TOOLS=OFF -DZLIB_LIBRARY="$SYSROOT/lib/libz.a" \
  -DZLIB_INCLUDE_DIR="$SYSROOT/include" -DSKIP_INSTALL_PROGRAMS=ON

step "libjpeg-turbo for Windows"
jpeg_src=$(fetch_source libjpeg-turbo)
cross_cmake "$jpeg_src" "$CACHE_DIR/build-jpeg" -DBUILD="$(date -u -d "@$(changelog_epoch "$jpeg_src")" +%Y%m%d)" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
  -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF

step "OpenCV for Windows (core, imgproc, imgcodecs; a few minutes)"
cv_src=$(fetch_source opencv)
png_lib=$(find "$PREFIX/lib" -name 'libpng16*.a' | head -n 1)
AFTER_CONFIGURE=opencv_configured cross_cmake "$cv_src" "$CACHE_DIR/build-opencv" \
  -DBUILD_LIST=core,imgproc,imgcodecs -DBUILD_SHARED_LIBS=OFF -DBUILD_opencv_apps=OFF \
  -DBUILD_TESTS=OFF -DBUILD_PERF_TESTS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOCS=OFF \
  -DBUILD_opencv_python2=OFF -DBUILD_opencv_python3=OFF -DBUILD_JAVA=OFF \
  -DOPENCV_GENERATE_PKGCONFIG=OFF -DBUILD_WITH_STATIC_CRT=ON \
  -DWITH_QUIRC=OFF -DWITH_FFMPEG=OFF -DWITH_GSTREAMER=OFF -DWITH_MSMF=OFF -DWITH_DSHOW=OFF \
  -DWITH_IPP=OFF -DWITH_ITT=OFF -DWITH_OPENCL=OFF -DWITH_OPENEXR=OFF -DWITH_JASPER=OFF \
  -DWITH_OPENJPEG=OFF -DWITH_TIFF=OFF -DWITH_WEBP=OFF -DWITH_PROTOBUF=OFF -DWITH_ADE=OFF \
  -DWITH_EIGEN=OFF -DWITH_LAPACK=OFF -DWITH_VTK=OFF -DWITH_OPENMP=OFF -DWITH_IMGCODEC_HDR=OFF \
  -DWITH_IMGCODEC_SUNRASTER=OFF -DWITH_IMGCODEC_PXM=OFF -DWITH_IMGCODEC_PFM=OFF \
  -DWITH_WIN32UI=OFF -DWITH_DIRECTX=OFF -DWITH_CAROTENE=OFF -DCV_TRACE=OFF \
  -DBUILD_ZLIB=OFF -DBUILD_PNG=OFF -DBUILD_JPEG=OFF -DBUILD_TIFF=OFF -DBUILD_WEBP=OFF \
  -DZLIB_LIBRARY="$SYSROOT/lib/libz.a" -DZLIB_INCLUDE_DIR="$SYSROOT/include" \
  -DPNG_LIBRARY="$png_lib" -DPNG_PNG_INCLUDE_DIR="$PREFIX/include" \
  -DJPEG_LIBRARY="$PREFIX/lib/libjpeg.a" -DJPEG_INCLUDE_DIR="$PREFIX/include" \
  -DOPENCV_SKIP_VISIBILITY_HIDDEN=ON -DBUILD_INFO_SKIP_TIMESTAMP=ON "${OPENCV_TUNING[@]}" \
  -DOPENCV_CMAKE_HOOKS_DIR="$HOOKS"

echo "$OPENCV_KEY" >"$STAMP"
echo "OpenCV for Windows: built into $PREFIX"
