// The settings dialog run for real: made as the program makes it, on the resources built into
// FLXSCRS.SCR, with the dialog procedure of this process, driven from a timer inside its modal loop
// the way a user would: reading the controls, typing, clicking, browsing, and closing it by every
// way there is.
#include "saver/settingsdialog.h"

#include <windows.h>
#include <commdlg.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/windows/dialogcatcher.h"
#include "tests/windows/saverdialogrun.h"
#include "tests/windows/saverini.h"
#include "winui/latecall_win32.h"
#include "winui/texts.h"

namespace floxa::saver {
namespace {

using test::Checked;
using test::Click;
using test::DialogRun;
using test::Entries;
using test::ReadOnly;
using test::Text;

// What the controls show when the dialog has opened.
struct Shown {
    std::string fileName;
    bool headerWait, customWait, waitReadOnly;
    std::string wait;
    bool sound;
    std::string figureCount;
    bool operator==(const Shown&) const = default;
};

Shown ReadControls(HWND d) {
    return {Text(d, SAVER_FILE_NAME_EDIT),   Checked(d, SAVER_HEADER_WAIT_RADIO), Checked(d, SAVER_CUSTOM_WAIT_RADIO),
            ReadOnly(d, SAVER_WAIT_EDIT),      Text(d, SAVER_WAIT_EDIT),            Checked(d, SAVER_SOUND_CHECK),
            Text(d, SAVER_FIGURE_COUNT_EDIT)};
}

std::ostream& operator<<(std::ostream& out, const Shown& s) {
    return out << "{\"" << s.fileName << "\", header " << s.headerWait << ", custom " << s.customWait << ", read-only "
               << s.waitReadOnly << ", wait \"" << s.wait << "\", sound " << s.sound << ", count \"" << s.figureCount
               << "\"}";
}

Entries Sorted(Entries entries) {
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::string TempFile(const std::string& leaf) {
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    const std::string path = std::string(dir) + "floxa_saver_" + std::to_string(GetCurrentProcessId()) + "_" + leaf;
    test::WriteWholeFile(path, "not read by the dialog");
    return path;
}

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// A file by a name in any script, in the temporary folder; the dialog does not read it.
std::wstring TempPathNamed(const std::wstring& leaf) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    return std::wstring(dir) + L"floxa_saver_" + std::to_wstring(GetCurrentProcessId()) + L"_" + leaf;
}

std::wstring TempFileNamed(const std::wstring& leaf) {
    const std::wstring path = TempPathNamed(leaf);
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    return path;
}

TEST(SaverDialog, ShowsTheFilesValuesAndOkWritesWhatTheyMean) {
    const struct {
        const char* name;
        std::optional<std::string> ini;  // none: there is no file
        Shown shown;
        Entries written;
    } cases[] = {
        {"without a file: the defaults, and OK writes them all", std::nullopt,
         {"", true, false, true, "10", true, "1"},
         {"FILENAME=", "WAITUSE=DEFAULT", "WAIT=10", "SOUND=ON", "FLOXING=1"}},
        {"the exact words",
         "[ScreenSaver]\r\nFILENAME=C:\\a\\cat.flx\r\nWAITUSE=CUSTOM\r\nWAIT=25\r\nSOUND=ON\r\nFLOXING=7\r\n",
         {"C:\\a\\cat.flx", false, true, false, "25", true, "7"},
         {"FILENAME=C:\\a\\cat.flx", "WAITUSE=CUSTOM", "WAIT=25", "SOUND=ON", "FLOXING=7"}},
        {"lower case loads as 0 and is written back as DEFAULT and OFF",
         "[ScreenSaver]\r\nWAITUSE=custom\r\nWAIT=4\r\nSOUND=on\r\n",
         {"", true, false, true, "4", false, "1"},
         {"FILENAME=", "WAITUSE=DEFAULT", "WAIT=4", "SOUND=OFF", "FLOXING=1"}},
        {"mixed case and other words", "[ScreenSaver]\r\nWAITUSE=Custom\r\nSOUND=yes\r\n",
         {"", true, false, true, "10", false, "1"},
         {"FILENAME=", "WAITUSE=DEFAULT", "WAIT=10", "SOUND=OFF", "FLOXING=1"}},
        {"a count of 100 stays 100 in the file", "[ScreenSaver]\r\nFLOXING=100\r\n",
         {"", true, false, true, "10", true, "100"},
         {"FILENAME=", "WAITUSE=DEFAULT", "WAIT=10", "SOUND=ON", "FLOXING=100"}},
        {"a negative wait shows unsigned and comes back unchanged", "[ScreenSaver]\r\nWAIT=-5\r\n",
         {"", true, false, true, "4294967291", true, "1"},
         {"FILENAME=", "WAITUSE=DEFAULT", "WAIT=-5", "SOUND=ON", "FLOXING=1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::SettingsFileGuard file;
        if (c.ini) file.Write(*c.ini);
        DialogRun run;
        Shown shown{};
        run.script = [&](HWND d) {
            shown = ReadControls(d);
            Click(d, IDOK);
        };
        EXPECT_EQ(run.Run(), IDOK);
        EXPECT_EQ(shown, c.shown);
        if (c.ini) {
            EXPECT_EQ(Sorted(file.Section()), Sorted(c.written)) << "keys already in the file keep their places";
        } else {
            EXPECT_EQ(file.Section(), c.written) << "a new file holds the keys in their order";
        }
    }
}

TEST(SaverDialog, WhatIsTypedIsSavedAsUnsignedNumbersOr0) {
    const struct {
        std::string wait, figureCount;
        const char* savedWait;
        const char* savedCount;
    } cases[] = {
        {"abc", "xyz", "WAIT=0", "FLOXING=0"},
        {"x7", "a12", "WAIT=0", "FLOXING=0"},
        {"", "", "WAIT=0", "FLOXING=0"},
        {"3", "100", "WAIT=3", "FLOXING=100"},
        {" 7", "064", "WAIT=7", "FLOXING=64"},
        {"4294967295", "2147483648", "WAIT=-1", "FLOXING=-2147483648"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wait + " / " + c.figureCount);
        test::SettingsFileGuard file;
        DialogRun run;
        run.script = [&](HWND d) {
            SetDlgItemTextA(d, SAVER_WAIT_EDIT, c.wait.c_str());
            SetDlgItemTextA(d, SAVER_FIGURE_COUNT_EDIT, c.figureCount.c_str());
            Click(d, IDOK);
        };
        EXPECT_EQ(run.Run(), IDOK);
        const Entries section = file.Section();
        ASSERT_EQ(section.size(), 5u);
        EXPECT_EQ(section[2], c.savedWait);
        EXPECT_EQ(section[4], c.savedCount);
    }
}

TEST(SaverDialog, TheRadioButtonsChooseTheWaitAndUnlockItsEdit) {
    test::SettingsFileGuard file;
    DialogRun run;
    bool editableAfterCustom = false, readOnlyAfterHeader = false;
    run.script = [&](HWND d) {
        Click(d, SAVER_CUSTOM_WAIT_RADIO);
        editableAfterCustom = !ReadOnly(d, SAVER_WAIT_EDIT) && Checked(d, SAVER_CUSTOM_WAIT_RADIO) &&
                              !Checked(d, SAVER_HEADER_WAIT_RADIO);
        Click(d, SAVER_HEADER_WAIT_RADIO);
        readOnlyAfterHeader = ReadOnly(d, SAVER_WAIT_EDIT) && Checked(d, SAVER_HEADER_WAIT_RADIO);
        Click(d, SAVER_CUSTOM_WAIT_RADIO);
        Click(d, SAVER_SOUND_CHECK);  // unchecks
        SetDlgItemTextA(d, SAVER_FILE_NAME_EDIT, "E:\\typed.flx");
        SetDlgItemTextA(d, SAVER_WAIT_EDIT, "2");
        Click(d, IDOK);
    };
    EXPECT_EQ(run.Run(), IDOK);
    EXPECT_TRUE(editableAfterCustom);
    EXPECT_TRUE(readOnlyAfterHeader);
    EXPECT_EQ(file.Section(), (Entries{"FILENAME=E:\\typed.flx", "WAITUSE=CUSTOM", "WAIT=2", "SOUND=OFF", "FLOXING=1"}));
}

TEST(SaverDialog, BrowsingSetsTheFileNameEditOnly) {
    const std::string picked = TempFile("picked.flx");
    for (const bool answered : {true, false}) {
        SCOPED_TRACE(answered ? "a file picked" : "browsing cancelled");
        test::SettingsFileGuard file;
        file.Write("[ScreenSaver]\r\nFILENAME=C:\\before.flx\r\nWAITUSE=CUSTOM\r\nWAIT=5\r\nSOUND=OFF\r\nFLOXING=9\r\n");
        const auto before = file.Contents();
        DialogRun run;
        if (answered) run.openAnswer = Wide(picked);
        Shown ahead{}, after{};
        std::optional<std::string> fileWhileOpen;
        run.script = [&](HWND d) {
            ahead = ReadControls(d);
            Click(d, SAVER_BROWSE_BUTTON);
            if (run.openDialogs == 0) {
                // Once, in a two-core run, the first open dialog of the process came back at once
                // without showing itself, and the next one showed: clicked again, as a user
                // would, once. A browse that shows no dialog still fails below.
                static auto* const dialogError = ui::LateCall<decltype(CommDlgExtendedError)>(L"comdlg32.dll", "CommDlgExtendedError");
                std::fprintf(stderr, "no open dialog came up (CommDlgExtendedError %lu); browsing again\n",
                             dialogError ? static_cast<unsigned long>(dialogError()) : 0ul);
                Click(d, SAVER_BROWSE_BUTTON);
            }
            after = ReadControls(d);
            fileWhileOpen = file.Contents();
            Click(d, IDOK);
        };
        EXPECT_EQ(run.Run(), IDOK);
        EXPECT_EQ(run.openDialogs, 1);
        EXPECT_EQ(run.openInitialName, "*.flx") << "the file buffer starts as *.flx, not as the edit's text";
        EXPECT_EQ(run.filterCount, 1);
        EXPECT_EQ(run.openFilter, "FLOXA (*.flx)");
        Shown expected = ahead;
        if (answered) expected.fileName = picked;
        EXPECT_EQ(after, expected);
        EXPECT_EQ(fileWhileOpen, before) << "nothing reaches the file before OK";
        EXPECT_EQ(file.Section(), (Entries{"FILENAME=" + expected.fileName, "WAITUSE=CUSTOM", "WAIT=5", "SOUND=OFF",
                                           "FLOXING=9"}));
    }
    DeleteFileA(picked.c_str());
}

// The settings file holds the name as ANSI text. A name that the ANSI code page writes exactly is
// kept; one that it cannot (Cyrillic, Japanese or an emoji under the Western code page) would come
// back as '?' or a look-alike, a path to another file or to none, so it is refused with a message
// and the edit keeps what it had. So is a path longer than the 255 characters the settings hold,
// which OK would cut short.
TEST(SaverDialog, BrowsingKeepsOnlyNamesTheAnsiSettingsCanHold) {
    ASSERT_EQ(GetACP(), 1252u) << "the cases are written for the Western code page, as LC_ALL=C.UTF-8 gives";
    // A leaf that any file system here takes, in a path of 257 characters: past the 255 that the
    // settings hold, within the open dialog's MAX_PATH, whatever the folder and the process id
    // (Wine's grow with every process its server has run) add before the leaf.
    const std::wstring longLeaf = std::wstring(257 - TempPathNamed(L".flx").size(), L'x') + L".flx";
    const struct {
        const char* what;
        const wchar_t* leaf;
        const char* ansiLeaf;  // null: cannot be kept
        const wchar_t* refusal;
    } cases[] = {
        {"plain letters", L"plain.flx", "plain.flx", nullptr},
        {"Western accents", L"caf\u00e9_\u00fcber.flx", "caf\xe9_\xfc" "ber.flx", nullptr},
        {"Cyrillic", L"\u0422\u0430\u043d\u0435\u0446.flx", nullptr, ui::kNameNotKept},
        {"Japanese", L"\u8e0a\u308b.flx", nullptr, ui::kNameNotKept},
        {"an emoji", L"dance_\U0001F483.flx", nullptr, ui::kNameNotKept},
        // Best fit would write these as "a" and "A": names that look right and are wrong.
        {"letters with only a best fit", L"\u0101\u0100.flx", nullptr, ui::kNameNotKept},
        {"a path longer than the settings hold", longLeaf.c_str(), nullptr, ui::kNameTooLong},
    };
    const std::string before = "C:\\before.flx";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring picked = TempFileNamed(c.leaf);
        test::SettingsFileGuard file;
        file.Write("[ScreenSaver]\r\nFILENAME=" + before + "\r\n");
        DialogRun run;
        run.openAnswer = picked;
        std::string edit;
        std::vector<CaughtBox> boxes;
        HWND dialog = nullptr;
        run.script = [&](HWND d) {
            DialogCatcher catcher;  // made once the dialog is up, so that it catches only the boxes
            catcher.answerOpenDialogs = false;
            dialog = d;
            Click(d, SAVER_BROWSE_BUTTON);
            edit = Text(d, SAVER_FILE_NAME_EDIT);
            boxes = catcher.boxes;
            Click(d, IDOK);
        };
        EXPECT_EQ(run.Run(), IDOK);
        EXPECT_EQ(run.openDialogs, 1);
        const std::wstring dir = picked.substr(0, picked.size() - std::wcslen(c.leaf));  // plain letters
        const std::string expected = c.ansiLeaf ? std::string(dir.begin(), dir.end()) + c.ansiLeaf : before;
        EXPECT_EQ(edit, expected);
        EXPECT_EQ(file.Section().at(0), "FILENAME=" + expected);
        if (c.ansiLeaf) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, c.refusal);
            EXPECT_EQ(boxes[0].caption, ui::kErrorCaption);
            EXPECT_EQ(boxes[0].owner, dialog);
            EXPECT_EQ(boxes[0].buttons, std::vector<std::wstring>{L"OK"});
        }
        DeleteFileW(picked.c_str());
    }
}

// The texts every control shows, in the template's order, as code page 932 gives them; the edits
// hold the values.
std::vector<std::wstring> ShownTexts(HWND dialog) {
    std::vector<std::wstring> texts;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t cls[16] = {};
        GetClassNameW(child, cls, 16);
        if (_wcsicmp(cls, L"Edit") == 0) continue;
        wchar_t text[256] = {};
        GetWindowTextW(child, text, 256);
        texts.emplace_back(text);
    }
    return texts;
}

