#include <windows.h>

#include "player/player.h"

// The command line is read wide, so that a file name in any script reaches the player whole;
// WinMain's own argument holds it in the ANSI code page.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    return floxa::player::RunPlayer(instance, floxa::player::SkipProgramName(GetCommandLineW()));
}
