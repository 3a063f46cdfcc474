# Debian packages (cpack -G DEB, in the build folder): one per install component.
#   libvodiduvor0      the module, the platform libraries, the window backend, the catalogues
#   libvodiduvor-dev   headers, link names, the CMake package and vodiduvor.pc
#   vodiduvor          the command with its manual page, completion and documentation
# The dependencies on Debian's packages (SQLite, libpq, wxWidgets, GTK, the C++ runtime) are read
# from the libraries and programs themselves by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vodiduvor)
set(CPACK_PACKAGE_VENDOR "VODiduvor")
set(CPACK_PACKAGE_CONTACT "VODiduvor developers <vodiduvor@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Outdoor design weather conditions for load calculations")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev command)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Packages without the debugging information of the build tree.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The project's own libraries are found in the build tree; the packages they come from are named
# below, not looked up.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})

set(VDV_DEB_RUNTIME libvodiduvor${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${VDV_DEB_RUNTIME})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
# The window backend is loaded on demand, so nothing records that it needs a CJK font for the
# catalogue's names.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_RECOMMENDS "fonts-wqy-zenhei | fonts-noto-cjk")
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
  "The module a load-calculation program loads: the catalogue of cities with their design weather, the weather manager window and the entry points that hand the chosen city back.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libvodiduvor-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "${VDV_DEB_RUNTIME} (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_DEV_DESCRIPTION
  "Headers, the CMake package (find_package(VODiduvor)) and the pkg-config file (vodiduvor) for programs that link the module.")

set(CPACK_DEBIAN_COMMAND_PACKAGE_NAME vodiduvor)
set(CPACK_DEBIAN_COMMAND_PACKAGE_DEPENDS "${VDV_DEB_RUNTIME} (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_COMMAND_DESCRIPTION
  "The vodiduvor command: the weather manager, the catalogue as CSV, the chosen city as JSON, and scenario scripts.")

include(CPack)
