#include <windows.h>

#include "player/player.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    return floxa::player::RunPlayer(instance, commandLine);
}
