; The uninstaller: what setup added goes, what the user made stays.

Function un.onInit
  ; Started by its short name, it would not know its entry: the entry holds the long one.
  System::Call 'kernel32::GetLongPathNameW(w "$INSTDIR", w .r1, i ${NSIS_MAX_STRLEN}) i .r2'
  ${If} $2 > 0
    StrCpy $INSTDIR $1
  ${EndIf}
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    StrCpy $Everyone 1
  ${Else}
    StrCpy $Everyone 0
  ${EndIf}
  !insertmacro UseContext
FunctionEnd

Section "Uninstall"
  Delete "$INSTDIR\flxwin.exe"
  Delete "$INSTDIR\flxtool.exe"
  Delete "$INSTDIR\demo.flx"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\uninstall.exe"
  Delete "$SaverDir\FLXSCRS.SCR"
  Delete "$SaverDir\flxscr31.exe"
  ; Only an emptied folder goes: whatever else someone put there is theirs.
  RMDir "$INSTDIR"
  Call un.RemoveMadeFolders

  Delete "$SMPROGRAMS\FLOXA\FLOXA.lnk"
  Delete "$SMPROGRAMS\FLOXA\FLOXA demo.lnk"
  RMDir "$SMPROGRAMS\FLOXA"

  Call un.RemoveSeed

  ReadRegStr $0 HKCU "Control Panel\Desktop" "SCRNSAVE.EXE"
  ${If} $0 == "$SaverDir\FLXSCRS.SCR"
    ReadRegStr $1 SHCTX "${UNINSTALL_KEY}" "PreviousScreenSaver"
    ${If} $1 == ""
      DeleteRegValue HKCU "Control Panel\Desktop" "SCRNSAVE.EXE"
    ${Else}
      WriteRegStr HKCU "Control Panel\Desktop" "SCRNSAVE.EXE" $1
    ${EndIf}
  ${EndIf}

  ; .flx goes only while it still opens with FLOXA: another program may have taken it since.
  DeleteRegValue SHCTX "Software\Classes\.flx\OpenWithProgids" "${PROGID}"
  DeleteRegKey /ifempty SHCTX "Software\Classes\.flx\OpenWithProgids"
  ReadRegStr $0 SHCTX "Software\Classes\.flx" ""
  ${If} $0 == "${PROGID}"
    DeleteRegValue SHCTX "Software\Classes\.flx" ""
  ${EndIf}
  DeleteRegKey /ifempty SHCTX "Software\Classes\.flx"
  DeleteRegKey SHCTX "Software\Classes\${PROGID}"
  DeleteRegKey SHCTX "Software\Classes\Applications\flxwin.exe"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  ; A per-user install may have been the first to make these; emptied, they hold nothing of anyone's.
  DeleteRegKey /ifempty SHCTX "Software\Classes\Applications"
  DeleteRegKey /ifempty SHCTX "Software\Microsoft\Windows\CurrentVersion\Uninstall"

  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

; The folders setup made on the way to $INSTDIR, from the lowest up to the highest it noted, each
; only once emptied.
Function un.RemoveMadeFolders
  ReadRegStr $1 SHCTX "${UNINSTALL_KEY}" "MadeFolder"
  StrLen $2 $1
  StrCpy $3 $INSTDIR $2
  StrCpy $4 $INSTDIR 1 $2
  ${If} $1 == ""
  ${OrIf} $3 != $1
  ${OrIf} $4 != "\"
    Return  ; not one of $INSTDIR's parents: nothing of ours
  ${EndIf}
  StrCpy $0 $INSTDIR
  ${Do}
    ${GetParent} $0 $0
    RMDir $0
  ${LoopUntil} $0 == $1
FunctionEnd

; The demo's name goes from the saver's settings while it is still the one setup wrote: the name
; it replaced comes back, or the key goes, with its section once that is empty, and the file too
; when setup made it and nothing else is left in it. Whatever else is in the file stays.
Function un.RemoveSeed
  ReadRegStr $R3 SHCTX "${UNINSTALL_KEY}" "SeededSettings"
  ReadRegStr $R5 SHCTX "${UNINSTALL_KEY}" "SeededFileName"
  ${If} $R3 == ""
  ${OrIf} $R5 == ""
    Return
  ${EndIf}
  ReadINIStr $0 $R3 "ScreenSaver" "FILENAME"
  ${If} $0 S!= $R5
    Return  ; the user chose another since
  ${EndIf}
  ReadRegStr $R4 SHCTX "${UNINSTALL_KEY}" "SeedReplaced"
  ${If} $R4 != ""
    WriteINIStr $R3 "ScreenSaver" "FILENAME" $R4
    FlushINI $R3
    Return
  ${EndIf}
  DeleteINIStr $R3 "ScreenSaver" "FILENAME"
  System::Call 'kernel32::GetPrivateProfileSectionW(w "ScreenSaver", w .r1, i ${NSIS_MAX_STRLEN}, w R3) i .r2'
  ${If} $2 = 0
    DeleteINISec $R3 "ScreenSaver"
  ${EndIf}
  FlushINI $R3
  ReadRegDWORD $0 SHCTX "${UNINSTALL_KEY}" "SeedMadeFile"
  System::Call 'kernel32::GetPrivateProfileSectionNamesW(w .r1, i ${NSIS_MAX_STRLEN}, w R3) i .r2'
  ${If} $0 = 1
  ${AndIf} $2 = 0
    Delete $R3
  ${EndIf}
FunctionEnd
