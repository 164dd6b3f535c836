# Cross-compiling for 32-bit Windows with Debian's mingw-w64 (posix thread
# model, which std::thread, std::mutex and OpenCV need).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)

# OpenCV for Windows, cross-built by scripts/setup.sh into the cache folder
# that deps-cache.txt names (after the build choices).
set(CWV_DEPS_PREFIX "$ENV{CWV_CACHE_DIR}")
if(NOT CWV_DEPS_PREFIX)
  file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/deps-cache.txt CWV_DEPS_NAME LIMIT_COUNT 1)
  set(CWV_DEPS_PREFIX /var/cache/${CWV_DEPS_NAME})
endif()
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32 ${CWV_DEPS_PREFIX}/mingw-i686)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