// The dialog is made from its template by the wide call, so that its Japanese reaches the controls
// as the template holds it under any ANSI code page; the ANSI call turns each into "?" outside
// code page 932. The run under 932 is a test of its own, named for it (FLOXA_ANSI_CODE_PAGE).
TEST(SaverDialog, ItsTextsReadInJapaneseUnderAnyAnsiCodePage) {
    if (const char* wanted = std::getenv("FLOXA_ANSI_CODE_PAGE")) {
        ASSERT_EQ(GetACP(), static_cast<UINT>(std::atoi(wanted))) << "the locale did not give that code page";
    }
    SCOPED_TRACE(testing::Message() << "ANSI code page " << GetACP());
    test::SettingsFileGuard file;
    DialogRun run;
    std::wstring caption;
    std::vector<std::wstring> shown;
    std::vector<std::pair<int, std::wstring>> byId;
    bool unicode = false;
    run.script = [&](HWND d) {
        unicode = IsWindowUnicode(d) != FALSE;
        wchar_t text[256] = {};
        GetWindowTextW(d, text, 256);
        caption = text;
        shown = ShownTexts(d);
        for (const int id : {IDOK, IDCANCEL, SAVER_BROWSE_BUTTON, SAVER_HEADER_WAIT_RADIO, SAVER_CUSTOM_WAIT_RADIO,
                             SAVER_SOUND_CHECK}) {
            GetDlgItemTextW(d, id, text, 256);
            byId.emplace_back(id, text);
        }
        Click(d, IDCANCEL);
    };
    EXPECT_EQ(run.Run(), IDCANCEL);
    EXPECT_TRUE(unicode);
    EXPECT_EQ(caption, L"FLOXA for WIN32 Screensaver");
    const std::vector<std::wstring> expected = {
        L"OK",        L"ｷｬﾝｾﾙ",      L"ファイル名", L"参照",   L"踊る数", L"デフォルトのウェイト値を使用する",
        L"ウェイトを設定する", L"ウェイト", L"音を鳴らす", L"サウンド", L"オプション", L"ウェイト", L"踊る数"};
    EXPECT_EQ(shown, expected);
    const std::vector<std::pair<int, std::wstring>> expectedById = {
        {IDOK, L"OK"},
        {IDCANCEL, L"ｷｬﾝｾﾙ"},
        {SAVER_BROWSE_BUTTON, L"参照"},
        {SAVER_HEADER_WAIT_RADIO, L"デフォルトのウェイト値を使用する"},
        {SAVER_CUSTOM_WAIT_RADIO, L"ウェイトを設定する"},
        {SAVER_SOUND_CHECK, L"音を鳴らす"},
    };
    EXPECT_EQ(byId, expectedById);
}

