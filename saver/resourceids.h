// The ids of the saver's resources and of its settings dialog's controls: the resource script
// builds them by these names and the program finds them by the same. Plain macros, as the resource
// compiler reads nothing of a header but what its preprocessor makes of it.
#pragma once

#define SAVER_ICON 100
#define SAVER_SETTINGS_DIALOG 2003

#define SAVER_FILE_NAME_EDIT 1000
#define SAVER_BROWSE_BUTTON 1001
#define SAVER_HEADER_WAIT_RADIO 1002
#define SAVER_CUSTOM_WAIT_RADIO 1003
#define SAVER_SOUND_CHECK 1007
#define SAVER_WAIT_EDIT 1010
#define SAVER_FIGURE_COUNT_EDIT 1011
