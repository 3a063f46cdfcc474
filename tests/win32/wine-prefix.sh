# The Wine environment of the Win32 window tests, sourced by run-under-wine.sh and
# manage-under-wine.sh: vdv_wine_environment PREFIX checks that wine and the test display are
# there (else it exits 77, a skip for CTest, saying why) and makes the prefix once (wineboot), told
# where Chinese glyphs are: the faces message boxes ask for (Tahoma, MS Shell Dlg, SimSun, 宋体) are
# replaced by Debian's WenQuanYi Zen Hei (fonts-wqy-zenhei), and Wine manages and draws the windows
# itself, as no window manager runs on Xvfb (a managed window that closes would wait two seconds
# for one). The system's own texts (message box buttons) are in the module's language; program
# arguments are UTF-8.

vdv_wine_environment() {
  vdv_prefix=$1
  if ! command -v wine >/dev/null 2>&1; then
    echo "$0: wine is not installed; the Win32 window tests are skipped" >&2
    exit 77
  fi
  if [ -z "${VDV_TEST_DISPLAY:-}" ]; then
    echo "$0: VDV_TEST_DISPLAY is not set (scripts/test starts Xvfb); the Win32 window tests are skipped" >&2
    exit 77
  fi
  export WINEPREFIX="$vdv_prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY="$VDV_TEST_DISPLAY"
  unset LC_ALL
  export LANG=zh_CN.UTF-8 LC_CTYPE=C.UTF-8
  mkdir -p "$vdv_prefix"
  [ -f "$vdv_prefix/.vdv-prefix-3" ] && return 0
  wineboot -i >/dev/null 2>&1 || { echo "$0: wineboot failed for $vdv_prefix" >&2; exit 1; }
  vdv_reg="$vdv_prefix/vdv-fonts.reg"
  cat >"$vdv_reg" <<'REG'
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
  wine regedit "$vdv_reg" >/dev/null 2>&1 || { echo "$0: the font settings could not be written" >&2; exit 1; }
  touch "$vdv_prefix/.vdv-prefix-3"
}

# The BMP screenshots of a folder as PNG files, where ImageMagick is installed.
vdv_screenshots_to_png() {
  command -v convert >/dev/null 2>&1 || return 0
  for vdv_bmp in "$1"/*.bmp; do
    [ -e "$vdv_bmp" ] || continue
    convert "$vdv_bmp" "${vdv_bmp%.bmp}.png" && rm -f "$vdv_bmp"
  done
}
