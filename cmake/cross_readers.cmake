# The readers octavo carries for other systems than the one it is built for, each
# built where its cross compiler is installed: a build of this project of its own
# (its preset, in a folder of this build), as the reader page is made
# (cmake/web_page.cmake). Without the compiler octavo carries no reader for that
# system, and says so when asked for such a book (and in `octavo --version`).
# OCTAVO_CROSS_READERS=OFF leaves them all out.
#
# An edition is a row: its name (as --for takes it), the preset that builds it, the
# compiler it needs and the Debian package that has it, the reader the build makes,
# the suffix a book's file name takes, and a library archive it needs besides the
# compiler's with its package ("-" for none). The ARM reader takes the terminal
# library from the arm64 side of a multiarch machine.
set(OCTAVO_CROSS_EDITIONS
    "windows-x86_64|windows|x86_64-w64-mingw32-g++-posix|g++-mingw-w64-x86-64-posix|bin/octavo-reader.exe|.exe|-|-"
    "linux-arm64|linux-arm64|aarch64-linux-gnu-g++|g++-aarch64-linux-gnu|embedded/octavo-reader||/usr/lib/aarch64-linux-gnu/libtinfo.a|libncurses-dev:arm64")
option(OCTAVO_CROSS_READERS "Build the readers for other systems where their compilers are installed" ON)

# The native edition: the reader of this build.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
  set(OCTAVO_NATIVE_EDITION linux-arm64)
else()
  set(OCTAVO_NATIVE_EDITION linux-x86_64)
endif()

# OCTAVO_CARRIED_READERS: rows "name|suffix|file" of the readers octavo carries, the
# native one first;
# OCTAVO_LEFT_OUT_READERS: rows "name|why" of those it does not.
set(OCTAVO_CARRIED_READERS "${OCTAVO_NATIVE_EDITION}||${OCTAVO_EMBEDDED_READER}")
set(OCTAVO_LEFT_OUT_READERS "")
set(OCTAVO_CROSS_READER_TARGETS "")
include(ExternalProject)
foreach(row ${OCTAVO_CROSS_EDITIONS})
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 edition)
  list(GET fields 1 preset)
  list(GET fields 2 compiler)
  list(GET fields 3 package)
  list(GET fields 4 file)
  list(GET fields 5 suffix)
  list(GET fields 6 archive)
  list(GET fields 7 archivePackage)
  if(edition STREQUAL OCTAVO_NATIVE_EDITION)
    continue()
  endif()
  string(MAKE_C_IDENTIFIER "OCTAVO_COMPILER_${edition}" found)
  find_program(${found} ${compiler})
  if(NOT OCTAVO_CROSS_READERS)
    list(APPEND OCTAVO_LEFT_OUT_READERS "${edition}|this octavo was built without the readers for other systems")
    continue()
  endif()
  if(NOT ${found})
    message(STATUS "The ${edition} reader is not built: missing ${package}")
    list(APPEND OCTAVO_LEFT_OUT_READERS "${edition}|${package} was not installed where this octavo was built")
    continue()
  endif()
  if(NOT archive STREQUAL "-" AND NOT EXISTS ${archive})
    message(STATUS "The ${edition} reader is not built: missing ${archivePackage}")
    list(APPEND OCTAVO_LEFT_OUT_READERS "${edition}|${archivePackage} was not installed where this octavo was built")
    continue()
  endif()
  set(build ${CMAKE_BINARY_DIR}/reader-${edition})
  ExternalProject_Add(octavo-reader-${edition}
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${build}
    CONFIGURE_COMMAND ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR} --preset ${preset} -B ${build}
                      -DOCTAVO_WERROR=${OCTAVO_WERROR}
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${build}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${build}/${file}
    USES_TERMINAL_BUILD ON)
  list(APPEND OCTAVO_CARRIED_READERS "${edition}|${suffix}|${build}/${file}")
  list(APPEND OCTAVO_CROSS_READER_TARGETS octavo-reader-${edition})
  set(OCTAVO_READER_FILE_${edition} ${build}/${file})
endforeach()

# The list octavo is built with (authoring/embedded_reader.cpp).
set(OCTAVO_CARRIED_READERS_FILE ${CMAKE_BINARY_DIR}/embedded/carried_readers.inc)
set(OCTAVO_CARRIED_READER_FILES "")
set(rows "")
foreach(row ${OCTAVO_CARRIED_READERS})
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 edition)
  list(GET fields 2 file)
  string(MAKE_C_IDENTIFIER "${edition}" id)
  string(APPEND rows "OCTAVO_CARRIED(${id}, \"${edition}\", \"${file}\")\n")
  list(APPEND OCTAVO_CARRIED_READER_FILES ${file})
endforeach()
foreach(row ${OCTAVO_LEFT_OUT_READERS})
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 edition)
  list(GET fields 1 why)
  string(APPEND rows "OCTAVO_LEFT_OUT(\"${edition}\", \"${why}\")\n")
endforeach()
file(CONFIGURE OUTPUT ${OCTAVO_CARRIED_READERS_FILE} CONTENT "${rows}")
