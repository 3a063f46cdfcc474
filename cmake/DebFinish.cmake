# Run by CPack after it made the Debian packages (CPACK_POST_BUILD_SCRIPTS, cmake/VdvPackage.cmake),
# for what its DEB generator does not write:
#   - the Multi-Arch field, from CPACK_VDV_MULTI_ARCH ("PACKAGE=same" or "PACKAGE=foreign");
#   - the ldconfig trigger (DEBIAN/triggers: activate-noawait ldconfig) of a package with shared
#     libraries, in place of the postinst and postrm that CPack writes to call ldconfig, which
#     Debian's packages leave to the trigger.
# Each package is unpacked with dpkg-deb, changed and packed again, owned by root as CPack packs it.
find_program(VDV_DPKG_DEB dpkg-deb REQUIRED)

foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  execute_process(COMMAND ${VDV_DPKG_DEB} -f ${deb} Package
    OUTPUT_VARIABLE package OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(work ${CPACK_TOPLEVEL_DIRECTORY}/vdv-finish/${package})
  file(REMOVE_RECURSE ${work})
  file(MAKE_DIRECTORY ${work})
  execute_process(COMMAND ${VDV_DPKG_DEB} -R ${deb} ${work} COMMAND_ERROR_IS_FATAL ANY)

  file(READ ${work}/DEBIAN/control control)
  foreach(entry IN LISTS CPACK_VDV_MULTI_ARCH)
    if(entry MATCHES "^${package}=(.+)$")
      set(multi_arch ${CMAKE_MATCH_1})
      if(NOT control MATCHES "(^|\n)Multi-Arch:")
        string(REGEX REPLACE "(^|\n)(Architecture: [^\n]*\n)" "\\1\\2Multi-Arch: ${multi_arch}\n" control "${control}")
      endif()
    endif()
  endforeach()
  file(WRITE ${work}/DEBIAN/control "${control}")

  # CPack's scripts do nothing but call ldconfig; anything else in them is kept, and so are they.
  set(ldconfig_only TRUE)
  set(scripts "")
  foreach(script postinst postrm)
    if(EXISTS ${work}/DEBIAN/${script})
      file(READ ${work}/DEBIAN/${script} text)
      string(REGEX REPLACE "#![^\n]*\n|set -e|if \\[ \"\\$1\" = \"[a-z]+\" \\]; then|ldconfig|fi|[ \t\n]" "" rest "${text}")
      if(rest STREQUAL "")
        list(APPEND scripts ${work}/DEBIAN/${script})
      else()
        set(ldconfig_only FALSE)
      endif()
    endif()
  endforeach()
  if(scripts AND ldconfig_only)
    file(REMOVE ${scripts})
    file(WRITE ${work}/DEBIAN/triggers "activate-noawait ldconfig\n")
    file(CHMOD ${work}/DEBIAN/triggers PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()

  file(REMOVE ${deb})
  execute_process(COMMAND ${VDV_DPKG_DEB} --root-owner-group -Zxz --build ${work} ${deb}
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${work})
endforeach()
