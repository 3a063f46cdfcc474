# The headers' folder after install: one include root for the module and the platform libraries.
set(VDV_INSTALL_INCLUDE_ROOT ${CMAKE_INSTALL_INCLUDEDIR}/vodiduvor)

# vdv_versioned_library(TARGET FILE_NAME): a shared library of the project, installed as
# libFILE_NAME.so.MAJOR -> .so.MAJOR.MINOR.PATCH, finding the project's other libraries beside it.
function(vdv_versioned_library target file_name)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${file_name}
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    INSTALL_RPATH "$ORIGIN")
endfunction()

# vdv_platform_library(NAME SOURCES...): a platform stand-in, shared, headers under platform/.
# Its file is named libvodiduvor-NAME.so (without underscores), so that it says whose it is.
function(vdv_platform_library name)
  add_library(${name} SHARED ${ARGN})
  add_library(VODiduvor::${name} ALIAS ${name})
  string(REPLACE "_" "" file_name "vodiduvor-${name}")
  vdv_versioned_library(${name} ${file_name})
  target_include_directories(${name} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/platform> $<INSTALL_INTERFACE:${VDV_INSTALL_INCLUDE_ROOT}>)
  target_compile_features(${name} INTERFACE cxx_std_17)
endfunction()

# vdv_no_include_circle(TARGET FOLDER PREFIX): building TARGET first checks that the units of
# FOLDER (a header with its sources) include each other in no circle, so that each can be read,
# tested and replaced (a platform's file of it) on its own (cmake/CheckIncludeCycles.cmake).
function(vdv_no_include_circle target folder prefix)
  file(GLOB files CONFIGURE_DEPENDS ${folder}/*.h ${folder}/*.cpp)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}-no-include-circle.checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${folder} -DPREFIX=${prefix} -P ${PROJECT_SOURCE_DIR}/cmake/CheckIncludeCycles.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/CheckIncludeCycles.cmake
    COMMENT "Checking that the files of ${prefix}/ include each other in no circle"
    VERBATIM)
  add_custom_target(${target}_no_include_circle DEPENDS ${stamp})
  add_dependencies(${target} ${target}_no_include_circle)
endfunction()
