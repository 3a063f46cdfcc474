#!/bin/sh
# The installer as a user runs it, under Wine in the window tests' prefix:
#   1. vodiduvor-setup-VERSION.exe /S installs into %LOCALAPPDATA%\Programs\VODiduvor without a
#      window: the command, the module with its window backend and runtime, the catalogues, the
#      uninstaller, its entry under HKCU's Uninstall key and the Start menu's 气象参数管理器
#      (vodiduvor.exe manage);
#   2. the installed command makes the user's default database from the installed catalogue and
#      prints Harbin's values (heating -24.2 °C);
#   3. a catalogue in a folder of Chinese name, C:\…\天气数据\weather.db, named by --db: made by an
#      import of a file in that folder, read back through VODIDUVOR_DB;
#   4. uninstall.exe /S removes the files, the menu entry and the registry entry, and keeps both
#      databases;
#   5. installed again into a folder of Chinese name (/D=), the command makes the default database
#      from the catalogue there, and the uninstaller removes the folder.
#   installer-under-wine.sh SETUP.exe WINE_PREFIX
# Exit status 77 (a skip for CTest) where wine or the display is missing.
set -u
installer=$1
. "$(dirname "$0")/../win32/wine-prefix.sh"
vdv_wine_environment "$2"
vdv_scratch_folder

# The prefix's user folder: the one beside Public.
user=$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n 1)
[ -n "$user" ] || fail "the Wine prefix has no user folder"
instdir="$user/AppData/Local/Programs/VODiduvor"
datadir="$user/AppData/Local/vodiduvor"
menu="$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/VODiduvor"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\VODiduvor'
exe="$instdir/bin/vodiduvor.exe"
# C:\vdv-installer-test\天气数据 in the prefix.
chinese="$WINEPREFIX/drive_c/vdv-installer-test/天气数据"
chinese_db='sqlite:C:\vdv-installer-test\天气数据\weather.db'

# The uninstaller hands over to a copy of itself and ends; the copy removes the folder last. Waits
# (at most 30 s) for the folder to go.
await_removal() {
  for _ in $(seq 1 300); do
    [ -e "$1" ] || return 0
    sleep 0.1
  done
  fail "the uninstaller left $(cd "$1" && find . -type f)"
}

# What an earlier run left; the user's database too, so that the installed command makes it. An
# uninstall entry left by a run that failed would send the install to the folder it names.
rm -rf "$instdir" "$menu" "$datadir" "$WINEPREFIX/drive_c/vdv-installer-test"
wine reg delete "$key" /f >/dev/null 2>&1

# 1. The silent install.
wine "$installer" /S >"$work/setup.out" 2>"$work/setup.err" || fail "the installer ended with status $?"
for file in bin/vodiduvor.exe bin/VODiduvor.dll bin/vodiduvor-afx.dll bin/vodiduvor-afxwin32.dll bin/sqlite3.dll \
            bin/libstdc++-6.dll bin/libgcc_s_seh-1.dll bin/libwinpthread-1.dll \
            share/vodiduvor/design-code-stations.csv share/vodiduvor/design-code-station-details.csv uninstall.exe; do
  [ -f "$instdir/$file" ] || fail "the installer did not install $file into $instdir"
done
link="$menu/气象参数管理器.lnk"
[ -f "$link" ] || fail "the Start menu has no 气象参数管理器 entry: $(ls -R "$user/AppData/Roaming/Microsoft/Windows/Start Menu" 2>&1)"
# The shortcut's target and arguments are UTF-16 in the file.
utf16() { printf '%s' "$1" | sed 's/./&\\x00/g'; }
LC_ALL=C grep -aqP "$(utf16 'vodiduvor.exe')" "$link" || fail "the menu entry does not start vodiduvor.exe"
LC_ALL=C grep -aqP "$(utf16 'manage')" "$link" || fail "the menu entry does not open the manager (manage)"
# The link's show command (a 32-bit word at byte 60 of its header): 7, minimised without the focus,
# so that the command's console stays out of the manager's way.
show=$(od -An -tu4 -j60 -N4 "$link" | tr -d ' ')
[ "$show" = 7 ] || fail "the menu entry starts the console shown (show command $show, not 7: minimised)"
wine reg query "$key" >"$work/key.out" 2>"$work/key.err" || fail "no uninstall entry $key"
grep -q 'QuietUninstallString.*Programs\\VODiduvor\\uninstall.exe" /S' "$work/key.out" ||
  fail "the uninstall entry has no silent uninstall: $(cat "$work/key.out")"
