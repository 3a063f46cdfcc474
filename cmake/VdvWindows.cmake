# The Windows build (the windows preset: MinGW-w64 cross-build on Debian, cmake/toolchains/). What
# the Linux build takes from the system's packages, made here from Debian's packages too:
#   SQLite      sqlite3.dll, from the amalgamation of Debian's sqlite3 source package, which
#               scripts/windows-sqlite makes in build/windows-deps/sqlite (outside git)
#   GoogleTest  built from its source, which libgtest-dev ships in /usr/src/googletest
#   CLI11, nlohmann-json and libpq-fe.h  headers only, from libcli11-dev, nlohmann-json3-dev and
#               libpq-dev, seen through a folder that holds them alone (never the system's
#               /usr/include, whose C library headers are not Windows')
#   the MinGW runtime  libstdc++-6.dll, libgcc_s_seh-1.dll, libwinpthread-1.dll, copied beside the
#               programs and installed with them
# Every target library, program and DLL goes into bin/, where Windows looks for a program's DLLs.

set(VDV_WINDOWS_DEPS_DIR ${PROJECT_SOURCE_DIR}/build/windows-deps CACHE PATH
  "Folder of what the Windows build makes from Debian's source packages (SQLite's amalgamation)")
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_BINDIR})
# What the targets installer and sdk make (cmake/VdvWindowsPackage.cmake).
set(VDV_INSTALLER_FILE ${PROJECT_BINARY_DIR}/packages/vodiduvor-setup-${PROJECT_VERSION}.exe)
set(VDV_SDK_FILE ${PROJECT_BINARY_DIR}/packages/vodiduvor-sdk-${PROJECT_VERSION}-win64.zip)

# SQLite.
set(VDV_SQLITE_DIR ${VDV_WINDOWS_DEPS_DIR}/sqlite)
if(NOT EXISTS ${VDV_SQLITE_DIR}/sqlite3.c)
  message(STATUS "Making SQLite's amalgamation from Debian's sqlite3 source package")
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/windows-sqlite ${VDV_SQLITE_DIR} RESULT_VARIABLE made)
  if(NOT made EQUAL 0)
    message(FATAL_ERROR "scripts/windows-sqlite could not make SQLite's amalgamation in ${VDV_SQLITE_DIR}")
  endif()
endif()
add_library(vdv_sqlite3 SHARED ${VDV_SQLITE_DIR}/sqlite3.c)
set_target_properties(vdv_sqlite3 PROPERTIES OUTPUT_NAME sqlite3 PREFIX "" C_VISIBILITY_PRESET default)
target_include_directories(vdv_sqlite3 SYSTEM PUBLIC $<BUILD_INTERFACE:${VDV_SQLITE_DIR}>)
# The options Debian's libsqlite3 is built with that the store relies on; the rest as SQLite's own.
target_compile_definitions(vdv_sqlite3 PRIVATE
  SQLITE_API=__declspec\(dllexport\) SQLITE_ENABLE_COLUMN_METADATA SQLITE_ENABLE_FTS3 SQLITE_ENABLE_RTREE
  SQLITE_ENABLE_UNLOCK_NOTIFY SQLITE_ENABLE_DBSTAT_VTAB SQLITE_SECURE_DELETE SQLITE_THREADSAFE=1
  SQLITE_MAX_SCHEMA_RETRY=25 SQLITE_ENABLE_MATH_FUNCTIONS)
target_compile_options(vdv_sqlite3 PRIVATE -w)  # not our code: its warnings are not ours to mend
add_library(PkgConfig::SQLITE3 ALIAS vdv_sqlite3)
add_library(PkgConfig::VDV_TEST_SQLITE3 ALIAS vdv_sqlite3)

# Header-only libraries and the libpq header, each in a folder of its own.
set(VDV_WINDOWS_HEADERS ${PROJECT_BINARY_DIR}/debian-headers)
file(MAKE_DIRECTORY ${VDV_WINDOWS_HEADERS})
foreach(entry CLI nlohmann postgresql/libpq-fe.h postgresql/postgres_ext.h postgresql/pg_config_ext.h)
  get_filename_component(name ${entry} NAME)
  if(NOT EXISTS /usr/include/${entry})
    message(FATAL_ERROR "/usr/include/${entry} is missing: scripts/deps installs libcli11-dev, nlohmann-json3-dev and libpq-dev")
  endif()
  file(CREATE_LINK /usr/include/${entry} ${VDV_WINDOWS_HEADERS}/${name} SYMBOLIC)
