#include <windows.h>

#include "saver/commandline.h"
#include "saver/saver.h"
#include "saver/settingsdialog.h"

// The system runs a screen saver with /c for its settings (or -c, /C: only the second character
// counts), with /p and a window handle for the preview in its control panel, and with anything
// else to run it.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
    namespace saver = floxa::saver;
    if (previous != nullptr) return 0;
    const saver::SaverRequest request = saver::ReadCommandLine(commandLine != nullptr ? commandLine : "");
    if (request.mode == saver::SaverMode::Settings) return static_cast<int>(saver::RunSettingsDialog(instance));
    return saver::RunSaver(instance, request, show);
}
