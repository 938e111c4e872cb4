#include "winui/boxes_win32.h"

#include "winui/texts.h"

namespace floxa::ui {

namespace {

int boxesUp = 0;

}  // namespace

// The count goes up before the box exists and down after it has gone, so that every message the
// box's own loop dispatches sees it.
CountedBox::CountedBox() { ++boxesUp; }
CountedBox::~CountedBox() { --boxesUp; }

bool BoxIsUp() { return boxesUp > 0; }

void ShowDeviceError() {
    CountedBox up;
    MessageBoxW(nullptr, kDeviceFailed, kDeviceCaption, MB_OK | MB_TASKMODAL | MB_TOPMOST);
}

void ShowOpenFailure(HWND owner, const wchar_t* reason, const wchar_t* fileName) {
    CountedBox up;
    MessageBoxW(owner, reason, kErrorCaption, MB_OK);
    MessageBoxW(owner, fileName, kErrorCaption, MB_OK);
}

void ShowFileMissing(HWND owner) {
    CountedBox up;
    MessageBoxW(owner, kFileMissing, kErrorCaption, MB_OK);
}

void ShowNameNotKept(HWND owner, const wchar_t* why) {
    CountedBox up;
    MessageBoxW(owner, why, kErrorCaption, MB_OK);
}

}  // namespace floxa::ui
