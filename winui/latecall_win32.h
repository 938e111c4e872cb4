// Functions of system DLLs that the programs need only once the user does something (the open
// dialog, a drop). Under Wine, loading comdlg32 and shell32 with everything they pull in costs the
// player a good part of its start, so they are loaded at their first use instead, and then kept:
// a dialog may leave work of its own behind that must not lose its code.
#pragma once

#include <windows.h>

#include <string>

namespace floxa::ui {

// `name` in the system DLL `library`, which is loaded now if it is not yet; null when either is
// missing. The DLL is loaded by its full path in the system folder, so that no file of that name
// beside the program or in the current folder can stand in for it (every Windows takes the path,
// where the flag that says the same exists only on some). Callers keep the result: each call
// loads the DLL once more.
template <typename Function>
Function* LateCall(const wchar_t* library, const char* name) {
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    const std::wstring path = std::wstring(folder, length) + L"\\" + library;
    HMODULE module = LoadLibraryW(path.c_str());
    if (module == nullptr) return nullptr;
    return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace floxa::ui
