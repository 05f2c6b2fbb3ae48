# The Windows edition in a build tree of its own, cross-compiled with
# mingw-w64 (the tree's root is windows/CMakeLists.txt); included by the
# top-level project when the compiler is found.
include(ExternalProject)

# The libraries it builds come from Debian's source packages, which
# scripts/setup.sh downloads; without them the edition is left out, not the
# whole configuration failed.
set(windows_deb_sources ${PROJECT_SOURCE_DIR}/.cache/debian-source)
file(GLOB windows_libjpeg_source ${windows_deb_sources}/libjpeg-turbo_*.dsc)
execute_process(COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/spreadsheet-libs.sh check ${windows_deb_sources}
                RESULT_VARIABLE windows_spreadsheet_sources OUTPUT_QUIET ERROR_QUIET)
if(NOT windows_libjpeg_source OR NOT windows_spreadsheet_sources EQUAL 0)
  message(STATUS "Windows edition skipped: Debian's source packages are missing from .cache/debian-source; run scripts/setup.sh")
  set(PRICECALC_WINDOWS OFF)
  return()
endif()

set(WINDOWS_BINARY_DIR ${PROJECT_BINARY_DIR}/windows)
ExternalProject_Add(pricecalc_windows
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/windows
  BINARY_DIR ${WINDOWS_BINARY_DIR}
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/windows/toolchain-mingw.cmake
             -DCMAKE_BUILD_TYPE=Release
             -DPRICECALC_SOURCE_DIR=${PROJECT_SOURCE_DIR}
             -DPRICECALC_PROJECT_VERSION=${PROJECT_VERSION}
             -DPRICECALC_CONTACT_EMAIL=${PRICECALC_CONTACT_EMAIL}
             -DPRICECALC_CONTACT_WEBSITE=${PRICECALC_CONTACT_WEBSITE}
             -DPRICECALC_WERROR=${PRICECALC_WERROR}
             -DBUILD_TESTING=${BUILD_TESTING}
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${WINDOWS_BINARY_DIR} --parallel 2
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  USES_TERMINAL_BUILD ON)
