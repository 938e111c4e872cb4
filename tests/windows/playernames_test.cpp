// File names in any script, under a Western ANSI code page that can write none of them: opened
// from the command line, dropped and picked in the open dialog, each must play, and a failed open
// must show the name as it is.
#include <cctype>
#include <ostream>

#include "tests/windows/dialogcatcher.h"
#include "tests/windows/playerfixture.h"
#include "winui/texts.h"

namespace floxa::player {
namespace {

struct Name {
    const char* what;
    const wchar_t* folder;  // empty: the temporary folder itself
    const wchar_t* leaf;
};

void PrintTo(const Name& name, std::ostream* out) { *out << name.what; }

const Name kNames[] = {
    {"Japanese", L"", L"踊るネコ_テスト.flx"},
    {"Cyrillic", L"", L"Танец_кошки.flx"},
    {"an emoji", L"", L"dance_\U0001F483.flx"},  // a surrogate pair in UTF-16
    {"a folder in Cyrillic with an emoji", L"папка_\U0001F431", L"名前.flx"},
};

// True when the ANSI code page could carry `name`; the cases are meant for names it cannot.
bool AnsiCanWrite(const std::wstring& name) {
    BOOL usedDefault = FALSE;
    return WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.c_str(), -1, nullptr, 0, nullptr, &usedDefault) >
               0 &&
           !usedDefault;
}

class PlayerNamesTest : public PlayerTest, public ::testing::WithParamInterface<Name> {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        const Name& n = GetParam();
        std::wstring dir = TempPath(L"");
        if (*n.folder != L'\0') {
            folder_ = dir + n.folder;
            ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
            dir = folder_ + L"\\";
        }
        named_ = dir + n.leaf;
        paths_.push_back(named_);
        ASSERT_TRUE(WriteWideFile(named_, EncodeAnimation(test::PatternAnimation(1, 16, 8, 2))));
        ASSERT_FALSE(AnsiCanWrite(named_)) << "the ANSI code page is " << GetACP() << "; run with LC_ALL=C.UTF-8";
    }
    void TearDown() override {
        PlayerTest::TearDown();  // deletes the files
        if (!folder_.empty()) RemoveDirectoryW(folder_.c_str());
    }

    // The named file plays, shown.
    void ExpectNamedFilePlaying() {
        ExpectPlaying(named_);
        EXPECT_TRUE(IsWindowVisible(Animation()));
    }

    std::wstring folder_, named_;
};

TEST_P(PlayerNamesTest, OpensFromTheCommandLine) {
    // The whole line, as the system hands it over, with the program's name in quotes before it.
    const std::wstring line = L"\"C:\\Program Files\\FLOXA\\flxwin.exe\" \"" + named_ + L"\"";
    Start(SkipProgramName(line.c_str()));
    ExpectNamedFilePlaying();
}

TEST_P(PlayerNamesTest, OpensWhenDropped) {
    Start(L"");
    DialogCatcher catcher;  // a failed open would otherwise wait for its boxes to be answered
    SendMessageW(controller_, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({named_, good_})), 0);
    EXPECT_TRUE(catcher.boxes.empty());
    ExpectNamedFilePlaying();
}

TEST_P(PlayerNamesTest, OpensWhenPickedInTheOpenDialog) {
    Start(good_);
    DialogCatcher catcher;
    catcher.openAnswer = named_;
    Command(kOpenCommand);
    EXPECT_EQ(catcher.openDialogs, 1);
    EXPECT_TRUE(catcher.boxes.empty());
    ExpectNamedFilePlaying();
}

TEST_P(PlayerNamesTest, AFailedOpenShowsTheNameAsItIs) {
    // The same name, but empty (which cannot be mapped) and missing.
    ASSERT_TRUE(WriteWideFile(named_, {}));
    const std::wstring missing = named_ + L"_\U0001F47B";
    const struct {
        const char* how;
        std::wstring name;
        const wchar_t* reason;
    } cases[] = {{"picked in the dialog, empty", named_, ui::kNotAnAnimation},
                 {"dropped, missing", missing, ui::kFileMissing}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        Start(good_);
        DialogCatcher catcher;
        if (c.reason == ui::kNotAnAnimation) {
            catcher.openAnswer = c.name;
            Command(kOpenCommand);
        } else {
            SendMessageW(controller_, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({c.name})), 0);
        }
        ASSERT_EQ(catcher.boxes.size(), 2u);
        EXPECT_EQ(catcher.boxes[0].text, c.reason);
        EXPECT_EQ(catcher.boxes[1].text, c.name);
        EXPECT_EQ(catcher.boxes[1].caption, ui::kErrorCaption);
        EXPECT_EQ(catcher.boxes[1].owner, controller_);
        EXPECT_EQ(Animation(), nullptr);
        EXPECT_TRUE(DanceState() & MF_GRAYED);
        Finish();
    }
}

INSTANTIATE_TEST_SUITE_P(InAnyScript, PlayerNamesTest, ::testing::ValuesIn(kNames), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
});

// Older programs drop ANSI names; they still open.
TEST_F(PlayerTest, AnAnsiDropStillOpens) {
    Start(L"");
    DialogCatcher catcher;
    SendMessageA(controller_, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({other_}, false)), 0);
    EXPECT_TRUE(catcher.boxes.empty());
    ExpectPlaying(other_);
}

}  // namespace
}  // namespace floxa::player