grep -q 'DisplayName.*VODiduvor' "$work/key.out" || fail "the uninstall entry has no name: $(cat "$work/key.out")"

# 2. The installed command on the user's default database, made at first use.
wine "$exe" show --names 中国 黑龙江 哈尔滨 >"$work/show.out" 2>"$work/show.err" ||
  fail "show --names 中国 黑龙江 哈尔滨 ended with status $?"
grep -q '"CityName":"哈尔滨"' "$work/show.out" || fail "show did not print Harbin: $(cat "$work/show.out")"
grep -q '"DjCnSwGqWd":-24.2,' "$work/show.out" || fail "Harbin's heating temperature is not -24.2: $(cat "$work/show.out")"
grep -q 'holds the 294 stations' "$work/show.err" || fail "show did not make the default database from the installed catalogue"
[ -f "$datadir/weather.db" ] || fail "the default database is not $datadir/weather.db"

# 3. A catalogue at a path of Chinese names: made by an import, read back.
mkdir -p "$chinese"
cp "$instdir/share/vodiduvor/sample-cities.csv" "$chinese/城市.csv"
wine "$exe" --db "$chinese_db" import --source 0 'C:\vdv-installer-test\天气数据\城市.csv' \
  >"$work/import.out" 2>"$work/import.err" || fail "import into $chinese_db ended with status $?"
grep -q 'imported 13 rows' "$work/import.out" "$work/import.err" || fail "the import did not store the 13 cities"
[ -f "$chinese/weather.db" ] || fail "the database is not at 天气数据/weather.db: $(ls "$chinese")"
VODIDUVOR_DB="$chinese_db" wine "$exe" show --names 中国 上海 上海 >"$work/read.out" 2>"$work/read.err" ||
  fail "show on $chinese_db ended with status $?"
grep -q '"DjKtSwGqWd":-2.2,' "$work/read.out" && grep -q '"XjDqy":100530.0,' "$work/read.out" ||
  fail "Shanghai's imported values were not read back: $(cat "$work/read.out")"

# 4. The silent uninstall.
wine "$instdir/uninstall.exe" /S >"$work/uninstall.out" 2>"$work/uninstall.err" || fail "the uninstaller ended with status $?"
await_removal "$instdir"
[ -e "$menu" ] && fail "the uninstaller left the Start menu entry"
wine reg query "$key" >"$work/gone.out" 2>&1 && fail "the uninstaller left the registry entry: $(cat "$work/gone.out")"
[ -f "$datadir/weather.db" ] || fail "the uninstaller removed the user's database"
[ -f "$chinese/weather.db" ] || fail "the uninstaller removed the catalogue in 天气数据"

# 5. Into a folder of Chinese name, as under a user's profile C:\Users\张三 (/D=, without quotes):
# the module finds its catalogue from there; the uninstaller takes the folder away.
rm -rf "$datadir"
wine "$installer" /S '/D=C:\vdv-installer-test\气象程序' >"$work/setup2.out" 2>"$work/setup2.err" ||
  fail "the installer into 气象程序 ended with status $?"
chinese_instdir="$WINEPREFIX/drive_c/vdv-installer-test/气象程序"
wine "$chinese_instdir/bin/vodiduvor.exe" show --names 中国 黑龙江 哈尔滨 >"$work/show2.out" 2>"$work/show2.err" ||
  fail "show from 气象程序 ended with status $?"
grep -q '"DjCnSwGqWd":-24.2,' "$work/show2.out" || fail "show from 气象程序 did not print Harbin: $(cat "$work/show2.out")"
grep -q '气象程序\\share\\vodiduvor\\design-code-stations.csv' "$work/show2.err" ||
  fail "the module did not make the default database from the catalogue in 气象程序: $(cat "$work/show2.err")"
wine "$chinese_instdir/uninstall.exe" /S >"$work/uninstall2.out" 2>"$work/uninstall2.err" || fail "the uninstaller in 气象程序 ended with status $?"
await_removal "$chinese_instdir"
rm -rf "$WINEPREFIX/drive_c/vdv-installer-test"
echo "installer under Wine: installed, Harbin shown, 天气数据/weather.db made and read, uninstalled with the databases kept; the same from 气象程序"
exit 0
