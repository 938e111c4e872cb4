// The open-file dialog both programs show for an animation file.
#pragma once

#include <windows.h>

#include <cstddef>

namespace floxa::ui {

inline constexpr std::size_t kChosenFileSize = 1024;

// Runs the system's open dialog owned by `owner`, listing "FLOXA (*.flx)" files and starting from
// "*.flx" (not from any name the caller holds). True, with the chosen path NUL-terminated in
// `path`, when the user picked an existing file; false, leaving `path` alone, when cancelled or
// when the system's dialog cannot be loaded. The name may be in any script.
bool ChooseAnimationFile(HWND owner, wchar_t (&path)[kChosenFileSize]);

}  // namespace floxa::ui
