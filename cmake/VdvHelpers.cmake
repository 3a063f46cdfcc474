# The headers' folder after install: one include root for the module and the platform libraries.
set(VDV_INSTALL_INCLUDE_ROOT ${CMAKE_INSTALL_INCLUDEDIR}/vodiduvor)

# The interface version: the libraries' SONAME version and their symbols' version nodes. Before 1.0
# every minor version may change the interface, so it is MAJOR.MINOR (libVODiduvor.so.0.2); from 1.0
# on it is MAJOR alone (docs/embedding.md). The CMake package's version compatibility follows it.
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(VDV_INTERFACE_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
else()
  set(VDV_INTERFACE_VERSION ${PROJECT_VERSION_MAJOR})
endif()

# The Debian packages (cmake/VdvPackage.cmake), named as Debian names a library's package: after
# its SONAME. The libraries loaded on demand name theirs when they are missing.
set(VDV_DEB_RUNTIME libvodiduvor${VDV_INTERFACE_VERSION})
set(VDV_DEB_WX libvodiduvor-afxwx${VDV_INTERFACE_VERSION})
set(VDV_DEB_POSTGRESQL libvodiduvor-ostrelpq${VDV_INTERFACE_VERSION})
set(VDV_DEB_DEV libvodiduvor-dev)
set(VDV_DEB_COMMAND vodiduvor)
set(VDV_DEB_PYTHON python3-vodiduvor)
# The packages' maintainer, in the control files and the changelog. The reserved domain .invalid
# says that there is no address yet; a distribution sets its own.
set(VDV_PACKAGE_CONTACT "VODiduvor developers <vodiduvor@vodiduvor.invalid>" CACHE STRING
  "Maintainer of the Debian packages: NAME <ADDRESS>")

# vdv_versioned_library(TARGET FILE_NAME): a shared library of the project, installed as
# libFILE_NAME.so.INTERFACE (the SONAME) -> .so.MAJOR.MINOR.PATCH, finding the project's other libraries beside it.
function(vdv_versioned_library target file_name)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${file_name}
    VERSION ${PROJECT_VERSION}
    SOVERSION ${VDV_INTERFACE_VERSION}
    INSTALL_RPATH "$ORIGIN")
  if(WIN32)
    # VODiduvor.dll, vodiduvor-afx.dll, ...; the import libraries keep MinGW's lib prefix.
    set_target_properties(${target} PROPERTIES PREFIX "")
  endif()
  # Every symbol a library uses is found when it is linked, also in a library loaded with dlopen,
  # whose missing symbol would otherwise show only when it is loaded. (A sanitized build leaves
  # the sanitizers' symbols to the program.)
  if(NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    target_link_options(${target} PRIVATE "LINKER:--no-undefined")
  endif()
endfunction()

# vdv_platform_library(NAME SOURCES...): a platform stand-in, shared, headers under platform/.
# Its file is named libvodiduvor-NAME.so (without underscores), so that it says whose it is. Its
# symbols carry the version node VODIDUVOR_NAME_INTERFACE (a version script written into the build
# folder); what no other library or program needs is local: the standard library's template
# instances, and the patterns of the target's property VDV_HIDDEN_SYMBOLS (demangled globs, as
# extern "C++" takes them: `?` stands for the blank in "void std::…").
function(vdv_platform_library name)
  add_library(${name} SHARED ${ARGN})
  add_library(VODiduvor::${name} ALIAS ${name})
  string(REPLACE "_" "" file_name "vodiduvor-${name}")
  vdv_versioned_library(${name} ${file_name})
  target_include_directories(${name} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/platform> $<INSTALL_INTERFACE:${VDV_INSTALL_INCLUDE_ROOT}>)
  target_compile_features(${name} INTERFACE cxx_std_17)

  string(TOUPPER "${file_name}" node)
  string(REPLACE "-" "_" node "${node}")
  set(hidden "$<TARGET_PROPERTY:${name},VDV_HIDDEN_SYMBOLS>")
  set(map ${PROJECT_BINARY_DIR}/version-scripts/${name}.map)
  file(GENERATE OUTPUT ${map} CONTENT
"/* Written by the build (cmake/VdvHelpers.cmake, vdv_platform_library). */
${node}_${VDV_INTERFACE_VERSION} {
  global: *;
  local:
    extern \"C++\" {
      std::*;
      void?std::*;
      bool?std::*;
      guard?variable?for?std::*;
      typeinfo?for?std::*;
      typeinfo?name?for?std::*;
      vtable?for?std::*;
      __gnu_cxx::*;
      void?__gnu_cxx::*;$<$<BOOL:${hidden}>:
      $<JOIN:${hidden},;
      >;>
    };
};
")
  # A Windows DLL has no version nodes; MinGW exports its symbols (cmake/VdvWindows.cmake).
  if(NOT WIN32)
    target_link_options(${name} PRIVATE "LINKER:--version-script=${map}")
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${map})
  endif()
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
