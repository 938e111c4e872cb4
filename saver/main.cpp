#include <windows.h>

#include <cstring>

#include "saver/saver.h"
#include "saver/settingsdialog.h"

// The system runs a screen saver with /c for its settings (or -c, /C: only the second character
// counts) and with anything else to run it.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
    if (previous != nullptr) return 0;
    if (commandLine != nullptr && std::strlen(commandLine) >= 2 && (commandLine[1] == 'C' || commandLine[1] == 'c')) {
        return static_cast<int>(DialogBoxParamA(instance, MAKEINTRESOURCEA(floxa::saver::kSettingsDialog), nullptr,
                                                floxa::saver::SettingsDialogProc, 0));
    }
    return floxa::saver::RunSaverWindow(instance, show);
}
