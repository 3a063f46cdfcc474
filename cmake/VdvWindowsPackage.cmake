# What the Windows build hands out, each made on demand into packages/ of the build folder from the
# installed tree (cmake --install --strip into a staging folder):
#   cmake --build --preset windows --target installer
#       vodiduvor-setup-VERSION.exe: the command, the module and its catalogues for one user
#       (cmake/windows/vodiduvor.nsi, made with Debian's makensis)
#   cmake --build --preset windows --target sdk
#       vodiduvor-sdk-VERSION-win64.zip: what a Windows host of the C interface builds and ships
#       with: the DLLs and catalogues, vodiduvor.h, the import library, VODiduvor.def, the docs and
#       the example host docs/examples/windows-host.c (cmake/MakeWindowsSdk.cmake)
# (Their file names, VDV_INSTALLER_FILE and VDV_SDK_FILE, are set in cmake/VdvWindows.cmake, for the
# tests in tests/wininstall.)
# Everything the runtime and command components install.
set(VDV_WINDOWS_SHIPPED ${VDV_EXPORTED_LIBRARIES} afx_win32 vdv_mingw_runtime vodiduvor)

# vdv_windows_package(TARGET TOOL PACKAGE COMMAND ...): the target running the command where the
# tool was found, else saying which Debian package to install.
function(vdv_windows_package target tool package)
  if(${tool})
    add_custom_target(${target} ${ARGN} VERBATIM)
  else()
    add_custom_target(${target}
      COMMAND ${CMAKE_COMMAND} -E echo "${target}: ${package} is not installed: scripts/deps --windows installs it"
      COMMAND ${CMAKE_COMMAND} -E false
      VERBATIM)
  endif()
endfunction()

find_program(VDV_MAKENSIS makensis)
find_program(VDV_ZIP zip)
vdv_windows_package(installer VDV_MAKENSIS nsis
  COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DSTAGE=${PROJECT_BINARY_DIR}/installer-stage
          -DOUTPUT=${VDV_INSTALLER_FILE} -DVERSION=${PROJECT_VERSION} -DMAKENSIS=${VDV_MAKENSIS}
          -DSCRIPT=${PROJECT_SOURCE_DIR}/cmake/windows/vodiduvor.nsi
          -P ${PROJECT_SOURCE_DIR}/cmake/MakeWindowsInstaller.cmake
  COMMENT "Making ${VDV_INSTALLER_FILE}")
vdv_windows_package(sdk VDV_ZIP zip
  COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
          -DSTAGE=${PROJECT_BINARY_DIR}/sdk-stage -DOUTPUT=${VDV_SDK_FILE} -DZIP=${VDV_ZIP}
          -DNAME=vodiduvor-sdk-${PROJECT_VERSION}-win64
          -DIMPORT_LIBRARY=$<TARGET_LINKER_FILE:VODiduvor> -DMODULE_DEF=${PROJECT_BINARY_DIR}/VODiduvor.def
          -P ${PROJECT_SOURCE_DIR}/cmake/MakeWindowsSdk.cmake
  COMMENT "Making ${VDV_SDK_FILE}")
add_dependencies(installer ${VDV_WINDOWS_SHIPPED})
add_dependencies(sdk ${VDV_WINDOWS_SHIPPED})
