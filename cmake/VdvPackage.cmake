# Debian packages (cpack -G DEB, in the build folder): one per install component.
#   libvodiduvor0.2          the module, its platform libraries, the catalogues
#   libvodiduvor-afxwx0.2    the window backend (GTK, wxWidgets), loaded when a window first opens
#   libvodiduvor-ostrelpq0.2 the PostgreSQL engine (libpq), loaded on the first postgresql:// URI
#   libvodiduvor-dev         headers, link names, the CMake package, vodiduvor.pc, vodiduvor-cxx.pc
#   vodiduvor                the command with its manual page, completion and documentation
#   python3-vodiduvor        the Python package vodiduvor over the C interface
# A library's package is named after its SONAME (cmake/VdvHelpers.cmake), which carries the
# interface version, so that packages of two interfaces install side by side. The dependencies on
# Debian's packages (SQLite, libpq, wxWidgets, GTK, the C++ runtime) are read from the libraries and
# programs themselves by dpkg-shlibdeps; the libraries' packages carry a shlibs file, so that a
# host's package gets its dependency on them the same way. cmake/DebFinish.cmake adds what CPack
# does not write (Multi-Arch, the ldconfig trigger).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vodiduvor)
set(CPACK_PACKAGE_VENDOR "VODiduvor")
set(CPACK_PACKAGE_CONTACT "${VDV_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime postgresql dev command python)
if(TARGET afx_wx)
  list(APPEND CPACK_COMPONENTS_ALL wx)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE vodiduvor)
# Packages without the debugging information of the build tree.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The project's own libraries are found in the build tree; the packages they come from are named
# below, not looked up.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
# shlibs: a program linked with libVODiduvor.so.0.2 needs libvodiduvor0.2 of this version or later.
# (CPack writes it for every package that holds a shared library.)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(VDV_SAME_VERSION "(= ${PROJECT_VERSION})")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${VDV_DEB_RUNTIME})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SUGGESTS "${VDV_DEB_WX} ${VDV_SAME_VERSION}, ${VDV_DEB_POSTGRESQL} ${VDV_SAME_VERSION}")
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "outdoor design weather conditions for load calculations
The module a heating- and cooling-load calculation program loads: a
catalogue of cities with their outdoor design weather conditions in two
data sources, the weather manager window in which the user picks, adds,
modifies, deletes and copies cities, and the entry points (C and C++) that
hand the chosen city back. It keeps its catalogue in SQLite.
.
The windows need ${VDV_DEB_WX}, a shared catalogue on a PostgreSQL
server ${VDV_DEB_POSTGRESQL}; the module says so when one is missing.")

set(CPACK_DEBIAN_WX_PACKAGE_NAME ${VDV_DEB_WX})
set(CPACK_DEBIAN_WX_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_WX_PACKAGE_DEPENDS "${VDV_DEB_RUNTIME} ${VDV_SAME_VERSION}")
# The catalogue's names are Chinese.
set(CPACK_DEBIAN_WX_PACKAGE_RECOMMENDS "fonts-wqy-zenhei | fonts-noto-cjk")
set(CPACK_DEBIAN_WX_DESCRIPTION "window backend of the VODiduvor weather module (GTK 3)
The real windows of the VODiduvor module's weather manager and city editor,
drawn with wxWidgets on GTK 3. The module loads it when a program first
opens the manager on a display.")

set(CPACK_DEBIAN_POSTGRESQL_PACKAGE_NAME ${VDV_DEB_POSTGRESQL})
set(CPACK_DEBIAN_POSTGRESQL_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_POSTGRESQL_PACKAGE_DEPENDS "${VDV_DEB_RUNTIME} ${VDV_SAME_VERSION}")
set(CPACK_DEBIAN_POSTGRESQL_DESCRIPTION "PostgreSQL engine of the VODiduvor weather module
Lets the VODiduvor module keep its catalogue of cities on a PostgreSQL server
(a design office's shared catalogue, postgresql:// connection URIs) through
libpq. The module loads it on the first such connection.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME ${VDV_DEB_DEV})
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "${VDV_DEB_RUNTIME} ${VDV_SAME_VERSION}")
set(CPACK_DEBIAN_DEV_DESCRIPTION "development files of the VODiduvor weather module
Headers, the link names, the CMake package (find_package(VODiduvor)) and the
pkg-config files (vodiduvor, vodiduvor-cxx) for programs that use the
VODiduvor module, with the host programmer's documentation.")

set(CPACK_DEBIAN_COMMAND_PACKAGE_NAME ${VDV_DEB_COMMAND})
set(CPACK_DEBIAN_COMMAND_PACKAGE_DEPENDS "${VDV_DEB_RUNTIME} ${VDV_SAME_VERSION}")
# vodiduvor manage opens a window; --db postgresql://… reads a server's catalogue.
set(CPACK_DEBIAN_COMMAND_PACKAGE_RECOMMENDS "${VDV_DEB_WX} ${VDV_SAME_VERSION}")
set(CPACK_DEBIAN_COMMAND_PACKAGE_SUGGESTS "${VDV_DEB_POSTGRESQL} ${VDV_SAME_VERSION}")
set(CPACK_DEBIAN_COMMAND_DESCRIPTION "outdoor design weather conditions for load calculations (command)
The vodiduvor command: the weather manager in a window, the catalogue of
cities as CSV, the chosen city's outdoor design conditions as JSON, finding
cities by name and by distance, and scenario scripts that drive the dialogs
without a display.")

set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME ${VDV_DEB_PYTHON})
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "${VDV_DEB_RUNTIME} ${VDV_SAME_VERSION}, python3")
set(CPACK_DEBIAN_PYTHON_DESCRIPTION "outdoor design weather conditions for load calculations (Python)
The Python package vodiduvor: the catalogue of the VODiduvor module's cities
with their outdoor design weather conditions as plain Python objects (None
for a value the catalogue does not hold): show, find, nearest and the
weather manager as a picker, over the module's C interface (ctypes).")

# What CPack does not write, added to each package when it is made: Multi-Arch (the libraries'
# packages install side by side for several architectures; the command is one program for all),
# and the ldconfig trigger in place of the maintainer scripts that call ldconfig.
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebFinish.cmake)
set(CPACK_VDV_MULTI_ARCH
  "${VDV_DEB_RUNTIME}=same" "${VDV_DEB_WX}=same" "${VDV_DEB_POSTGRESQL}=same" "${VDV_DEB_DEV}=same"
  "${VDV_DEB_COMMAND}=foreign")
# (python3-vodiduvor has none: its file that finds the module names the multiarch folder.)

include(CPack)
