# The Debian package (CPack's DEB generator): build/octavo_VERSION_amd64.deb from the
# install rules of cmake/install.cmake, with the copyright, the change log and the
# lintian overrides Debian asks for. Made by `./dev package`.
set(OCTAVO_DEB_DIR ${CMAKE_SOURCE_DIR}/cmake/deb)
# The package's maintainer, also the change log's author: a placeholder until the
# project has an address of its own (lintian refuses a host such as octavo.local).
set(OCTAVO_DEB_MAINTAINER "Octavo developers <octavo@example.org>"
    CACHE STRING "Maintainer of the Debian package: Name <address>")
set(OCTAVO_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/octavo)

configure_file(${OCTAVO_DEB_DIR}/changelog.in ${CMAKE_BINARY_DIR}/deb/changelog @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/deb/changelog.gz
  COMMAND ${OCTAVO_GZIP} -9 -n -c ${CMAKE_BINARY_DIR}/deb/changelog > ${CMAKE_BINARY_DIR}/deb/changelog.gz
  DEPENDS ${CMAKE_BINARY_DIR}/deb/changelog)
add_custom_target(deb-changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/deb/changelog.gz)

install(FILES ${OCTAVO_DEB_DIR}/copyright ${CMAKE_BINARY_DIR}/deb/changelog.gz
              ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/doc/licences.txt
        DESTINATION ${OCTAVO_DOC_DIR})
# An example manuscript to start from, and the guide and the handbook as web books
# (where this build makes the reader page) to read in a browser.
install(FILES ${CMAKE_SOURCE_DIR}/books/sampler.md DESTINATION ${OCTAVO_DOC_DIR}/examples)
if(OCTAVO_WEB_PAGE_FILE)
  install(FILES ${CMAKE_BINARY_DIR}/web/guide.html ${CMAKE_BINARY_DIR}/web/handbook.html
          DESTINATION ${OCTAVO_DOC_DIR}/html)
endif()
install(FILES ${OCTAVO_DEB_DIR}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME octavo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME octavo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${OCTAVO_DEB_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "self-contained text-mode e-books")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Octavo makes e-books that are one executable each: the book and the reader\n"
    "that shows it, in any xterm-like terminal, tmux or the Linux console, the way\n"
    "the PC text-screen readers did: contents menu, search, export to a text file,\n"
    "printing and nineteen colour schemes. A book needs nothing at run time but\n"
    "the Linux kernel.\n"
    "\n"
    "This package holds octavo, the tool that builds books from Markdown, and\n"
    "three books: the reader's guide (octavo-guide), the author's handbook\n"
    "(octavo-handbook) and a sampler (octavo-sampler).")
string(JOIN "" CPACK_DEBIAN_PACKAGE_DESCRIPTION ${CPACK_DEBIAN_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/package)
# No dependencies: the programs are static. Completion needs bash-completion; other
# documents come in through pandoc.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion, pandoc")

# Built-Using: the source packages of the static libraries the programs carry, at the
# versions this machine built with. CPack writes no such field; a script run after
# packaging adds it to the package's control file (cmake/deb/built_using.cmake).
set(OCTAVO_STATIC_LIBRARY_PACKAGES libc6-dev libstdc++-12-dev libgcc-12-dev libncurses-dev
    libcmark-gfm-dev libutf8proc-dev libyaml-cpp-dev libre2-dev)
set(OCTAVO_BUILT_USING "")
foreach(dev ${OCTAVO_STATIC_LIBRARY_PACKAGES})
  # A line for each architecture the package is installed for (libc6-dev:arm64 comes
  # with the ARM edition's terminal library): each source package is named once.
  execute_process(COMMAND dpkg-query -W "-f=\${source:Package} (= \${source:Version})\n" ${dev}
                  OUTPUT_VARIABLE lines RESULT_VARIABLE found ERROR_QUIET)
  if(NOT found EQUAL 0)
    continue()
  endif()
  string(REPLACE "\n" ";" lines "${lines}")
  foreach(built ${lines})
    if(built AND NOT built IN_LIST OCTAVO_BUILT_USING)
      list(APPEND OCTAVO_BUILT_USING "${built}")
    endif()
  endforeach()
endforeach()
list(JOIN OCTAVO_BUILT_USING ", " CPACK_OCTAVO_BUILT_USING)
set(CPACK_POST_BUILD_SCRIPTS ${OCTAVO_DEB_DIR}/built_using.cmake)
include(CPack)
