#!/bin/sh
# Runs a window test program of the Win32 backend under Wine on the test display:
#   run-under-wine.sh PROGRAM.exe SCREENSHOT_DIR WINE_PREFIX
# Exit status 77 (a skip for CTest) where wine or the display is missing. The prefix is made once
# (wineboot) and told where Chinese glyphs are: the faces the dialogs and message boxes ask for
# (宋体, SimSun, MS Shell Dlg, Tahoma) are replaced by Debian's WenQuanYi Zen Hei
# (fonts-wqy-zenhei), and Wine manages and draws the windows itself, as no window manager runs on
# Xvfb (a managed window that closes would wait two seconds for one).
set -u
program=$1
shots=$2
prefix=$3

if ! command -v wine >/dev/null 2>&1; then
  echo "run-under-wine.sh: wine is not installed; the Win32 window tests are skipped" >&2
  exit 77
fi
if [ -z "${VDV_TEST_DISPLAY:-}" ]; then
  echo "run-under-wine.sh: VDV_TEST_DISPLAY is not set (scripts/test starts Xvfb); the Win32 window tests are skipped" >&2
  exit 77
fi

export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY="$VDV_TEST_DISPLAY"
# The system's own texts (message box buttons) in the module's language.
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
mkdir -p "$prefix" "$shots"
if [ ! -f "$prefix/.vdv-prefix-3" ]; then
  wineboot -i >/dev/null 2>&1 || { echo "run-under-wine.sh: wineboot failed for $prefix" >&2; exit 1; }
  reg="$prefix/vdv-fonts.reg"
  cat >"$reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"宋体"="WenQuanYi Zen Hei"
"SimSun"="WenQuanYi Zen Hei"
"MS Shell Dlg"="WenQuanYi Zen Hei"
"MS Shell Dlg 2"="WenQuanYi Zen Hei"
"Tahoma"="WenQuanYi Zen Hei"

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Decorated"="N"
"Managed"="N"
REG
  wine regedit "$reg" >/dev/null 2>&1 || { echo "run-under-wine.sh: the font settings could not be written" >&2; exit 1; }
  touch "$prefix/.vdv-prefix-3"
fi

VDV_SCREENSHOT_DIR="$shots" wine "$program"
status=$?
# The screenshots as PNG files, where ImageMagick is installed.
if command -v convert >/dev/null 2>&1; then
  for bmp in "$shots"/*.bmp; do
    [ -e "$bmp" ] || continue
    convert "$bmp" "${bmp%.bmp}.png" && rm -f "$bmp"
  done
fi
exit $status
