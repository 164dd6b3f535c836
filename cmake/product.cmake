# The one place that names the product: its version, the maker, the
# copyright line and the licence. CMakeLists.txt includes it for the version
# resources, the manifests, the help and the notices; scripts/release.sh
# reads it for the read-me and the zip's name:
#   cmake -P cmake/product.cmake      prints it as shell assignments
set(CWV_VERSION 9.0.0)
set(CWV_PRODUCT_NAME "Weavepacker Pro")
set(CWV_COMPANY_NAME "Velmora")
set(CWV_COPYRIGHT "Copyright (C) 2026 ${CWV_COMPANY_NAME}")
set(CWV_LICENSE "MIT License")
# A manifest's assembly version has four parts.
set(CWV_MANIFEST_VERSION "${CWV_VERSION}.0")
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  foreach(v CWV_VERSION CWV_PRODUCT_NAME CWV_COMPANY_NAME CWV_COPYRIGHT CWV_LICENSE)
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${v}='${${v}}'")
  endforeach()
endif()
