# Cross-build for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64), its posix thread
# variant (std::thread and std::mutex through winpthreads). The programs run under Wine on the
# build machine (CMAKE_CROSSCOMPILING_EMULATOR: scripts/wine-run, which keeps its Wine prefix in
# the build tree).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VDV_MINGW_TRIPLET x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${VDV_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VDV_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VDV_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${VDV_MINGW_TRIPLET}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${VDV_MINGW_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "")

# Libraries and headers of the target only from the MinGW tree; programs of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${VDV_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../../scripts/wine-run)
