#!/bin/sh
# Runs a window test program of the Win32 backend under Wine on the test display, all its cases in
# one Wine process, and keeps its screenshots as PNG files:
#   run-under-wine.sh PROGRAM.exe SCREENSHOT_DIR WINE_PREFIX
# Exit status 77 (a skip for CTest) where wine or the display is missing (wine-prefix.sh).
set -u
program=$1
shots=$2
. "$(dirname "$0")/wine-prefix.sh"
vdv_wine_environment "$3"
mkdir -p "$shots"
VDV_SCREENSHOT_DIR="$shots" wine "$program"
status=$?
vdv_screenshots_to_png "$shots"
exit $status
