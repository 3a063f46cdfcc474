# Install rules: the module with the platform libraries it needs, their headers under one include
# root, the window backend and the PostgreSQL engine that the module loads on demand, the command,
# the catalogue data and the documentation; a CMake package (find_package(VODiduvor)) and a
# pkg-config file (vodiduvor).
#
# Components, one Debian package each (cmake/VdvPackage.cmake): runtime (the libraries and the
# catalogues the module fills a new database with), wx (the window backend), postgresql (the
# PostgreSQL engine), dev (the headers, the link names, the CMake package and the pkg-config file),
# command (vodiduvor, its manual page, completion and documentation). Each has its documentation
# folder share/doc/PACKAGE, with the copyright file and the changelog.
include(CMakePackageConfigHelpers)

set(VDV_INSTALL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/VODiduvor)
# The libraries a host links, through VODiduvor::VODiduvor or vodiduvor.pc, and the scripted user
# (VODiduvor::uidriver) for hosts that drive the dialogs without a display.
set(VDV_EXPORTED_LIBRARIES VODiduvor os afx ostrel zovo textfold vurorozod toolkitpro dezivorureradu uidriver)
if(WIN32)
  # The DLLs beside the programs in bin/, their import libraries in lib/ (cmake/VdvWindows.cmake).
  list(APPEND VDV_EXPORTED_LIBRARIES vdv_sqlite3)
endif()

# (Each target names the include root itself, once: no INCLUDES DESTINATION, which would add it again.)
install(TARGETS ${VDV_EXPORTED_LIBRARIES}
  EXPORT VODiduvorTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)

# Libraries loaded with dlopen on demand, so nothing links them and they have no link name: the
# PostgreSQL engine (on the first postgresql:// connection) and the window backend (when a dialog
# first opens on a display), each in a package of its own, so that the runtime package needs
# neither libpq nor GTK and wxWidgets.
if(TARGET ostrel_pq)
  install(TARGETS ostrel_pq LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT postgresql NAMELINK_SKIP
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT postgresql)
endif()
if(TARGET afx_wx)
  install(TARGETS afx_wx LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT wx NAMELINK_SKIP)
endif()
if(WIN32)
  # On Windows one installation carries the module whole: the window backend, which vodiduvor-afx.dll
  # loads from its own folder, and the MinGW runtime every DLL and program needs beside it. The
  # backend has no import library to install: nothing links it.
  install(TARGETS afx_win32 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
  install(FILES ${VDV_MINGW_RUNTIME_DLLS} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
  # Debian's copies carry their debugging information (libstdc++-6.dll: 23 MB, 2 MB without):
  # stripped as the targets are when the install is asked to strip (cmake --install --strip).
  foreach(dll IN LISTS VDV_MINGW_RUNTIME_DLLS)
    get_filename_component(name ${dll} NAME)
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${name}\")
      endif()" COMPONENT runtime)
  endforeach()
  # Their licences, as Debian's packages of them give them (the GCC runtime library exception,
  # winpthreads' notices), beside the module's own copyright file.
  foreach(package gcc-mingw-w64-x86-64-posix-runtime mingw-w64-x86-64-dev)
    if(EXISTS /usr/share/doc/${package}/copyright)
      install(FILES /usr/share/doc/${package}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR}/licenses
        RENAME ${package}.txt COMPONENT runtime)
    endif()
  endforeach()
  # The module's exports by name, for a host's own import library (lib /def:VODiduvor.def).
  install(FILES ${PROJECT_BINARY_DIR}/VODiduvor.def DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
endif()

# Headers. The platform folders without their internals (afx's implementation header and its
# resource-script reader's parts, the database engines); of the module, the records and the
# administrator whole, the two dialogs, the dialogs' control ids and the entry points. Every
# installed header compiles as C++17 and C++20 (tests/install).
foreach(folder os afx ostrel zovo textfold vurorozod toolkitpro dezivorureradu driver)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/platform/${folder}
    DESTINATION ${VDV_INSTALL_INCLUDE_ROOT} COMPONENT dev
    FILES_MATCHING PATTERN "*.h"
    PATTERN "afximpl.h" EXCLUDE
    PATTERN "Wide.h" EXCLUDE
    PATTERN "afxrcpreprocessor.h" EXCLUDE
    PATTERN "afxrclexer.h" EXCLUDE
    PATTERN "afxrcparser.h" EXCLUDE
    PATTERN "detail" EXCLUDE)
endforeach()
foreach(folder records admin)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${folder}
    DESTINATION ${VDV_INSTALL_INCLUDE_ROOT} COMPONENT dev
    FILES_MATCHING PATTERN "*.h")
