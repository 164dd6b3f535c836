#!/usr/bin/env bash
# Configures and builds the trees under build/:
#   native   Debian g++: portable libraries, unit tests, benchmarks, tools
#   asan     the same with AddressSanitizer and UndefinedBehaviorSanitizer
#   windows  mingw-w64 i686: libraries, unit tests, tools, the programs and
#            the distribution folder build/windows/dist
# Usage: scripts/build.sh [native|asan|windows ...]   (default: all three)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mkdir -p build
# The linker takes the PE timestamp from SOURCE_DATE_EPOCH: the commit's
# time, so that a build of one commit gives the same bytes in any folder.
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null); then
  export SOURCE_DATE_EPOCH
fi
trees=("$@")
[ ${#trees[@]} -gt 0 ] || trees=(native asan windows)
for t in "${trees[@]}"; do
  case $t in
    native) args=() ;;
    asan) args=(-DCWV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug) ;;
    windows) args=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=Release) ;;
    *) echo "unknown tree $t" >&2; exit 2 ;;
  esac
  echo "==> building $t"
  if [ ! -f "build/$t/CMakeCache.txt" ] || [ ! -f "build/$t/build.ninja" ]; then
    cmake -S . -B "build/$t" -G Ninja "${args[@]}" >"build/$t.configure.log" 2>&1 ||
      { mkdir -p build; tail -n 40 "build/$t.configure.log"; exit 1; }
  fi
  # The PE timestamps and the help's time stamp are the commit's time, which
  # no file's date tells ninja: after a new commit they are made again.
  if [ "$t" = windows ] && [ -n "${SOURCE_DATE_EPOCH:-}" ] &&
    [ "$(cat "build/$t/.source-date-epoch" 2>/dev/null)" != "$SOURCE_DATE_EPOCH" ]; then
    find "build/$t" \( -name '*.exe' -o -name '*.com' -o -name '*.chm' \) -type f \
      -not -path "*/wineprefix*" -not -path "*/slots/*" -delete
    echo "$SOURCE_DATE_EPOCH" >"build/$t/.source-date-epoch"
  fi
  cmake --build "build/$t"
done
