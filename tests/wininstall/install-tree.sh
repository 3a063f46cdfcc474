#!/bin/sh
# The Windows build's cmake --install tree as a host programmer who builds with MinGW-w64 and CMake
# uses it: what Windows needs beside the programs in bin/ (every DLL, the window backend, SQLite,
# the MinGW runtime: every DLL they import that Windows does not have), the catalogues in
# share/vodiduvor/, the C header, the import library and VODiduvor.def in lib/, the docs; then
# docs/examples/windows-host.c built against the installed CMake package (find_package(VODiduvor),
# VODiduvor::VODiduvor) and nothing of the build tree.
#   install-tree.sh BUILD_DIR SOURCE_DIR TOOLCHAIN_FILE
set -eu
build=$1
source=$2
toolchain=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { printf '%s: %s\n' "$0" "$1" >&2; exit 1; }

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; fail "cmake --install failed"; }
for file in bin/VODiduvor.dll bin/vodiduvor-afx.dll bin/vodiduvor-afxwin32.dll bin/vodiduvor-ostrel.dll bin/sqlite3.dll \
            bin/libstdc++-6.dll bin/libgcc_s_seh-1.dll bin/libwinpthread-1.dll bin/vodiduvor.exe \
            share/vodiduvor/design-code-stations.csv include/vodiduvor/vodiduvor.h \
            lib/libVODiduvor.dll.a lib/VODiduvor.def lib/cmake/VODiduvor/VODiduvorConfig.cmake \
            share/doc/vodiduvor/docs/c-api.md share/doc/vodiduvor/copyright; do
  [ -f "$work/prefix/$file" ] || fail "cmake --install put no $file into the tree"
done
# Every DLL a program or DLL of bin/ imports is in bin/ or one of Windows' own; libpq.dll, which
# the PostgreSQL engine imports, is the host's to give (the engine is loaded on demand).
for binary in "$work/prefix"/bin/*.dll "$work/prefix"/bin/*.exe; do
  for dll in $(x86_64-w64-mingw32-objdump -p "$binary" | sed -n 's/^\tDLL Name: //p'); do
    case $(echo "$dll" | tr 'A-Z' 'a-z') in
      kernel32.dll|user32.dll|gdi32.dll|comctl32.dll|comdlg32.dll|shell32.dll|ole32.dll|advapi32.dll|msvcrt.dll|\
      ws2_32.dll|normaliz.dll|api-ms-win-*) ;;
      libpq.dll) [ "$(basename "$binary")" = vodiduvor-ostrelpq.dll ] || fail "$(basename "$binary") needs libpq.dll" ;;
      *) [ -f "$work/prefix/bin/$dll" ] || fail "$(basename "$binary") needs $dll, which the tree does not hold" ;;
    esac
  done
done
mkdir "$work/host"
cp "$source/docs/examples/windows-host.c" "$work/host/"
cat >"$work/host/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(windows_host C)
find_package(VODiduvor 0.2 REQUIRED)
add_executable(windows-host windows-host.c)
target_link_options(windows-host PRIVATE -municode)
target_link_libraries(windows-host PRIVATE VODiduvor::VODiduvor)
CMAKE
cmake -S "$work/host" -B "$work/host/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DVODiduvor_DIR="$work/prefix/lib/cmake/VODiduvor" >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log" >&2; fail "the host's configure with the installed package failed"; }
cmake --build "$work/host/build" >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; fail "the host did not build against the installed tree"; }
grep -q "$build" "$work/host/build/build.ninja" && fail "the host's build names the build tree $build"
[ -f "$work/host/build/windows-host.exe" ] || fail "no windows-host.exe"
echo "the installed Windows tree: complete, and the example host builds against its CMake package"