endforeach()
set(VDV_MODULE_HEADERS
  entry/ShowWeatherDlg.h
  entry/ModuleVersion.h
  ui/QvUiWeatherGridDlg.h
  ui/QvUiWeatherChildDlg.h
  ui/QvUiWeatherManagerDlg.h
  ui/DialogAnchors.h
  res/resource.h)
foreach(header ${VDV_MODULE_HEADERS})
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/${header} DESTINATION ${VDV_INSTALL_INCLUDE_ROOT}/${folder} COMPONENT dev)
endforeach()

# The C interface at the top of the include root: #include <vodiduvor.h> with the package's or
# pkg-config's flags, <vodiduvor/vodiduvor.h> from a system prefix without them.
install(FILES ${PROJECT_SOURCE_DIR}/entry/vodiduvor.h DESTINATION ${VDV_INSTALL_INCLUDE_ROOT} COMPONENT dev)

# The CMake package: VODiduvor::VODiduvor brings the include root and every library it needs.
install(EXPORT VODiduvorTargets
  NAMESPACE VODiduvor::
  DESTINATION ${VDV_INSTALL_CMAKE_DIR}
  COMPONENT dev)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/VODiduvorConfig.cmake.in
  ${PROJECT_BINARY_DIR}/cmake/VODiduvorConfig.cmake
  INSTALL_DESTINATION ${VDV_INSTALL_CMAKE_DIR})
# As the SONAME (VDV_INTERFACE_VERSION): before 1.0 a minor version may change the interface, so 0.2
# accepts 0.2.x only; from 1.0 on, the same major version.
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(VDV_PACKAGE_COMPATIBILITY SameMinorVersion)
else()
  set(VDV_PACKAGE_COMPATIBILITY SameMajorVersion)
endif()
write_basic_package_version_file(${PROJECT_BINARY_DIR}/cmake/VODiduvorConfigVersion.cmake
  COMPATIBILITY ${VDV_PACKAGE_COMPATIBILITY})
install(FILES ${PROJECT_BINARY_DIR}/cmake/VODiduvorConfig.cmake ${PROJECT_BINARY_DIR}/cmake/VODiduvorConfigVersion.cmake
  DESTINATION ${VDV_INSTALL_CMAKE_DIR} COMPONENT dev)

# The pkg-config file names the prefix it is installed under (written at install time, so that the
# paths it gives are plain: -I/usr/include/vodiduvor). Libs is what a host of the C interface and
# of the entry points links, the module; Libs.private the libraries the module links itself.
# vodiduvor-cxx adds the platform libraries whose classes the C++ headers use (CString,
# CVODiduvorData, CQVDBGlobalSetting, …), for a host that uses them itself.
set(VDV_PC_LIBS_PRIVATE "")
foreach(library os afx zovo textfold vurorozod ostrel toolkitpro dezivorureradu)
  get_target_property(file_name ${library} OUTPUT_NAME)
  string(APPEND VDV_PC_LIBS_PRIVATE " -l${file_name}")
endforeach()
set(VDV_PC_CXX_LIBS "")
foreach(library zovo vurorozod afx ostrel)
  get_target_property(file_name ${library} OUTPUT_NAME)
  string(APPEND VDV_PC_CXX_LIBS " -l${file_name}")
