; The uninstaller: what setup added goes, what the user made stays.

Function un.onInit
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    !insertmacro ForEveryone
  ${Else}
    !insertmacro ForThisUser
  ${EndIf}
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
  ReadRegDWORD $0 SHCTX "${UNINSTALL_KEY}" "MadeProgramsFolder"
  ${If} $0 == 1
    RMDir "$LOCALAPPDATA\Programs"
  ${EndIf}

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

; FLOXA.INI goes only while it is exactly what setup wrote: settings the user saved, or anything
; another program keeps in it, stay.
Function un.RemoveSeed
  !insertmacro SeedLines
  ClearErrors
  FileOpen $0 "${SETTINGS_INI}" r
  ${If} ${Errors}
    Return
  ${EndIf}
  FileRead $0 $1
  FileRead $0 $2
  ClearErrors
  FileRead $0 $3
  ${If} ${Errors}
    StrCpy $3 ""
  ${EndIf}
  FileClose $0
  ${If} $1 == "[ScreenSaver]$\r$\n"
  ${AndIf} $2 == "FILENAME=$SeedFileName$\r$\n"
  ${AndIf} $3 == ""
    Delete "${SETTINGS_INI}"
  ${EndIf}
FunctionEnd
