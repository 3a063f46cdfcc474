; The Windows installer, vodiduvor-setup-VERSION.exe, made by cmake/MakeWindowsInstaller.cmake:
;   makensis -INPUTCHARSET UTF8 -DVERSION=0.2.0 -DOUTFILE=… -DINSTALL_FILES=….nsh
;            -DUNINSTALL_FILES=….nsh vodiduvor.nsi
; For the user who runs it, without administrator rights: the program goes into
; %LOCALAPPDATA%\Programs\VODiduvor (or the folder chosen), the Start menu entry and the
; uninstaller's entry into the user's own Start menu and registry (HKCU). /S installs and
; uninstalls without a window; /D=FOLDER (last on the command line) chooses the folder.
; The uninstaller removes what the installer put there and nothing else: the user's database
; (%LOCALAPPDATA%\vodiduvor\weather.db) and anything the user added to the folder stay.

; A 64-bit installer, as the program is: it needs no 32-bit Windows (under Wine: no wine32).
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "MUI2.nsh"
!include "FileFunc.nsh"

!define PRODUCT "VODiduvor"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define MENU_FOLDER "$SMPROGRAMS\${PRODUCT}"
!define MANAGER_LINK "${MENU_FOLDER}\气象参数管理器.lnk"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
; A second installation goes where the first went.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=2052 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "FileDescription" "${PRODUCT} 室外气象参数 安装程序"
VIAddVersionKey /LANG=2052 "LegalCopyright" "© 2026-2027 the VODiduvor developers"

!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\bin\vodiduvor.exe"
!define MUI_FINISHPAGE_RUN_PARAMETERS "manage"
!define MUI_FINISHPAGE_RUN_TEXT "打开气象参数管理器"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

Section "VODiduvor"
  SetShellVarContext current
  !include "${INSTALL_FILES}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The manager, opened on the user's default database (the shortcut starts in $INSTDIR). The
  ; command is a console program: its console starts minimised, out of the way of the manager.
  SetOutPath "$INSTDIR"
  CreateDirectory "${MENU_FOLDER}"
  CreateShortCut "${MANAGER_LINK}" "$INSTDIR\bin\vodiduvor.exe" "manage" "$INSTDIR\bin\vodiduvor.exe" 0 SW_SHOWMINIMIZED

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT} ${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "the VODiduvor developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\bin\vodiduvor.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0  ; KiB
SectionEnd

; The entries first, the folder last: once it is gone, the uninstall is done.
Section "Uninstall"
  SetShellVarContext current
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  Delete "${MANAGER_LINK}"
  RMDir "${MENU_FOLDER}"
  !include "${UNINSTALL_FILES}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
