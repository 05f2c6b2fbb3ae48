# Configures the small tree in windows-edition/ with and without the Windows
# libraries' source packages, with mingw-w64 found, and checks the choice:
#   cmake -DPRICECALC_SOURCE_DIR=... -DWORK_DIR=... -P windows-edition-choice.cmake
set(tree ${CMAKE_CURRENT_LIST_DIR}/windows-edition)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/no-sources ${WORK_DIR}/sources)
include(${PRICECALC_SOURCE_DIR}/windows/EditionChoice.cmake)
foreach(package IN LISTS PRICECALC_WINDOWS_SOURCE_PACKAGES)
  file(TOUCH ${WORK_DIR}/sources/${package}_1.0-1.dsc)
endforeach()

set(case_count 0)
# expect: the edition chosen (ON/OFF) or FAIL; lines: how many output lines
# name scripts/setup.sh.
function(expect_choice sources choice expect lines)
  math(EXPR index "${case_count} + 1")
  set(case_count ${index} PARENT_SCOPE)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${tree} -B ${WORK_DIR}/tree-${index}
            -DPRICECALC_SOURCE_DIR=${PRICECALC_SOURCE_DIR} -DPRICECALC_DEB_SOURCES=${WORK_DIR}/${sources}
            -DPRICECALC_MINGW_CXX=/usr/bin/true -DPRICECALC_WINDOWS=${choice}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(case "with ${sources}, PRICECALC_WINDOWS=${choice}")
  string(REGEX MATCHALL "[^\n]*scripts/setup\\.sh[^\n]*" advice "${output}")
  list(LENGTH advice advice_lines)
  if(NOT advice_lines EQUAL lines)
    message(FATAL_ERROR "${case}: ${advice_lines} lines name scripts/setup.sh, expected ${lines}:\n${output}")
  endif()
  if(expect STREQUAL "FAIL")
    if(result EQUAL 0)
      message(FATAL_ERROR "${case}: configuring succeeded, expected it to stop:\n${output}")
    endif()
  elseif(NOT result EQUAL 0 OR NOT output MATCHES "windows edition: ${expect}\n")
    message(FATAL_ERROR "${case}: expected the edition ${expect}:\n${output}")
  endif()
  # CMake wraps a FATAL_ERROR's text, so the names are looked for in all of it.
  if(advice_lines)
    foreach(package IN LISTS PRICECALC_WINDOWS_SOURCE_PACKAGES)
      if(NOT output MATCHES "${package}")
        message(FATAL_ERROR "${case}: the advice does not name the missing package ${package}:\n${output}")
      endif()
    endforeach()
  endif()
endfunction()

expect_choice(sources AUTO ON 0)
expect_choice(no-sources AUTO OFF 1)
expect_choice(no-sources OFF OFF 0)
expect_choice(sources ON ON 0)
expect_choice(no-sources ON FAIL 1)
