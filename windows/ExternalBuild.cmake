# The Windows edition in a build tree of its own, cross-compiled with
# mingw-w64 (the tree's root is windows/CMakeLists.txt); included by the
# top-level project when the compiler is found.
include(ExternalProject)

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