endforeach()
# The prefix is left for the install to fill in.
set(VDV_PC_PREFIX "@VDV_PC_PREFIX@")
foreach(pc vodiduvor vodiduvor-cxx)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/${pc}.pc.in ${PROJECT_BINARY_DIR}/pkgconfig/${pc}.pc.in @ONLY)
  install(CODE "
    set(VDV_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    set(vdv_pc \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig/${pc}.pc\")
    message(STATUS \"Installing: \$ENV{DESTDIR}\${vdv_pc}\")
    configure_file(\"${PROJECT_BINARY_DIR}/pkgconfig/${pc}.pc.in\" \"\$ENV{DESTDIR}\${vdv_pc}\" @ONLY)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${vdv_pc}\")"
    COMPONENT dev)
endforeach()

# The command and the documentation. The catalogues the module ships are installed by
# data/CMakeLists.txt (component runtime), the manual page and completion by host/CMakeLists.txt.
if(TARGET vodiduvor)
  install(TARGETS vodiduvor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT command)
endif()
# The command's documentation keeps the source tree's layout under DOCDIR (README.md, docs/…), so
# that the links between its pages work where they are installed; the host programmer's pages go
# into the -dev package's folder, in the same layout (docs/…, platform/NAME/README.md).
# (Windows has no packages of its own folders: one documentation folder holds it all.)
if(WIN32)
  set(VDV_DEV_DOCDIR ${CMAKE_INSTALL_DOCDIR})
else()
  set(VDV_DEV_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${VDV_DEB_DEV})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT command)
install(FILES ${PROJECT_SOURCE_DIR}/data/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR}/data COMPONENT command)
install(FILES
  ${PROJECT_SOURCE_DIR}/docs/design-conditions.md
  ${PROJECT_SOURCE_DIR}/docs/host.md
  ${PROJECT_SOURCE_DIR}/docs/scenarios.md
  ${PROJECT_SOURCE_DIR}/docs/weather-columns.md
  ${PROJECT_SOURCE_DIR}/docs/database.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs COMPONENT command)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/screenshots ${PROJECT_SOURCE_DIR}/docs/examples
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs COMPONENT command)
install(FILES
  ${PROJECT_SOURCE_DIR}/docs/embedding.md
  ${PROJECT_SOURCE_DIR}/docs/c-api.md
  ${PROJECT_SOURCE_DIR}/docs/windows.md
  ${PROJECT_SOURCE_DIR}/docs/architecture.md
  DESTINATION ${VDV_DEV_DOCDIR}/docs COMPONENT dev)
if(NOT WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/python.md
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${VDV_DEB_PYTHON}/docs COMPONENT python)
endif()
# What each platform folder is (architecture.md links to each).
file(GLOB VDV_PLATFORM_READMES RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/*/README.md)
foreach(readme IN LISTS VDV_PLATFORM_READMES)
  get_filename_component(folder ${readme} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/${readme} DESTINATION ${VDV_DEV_DOCDIR}/${folder} COMPONENT dev)
endforeach()

# On Windows the copyright file once, with the libraries (the installer and the SDK carry it).
if(WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT runtime)
  return()
endif()

# Every package's folder holds the copyright file and the changelog, compressed as Debian keeps
# it (gzip -9n: no name or time stamp in it, so that the file is the same at every build).
find_program(VDV_GZIP gzip REQUIRED)
string(TIMESTAMP VDV_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.gz
  COMMAND ${VDV_GZIP} -9nf -k ${PROJECT_BINARY_DIR}/packaging/changelog
  DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(vdv_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
set(VDV_PACKAGE_DOCDIRS
  runtime ${CMAKE_INSTALL_DATAROOTDIR}/doc/${VDV_DEB_RUNTIME}
  postgresql ${CMAKE_INSTALL_DATAROOTDIR}/doc/${VDV_DEB_POSTGRESQL}
  dev ${VDV_DEV_DOCDIR}
  command ${CMAKE_INSTALL_DOCDIR}
  python ${CMAKE_INSTALL_DATAROOTDIR}/doc/${VDV_DEB_PYTHON})
if(TARGET afx_wx)
  list(APPEND VDV_PACKAGE_DOCDIRS wx ${CMAKE_INSTALL_DATAROOTDIR}/doc/${VDV_DEB_WX})
endif()
while(VDV_PACKAGE_DOCDIRS)
  list(POP_FRONT VDV_PACKAGE_DOCDIRS component folder)
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright ${PROJECT_BINARY_DIR}/packaging/changelog.gz
    DESTINATION ${folder} COMPONENT ${component})
endwhile()
