# What `cmake --install` puts under its prefix, and what the Debian package holds:
# octavo, the delivered books under names of their own (octavo-guide, ...), the man
# pages (written in scdoc, doc/*.scd, built by the normal build), shell completion,
# and the copyright and change log.
include(GNUInstallDirs)

find_program(OCTAVO_SCDOC scdoc REQUIRED)
find_program(OCTAVO_GZIP gzip REQUIRED)

# doc/NAME.SECTION.scd becomes doc/NAME.SECTION and, for installing, NAME.SECTION.gz.
set(OCTAVO_MAN_PAGES)
foreach(page octavo.1 octavo-book.1)
  set(source ${CMAKE_SOURCE_DIR}/doc/${page}.scd)
  set(man ${CMAKE_BINARY_DIR}/doc/${page})
  add_custom_command(
    OUTPUT ${man} ${man}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
    COMMAND ${OCTAVO_SCDOC} < ${source} > ${man}
    COMMAND ${OCTAVO_GZIP} -9 -n -c ${man} > ${man}.gz
    DEPENDS ${source}
    COMMENT "Man page ${page}")
  list(APPEND OCTAVO_MAN_PAGES ${man})
  install(FILES ${man}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
add_custom_target(man-pages ALL DEPENDS ${OCTAVO_MAN_PAGES})

# The books, each under its own name, its page the one for reading a book.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/doc)
install(TARGETS octavo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(book guide handbook sampler)
  install(PROGRAMS ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${book} DESTINATION ${CMAKE_INSTALL_BINDIR}
          RENAME octavo-${book})
  file(CREATE_LINK octavo-book.1.gz ${CMAKE_BINARY_DIR}/doc/octavo-${book}.1.gz SYMBOLIC)
  install(FILES ${CMAKE_BINARY_DIR}/doc/octavo-${book}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

install(FILES ${CMAKE_SOURCE_DIR}/doc/completion/octavo.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME octavo)
# zsh looks in share/zsh/vendor-completions under /usr (the package) and in
# share/zsh/site-functions under any other prefix; the prefix is known when installing.
set(OCTAVO_ZSH_COMPLETION ${CMAKE_SOURCE_DIR}/doc/completion/_octavo)
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(zsh_dir vendor-completions)
  else()
    set(zsh_dir site-functions)
  endif()
  file(INSTALL \"${OCTAVO_ZSH_COMPLETION}\"
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/zsh/\${zsh_dir}\")
")
