; The Windows setup program. makensis is given the built files and the version on its command line:
;   FLXWIN FLXTOOL FLXSCRS LAUNCHER16 DEMO README OUTFILE VERSION
; An administrator installs for everyone: the programs under Program Files, the saver in the
; system folder, the association and the uninstall entry in HKLM. Anyone else, or /CURRENTUSER,
; installs for themselves under %LOCALAPPDATA%\Programs with everything in HKCU and the saver in
; the program folder, since the system folder is closed to them.
; /SAVER makes FLOXA the screen saver in a silent install, as the page's box does otherwise.
; It speaks Japanese to a user whose interface language is Japanese, and English to everyone else.

Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel highest

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WinVer.nsh
!include x64.nsh

!define PRODUCT "FLOXA for Win32"
!define PUBLISHER "The FLOXA developers"
!define PROGID "FLOXA.Animation"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\FLOXA"
; The saver reads its settings through the profile functions, from FLOXA.INI in the Windows
; folder; on Windows that redirects a program's writes there, a user's own copy of it comes first.
!define SETTINGS_INI "$WINDIR\FLOXA.INI"
!define OWN_SETTINGS_INI "$LOCALAPPDATA\VirtualStore\Windows\FLOXA.INI"
; The saver holds the file name in 256 bytes of ANSI text, its NUL among them.
!define SETTINGS_NAME_BYTES 256

Name "${PRODUCT}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"
VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"

Var Everyone     ; 1 for an all-users install, decided once in .onInit (or from the entry, removing)
Var SaverDir     ; where FLXSCRS.SCR goes
Var SeedNote     ; why the saver's settings could not name the demo, for the finish page
Var FinishText

!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION PlayDemo
!define MUI_FINISHPAGE_RUN_TEXT "$(PlayDemoText)"
!define MUI_FINISHPAGE_TEXT "$FinishText"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
; Its text is made as the page comes, after the files: with what the seed could not do.
!define MUI_PAGE_CUSTOMFUNCTION_PRE FinishPre
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "$(UnConfirmText)"
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The first is the one for every interface language that has none of its own here.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Japanese"

LangString SecMainText ${LANG_ENGLISH} "FLOXA (player, screen saver, tool and demo)"
LangString SecMainText ${LANG_JAPANESE} "FLOXA (プレーヤー、セーバー、ツール、デモ)"
LangString SecSaverText ${LANG_ENGLISH} "Make FLOXA the screen saver"
LangString SecSaverText ${LANG_JAPANESE} "FLOXA をスクリーンセーバーにする"
LangString PlayDemoText ${LANG_ENGLISH} "Play the demo"
LangString PlayDemoText ${LANG_JAPANESE} "デモを踊らせる"
LangString NoSeedText ${LANG_ENGLISH} "The screen saver's settings cannot name the demo: this Windows cannot write the \
  name of its folder in the settings file. Choose an animation with the screen saver's Settings button."
LangString NoSeedText ${LANG_JAPANESE} "このWindowsでは、デモのフォルダの名前をスクリーンセーバーの設定ファイルに書けません。\
  スクリーンセーバーの「設定」でアニメーションを選んでください。"
LangString SeedFailedText ${LANG_ENGLISH} "Could not write the screen saver's settings; choose an animation with its \
  Settings button."
LangString SeedFailedText ${LANG_JAPANESE} "スクリーンセーバーの設定を書けませんでした。スクリーンセーバーの「設定」で\
  アニメーションを選んでください。"
LangString UnConfirmText ${LANG_ENGLISH} "FLOXA will be removed from $INSTDIR, with its saver, its Start menu entries \
  and the .flx association. Your screen saver settings (FLOXA.INI in the Windows folder) stay; only the demo's name \
  that setup wrote there goes."
LangString UnConfirmText ${LANG_JAPANESE} "FLOXA を $INSTDIR から削除します。スクリーンセーバー、スタートメニューの項目、\
  .flx の関連付けも削除します。スクリーンセーバーの設定 (Windows フォルダの FLOXA.INI) は残し、セットアップが書いた\
  デモの名前だけを消します。"

!macro UseContext
  ${If} $Everyone == 1
    SetShellVarContext all
    StrCpy $SaverDir $SYSDIR
  ${Else}
    SetShellVarContext current
    StrCpy $SaverDir $INSTDIR
  ${EndIf}
!macroend

Function PlayDemo
  Exec '"$INSTDIR\flxwin.exe" "$INSTDIR\demo.flx"'
FunctionEnd

Function FinishPre
  StrCpy $FinishText "$(MUI_TEXT_FINISH_INFO_TEXT)"
  ${If} $SeedNote != ""
    StrCpy $FinishText "$FinishText$\r$\n$\r$\n$SeedNote"
  ${EndIf}
FunctionEnd

