; The Windows setup program. makensis is given the built files on its command line:
;   FLXWIN FLXTOOL FLXSCRS LAUNCHER16 DEMO README OUTFILE
; An administrator installs for everyone: the programs under Program Files, the saver in the
; system folder, the association and the uninstall entry in HKLM. Anyone else, or /CURRENTUSER,
; installs for themselves under %LOCALAPPDATA%\Programs with everything in HKCU and the saver in
; the program folder, since the system folder is closed to them.
; /SAVER makes FLOXA the screen saver in a silent install, as the page's box does otherwise.

Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel highest

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include x64.nsh

!define PRODUCT "FLOXA for Win32"
!define VERSION "0.99.0.1"
!define PROGID "FLOXA.Animation"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\FLOXA"
!define SETTINGS_INI "$WINDIR\FLOXA.INI"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"
VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"

Var SaverDir     ; where FLXSCRS.SCR goes
Var SeedFileName ; what the seeded FLOXA.INI names
Var MadePrograms ; 1 when a per-user install made %LOCALAPPDATA%\Programs

!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION PlayDemo
!define MUI_FINISHPAGE_RUN_TEXT "Play the demo"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "FLOXA will be removed from $INSTDIR, with its saver, its Start menu entries and \
  the .flx association. Your screen saver settings (FLOXA.INI in the Windows folder) stay, unless they are \
  still the ones setup wrote."
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Both halves decide alike where things go, from the switch or the user's rights (installing) or
; from where the uninstall entry was written (removing).
!macro ForEveryone
  SetShellVarContext all
  StrCpy $SaverDir $SYSDIR
!macroend
!macro ForThisUser
  SetShellVarContext current
  StrCpy $SaverDir $INSTDIR
!macroend

; The saver's file name, as FLOXA.INI holds it, for the seed and for recognising it again.
!macro SeedLines
  StrCpy $SeedFileName "$INSTDIR\demo.flx"
!macroend

Function PlayDemo
  Exec '"$INSTDIR\flxwin.exe" "$INSTDIR\demo.flx"'
FunctionEnd

Section "FLOXA (player, screen saver, tool and demo)" SecMain
  SectionIn RO
  ; Decided again here, after the folder page: a per-user saver lives in the folder chosen there.
  Call DecideContext

  StrCpy $MadePrograms 0
  ${IfNot} ${FileExists} "$LOCALAPPDATA\Programs\*.*"
  ${AndIf} $INSTDIR == "$LOCALAPPDATA\Programs\FLOXA"
    StrCpy $MadePrograms 1
  ${EndIf}
  SetOutPath "$INSTDIR"
  File "/oname=flxwin.exe" "${FLXWIN}"
  File "/oname=flxtool.exe" "${FLXTOOL}"
  File "/oname=demo.flx" "${DEMO}"
  File "/oname=README.txt" "${README}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  SetOutPath "$SaverDir"
  File "/oname=FLXSCRS.SCR" "${FLXSCRS}"
  ; A 16-bit program runs only on 32-bit Windows. It keeps the .exe name, so that the Screen
  ; Saver settings list FLOXA once; a 16-bit host is given it as FLXSCR31.SCR (README.txt).
  ${IfNot} ${RunningX64}
    File "/oname=flxscr31.exe" "${LAUNCHER16}"
  ${EndIf}

  Call SeedSettings

  ; The player takes the whole command line as the file name; the quotes keep a name with
  ; blanks whole, and the player drops them.
  WriteRegStr SHCTX "Software\Classes\.flx" "" "${PROGID}"
  WriteRegStr SHCTX "Software\Classes\.flx\OpenWithProgids" "${PROGID}" ""
  WriteRegStr SHCTX "Software\Classes\${PROGID}" "" "FLOXA animation"
  WriteRegStr SHCTX "Software\Classes\${PROGID}\DefaultIcon" "" '"$INSTDIR\flxwin.exe",0'
  WriteRegStr SHCTX "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\flxwin.exe" "%1"'
  WriteRegStr SHCTX "Software\Classes\Applications\flxwin.exe\shell\open\command" "" '"$INSTDIR\flxwin.exe" "%1"'
  WriteRegStr SHCTX "Software\Classes\Applications\flxwin.exe\SupportedTypes" ".flx" ""

  CreateDirectory "$SMPROGRAMS\FLOXA"
  CreateShortcut "$SMPROGRAMS\FLOXA\FLOXA.lnk" "$INSTDIR\flxwin.exe"
  CreateShortcut "$SMPROGRAMS\FLOXA\FLOXA demo.lnk" "$INSTDIR\flxwin.exe" '"$INSTDIR\demo.flx"' "$INSTDIR\flxwin.exe" 0

  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\flxwin.exe",0'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  ${If} $MadePrograms == 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "MadeProgramsFolder" 1
  ${EndIf}
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0

  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section /o "Make FLOXA the screen saver" SecSaver
  ReadRegStr $0 HKCU "Control Panel\Desktop" "SCRNSAVE.EXE"
  ; Kept so that uninstalling gives back the saver chosen before, not none.
  ${If} $0 != "$SaverDir\FLXSCRS.SCR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "PreviousScreenSaver" $0
  ${EndIf}
  WriteRegStr HKCU "Control Panel\Desktop" "SCRNSAVE.EXE" "$SaverDir\FLXSCRS.SCR"
SectionEnd

Function .onInit
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/CURRENTUSER" $R1
  ${If} ${Errors}
    UserInfo::GetAccountType
    Pop $R1
  ${Else}
    StrCpy $R1 "User"
  ${EndIf}
  ${If} $R1 == "Admin"
    SetShellVarContext all
    ${If} $INSTDIR == ""
      StrCpy $INSTDIR "$PROGRAMFILES\FLOXA"
    ${EndIf}
  ${Else}
    SetShellVarContext current
    ${If} $INSTDIR == ""
      StrCpy $INSTDIR "$LOCALAPPDATA\Programs\FLOXA"
    ${EndIf}
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/SAVER" $R1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecSaver}
  ${EndIf}
FunctionEnd

Function DecideContext
  UserInfo::GetAccountType
  Pop $R1
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/CURRENTUSER" $R2
  ${If} ${Errors}
  ${AndIf} $R1 == "Admin"
    !insertmacro ForEveryone
  ${Else}
    !insertmacro ForThisUser
  ${EndIf}
FunctionEnd

; The saver shows the demo at once, unless this Windows already keeps settings for it (the file,
; or on current Windows this user's own copy of it). The Windows folder is closed to a per-user
; install, so it seeds nothing.
Function SeedSettings
  ${If} $SaverDir != $SYSDIR
    Return
  ${EndIf}
  ${If} ${FileExists} "${SETTINGS_INI}"
  ${OrIf} ${FileExists} "$LOCALAPPDATA\VirtualStore\Windows\FLOXA.INI"
    Return
  ${EndIf}
  !insertmacro SeedLines
  ClearErrors
  FileOpen $0 "${SETTINGS_INI}" w
  ${If} ${Errors}
    DetailPrint "Could not write ${SETTINGS_INI}; the saver starts without an animation."
    Return
  ${EndIf}
  ; FileWrite writes the system's ANSI code page, which is what the saver reads the name in.
  FileWrite $0 "[ScreenSaver]$\r$\nFILENAME=$SeedFileName$\r$\n"
  FileClose $0
FunctionEnd

!include "${__FILEDIR__}/uninstall.nsh"
