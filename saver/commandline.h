// What the system asks of a screen saver, from its command line. Platform-free.
//
// Limits: only the second character chooses (/c, -C, /p, ...); a preview's window handle is the
// decimal number that follows it, after blanks or a colon, and is at most 32 bits; anything that is
// not such a number gives no handle.
#pragma once

#include <cstdint>
#include <string_view>

namespace floxa::saver {

enum class SaverMode {
    Settings,  // /c: the settings dialog
    Preview,   // /p HANDLE: the troupe inside the control panel's little window
    Run,       // anything else: the full-screen saver
};

struct SaverRequest {
    SaverMode mode = SaverMode::Run;
    std::uint32_t previewWindow = 0;  // with Preview: the handle, 0 when none was given
};

SaverRequest ReadCommandLine(std::string_view commandLine);

}  // namespace floxa::saver
