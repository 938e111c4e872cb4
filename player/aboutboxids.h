// The ids of the player's about box and of its controls, for its resource script and the program,
// as plain macros (see settingsdialogids.h).
#pragma once

#define PLAYER_ABOUT_DIALOG 2005

#define PLAYER_ABOUT_ICON 1200
// The menu items' names beside what each does, in the order of the menu.
#define PLAYER_ABOUT_OPEN_ITEM 1210
#define PLAYER_ABOUT_DANCE_ITEM 1211
#define PLAYER_ABOUT_STOP_ITEM 1212
#define PLAYER_ABOUT_SETTINGS_ITEM 1213
#define PLAYER_ABOUT_HELP_ITEM 1214
