#include "winui/filedialog_win32.h"

#include <commdlg.h>

#include <cstring>

namespace floxa::ui {

bool ChooseAnimationFile(HWND owner, char (&path)[kChosenFileSize]) {
    char file[kChosenFileSize] = "*.flx";
    char title[256] = {};  // asked for, as the dialog's users always have; its content is not used
    OPENFILENAMEA ofn{};
    ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400A;  // 76 bytes
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = "FLOXA (*.flx)\0*.flx\0";
    ofn.nFilterIndex = 0;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = sizeof title;
    ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    ofn.lpstrDefExt = "flx";
    if (!GetOpenFileNameA(&ofn)) return false;
    file[kChosenFileSize - 1] = '\0';
    std::memcpy(path, file, sizeof file);
    return true;
}

}  // namespace floxa::ui
