# The reader page for web books, built where emscripten is installed: the browser
# build (the web preset, in a folder of this build) runs as a project of its own,
# and octavo carries the page it makes. Without emscripten octavo carries no page
# and says so when asked for a web book. OCTAVO_WEB=OFF leaves the page out anyway.
find_program(OCTAVO_EMCC emcc)
set(OCTAVO_EMSCRIPTEN_TOOLCHAIN /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
if(OCTAVO_EMCC AND EXISTS ${OCTAVO_EMSCRIPTEN_TOOLCHAIN})
  set(OCTAVO_WEB_DEFAULT ON)
else()
  set(OCTAVO_WEB_DEFAULT OFF)
endif()
option(OCTAVO_WEB "Build the reader page for web books (needs emscripten)" ${OCTAVO_WEB_DEFAULT})

set(OCTAVO_WEB_PAGE_FILE "")
if(OCTAVO_WEB)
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
