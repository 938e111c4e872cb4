#include "winui/filedialog_win32.h"

#include <commdlg.h>

#include <cstring>

#include "winui/latecall_win32.h"

namespace floxa::ui {

bool ChooseAnimationFile(HWND owner, wchar_t (&path)[kChosenFileSize]) {
    // comdlg32 comes in with the dialog's first use, not at the program's start.
    static auto* const getOpenFileName = LateCall<decltype(GetOpenFileNameW)>(L"comdlg32.dll", "GetOpenFileNameW");
    if (getOpenFileName == nullptr) return false;
    wchar_t file[kChosenFileSize] = L"*.flx";
    wchar_t title[256] = {};  // asked for, as the dialog's users always have; its content is not used
    OPENFILENAMEW ofn{};
    ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400W;  // 76 bytes
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = L"FLOXA (*.flx)\0*.flx\0";
    ofn.nFilterIndex = 0;
    ofn.lpstrFile = file;
    ofn.nMaxFile = kChosenFileSize;  // in characters
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = 256;
    ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    ofn.lpstrDefExt = L"flx";
    if (!getOpenFileName(&ofn)) return false;
    file[kChosenFileSize - 1] = L'\0';
    std::memcpy(path, file, sizeof file);
    return true;
}

}  // namespace floxa::ui
