// The DPI of the monitor a window stands on, and the whole-number factor the programs grow their
// pictures by there. Both programs ask the same way, so a figure and the player's window grow alike.
#pragma once

#include <windows.h>

namespace floxa::ui {

// The monitor's own DPI where the system keeps one per monitor (Windows 8.1 on, through shcore.dll
// loaded at run time, so the programs still start where it is missing); otherwise, or when the
// monitor is null or unknown, the screen's one DPI (LOGPIXELSX of the screen DC). Never 0: a
// screen that reports nothing counts as 96.
UINT MonitorDpi(HMONITOR monitor);

// ScaleForDpi of MonitorDpi: 1 up to 191 DPI, 2 from 192, and so on.
int MonitorScale(HMONITOR monitor);

}  // namespace floxa::ui