Section "$(SecMainText)" SecMain
  SectionIn RO
  ; Again after the folder page: a per-user saver lives in the folder chosen there.
  !insertmacro UseContext

  Call NoteMadeFolders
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

  ; A shortcut starts in the output folder of the moment, which the saver's copy left elsewhere.
  SetOutPath "$INSTDIR"
  CreateDirectory "$SMPROGRAMS\FLOXA"
  CreateShortcut "$SMPROGRAMS\FLOXA\FLOXA.lnk" "$INSTDIR\flxwin.exe"
  CreateShortcut "$SMPROGRAMS\FLOXA\FLOXA demo.lnk" "$INSTDIR\flxwin.exe" '"$INSTDIR\demo.flx"' "$INSTDIR\flxwin.exe" 0

  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\flxwin.exe",0'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  Call WriteEstimatedSize

  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section /o "$(SecSaverText)" SecSaver
  ReadRegStr $0 HKCU "Control Panel\Desktop" "SCRNSAVE.EXE"
  ; Kept so that uninstalling gives back the saver chosen before, not none.
  ${If} $0 != "$SaverDir\FLXSCRS.SCR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "PreviousScreenSaver" $0
  ${EndIf}
  WriteRegStr HKCU "Control Panel\Desktop" "SCRNSAVE.EXE" "$SaverDir\FLXSCRS.SCR"
SectionEnd

; Everyone or this user, decided here once: from the switch, or else from the user's rights.
Function .onInit
  Call QuotedInstallFolder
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
    StrCpy $Everyone 1
  ${Else}
    StrCpy $Everyone 0
  ${EndIf}
  !insertmacro UseContext
  ${If} $INSTDIR == ""
    ${If} $Everyone == 1
      StrCpy $INSTDIR "$PROGRAMFILES\FLOXA"
    ${Else}
      StrCpy $INSTDIR "$LOCALAPPDATA\Programs\FLOXA"
    ${EndIf}
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/SAVER" $R1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecSaver}
  ${EndIf}
FunctionEnd

; The installer finds /D= only unquoted at the end of its command line, as Windows passes it from
; a typed command; Wine quotes an argument that holds a blank ("/D=C:\My Apps\FLOXA"). That form,
; at the end of the line too, names the folder as well.
Function QuotedInstallFolder
  ${If} $INSTDIR != ""
    Return
  ${EndIf}
  ${GetParameters} $0
  StrLen $1 $0
  IntOp $1 $1 - 1
  StrCpy $2 $0 1 $1
  ${If} $2 != '"'
    Return
  ${EndIf}
  StrCpy $3 0
  ${Do}
    StrCpy $2 $0 4 $3
    ${If} $2 S== '"/D='
      StrCpy $4 ""
      ${If} $3 > 0
        IntOp $4 $3 - 1
        StrCpy $4 $0 1 $4
      ${EndIf}
      ${If} $4 == ""
      ${OrIf} $4 == " "
        IntOp $3 $3 + 4
        IntOp $1 $1 - $3
        StrCpy $INSTDIR $0 $1 $3
        Return
      ${EndIf}
    ${EndIf}
    IntOp $3 $3 + 1
  ${LoopUntil} $3 >= $1
FunctionEnd

; The highest folder on the way to $INSTDIR that is not there yet, so that the uninstaller removes
; what setup made (C:\My Apps for C:\My Apps\FLOXA) and nothing that was there before.
Function NoteMadeFolders
  StrCpy $0 $INSTDIR
  StrCpy $1 ""
  ${DoWhile} $0 != ""
    ${If} ${FileExists} "$0\*.*"
      ${ExitDo}
    ${EndIf}
    StrCpy $1 $0
    ${GetParent} $0 $0
  ${Loop}
  ${If} $1 != ""
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "MadeFolder" $1
  ${Else}
    ; Installed again into a folder that stood: what the first install made is still its own.
    ReadRegStr $2 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $2 != $INSTDIR
      DeleteRegValue SHCTX "${UNINSTALL_KEY}" "MadeFolder"
    ${EndIf}
  ${EndIf}
FunctionEnd

; Every file setup put in place, in whole kilobytes, as Apps & features shows it.
Function WriteEstimatedSize
  StrCpy $R0 0
  ${GetSize} "$INSTDIR" "/S=0B /G=1" $0 $1 $2
  IntOp $R0 $R0 + $0
  ${If} $SaverDir != $INSTDIR
    ${GetSize} "$SaverDir" "/M=FLXSCRS.SCR /S=0B /G=0" $0 $1 $2
    IntOp $R0 $R0 + $0
    ${GetSize} "$SaverDir" "/M=flxscr31.exe /S=0B /G=0" $0 $1 $2
    IntOp $R0 $R0 + $0
  ${EndIf}
  IntOp $R0 $R0 + 1023
  IntOp $R0 $R0 / 1024
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $R0
FunctionEnd

