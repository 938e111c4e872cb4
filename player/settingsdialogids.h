// The ids of the player's settings dialog and of its controls: its resource script builds them by
// these names and the program finds them by the same. Plain macros, as the resource compiler reads
// nothing of a header but what its preprocessor makes of it.
#pragma once

#define PLAYER_SETTINGS_DIALOG 2004

#define PLAYER_SCALE_COMBO 1100
#define PLAYER_SOUND_CHECK 1101
#define PLAYER_TOP_LEFT_RADIO 1110  // then top right, bottom left, bottom right, dragged
#define PLAYER_TOP_RIGHT_RADIO 1111
#define PLAYER_BOTTOM_LEFT_RADIO 1112
#define PLAYER_BOTTOM_RIGHT_RADIO 1113
#define PLAYER_DRAGGED_RADIO 1114
#define PLAYER_TOPMOST_CHECK 1120
