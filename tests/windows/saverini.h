// The real settings file, FLOXA.INI in the Wine prefix's Windows directory, set aside while a test
// runs and put back as it was afterwards.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace floxa::saver::test {

inline std::string SettingsFilePath() {
    char dir[MAX_PATH] = {};
    GetWindowsDirectoryA(dir, MAX_PATH);
    return std::string(dir) + "\\FLOXA.INI";
}

// The file's bytes, or nothing when it does not exist.
inline std::optional<std::string> ReadWholeFile(const std::string& path) {
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string bytes(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    bytes.resize(read);
    return bytes;
}

inline void WriteWholeFile(const std::string& path, const std::string& bytes) {
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

class SettingsFileGuard {
public:
    SettingsFileGuard() : path_(SettingsFilePath()), saved_(ReadWholeFile(path_)) { DeleteFileA(path_.c_str()); }
    ~SettingsFileGuard() {
        if (saved_) {
            WriteWholeFile(path_, *saved_);
        } else {
            DeleteFileA(path_.c_str());
        }
    }
    SettingsFileGuard(const SettingsFileGuard&) = delete;
    SettingsFileGuard& operator=(const SettingsFileGuard&) = delete;

    // Stands in for a file the user edited by hand.
    void Write(const std::string& text) const { WriteWholeFile(path_, text); }
    std::optional<std::string> Contents() const { return ReadWholeFile(path_); }

    // The "KEY=value" entries of the section, in the file's order, as the system reads them.
    std::vector<std::string> Section() const {
        char buffer[8192] = {};
        GetPrivateProfileSectionA("ScreenSaver", buffer, sizeof buffer, "FLOXA.INI");
        std::vector<std::string> entries;
        for (const char* at = buffer; *at != '\0'; at += entries.back().size() + 1) entries.emplace_back(at);
        return entries;
    }

private:
    std::string path_;
    std::optional<std::string> saved_;
};

using Entries = std::vector<std::string>;

}  // namespace floxa::saver::test
