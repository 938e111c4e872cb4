// Cuts a file short behind the back of a program that has it mapped, as another machine can cut
// a file on a network share: Wine keeps a mapped file from being truncated through Windows calls,
// so the cut is made by the Unix truncate program, which Wine starts like any other.
#pragma once

#include <windows.h>

#include <string>

namespace floxa::test {

inline bool CutFileShort(const std::string& path, unsigned long size) {
    using UnixName = char*(CDECL*)(const wchar_t*);
    const auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (unixName == nullptr) return false;  // not under Wine
    wchar_t wide[MAX_PATH];
    if (MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH) == 0) return false;
    char* name = unixName(wide);
    if (name == nullptr) return false;
    std::string command = "/usr/bin/truncate -s " + std::to_string(size) + " \"" + name + "\"";
    HeapFree(GetProcessHeap(), 0, name);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // The handle of a Unix program does not tell when it ends: the file's size does.
    for (int waited = 0; waited < 10000; waited += 10) {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) && data.nFileSizeHigh == 0 &&
            data.nFileSizeLow == size) {
            return true;
        }
        Sleep(10);
    }
    return false;
}

}  // namespace floxa::test
