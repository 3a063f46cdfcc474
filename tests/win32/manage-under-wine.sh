#!/bin/sh
# The command as a user runs it on Windows: vodiduvor.exe manage under Wine on the test display,
# driven from outside the program through the X server's test extension (xdotool), on a catalogue
# of the national stations made by the command itself:
#   1. opened on Harbin, Shift+Tab twice takes the keyboard to the tree, Down moves to Qiqihar and
#      Enter confirms: the command prints Qiqihar's record (heating -23.8 °C);
#   2. opened again, Escape cancels: it prints no record and says it was cancelled.
#   manage-under-wine.sh vodiduvor.exe STATIONS.csv SCREENSHOT_DIR WINE_PREFIX
# Exit status 77 (a skip for CTest) where wine, the display or xdotool is missing.
set -u
exe=$1
stations=$2
shots=$3
. "$(dirname "$0")/wine-prefix.sh"
vdv_wine_environment "$4"
vdv_need_xdotool
mkdir -p "$shots"
vdv_scratch_folder
db="sqlite:Z:$work/catalogue.db"

wine "$exe" --db "$db" init --catalogue "Z:$stations" >"$work/init.out" 2>"$work/init.err" ||
  fail "init --catalogue did not make the catalogue"

vdv_drive_manager pick "$shots/vodiduvor-manage-harbin.png" "shift+Tab shift+Tab Down Return" \
  "$exe" --db "$db" manage --names 中国 黑龙江 哈尔滨 || fail "manage ended with status $? after Enter"
grep -q '"CityName":"齐齐哈尔"' "$work/pick.out" || fail "manage did not print Qiqihar: $(cat "$work/pick.out")"
grep -q '"DjCnSwGqWd":-23.8' "$work/pick.out" || fail "Qiqihar's heating temperature is not -23.8: $(cat "$work/pick.out")"

vdv_drive_manager cancel "" Escape "$exe" --db "$db" manage --names 中国 黑龙江 哈尔滨
[ -s "$work/cancel.out" ] && fail "Escape printed a record: $(cat "$work/cancel.out")"
grep -q "cancelled" "$work/cancel.err" || fail "Escape was not told as cancelled"
echo "manage under Wine: Qiqihar picked with the keyboard, Escape cancelled"
exit 0