// The settings hold 255 characters of file name: typing stops there, and a name that the edit,
// a wide control, shows but the settings cannot keep as it reads (a character the ANSI code page
// lacks, or more bytes than they hold, which a program's setting of the text or two-byte
// characters reach) is refused on OK with the browse's message, the dialog staying open.
TEST(SaverDialog, TheFileNameEditTakesOnlyWhatTheSettingsHold) {
    test::SettingsFileGuard file;
    DialogRun run;
    LRESULT limit = 0;
    int lengthAfterTyping = 0;
    run.script = [&](HWND d) {
        const HWND edit = GetDlgItem(d, SAVER_FILE_NAME_EDIT);
        limit = SendMessageW(edit, EM_GETLIMITTEXT, 0, 0);
        SetFocus(edit);
        for (int i = 0; i < 300; ++i) SendMessageW(edit, WM_CHAR, L'a', 1);
        lengthAfterTyping = GetWindowTextLengthW(edit);
        Click(d, IDOK);
    };
    EXPECT_EQ(run.Run(), IDOK);
    EXPECT_EQ(limit, 255);
    EXPECT_EQ(lengthAfterTyping, 255);
    EXPECT_EQ(file.Section().at(0), "FILENAME=" + std::string(255, 'a'));
}

TEST(SaverDialog, OkRefusesATypedNameTheSettingsCannotKeep) {
    ASSERT_EQ(GetACP(), 1252u) << "the cases are written for the Western code page, as LC_ALL=C.UTF-8 gives";
    const std::wstring longName = L"C:\\" + std::wstring(300, L'x') + L".flx";
    const struct {
        const char* what;
        std::wstring typed;
        const wchar_t* refusal;  // null: kept
        std::string kept;
    } cases[] = {
        {"Western accents", L"C:\\caf\u00e9.flx", nullptr, "C:\\caf\xe9.flx"},
        {"Cyrillic", L"C:\\\u0422\u0430\u043d\u0435\u0446.flx", ui::kNameNotKept, ""},
        {"a letter with only a best fit", L"C:\\\u0101.flx", ui::kNameNotKept, ""},
        {"more than the settings hold", longName, ui::kNameTooLong, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::SettingsFileGuard file;
        file.Write("[ScreenSaver]\r\nFILENAME=C:\\before.flx\r\nFLOXING=3\r\n");
        const auto before = file.Contents();
        DialogRun run;
        std::vector<CaughtBox> boxes;
        bool openAfterOk = false;
        std::wstring editAfterOk;
        HWND dialog = nullptr;
        run.script = [&](HWND d) {
            DialogCatcher catcher;
            dialog = d;
            SetDlgItemTextW(d, SAVER_FILE_NAME_EDIT, c.typed.c_str());
            Click(d, IDOK);
            boxes = catcher.boxes;
            openAfterOk = IsWindow(d) && IsWindowVisible(d);
            wchar_t text[512] = {};
            GetDlgItemTextW(d, SAVER_FILE_NAME_EDIT, text, 512);
            editAfterOk = text;
            if (openAfterOk) Click(d, IDCANCEL);
        };
        if (c.refusal == nullptr) {
            EXPECT_EQ(run.Run(), IDOK);
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(file.Section().at(0), "FILENAME=" + c.kept);
        } else {
            EXPECT_EQ(run.Run(), IDCANCEL) << "OK did not close it";
            EXPECT_TRUE(openAfterOk);
            EXPECT_EQ(editAfterOk, c.typed) << "the edit keeps what was typed, to be corrected";
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, c.refusal);
            EXPECT_EQ(boxes[0].caption, ui::kErrorCaption);
            EXPECT_EQ(boxes[0].owner, dialog);
            EXPECT_EQ(file.Contents(), before) << "nothing written";
        }
    }
}

