# Install rules: the module with the platform libraries it needs, their headers under one include
# root, the window backend that the module loads on demand, the command, the catalogue data and the
# documentation; a CMake package (find_package(VODiduvor)) and a pkg-config file (vodiduvor).
#
# Components, one Debian package each (cmake/VdvPackage.cmake): runtime (the libraries and the
# catalogues the module fills a new database with), dev (the headers, the link names, the CMake
# package and the pkg-config file), command (vodiduvor, its manual page, completion and
# documentation).
include(CMakePackageConfigHelpers)

set(VDV_INSTALL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/VODiduvor)
# The libraries a host links, through VODiduvor::VODiduvor or vodiduvor.pc, and the scripted user
# (VODiduvor::uidriver) for hosts that drive the dialogs without a display.
set(VDV_EXPORTED_LIBRARIES VODiduvor os afx ostrel zovo textfold vurorozod toolkitpro dezivorureradu uidriver)
if(WIN32)
  # The DLLs beside the programs in bin/, their import libraries in lib/ (cmake/VdvWindows.cmake).
  list(APPEND VDV_EXPORTED_LIBRARIES vdv_sqlite3)
endif()

install(TARGETS ${VDV_EXPORTED_LIBRARIES}
  EXPORT VODiduvorTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
  INCLUDES DESTINATION ${VDV_INSTALL_INCLUDE_ROOT})

# Libraries loaded with dlopen on demand, so nothing links them and they have no link name: the
# PostgreSQL engine (on the first postgresql:// connection) and the window backend (when a dialog
# first opens on a display).
if(TARGET ostrel_pq)
  install(TARGETS ostrel_pq LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_SKIP
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
endif()
if(TARGET afx_wx)
  install(TARGETS afx_wx LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_SKIP)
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
  ui/QvUiWeatherChildDlg.h
  ui/QvUiWeatherManagerDlg.h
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
# Before 1.0 a minor version may change the interface, so 0.2 accepts 0.2.x only.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/cmake/VODiduvorConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/cmake/VODiduvorConfig.cmake ${PROJECT_BINARY_DIR}/cmake/VODiduvorConfigVersion.cmake
  DESTINATION ${VDV_INSTALL_CMAKE_DIR} COMPONENT dev)

# The pkg-config file, with its prefix relative to its own folder so that the tree can be moved.
file(RELATIVE_PATH VDV_PC_TO_PREFIX /vdv/${CMAKE_INSTALL_LIBDIR}/pkgconfig /vdv)
string(REGEX REPLACE "/$" "" VDV_PC_TO_PREFIX "${VDV_PC_TO_PREFIX}")
set(VDV_PC_LIBS "")
foreach(library VODiduvor os afx zovo textfold vurorozod ostrel toolkitpro dezivorureradu)
  get_target_property(file_name ${library} OUTPUT_NAME)
  string(APPEND VDV_PC_LIBS " -l${file_name}")
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/cmake/vodiduvor.pc.in ${PROJECT_BINARY_DIR}/vodiduvor.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vodiduvor.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)

# The command and the documentation. The catalogues the module ships are installed by
# data/CMakeLists.txt (component runtime), the manual page and completion by host/CMakeLists.txt.
if(TARGET vodiduvor)
  install(TARGETS vodiduvor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT command)
endif()
# The documentation keeps the source tree's layout under DOCDIR (README.md, docs/…,
# platform/afx/README.md, platform/afxwin32/README.md), so that the links between the pages work
# where they are installed.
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
  ${PROJECT_SOURCE_DIR}/docs/python.md
  ${PROJECT_SOURCE_DIR}/docs/architecture.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs COMPONENT dev)
install(FILES ${PROJECT_SOURCE_DIR}/platform/afx/README.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/platform/afx COMPONENT dev)
install(FILES ${PROJECT_SOURCE_DIR}/platform/afxwin32/README.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/platform/afxwin32 COMPONENT dev)
