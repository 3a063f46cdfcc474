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
if ! command -v xdotool >/dev/null 2>&1; then
  echo "$0: xdotool is not installed; the command's window test is skipped" >&2
  exit 77
fi
mkdir -p "$shots"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
db="sqlite:Z:$work/catalogue.db"

fail() {
  echo "$0: $1" >&2
  for f in "$work"/*.err; do [ -s "$f" ] && { echo "--- $f" >&2; cat "$f" >&2; }; done
  exit 1
}

# Waits (at most 15 s) for a window of that title; prints its X window.
window_of() {
  for _ in $(seq 1 150); do
    found=$(xdotool search --name "$1" 2>/dev/null | head -n 1)
    [ -n "$found" ] && { echo "$found"; return 0; }
    sleep 0.1
  done
  return 1
}

# Waits (at most 15 s) for the command started in the background to end; its status.
finish() {
  for _ in $(seq 1 150); do
    kill -0 "$1" 2>/dev/null || { wait "$1"; return $?; }
    sleep 0.1
  done
  kill "$1" 2>/dev/null
  fail "the command did not end after the keys"
}

# The pointer out of the way: a tool tip under it would cover the screenshot.
xdotool mousemove 0 0
wine "$exe" --db "$db" init --catalogue "Z:$stations" >"$work/init.out" 2>"$work/init.err" ||
  fail "init --catalogue did not make the catalogue"

wine "$exe" --db "$db" manage --names 中国 黑龙江 哈尔滨 >"$work/pick.out" 2>"$work/pick.err" &
command_pid=$!
window=$(window_of "气象参数管理器") || fail "the manager did not open"
sleep 1  # its first drawing and the keyboard on its first tab stop
command -v import >/dev/null 2>&1 && import -window "$window" "$shots/vodiduvor-manage-harbin.png"
xdotool key --delay 150 shift+Tab shift+Tab Down Return
finish "$command_pid" || fail "manage ended with status $? after Enter"
grep -q '"CityName":"齐齐哈尔"' "$work/pick.out" || fail "manage did not print Qiqihar: $(cat "$work/pick.out")"
grep -q '"DjCnSwGqWd":-23.8' "$work/pick.out" || fail "Qiqihar's heating temperature is not -23.8: $(cat "$work/pick.out")"

wine "$exe" --db "$db" manage --names 中国 黑龙江 哈尔滨 >"$work/cancel.out" 2>"$work/cancel.err" &
command_pid=$!
window_of "气象参数管理器" >/dev/null || fail "the manager did not open again"
sleep 1
xdotool key Escape
finish "$command_pid"
[ -s "$work/cancel.out" ] && fail "Escape printed a record: $(cat "$work/cancel.out")"
grep -q "cancelled" "$work/cancel.err" || fail "Escape was not told as cancelled"
echo "manage under Wine: Qiqihar picked with the keyboard, Escape cancelled"
exit 0
