# What the hosts need beyond the C++ library: terminfo (libtinfo) for the terminal
# host; for the tests, a terminal emulator library (libvterm) that reads back what
# the terminal host draws, and the pseudo-terminal functions.
find_package(PkgConfig REQUIRED)
# Only the library: its compile flags (_XOPEN_SOURCE) would narrow what every file sees.
pkg_check_modules(TINFO REQUIRED tinfo)
if(NOT OCTAVO_TINFO_LIBRARY)
  set(OCTAVO_TINFO_LIBRARY ${TINFO_LINK_LIBRARIES})
endif()
target_link_libraries(octavo_hosts PUBLIC ${OCTAVO_TINFO_LIBRARY})

pkg_check_modules(VTERM REQUIRED vterm)
add_library(octavo_terminal_testing INTERFACE)
target_include_directories(octavo_terminal_testing INTERFACE ${VTERM_INCLUDE_DIRS})
target_link_libraries(octavo_terminal_testing INTERFACE ${VTERM_LINK_LIBRARIES} util)

# The test program is defined later (tests/); link it once this directory is read.
function(octavo_link_terminal_tests)
  if(TARGET octavo_tests)
    target_link_libraries(octavo_tests PRIVATE octavo_terminal_testing)
  endif()
endfunction()
cmake_language(DEFER CALL octavo_link_terminal_tests)
