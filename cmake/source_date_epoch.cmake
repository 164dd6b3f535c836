# cmake -DSTAMP=<file> -P cmake/source_date_epoch.cmake
# Writes SOURCE_DATE_EPOCH into the stamp file when it differs from what the
# file holds, and leaves the file (and its time) alone otherwise, so that
# what depends on the stamp is made again exactly when the epoch changes.
set(now "$ENV{SOURCE_DATE_EPOCH}")
set(was "<none>")
if(EXISTS "${STAMP}")
  file(READ "${STAMP}" was)
endif()
if(NOT was STREQUAL now)
  file(WRITE "${STAMP}" "${now}")
endif()
