#include "winui/boxes_win32.h"

#include "winui/texts.h"

namespace floxa::ui {

namespace {

int boxesUp = 0;

// The count goes up before the box exists and down after it has gone, so that every message the
// box's own loop dispatches sees it.
struct Counted {
    Counted() { ++boxesUp; }
    ~Counted() { --boxesUp; }
};

}  // namespace

bool BoxIsUp() { return boxesUp > 0; }

void ShowDeviceError() {
    Counted up;
    MessageBoxW(nullptr, kDeviceFailed, kDeviceCaption, MB_OK | MB_TASKMODAL | MB_TOPMOST);
}

void ShowOpenFailure(HWND owner, const wchar_t* reason, const wchar_t* fileName) {
    Counted up;
    MessageBoxW(owner, reason, kErrorCaption, MB_OK);
    MessageBoxW(owner, fileName, kErrorCaption, MB_OK);
}

void ShowFileMissing(HWND owner) {
    Counted up;
    MessageBoxW(owner, kFileMissing, kErrorCaption, MB_OK);
}

void ShowNameNotKept(HWND owner, const wchar_t* why) {
    Counted up;
    MessageBoxW(owner, why, kErrorCaption, MB_OK);
}

void ShowAbout(HWND owner) {
    Counted up;
    MessageBoxW(owner, kAboutText, kAboutCaption, MB_OK | MB_ICONINFORMATION);
}

}  // namespace floxa::ui
