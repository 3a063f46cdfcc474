# Makes the SDK zip of the Windows build (the target sdk, cmake/VdvWindowsPackage.cmake):
#   cmake -DBUILD_DIR=… -DSOURCE_DIR=… -DSTAGE=… -DOUTPUT=….zip -DZIP=zip -DNAME=folder
#         -DIMPORT_LIBRARY=libVODiduvor.dll.a -DMODULE_DEF=VODiduvor.def -P MakeWindowsSdk.cmake
# The zip holds one folder, NAME:
#   bin/            the module's DLLs, SQLite's and the MinGW runtime (the runtime and postgresql
#                   components, stripped)
#   share/vodiduvor the catalogues, where the module finds them from bin/
#   share/doc/vodiduvor  the copyright file and the licences of the MinGW runtime
#   include/        vodiduvor.h, the C interface
#   lib/            libVODiduvor.dll.a (MinGW's import library) and VODiduvor.def (for another
#                   compiler's: lib /def:VODiduvor.def /machine:x64 /out:VODiduvor.lib)
#   docs/           the C interface's pages and docs/examples/windows-host.c
foreach(name BUILD_DIR SOURCE_DIR STAGE OUTPUT ZIP NAME IMPORT_LIBRARY MODULE_DEF)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "MakeWindowsSdk.cmake needs -D${name}=…")
  endif()
endforeach()

set(root ${STAGE}/${NAME})
file(REMOVE_RECURSE ${STAGE})
# (postgresql: the PostgreSQL engine, where the build makes one.)
foreach(component runtime postgresql)
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${root} --component ${component} --strip
    OUTPUT_QUIET RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cmake --install of the ${component} component into ${root} failed")
  endif()
endforeach()

file(COPY ${SOURCE_DIR}/entry/vodiduvor.h DESTINATION ${root}/include)
file(COPY ${IMPORT_LIBRARY} ${MODULE_DEF} DESTINATION ${root}/lib)
# The C interface's page and the pages it links to, beside each other as in the source tree;
# windows.md where the source tree has it.
foreach(page c-api.md windows.md embedding.md database.md weather-columns.md host.md scenarios.md python.md)
  if(EXISTS ${SOURCE_DIR}/docs/${page})
    file(COPY ${SOURCE_DIR}/docs/${page} DESTINATION ${root}/docs)
  elseif(NOT page STREQUAL "windows.md")
    message(FATAL_ERROR "docs/${page} is missing")
  endif()
endforeach()
file(COPY ${SOURCE_DIR}/docs/examples/windows-host.c DESTINATION ${root}/docs/examples)
file(COPY ${SOURCE_DIR}/cmake/windows/SDK-README.txt DESTINATION ${root})

get_filename_component(folder ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
file(REMOVE ${OUTPUT})
# -X: no Unix owners or extra time stamps in the zip, which Windows' own unpacker does not use.
execute_process(COMMAND ${ZIP} -q -r -X ${OUTPUT} ${NAME} WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "zip could not make ${OUTPUT}")
endif()
message(STATUS "Made ${OUTPUT}")
