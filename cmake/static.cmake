# Book executables and octavo need nothing at run time but the Linux kernel: both are
# linked statically (the C and C++ libraries, libgcc, libtinfo), and the reader that
# octavo writes into every book is stripped. The build keeps the reader with its debug
# information as bin/octavo-reader; each stripped copy names it (.gnu_debuglink), so a
# debugger finds the symbols of a book in bin/ by itself.
#
# The sanitizer builds stay dynamic and unstripped: their run time cannot be linked
# statically, and their reports want the symbols.
include(CMakeDependentOption)
cmake_dependent_option(OCTAVO_STATIC "Link octavo and the book executables statically, books stripped"
                       ON "NOT OCTAVO_SANITIZE" OFF)

# A static program takes terminfo from the archive; the shared library's pkg-config
# entry names libtinfo.so.
if(OCTAVO_STATIC)
  find_library(OCTAVO_TINFO_ARCHIVE NAMES libtinfo.a REQUIRED)
  set(OCTAVO_TINFO_LIBRARY ${OCTAVO_TINFO_ARCHIVE})
endif()

function(octavo_link_static target)
  if(OCTAVO_STATIC)
    target_link_options(${target} PRIVATE -static -Wl,--gc-sections)
  endif()
endfunction()

# The reader program octavo carries: OCTAVO_EMBEDDED_READER, made by the target
# octavo-embedded-reader.
function(octavo_embedded_reader)
  if(OCTAVO_STATIC)
    set(image ${CMAKE_BINARY_DIR}/embedded/octavo-reader)
    add_custom_command(
      OUTPUT ${image}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/embedded
      COMMAND ${CMAKE_OBJCOPY} --strip-all --remove-section=.comment --add-gnu-debuglink=$<TARGET_FILE:octavo-reader>
              $<TARGET_FILE:octavo-reader> ${image}
      DEPENDS octavo-reader
      COMMENT "Stripping the reader that octavo carries"
      VERBATIM)
    add_custom_target(octavo-embedded-reader DEPENDS ${image})
  else()
    set(image ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/octavo-reader)
    add_custom_target(octavo-embedded-reader)
  endif()
  add_dependencies(octavo-embedded-reader octavo-reader)
  set(OCTAVO_EMBEDDED_READER ${image} PARENT_SCOPE)
endfunction()