; $0 "1" when the name in $0 is a file (not a folder) that is there, else "0".
Function IsFile
  System::Call 'kernel32::GetFileAttributesW(w r0) i .r1'
  ${If} $1 = -1
    StrCpy $0 0
  ${Else}
    IntOp $1 $1 & 0x10
    ${If} $1 = 0
      StrCpy $0 1
    ${Else}
      StrCpy $0 0
    ${EndIf}
  ${EndIf}
FunctionEnd

; $0 "1" when the name in $0 comes back whole through the ANSI code page, in which the saver's
; settings hold it, and fits the saver's field; else "0".
Function IsAnsiExact
  System::Call 'kernel32::WideCharToMultiByte(i 0, i 0, w r0, i -1, m .r2, i ${NSIS_MAX_STRLEN}, p 0, p 0) i .r3'
  ${If} $3 > 0
  ${AndIf} $3 <= ${SETTINGS_NAME_BYTES}
  ${AndIf} $2 S== $0
    StrCpy $0 1
  ${Else}
    StrCpy $0 0
  ${EndIf}
FunctionEnd

; The name the saver's settings are to hold for the demo, in $0: its long name when the ANSI
; code page writes it exactly, else its short name when that one does, else "".
Function SeedName
  StrCpy $R1 "$INSTDIR\demo.flx"
  StrCpy $0 $R1
  Call IsAnsiExact
  ${If} $0 == 1
    StrCpy $0 $R1
    Return
  ${EndIf}
  System::Call 'kernel32::GetShortPathNameW(w R1, w .R2, i ${NSIS_MAX_STRLEN}) i .r1'
  StrCpy $0 ""
  ${If} $1 > 0
    StrCpy $0 $R2
    Call IsAnsiExact
    ${If} $0 == 1
      StrCpy $0 $R2
    ${Else}
      StrCpy $0 ""
    ${EndIf}
  ${EndIf}
FunctionEnd

; The saver shows the demo at once: its settings get the demo's name wherever they name no file
; that is there, in a file that holds other settings too; every other key stays as it was. What was
; written is noted in the uninstall entry, so that removing FLOXA takes back just that.
Function SeedSettings
  StrCpy $R3 "${SETTINGS_INI}"
  ${If} ${FileExists} "${OWN_SETTINGS_INI}"
    StrCpy $R3 "${OWN_SETTINGS_INI}"
  ${EndIf}
  ClearErrors
  ReadINIStr $R4 $R3 "ScreenSaver" "FILENAME"
  ${If} $R4 != ""
    StrCpy $0 $R4
    Call IsFile
    ${If} $0 == 1
      Return
    ${EndIf}
  ${EndIf}

  Call SeedName
  ${If} $0 == ""
    StrCpy $SeedNote "$(NoSeedText)"
    DetailPrint $SeedNote
    Return
  ${EndIf}
  StrCpy $R5 $0

  StrCpy $R6 0
  ${IfNot} ${FileExists} $R3
    StrCpy $R6 1
  ${EndIf}
  ; FlushINI reports failure under Wine whatever happens, so only the write's own result counts.
  ClearErrors
  WriteINIStr $R3 "ScreenSaver" "FILENAME" $R5
  StrCpy $R7 0
  ${If} ${Errors}
    StrCpy $R7 1
  ${EndIf}
  FlushINI $R3
  ${If} $R7 == 1
  ${AndIf} $R3 == "${SETTINGS_INI}"
  ${AndIf} ${AtLeastWinVista}
    ; The Windows folder is closed to this user; their saver reads their own copy of the file,
    ; which starts as the shared one, as Windows would make it at the saver's first write.
    StrCpy $R3 "${OWN_SETTINGS_INI}"
    CreateDirectory "$LOCALAPPDATA\VirtualStore\Windows"
    StrCpy $R6 1
    ${If} ${FileExists} "${SETTINGS_INI}"
      CopyFiles /SILENT "${SETTINGS_INI}" $R3
      StrCpy $R6 0
      ReadINIStr $R4 $R3 "ScreenSaver" "FILENAME"
    ${EndIf}
    ClearErrors
    WriteINIStr $R3 "ScreenSaver" "FILENAME" $R5
    StrCpy $R7 0
    ${If} ${Errors}
      StrCpy $R7 1
    ${EndIf}
    FlushINI $R3
  ${EndIf}
  ${If} $R7 == 1
    StrCpy $SeedNote "$(SeedFailedText)"
    DetailPrint $SeedNote
    Return
  ${EndIf}
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "SeededSettings" $R3
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "SeededFileName" $R5
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "SeedReplaced" $R4
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "SeedMadeFile" $R6
FunctionEnd

!include "${__FILEDIR__}/uninstall.nsh"
