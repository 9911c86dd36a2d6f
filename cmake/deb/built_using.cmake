# Run by CPack after it has made the package: adds the Built-Using field (the source
# packages of the static libraries, CPACK_OCTAVO_BUILT_USING) to its control file.
if(NOT CPACK_OCTAVO_BUILT_USING)
  return()
endif()
foreach(deb ${CPACK_PACKAGE_FILES})
  set(tree ${deb}.tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND dpkg-deb -R ${deb} ${tree} COMMAND_ERROR_IS_FATAL ANY)
  # The field joins the control file's one paragraph: no blank line before it.
  file(READ ${tree}/DEBIAN/control control)
  string(REGEX REPLACE "[\n]+$" "" control "${control}")
  file(WRITE ${tree}/DEBIAN/control "${control}\nBuilt-Using: ${CPACK_OCTAVO_BUILT_USING}\n")
  execute_process(COMMAND dpkg-deb --root-owner-group -Zxz -b ${tree} ${deb}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${tree})
endforeach()
