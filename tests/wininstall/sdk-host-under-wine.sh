#!/bin/sh
# The SDK as a Windows host programmer uses it: the zip unpacked, its example host
# (docs/examples/windows-host.c) built with MinGW-w64 by the command in its first comment, from the
# SDK's own include/ and lib/ only, and run under Wine on the test display with the real Win32
# windows, keys from outside the program (xdotool):
#   1. opened on Harbin (the names from the command line, UTF-16 there), Shift+Tab twice takes the
#      keyboard to the tree, Down moves to Qiqihar and Enter confirms: the host prints Qiqihar's
#      record (heating -23.8 °C, no wind speed in the national catalogue) and VDV_OK;
#   2. opened again, from a copy laid out as a program ships it (the .exe, the DLLs and
#      share\vodiduvor in one folder), Escape cancels: the host prints VDV_CANCELLED and no record.
# Each time the module makes the user's default database anew from the catalogue beside it.
#   sdk-host-under-wine.sh SDK.zip SCREENSHOT_DIR WINE_PREFIX
# Exit status 77 (a skip for CTest) where wine, the display or xdotool is missing.
set -u
sdk_zip=$1
shots=$2
. "$(dirname "$0")/../win32/wine-prefix.sh"
vdv_wine_environment "$3"
vdv_need_xdotool
mkdir -p "$shots"
vdv_scratch_folder

# The host's standard output is a Windows text stream: CR LF at each line's end.
crlf_to_lf() { tr -d '\r' <"$1" >"$1.lf" && mv "$1.lf" "$1"; }

unzip -q "$sdk_zip" -d "$work/unpacked" || fail "unzip could not unpack $sdk_zip"
sdk=$(find "$work/unpacked" -mindepth 1 -maxdepth 1 -type d)
[ "$(echo "$sdk" | wc -l)" -eq 1 ] || fail "the zip does not hold one folder: $(ls "$work/unpacked")"

# The build command of the example's comment, as it stands, in the SDK's top folder.
build=$(grep -m 1 '^ *x86_64-w64-mingw32-gcc ' "$sdk/docs/examples/windows-host.c")
[ -n "$build" ] || fail "docs/examples/windows-host.c has no build command"
(cd "$sdk" && sh -c "$build") >"$work/build.out" 2>"$work/build.err" || fail "the example host did not build: $build"
[ -s "$work/build.err" ] && fail "the example host built with warnings"
[ -f "$sdk/bin/windows-host.exe" ] || fail "the build command made no bin/windows-host.exe"

# The module makes the user's default database anew, from the SDK's catalogues.
user=$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n 1)
[ -n "$user" ] || fail "the Wine prefix has no user folder"
rm -rf "$user/AppData/Local/vodiduvor"

vdv_drive_manager pick "$shots/windows-host-harbin.png" "shift+Tab shift+Tab Down Return" \
  "$sdk/bin/windows-host.exe" 中国 黑龙江 哈尔滨 || fail "the host ended with status $? after Enter: $(cat "$work/pick.out")"
crlf_to_lf "$work/pick.out"
grep -q '^[0-9]* 中国/黑龙江/齐齐哈尔 (table 0)$' "$work/pick.out" || fail "the host did not print Qiqihar: $(cat "$work/pick.out")"
grep -q '^DjCnSwGqWd -23.8 °C$' "$work/pick.out" || fail "Qiqihar's heating temperature is not -23.8: $(cat "$work/pick.out")"
grep -q '^XjSwPjFs none$' "$work/pick.out" || fail "a missing wind speed is not none: $(cat "$work/pick.out")"
grep -q '^status VDV_OK$' "$work/pick.out" || fail "the host did not print VDV_OK: $(cat "$work/pick.out")"
grep -q 'sdk-[^\\]*\\share\\vodiduvor\\design-code-stations.csv' "$work/pick.err" ||
  fail "the module did not make the default database from the SDK's catalogue: $(cat "$work/pick.err")"

# A program's own layout: the host, the DLLs and share\vodiduvor in one folder; the default
# database made anew from the catalogue found there.
mkdir -p "$work/program"
cp "$sdk"/bin/*.dll "$sdk/bin/windows-host.exe" "$work/program/"
cp -r "$sdk/share" "$work/program/"
rm -rf "$user/AppData/Local/vodiduvor"
vdv_drive_manager cancel "" Escape "$work/program/windows-host.exe"
status=$?
crlf_to_lf "$work/cancel.out"
[ "$status" -eq 1 ] || fail "the host ended with status $status after Escape, not 1: $(cat "$work/cancel.out")"
grep -q '^status VDV_CANCELLED: ' "$work/cancel.out" || fail "Escape did not give VDV_CANCELLED: $(cat "$work/cancel.out")"
grep -q 'DjCnSwGqWd' "$work/cancel.out" && fail "Escape printed a record: $(cat "$work/cancel.out")"
grep -q '\\program\\share\\vodiduvor\\design-code-stations.csv' "$work/cancel.err" ||
  fail "the module did not find the catalogue beside itself in the program's folder: $(cat "$work/cancel.err")"
echo "SDK host under Wine: built from the SDK, Qiqihar picked with the keyboard, Escape cancelled"
exit 0
