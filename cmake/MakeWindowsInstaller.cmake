# Makes the Windows installer (the target installer, cmake/VdvWindowsPackage.cmake):
#   cmake -DBUILD_DIR=… -DSTAGE=… -DOUTPUT=….exe -DVERSION=… -DMAKENSIS=makensis
#         -DSCRIPT=cmake/windows/vodiduvor.nsi -P MakeWindowsInstaller.cmake
# It installs the runtime, postgresql and command components (stripped) into STAGE/files, writes the lists of
# the files the installer puts into $INSTDIR and the uninstaller takes away again (STAGE/*.nsh,
# included by the script), and runs makensis. The uninstaller removes those files alone, so that
# whatever else the user keeps in the folder stays, and never touches the user's database
# (%LOCALAPPDATA%\vodiduvor).
foreach(name BUILD_DIR STAGE OUTPUT VERSION MAKENSIS SCRIPT)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "MakeWindowsInstaller.cmake needs -D${name}=…")
  endif()
endforeach()

set(files ${STAGE}/files)
file(REMOVE_RECURSE ${STAGE})
# (postgresql: the PostgreSQL engine, where the build makes one.)
foreach(component runtime postgresql command)
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${files} --component ${component} --strip
    OUTPUT_QUIET RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cmake --install of the ${component} component into ${files} failed")
  endif()
endforeach()

# A text for an NSIS string in double quotes: $ and " escaped ($$, $\").
function(nsis_escaped text out)
  string(REPLACE "$" "$$" text "${text}")
  string(REPLACE "\"" "$\\\"" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
# A folder or file of the staging folder as a path under $INSTDIR.
function(nsis_installed relative out)
  string(REPLACE "/" "\\" relative "${relative}")
  nsis_escaped("${relative}" relative)
  if(relative STREQUAL "")
    set(${out} "\"$INSTDIR\"" PARENT_SCOPE)
  else()
    set(${out} "\"$INSTDIR\\${relative}\"" PARENT_SCOPE)
  endif()
endfunction()

file(GLOB_RECURSE shipped LIST_DIRECTORIES false RELATIVE ${files} ${files}/*)
list(SORT shipped)
set(install_lines "")
set(uninstall_lines "")
set(folders "")
set(current "<none>")
foreach(file IN LISTS shipped)
  get_filename_component(folder "${file}" DIRECTORY)
  if(NOT folder STREQUAL current)
    nsis_installed("${folder}" out_path)
    string(APPEND install_lines "SetOutPath ${out_path}\n")
    set(current "${folder}")
  endif()
  nsis_escaped("${files}/${file}" source)
  nsis_installed("${file}" target)
  string(APPEND install_lines "File \"${source}\"\n")
  string(APPEND uninstall_lines "Delete ${target}\n")
  # Every folder above the file, to remove once empty.
  while(NOT folder STREQUAL "")
    list(APPEND folders "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()
# The deepest folders first.
list(REMOVE_DUPLICATES folders)
list(SORT folders ORDER DESCENDING)
foreach(folder IN LISTS folders)
  nsis_installed("${folder}" target)
  string(APPEND uninstall_lines "RMDir ${target}\n")
endforeach()
file(WRITE ${STAGE}/install-files.nsh "${install_lines}")
file(WRITE ${STAGE}/uninstall-files.nsh "${uninstall_lines}")

get_filename_component(folder ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
file(REMOVE ${OUTPUT})
execute_process(COMMAND ${MAKENSIS} -V2 -INPUTCHARSET UTF8
    -DVERSION=${VERSION} -DOUTFILE=${OUTPUT}
    -DINSTALL_FILES=${STAGE}/install-files.nsh -DUNINSTALL_FILES=${STAGE}/uninstall-files.nsh
    ${SCRIPT}
  RESULT_VARIABLE failed)
if(failed OR NOT EXISTS ${OUTPUT})
  message(FATAL_ERROR "makensis could not make ${OUTPUT}")
endif()
message(STATUS "Made ${OUTPUT}")