TEST(SaverDialog, EveryWayOfCancellingLeavesTheFileUntouched) {
    const std::string picked = TempFile("cancel.flx");
    const struct {
        const char* name;
        std::function<void(HWND)> close;
    } ways[] = {
        {"the Cancel button", [](HWND d) { Click(d, IDCANCEL); }},
        {"the Escape key", [](HWND d) {
             SetFocus(GetDlgItem(d, SAVER_FILE_NAME_EDIT));
             PostMessageA(GetDlgItem(d, SAVER_FILE_NAME_EDIT), WM_KEYDOWN, VK_ESCAPE, 0x00010001);
         }},
        {"the close box", [](HWND d) { SendMessageA(d, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    };
    for (const auto& way : ways) {
        for (const bool existing : {false, true}) {
            SCOPED_TRACE(std::string(way.name) + (existing ? ", with a file" : ", without a file"));
            test::SettingsFileGuard file;
            if (existing) file.Write("[ScreenSaver]\r\nWAITUSE=custom\r\nSOUND=on\r\nFLOXING=100\r\n");
            const auto before = file.Contents();
            DialogRun run;
            run.openAnswer = Wide(picked);
            run.script = [&](HWND d) {
                Click(d, SAVER_BROWSE_BUTTON);
                Click(d, SAVER_CUSTOM_WAIT_RADIO);
                SetDlgItemTextA(d, SAVER_FIGURE_COUNT_EDIT, "3");
                way.close(d);
            };
            EXPECT_EQ(run.Run(), IDCANCEL);
            EXPECT_EQ(run.openDialogs, 1);
            EXPECT_EQ(file.Contents(), before);
        }
    }
    DeleteFileA(picked.c_str());
}

}  // namespace
}  // namespace floxa::saver
