// The program's entry as the system starts it: FLXSCRS.SCR as a process of its own under Wine.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/windows/saverdialogrun.h"
#include "tests/windows/saverini.h"

namespace floxa::saver {
namespace {

using test::kProgram;

// The program's entry: /c, /C and anything whose second character is c or C open the dialog, and
// the dialog's result is the exit code.
TEST(SaverEntry, TheSecondCharacterCOpensTheSettingsDialog) {
    const struct {
        const char* arguments;
        int button;
    } cases[] = {{"/c", IDCANCEL}, {"/C", IDOK}, {"-c", IDCANCEL}, {"/c:1234", IDCANCEL}, {"xcx", IDOK}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        test::SettingsFileGuard file;
        std::string commandLine = "FLXSCRS.SCR " + std::string(c.arguments);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        ASSERT_TRUE(CreateProcessA(kProgram.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                   &startup, &process));
        HWND dialog = nullptr;
        for (int i = 0; i < 300 && dialog == nullptr; ++i) {
            dialog = FindWindowA("#32770", "FLOXA for WIN32 Screensaver");
            if (dialog == nullptr) Sleep(50);
        }
        ASSERT_NE(dialog, nullptr) << "no settings dialog appeared";
        PostMessageA(dialog, WM_COMMAND, c.button, 0);
        ASSERT_EQ(WaitForSingleObject(process.hProcess, 15000), WAIT_OBJECT_0);
        DWORD exitCode = 0;
        GetExitCodeProcess(process.hProcess, &exitCode);
        EXPECT_EQ(exitCode, static_cast<DWORD>(c.button));
        EXPECT_EQ(file.Contents().has_value(), c.button == IDOK) << "only OK writes the settings";
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}

}  // namespace
}  // namespace floxa::saver