endforeach()
# libpq: Debian has no Windows build of it. The PostgreSQL engine (vodiduvor-ostrelpq.dll) links
# an import library made here from the functions it calls, so that it loads the libpq.dll the host
# or its user provides (64-bit, beside the programs or on PATH) when a postgresql:// database is
# first opened; without one, opening such a database says so and SQLite works as ever. A call of a
# new libpq function fails the link until its name is added here.
set(VDV_LIBPQ_FUNCTIONS
  PQclear PQclientEncoding PQcmdTuples PQconnectdbParams PQconninfoFree PQconninfoParse
  PQconsumeInput PQenterPipelineMode PQerrorMessage PQexitPipelineMode PQfinish PQflush PQfname
  PQfreemem PQftype PQgetResult PQgetisnull PQgetlength PQgetvalue PQisBusy PQnfields PQntuples
  PQpipelineSync PQputCopyData PQputCopyEnd PQresultErrorField PQresultStatus
  PQsendDescribePrepared PQsendPrepare PQsendQueryParams PQsendQueryPrepared PQsetNoticeProcessor
  PQsetnonblocking PQsocket PQstatus PQtransactionStatus pg_encoding_to_char)
find_program(VDV_DLLTOOL NAMES ${VDV_MINGW_TRIPLET}-dlltool REQUIRED)
list(JOIN VDV_LIBPQ_FUNCTIONS "\n" exports)
set(VDV_LIBPQ_DEF ${PROJECT_BINARY_DIR}/libpq.def)
set(VDV_LIBPQ_IMPLIB ${PROJECT_BINARY_DIR}/libpq.dll.a)
file(WRITE ${VDV_LIBPQ_DEF} "LIBRARY libpq.dll\nEXPORTS\n${exports}\n")
execute_process(COMMAND ${VDV_DLLTOOL} -d ${VDV_LIBPQ_DEF} -l ${VDV_LIBPQ_IMPLIB} RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "${VDV_DLLTOOL} could not make libpq's import library from ${VDV_LIBPQ_DEF}")
endif()
add_library(PkgConfig::LIBPQ INTERFACE IMPORTED)
target_link_libraries(PkgConfig::LIBPQ INTERFACE ${VDV_LIBPQ_IMPLIB})
target_include_directories(PkgConfig::LIBPQ SYSTEM INTERFACE ${VDV_WINDOWS_HEADERS})

add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${VDV_WINDOWS_HEADERS})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${VDV_WINDOWS_HEADERS})
set(CLI11_FOUND TRUE)
set(nlohmann_json_FOUND TRUE)

# GoogleTest.
if(VDV_BUILD_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  set(GTest_FOUND TRUE)
endif()

# The MinGW runtime beside the programs.
set(VDV_MINGW_RUNTIME_DLLS)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll} OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${found}" OR NOT EXISTS "${found}")
    message(FATAL_ERROR "the MinGW runtime ${dll} is not found (g++-mingw-w64-x86-64-posix)")
  endif()
  list(APPEND VDV_MINGW_RUNTIME_DLLS ${found})
endforeach()
set(copied)
foreach(dll IN LISTS VDV_MINGW_RUNTIME_DLLS)
  get_filename_component(name ${dll} NAME)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_BINDIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${dll} ${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_BINDIR}/${name}
    DEPENDS ${dll} VERBATIM)
  list(APPEND copied ${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_BINDIR}/${name})
endforeach()
add_custom_target(vdv_mingw_runtime ALL DEPENDS ${copied})

# The module's exports: its C interface by the names of VODiduvor.def (written from vodiduvor.h,
# installed with the SDK for hosts built with other compilers), and its C++ classes for hosts and
# tools built with the same MinGW, as MinGW exports everything when told to.
function(vdv_windows_module_exports target)
  set(def ${PROJECT_BINARY_DIR}/VODiduvor.def)
  add_custom_command(OUTPUT ${def}
    COMMAND ${CMAKE_COMMAND} -DHEADER=${PROJECT_SOURCE_DIR}/entry/vodiduvor.h -DOUTPUT=${def}
            -P ${PROJECT_SOURCE_DIR}/cmake/WriteModuleDef.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/entry/vodiduvor.h ${PROJECT_SOURCE_DIR}/cmake/WriteModuleDef.cmake
    COMMENT "Writing VODiduvor.def from the C interface" VERBATIM)
  add_custom_target(${target}_def DEPENDS ${def})
  add_dependencies(${target} ${target}_def)
  target_link_options(${target} PRIVATE ${def} "LINKER:--export-all-symbols")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${def})
  set(VDV_MODULE_DEF ${def} PARENT_SCOPE)
endfunction()
