# zlib with minizip, expat and libxlsxwriter from Debian's source packages,
# built by scripts/spreadsheet-libs.sh as static libraries for one target and
# imported as ZLIB::ZLIB, minizip::minizip, EXPAT::EXPAT and
# xlsxwriter::xlsxwriter (the names CMake's own FindZLIB and FindEXPAT give,
# so code links the same names in every build tree).
#
#   include(${PRICECALC_SOURCE_DIR}/cmake/SpreadsheetLibraries.cmake)
#   pricecalc_spreadsheet_libraries(mingw|wasm|native
#     SOURCES   folder scripts/setup.sh filled (.cache/debian-source)
#     [TOOLCHAIN windows/toolchain-mingw.cmake]    mingw only
#     [BINARY_DIR folder]                          default: <build>/spreadsheet-libs)
#
# The libraries are built once, at configure time, without the network.
set(PRICECALC_SPREADSHEET_LIBS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/../scripts/spreadsheet-libs.sh)

function(pricecalc_spreadsheet_libraries target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SOURCES;TOOLCHAIN;BINARY_DIR" "")
  if(NOT arg_SOURCES)
    message(FATAL_ERROR "pricecalc_spreadsheet_libraries: SOURCES is required")
  endif()
  if(NOT arg_BINARY_DIR)
    set(arg_BINARY_DIR ${PROJECT_BINARY_DIR}/spreadsheet-libs)
  endif()
  execute_process(
    COMMAND bash ${PRICECALC_SPREADSHEET_LIBS_SCRIPT} build ${arg_SOURCES} ${arg_BINARY_DIR} ${target} ${arg_TOOLCHAIN}
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "zlib, expat and libxlsxwriter for ${target} could not be built (run scripts/setup.sh first)")
  endif()

  set(prefix ${arg_BINARY_DIR}/install)
  add_library(ZLIB::ZLIB STATIC IMPORTED GLOBAL)
  set_target_properties(ZLIB::ZLIB PROPERTIES
    IMPORTED_LOCATION ${prefix}/lib/libz.a
    INTERFACE_INCLUDE_DIRECTORIES ${prefix}/include)
  # Headers as <minizip/unzip.h>, as Debian's libminizip-dev installs them.
  add_library(minizip::minizip STATIC IMPORTED GLOBAL)
  set_target_properties(minizip::minizip PROPERTIES
    IMPORTED_LOCATION ${prefix}/lib/libminizip.a
    INTERFACE_INCLUDE_DIRECTORIES ${prefix}/include
    INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
  # Without XML_STATIC, expat's header declares its functions as DLL imports
  # on Windows.
  add_library(EXPAT::EXPAT STATIC IMPORTED GLOBAL)
  set_target_properties(EXPAT::EXPAT PROPERTIES
    IMPORTED_LOCATION ${prefix}/lib/libexpat.a
    INTERFACE_INCLUDE_DIRECTORIES ${prefix}/include
    INTERFACE_COMPILE_DEFINITIONS XML_STATIC)
  add_library(xlsxwriter::xlsxwriter STATIC IMPORTED GLOBAL)
  set_target_properties(xlsxwriter::xlsxwriter PROPERTIES
    IMPORTED_LOCATION ${prefix}/lib/libxlsxwriter.a
    INTERFACE_INCLUDE_DIRECTORIES ${prefix}/include
    INTERFACE_LINK_LIBRARIES "minizip::minizip;ZLIB::ZLIB")
endfunction()
