; The per-user setup of the Windows edition: no administrator rights, the
; program in the user's own program folder, a Start-menu entry and an entry
; in the installed-programs list, and an uninstaller that takes it all away.
; makensis -INPUTCHARSET UTF8 -DVERSION=x.y.z -DPROGRAM=pricecalc.exe -DOUTFILE=setup.exe
;          -DRUNNING_MUTEX=name -DICON=pricecalc.ico -DPUBLISHER=maker -DWEBSITE=www.example.com pricecalc.nsi
; A 64-bit setup for a 64-bit program: it runs where pricecalc.exe runs, on
; 64-bit Wine without its 32-bit half too.
Target amd64-unicode
!ifndef VERSION | PROGRAM | OUTFILE | RUNNING_MUTEX | ICON | PUBLISHER | WEBSITE
  !error "VERSION, PROGRAM, OUTFILE, RUNNING_MUTEX, ICON, PUBLISHER and WEBSITE are set by the build"
!endif

!include MUI2.nsh
!include LogicLib.nsh
!include WinVer.nsh

!define PRODUCT "产品价格计算器"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\pricecalc"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"
; The exit code of a setup or an uninstall that changed nothing.
!define NOTHING_CHANGED 2

Name "${PRODUCT}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\pricecalc"
SetCompressor /SOLID lzma
SetOverwrite on
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=2052 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "FileDescription" "${PRODUCT} 安装程序"
VIAddVersionKey /LANG=2052 "LegalCopyright" "© ${PUBLISHER}"
VIAddVersionKey /LANG=2052 "CompanyName" "${PUBLISHER}"

; ---- The program's own face: icon, maker, a finish page that starts it ----
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
BrandingText "${PRODUCT} ${VERSION}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\pricecalc.exe"
; ---------------------------------------------------------------------------

; ---- A running copy, an upgrade's folder, the oldest system --------------
; A running pricecalc.exe holds the mutex; its file cannot be replaced or
; removed while it runs. The user is asked to close it; a silent setup or
; uninstall ends with NOTHING_CHANGED instead.
!macro CLOSE_RUNNING_PROGRAM
  ${Do}
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${RUNNING_MUTEX}") p .r0'
    ${If} $0 = 0
      ${Break}
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p r0)'
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${PRODUCT}正在运行。请先关闭它，再点“重试”。" /SD IDCANCEL IDRETRY closed
    SetErrorLevel ${NOTHING_CHANGED}
    Quit
    closed:
  ${Loop}
!macroend

; A file that could not be written (or removed) ends the setup (or the
; uninstall) with the error level: never a success for a file not written.
!macro REFUSE_ON_ERROR TEXT
  ${If} ${Errors}
    MessageBox MB_OK|MB_ICONSTOP "${TEXT}" /SD IDOK
    SetErrorLevel ${NOTHING_CHANGED}
    Abort
  ${EndIf}
!macroend

Var Upgrade

Function .onInit
  ${IfNot} ${AtLeastWin7}
    MessageBox MB_OK|MB_ICONSTOP "${PRODUCT}需要 Windows 7 或更高版本。" /SD IDOK
    SetErrorLevel ${NOTHING_CHANGED}
    Quit
  ${EndIf}
  !insertmacro CLOSE_RUNNING_PROGRAM
  ; An upgrade goes where the installed copy is, whatever /D= says: two
  ; copies would leave one without its uninstall entry.
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0\pricecalc.exe"
    StrCpy $INSTDIR $0
    StrCpy $Upgrade 1
  ${EndIf}
FunctionEnd

Function un.onInit
  !insertmacro CLOSE_RUNNING_PROGRAM
FunctionEnd

Function SkipDirectoryOnUpgrade
  ${If} $Upgrade == 1
    Abort
  ${EndIf}
FunctionEnd
; ---------------------------------------------------------------------------

!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipDirectoryOnUpgrade
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

Section
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  ; The program first: where it cannot be written, nothing else is.
  ClearErrors
  File "/oname=pricecalc.exe" "${PROGRAM}"
  !insertmacro REFUSE_ON_ERROR "无法写入文件 $INSTDIR\pricecalc.exe。安装未完成，未做任何更改。"
  ClearErrors
  File "/oname=pricecalc-sheet.exe" "${SHEET_PROGRAM}"
  !insertmacro REFUSE_ON_ERROR "无法写入文件 $INSTDIR\pricecalc-sheet.exe。安装未完成。"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "${SHORTCUT}" "$INSTDIR\pricecalc.exe" "" "$INSTDIR\pricecalc.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\pricecalc.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "http://${WEBSITE}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  SectionGetSize 0 $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  ; The program first: while it cannot be removed, its entries stay, so
  ; that the uninstall can be run again.
  ${If} ${FileExists} "$INSTDIR\pricecalc.exe"
    ClearErrors
    Delete "$INSTDIR\pricecalc.exe"
    !insertmacro REFUSE_ON_ERROR "无法删除文件 $INSTDIR\pricecalc.exe。卸载未完成，未做任何更改。"
  ${EndIf}
  Delete "${SHORTCUT}"
  Delete "$INSTDIR\pricecalc-sheet.exe"
  Delete "$INSTDIR\uninstall.exe"
  ; Only the files put there: a folder the user has filled stays.
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
