# The third-party notices, written from the link maps of what ships (see
# scripts/lib/notices.py): THIRD-PARTY-NOTICES.txt in the distribution folder,
# for every shipped program and the sample player inside the stubs, and
# Pixseek.exe's own, compressed into its resources, so that the folder of a
# generated executable that receives Pixseek.exe carries the licences of
# what it links.
#
# Pixseek's notices must be in Pixseek.exe before it is linked, so a probe
# links the same sources and libraries without the resources first: its map
# names the same members (a resource pulls in no code), which the release
# check confirms against Pixseek's own map.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(notices_script ${PROJECT_SOURCE_DIR}/scripts/lib/notices.py)
set(notices_inputs ${notices_script} /usr/share/doc/mingw-w64-i686-dev/copyright
  /usr/share/doc/libz-mingw-w64-dev/copyright /usr/share/doc/gcc-mingw-w64-base/copyright)
set(notices_title "${CWV_PRODUCT_NAME} ${PROJECT_VERSION}")

get_target_property(probe_sources Pixseek SOURCES)
get_target_property(pixseek_dir Pixseek SOURCE_DIR)
set(probe_code)
set(pixseek_rc)
foreach(s ${probe_sources})
  if(NOT IS_ABSOLUTE ${s})
    set(s ${pixseek_dir}/${s})
  endif()
  if(s MATCHES "\\.rc$")
    set(pixseek_rc ${s})
  else()
    list(APPEND probe_code ${s})
  endif()
endforeach()
add_executable(pixseek_link_probe WIN32 EXCLUDE_FROM_ALL ${probe_code})
get_target_property(pixseek_libs Pixseek LINK_LIBRARIES)
get_target_property(pixseek_link_options Pixseek LINK_OPTIONS)
target_link_libraries(pixseek_link_probe PRIVATE ${pixseek_libs})
list(FILTER pixseek_link_options EXCLUDE REGEX "-Map=")
target_link_options(pixseek_link_probe PRIVATE ${pixseek_link_options}
  -Wl,-Map=${CWV_LINK_MAP_DIR}/pixseek_link_probe.map)

set(pixseek_notices ${CMAKE_BINARY_DIR}/generated/pixseek_notices.bin)
add_custom_command(OUTPUT ${pixseek_notices}
  COMMAND ${Python3_EXECUTABLE} ${notices_script} write ${CWV_DEPS_PREFIX} ${CMAKE_BINARY_DIR}/generated/pixseek_notices.txt
    ${notices_title} Pixseek.exe=${CWV_LINK_MAP_DIR}/pixseek_link_probe.map
  COMMAND ${Python3_EXECUTABLE} ${notices_script} pack ${CMAKE_BINARY_DIR}/generated/pixseek_notices.txt ${pixseek_notices}
  DEPENDS pixseek_link_probe ${notices_inputs}
  COMMENT "Writing the notices of what Pixseek.exe links"
  VERBATIM)
add_custom_target(pixseek_notices DEPENDS ${pixseek_notices})
add_dependencies(Pixseek pixseek_notices)
set_property(SOURCE ${pixseek_rc} TARGET_DIRECTORY Pixseek APPEND PROPERTY OBJECT_DEPENDS ${pixseek_notices})

set(notice_args)
set(notice_deps)
foreach(entry ${CWV_SHIPPED_PROGRAMS})
  string(REGEX REPLACE ":.*$" "" name ${entry})
  string(REGEX REPLACE "^.*:" "" target ${entry})
  list(APPEND notice_args ${name}=${CWV_LINK_MAP_DIR}/${target}.map)
  list(APPEND notice_deps ${target})
endforeach()
add_custom_command(OUTPUT ${CWV_DIST_DIR}/THIRD-PARTY-NOTICES.txt
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CWV_DIST_DIR}
  COMMAND ${Python3_EXECUTABLE} ${notices_script} write ${CWV_DEPS_PREFIX} ${CWV_DIST_DIR}/THIRD-PARTY-NOTICES.txt
    ${notices_title} ${notice_args}
  DEPENDS ${notice_deps} ${notices_inputs}
  COMMENT "Writing THIRD-PARTY-NOTICES.txt from the link maps"
  VERBATIM)
add_custom_target(third_party_notices ALL DEPENDS ${CWV_DIST_DIR}/THIRD-PARTY-NOTICES.txt)
