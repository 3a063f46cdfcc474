# The Wine environment of the Win32 window tests, sourced by run-under-wine.sh, manage-under-wine.sh
# and the installer's tests (tests/wininstall): vdv_wine_environment PREFIX checks that wine and the
# test display are there (else it exits 77, a skip for CTest, saying why) and makes the prefix once
# (wineboot), told where Chinese glyphs are: the faces message boxes ask for (Tahoma, MS Shell Dlg,
# SimSun, 宋体) are replaced by Debian's WenQuanYi Zen Hei (fonts-wqy-zenhei), message boxes are
# drawn in its sharp face at 12 pixels (drawn without smoothing, the face at the default 11 pixels
# loses strokes of most characters; its bitmaps at 12 pixels are whole), and Wine manages and
# draws the windows itself, as no window manager runs on Xvfb (a managed window that closes would
# wait two seconds for one). The system's own texts (message box buttons) are in the module's
# language; program arguments are UTF-8.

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
  [ -f "$vdv_prefix/.vdv-prefix-4" ] && return 0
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

[HKEY_CURRENT_USER\Control Panel\Desktop\WindowMetrics]
"MessageFont"=hex:f4,ff,ff,ff,00,00,00,00,00,00,00,00,00,00,00,00,90,01,00,00,00,00,00,01,00,00,00,00,\
  57,00,65,00,6e,00,51,00,75,00,61,00,6e,00,59,00,69,00,20,00,5a,00,65,00,6e,00,20,00,48,00,65,00,\
  69,00,20,00,53,00,68,00,61,00,72,00,70,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,\
  00,00,00,00

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Decorated"="N"
"Managed"="N"
REG
  wine regedit "$vdv_reg" >/dev/null 2>&1 || { echo "$0: the font settings could not be written" >&2; exit 1; }
  touch "$vdv_prefix/.vdv-prefix-4"
}

# A scratch folder, $work, removed when the script ends; fail MESSAGE says why the test failed,
# with the programs' standard error the script kept in $work/*.err, and ends it.
vdv_scratch_folder() {
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
}
fail() {
  printf '%s: %s\n' "$0" "$1" >&2  # (not echo, which would read the backslashes of Windows paths)
  for vdv_err in "$work"/*.err; do [ -s "$vdv_err" ] && { echo "--- $vdv_err" >&2; cat "$vdv_err" >&2; }; done
  exit 1
}

# Skips the test (77) where xdotool, which presses keys from outside the programs, is missing.
vdv_need_xdotool() {
  command -v xdotool >/dev/null 2>&1 && return 0
  echo "$0: xdotool is not installed (scripts/deps --windows); the test is skipped" >&2
  exit 77
}

# Waits (at most 15 s) for a window of that title; prints its X window (xdotool).
vdv_window_of() {
  for _ in $(seq 1 150); do
    vdv_found=$(xdotool search --name "$1" 2>/dev/null | head -n 1)
    [ -n "$vdv_found" ] && { echo "$vdv_found"; return 0; }
    sleep 0.1
  done
  return 1
}

# vdv_drive_manager NAME SCREENSHOT "KEYS" PROGRAM [ARGUMENTS...]: runs the program under Wine in
# the background (its standard output and error in $work/NAME.out and $work/NAME.err), waits for
# its weather manager, keeps the window as SCREENSHOT (a path; "" for none, also where ImageMagick
# is missing), presses the keys into it and returns the program's status. fail where the manager
# does not open, or the program does not end within 15 s of the keys.
vdv_drive_manager() {
  vdv_name=$1
  vdv_shot=$2
  vdv_keys=$3
  shift 3
  xdotool mousemove 0 0  # the pointer out of the way: a tool tip under it would cover the screenshot
  wine "$@" >"$work/$vdv_name.out" 2>"$work/$vdv_name.err" &
  vdv_pid=$!
  vdv_window=$(vdv_window_of "气象参数管理器") || fail "the manager did not open ($vdv_name)"
  sleep 1  # its first drawing and the keyboard on its first tab stop
  if [ -n "$vdv_shot" ] && command -v import >/dev/null 2>&1; then import -window "$vdv_window" "$vdv_shot"; fi
  # shellcheck disable=SC2086  # the keys are words
  xdotool key --delay 150 $vdv_keys
  for _ in $(seq 1 150); do
    kill -0 "$vdv_pid" 2>/dev/null || { wait "$vdv_pid"; return $?; }
    sleep 0.1
  done
  kill "$vdv_pid" 2>/dev/null
  fail "$1 did not end after the keys ($vdv_name)"
}

# The BMP screenshots of a folder as PNG files, where ImageMagick is installed.
vdv_screenshots_to_png() {
  command -v convert >/dev/null 2>&1 || return 0
  for vdv_bmp in "$1"/*.bmp; do
    [ -e "$vdv_bmp" ] || continue
    convert "$vdv_bmp" "${vdv_bmp%.bmp}.png" && rm -f "$vdv_bmp"
  done
}
