# Whether the top-level build makes the Windows edition. PRICECALC_WINDOWS is
# ON, OFF or AUTO; AUTO (the default) builds it when mingw-w64 is found and
# every library it links has its Debian source package at hand, so that a
# checkout without them still configures and builds everything else.

# The Debian source packages the Windows build tree compiles; scripts/setup.sh
# downloads them into PRICECALC_DEB_SOURCES.
set(PRICECALC_WINDOWS_SOURCE_PACKAGES libjpeg-turbo zlib expat libxlsxwriter)

set(PRICECALC_DEB_SOURCES ${PROJECT_SOURCE_DIR}/.cache/debian-source CACHE PATH
    "Where scripts/setup.sh puts Debian's source packages")
set(PRICECALC_WINDOWS AUTO CACHE STRING
    "Build the Windows edition: ON, OFF or AUTO (when mingw-w64 and its libraries' sources are at hand)")
set_property(CACHE PRICECALC_WINDOWS PROPERTY STRINGS AUTO ON OFF)

# Sets PRICECALC_WINDOWS in the caller's scope to ON or OFF.
function(pricecalc_choose_windows_edition)
  set(missing "")
  foreach(package IN LISTS PRICECALC_WINDOWS_SOURCE_PACKAGES)
    file(GLOB found "${PRICECALC_DEB_SOURCES}/${package}_*.dsc")
    if(NOT found)
      list(APPEND missing ${package})
    endif()
  endforeach()
  list(JOIN missing ", " missing_text)
  set(advice "the Windows edition is not built: the sources of ${missing_text} are missing (run scripts/setup.sh, then configure again)")

  set(choice ${PRICECALC_WINDOWS})
  if(choice STREQUAL "AUTO")
    if(PRICECALC_MINGW_CXX AND NOT PRICECALC_CORE_ONLY AND NOT PRICECALC_SANITIZE)
      if(missing)
        message(NOTICE "pricecalc: ${advice}")
        set(choice OFF)
      else()
        set(choice ON)
      endif()
    else()
      set(choice OFF)
    endif()
  elseif(choice)
    if(missing)
      message(FATAL_ERROR "pricecalc: -DPRICECALC_WINDOWS=ON, but ${advice}")
    endif()
    set(choice ON)
  else()
    set(choice OFF)
  endif()
  set(PRICECALC_WINDOWS ${choice} PARENT_SCOPE)
endfunction()
