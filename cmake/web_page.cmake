# The reader page for web books, built where emscripten is installed: the browser
# build (the web preset, in a folder of this build) runs as a project of its own,
# and octavo carries the page it makes. Without emscripten octavo carries no page
# and says so when asked for a web book. OCTAVO_WEB is AUTO (the default: built where
# all it needs is installed, looked at again at every configure, so that installing
# emscripten after a first configure brings the page in), ON (what is missing is an
# error) or OFF (left out).
# The page needs, besides emscripten, the PC font (fonts-pc) and fontTools to read it,
# and node's acorn for emscripten itself (./dev test installs them all); with any of
# them missing the build goes on without the page and says what is missing.
find_program(OCTAVO_EMCC emcc)
set(OCTAVO_WEB_NEEDS "")
if(NOT OCTAVO_EMCC OR NOT EXISTS /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
  list(APPEND OCTAVO_WEB_NEEDS emscripten)
endif()
if(NOT EXISTS /usr/share/fonts/pc/Px_IBM_VGA9.ttf)
  list(APPEND OCTAVO_WEB_NEEDS fonts-pc)
endif()
if(NOT EXISTS /usr/share/nodejs/acorn AND NOT EXISTS /usr/lib/nodejs/acorn)
  list(APPEND OCTAVO_WEB_NEEDS node-acorn)
endif()
execute_process(COMMAND /usr/bin/python3 -c "import fontTools" RESULT_VARIABLE OCTAVO_FONTTOOLS
                OUTPUT_QUIET ERROR_QUIET)
if(NOT OCTAVO_FONTTOOLS EQUAL 0)
  list(APPEND OCTAVO_WEB_NEEDS python3-fonttools)
endif()
list(JOIN OCTAVO_WEB_NEEDS ", " OCTAVO_WEB_MISSING)

# A cache from before AUTO held the default found then as a boolean: it is AUTO now.
get_property(OCTAVO_WEB_TYPE CACHE OCTAVO_WEB PROPERTY TYPE)
if(OCTAVO_WEB_TYPE STREQUAL "BOOL")
  unset(OCTAVO_WEB CACHE)
endif()
set(OCTAVO_WEB AUTO CACHE STRING
    "Build the reader page for web books: AUTO (where emscripten and the rest are installed), ON or OFF")
set_property(CACHE OCTAVO_WEB PROPERTY STRINGS AUTO ON OFF)
if(OCTAVO_WEB STREQUAL "AUTO")
  if(OCTAVO_WEB_NEEDS)
    set(OCTAVO_WEB_BUILT OFF)
    message(STATUS "The reader page for web books is not built: missing ${OCTAVO_WEB_MISSING}")
  else()
    set(OCTAVO_WEB_BUILT ON)
  endif()
elseif(OCTAVO_WEB)
  if(OCTAVO_WEB_NEEDS)
    message(FATAL_ERROR "OCTAVO_WEB=ON, but the reader page needs ${OCTAVO_WEB_MISSING}")
  endif()
  set(OCTAVO_WEB_BUILT ON)
else()
  set(OCTAVO_WEB_BUILT OFF)
  set(OCTAVO_WEB_MISSING "OCTAVO_WEB=${OCTAVO_WEB}")
endif()

set(OCTAVO_WEB_PAGE_FILE "")
if(OCTAVO_WEB_BUILT)
  include(ExternalProject)
  set(OCTAVO_WEB_BUILD ${CMAKE_BINARY_DIR}/reader-page)
  set(OCTAVO_WEB_PAGE_FILE ${OCTAVO_WEB_BUILD}/reader-page.html)
  ExternalProject_Add(octavo-reader-page
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${OCTAVO_WEB_BUILD}
    CONFIGURE_COMMAND ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR} --preset web -B ${OCTAVO_WEB_BUILD}
                      -DOCTAVO_WERROR=${OCTAVO_WERROR}
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${OCTAVO_WEB_BUILD}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${OCTAVO_WEB_PAGE_FILE}
    USES_TERMINAL_BUILD ON)
endif()
