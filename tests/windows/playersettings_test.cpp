// The player's settings and about box in-process, reached through the icon's system menu as a user
// reaches them: the dialog, made from the program's own template (this test carries the player's
// resources), driven from inside its modal loop; the settings file read back; the animation
// window's size, place and layer; the sound device that is or is not opened; a drag with the
// mouse's messages.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "player/settings_win32.h"
#include "player/aboutboxids.h"
#include "player/settingsdialog.h"
#include "saver/settings_win32.h"
#include "tests/windows/dialogcatcher.h"
#include "tests/windows/playerfixture.h"
#include "tests/windows/refuseddevice.h"
#include "tests/windows/saverini.h"
#include "winui/boxes_win32.h"
#include "winui/texts.h"

namespace floxa::player {
namespace {

using saver::test::Entries;

// The time, in milliseconds, that a script has before GiveUp closes its dialog. It must stay well
// above what the slowest script needs, or a good run would be cut off and reported as a failure.
inline constexpr UINT kGiveUpMs = 20000;

// Returns the section's lines as "KEY=value" in the order they stand in the file, so comparing
// with a list checks the order of the keys as well. A missing file or section gives an empty list.
Entries PlayerSection() {
    char buffer[4096] = {};
    GetPrivateProfileSectionA("Player", buffer, sizeof buffer, "FLOXA.INI");
    Entries entries;
    // The system fills the buffer with strings that each end in a null, and one more null ends the
    // list. "SCALE=3" has 7 characters, so the next entry starts 8 further on.
    for (const char* at = buffer; *at != '\0'; at += entries.back().size() + 1) entries.emplace_back(at);
    return entries;
}

// The primary monitor without its taskbar, which is where the corner places are measured. The
// system requires cbSize to be set before the call.
RECT WorkArea() {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoA(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
    return info.rcWork;
}

RECT Rect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

bool Topmost(HWND window) { return (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }
bool Checked(HWND dialog, int control) { return IsDlgButtonChecked(dialog, control) == BST_CHECKED; }
// BM_CLICK acts like a user's click and is handled before this returns. On a check box it flips
// the state, so what a script gets depends on what the dialog showed when it opened.
void Click(HWND dialog, int control) { SendMessageA(GetDlgItem(dialog, control), BM_CLICK, 0, 0); }
// The item's index is also the scale: item 0 is the automatic one and item 3 means three times.
LRESULT ScaleShown(HWND dialog) { return SendDlgItemMessageW(dialog, kScaleCombo, CB_GETCURSEL, 0, 0); }
// CB_SETCURSEL sends the dialog no CBN_SELCHANGE, so a choice made here is seen only by code that
// asks the combo box itself.
void ChooseScale(HWND dialog, int item) { SendDlgItemMessageW(dialog, kScaleCombo, CB_SETCURSEL, item, 0); }

// What the dialog shows when it has opened.
struct Shown {
    LRESULT scaleItem;
    bool sound;
    int placeRadio;
    bool topmost;
    bool operator==(const Shown&) const = default;
};

// Relies on the radio buttons having consecutive ids, from top left through the other corners to
// the dragged place. The radio stays 0 if none is checked, which matches no expected case.
Shown ReadControls(HWND d) {
    int radio = 0;
    for (int id = kTopLeftRadio; id <= kDraggedRadio; ++id) {
        if (Checked(d, id)) radio = id;
    }
    return {ScaleShown(d), Checked(d, kPlayerSoundCheck), radio, Checked(d, kTopmostCheck)};
}

class PlayerSettingsTest : public PlayerTest {
protected:
    // Adds a file with start, loop and end clips to those of the base class, for the tests that
    // count how often the sound device is opened. The base SetUp comes first because it resets the
    // player.
    void SetUp() override {
        PlayerTest::SetUp();
        AdpcmState state;
        AnimationSource s = test::PatternAnimation(0, 30, 12, 4);
        s.sequence = {3, 1, 2};
        s.startClip = {EncodeAdpcm(state, test::Tone(440, 0.05, 7800)), 2};
        s.loopClip = {EncodeAdpcm(state, test::Tone(660, 0.05, 7800)), 2};
        s.endClip = {EncodeAdpcm(state, test::Tone(330, 0.02, 7800)), 2};
        sounding_ = Make(L"sounding.flx", EncodeAnimation(s));
    }

    // Chooses 設定 in the icon's menu and, once the dialog is up, runs `script` on it from inside
    // its own loop. A dialog the script leaves open is cancelled after a while, so that a fault
    // cannot hang the test. Returns whether the dialog came up.
    bool RunSettings(std::function<void(HWND)> script) { return RunDialog(kSettingsCommand, kScaleCombo, script); }

    // The same for ﾍﾙﾌﾟ's about box.
    bool RunAbout(std::function<void(HWND)> script) { return RunDialog(kHelpCommand, PLAYER_ABOUT_ICON, script); }

    // Chooses `command` and runs `script` on the dialog that comes up with a control `marker`.
    bool RunDialog(UINT command, int marker, std::function<void(HWND)> script) {
        script_ = std::move(script);
        marker_ = marker;
        found_ = nullptr;
        const UINT_PTR look = SetTimer(nullptr, 0, 10, Look);
        const UINT_PTR giveUp = SetTimer(nullptr, 0, kGiveUpMs, GiveUp);
        current_ = this;
        Command(command);
        current_ = nullptr;
        KillTimer(nullptr, look);
        KillTimer(nullptr, giveUp);
        EXPECT_NE(found_, nullptr) << "the dialog never came up";
        return found_ != nullptr;
    }

    // How often ticks and the stop open the sound device; counted by a RefusedDevice that the
    // caller holds.
    int OpensWhilePlaying() {
        // Resets the count itself, so a caller that wants the opens made by Start must read them
        // first. Four ticks are one more than the three entries in the sequence of sounding_.
        RefusedDevice::opens = 0;
        for (int i = 0; i < 4; ++i) Tick();
        Command(kStopCommand);
        return RefusedDevice::opens;
    }

    // Ends the player, and makes the next Start a new run of the program.
    void NextRun() {
        Finish();
        ThePlayer() = Player{};
        ThePlayer().instance = GetModuleHandleA(nullptr);
    }

    saver::test::SettingsFileGuard ini_;
    std::wstring sounding_;

private:
    static BOOL CALLBACK Visit(HWND window, LPARAM) {
        if (IsWindowVisible(window) && GetDlgItem(window, current_->marker_) != nullptr) current_->found_ = window;
        return TRUE;
    }
    static void CALLBACK Look(HWND, UINT, UINT_PTR id, DWORD) {
        if (current_ == nullptr || current_->found_ != nullptr) return;
        EnumThreadWindows(GetCurrentThreadId(), Visit, 0);
        if (current_->found_ != nullptr) {
            KillTimer(nullptr, id);
            const HWND dialog = current_->found_;
            if (current_->marker_ == kScaleCombo) current_->shown_ = ReadControls(dialog);
            current_->script_(dialog);
        }
    }
    static void CALLBACK GiveUp(HWND, UINT, UINT_PTR, DWORD) {
        if (current_ != nullptr && current_->found_ != nullptr && IsWindow(current_->found_)) {
            ADD_FAILURE() << "the script left the dialog open";
            EndDialog(current_->found_, IDCANCEL);
        }
    }

protected:
    // Filled at each run of the dialog and still there after it closes, until the next run
    // replaces it.
    Shown shown_{};

private:
    std::function<void(HWND)> script_;
    HWND found_ = nullptr;
    int marker_ = 0;
    static inline PlayerSettingsTest* current_ = nullptr;
};

void PressOk(HWND d) { Click(d, IDOK); }

TEST_F(PlayerSettingsTest, TheDialogShowsWhatTheFileHolds) {
    // The first case has to stay first, since an empty ini writes no file and the later cases
    // leave theirs behind. Scale 8 is accepted while 12 falls back to automatic, and DRAGGED
    // counts only with its X and Y: with 40 and 30 it is shown, without them the top left is.
    const struct {
        const char* ini;
        Shown shown;
    } cases[] = {
        {"", {0, true, kTopLeftRadio, false}},  // no file: what the player does without settings
        {"[Player]\r\nSCALE=3\r\nSOUND=OFF\r\nPLACE=BOTTOMRIGHT\r\nTOPMOST=ON\r\n", {3, false, kTopLeftRadio + 3, true}},
        {"[Player]\r\nSCALE=8\r\nPLACE=TOPRIGHT\r\n", {8, true, kTopLeftRadio + 1, false}},
        {"[Player]\r\nPLACE=DRAGGED\r\nX=40\r\nY=30\r\n", {0, true, kDraggedRadio, false}},
        // Bad values show the defaults, and so does another program's section.
        {"[Player]\r\nSCALE=12\r\nSOUND=maybe\r\nPLACE=DRAGGED\r\nTOPMOST=1\r\n", {0, true, kTopLeftRadio, false}},
        {"[ScreenSaver]\r\nSOUND=OFF\r\n", {0, true, kTopLeftRadio, false}},
    };
    for (const auto& c : cases) {
        if (*c.ini) ini_.Write(c.ini);
        Start(good_);
        RunSettings([](HWND d) { Click(d, IDCANCEL); });
        EXPECT_EQ(shown_, c.shown) << c.ini;
        // The file is compared as a whole, so even a rewrite with the same values in another
        // layout would fail. Where there was no file, none may appear.
        EXPECT_EQ(ini_.Contents().value_or("(none)"), *c.ini ? c.ini : "(none)") << "Cancel wrote to the file";
        Finish();
    }
}

TEST_F(PlayerSettingsTest, OkWritesTheSectionAndTheWindowChangesAtOnce) {
    Start(good_);  // 30 x 12
    const HWND animation = Animation();
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(Rect(animation).left, 0);
    EXPECT_FALSE(Topmost(animation));

    RunSettings([](HWND d) {
        ChooseScale(d, 3);
        Click(d, kTopLeftRadio + 3);  // bottom right
        Click(d, kTopmostCheck);
        PressOk(d);
    });
    EXPECT_EQ(PlayerSection(), (Entries{"SCALE=3", "SOUND=ON", "PLACE=BOTTOMRIGHT", "X=0", "Y=0", "TOPMOST=ON"}));
    const RECT work = WorkArea();
    const RECT r = Rect(animation);
    EXPECT_EQ(Animation(), animation) << "the same window goes on playing";
    EXPECT_EQ(r.right - r.left, 90);
    EXPECT_EQ(r.bottom - r.top, 36);
    EXPECT_EQ(r.right, work.right);
    EXPECT_EQ(r.bottom, work.bottom);
    EXPECT_TRUE(Topmost(animation));
    EXPECT_EQ(ThePlayer().animation.scale, 3);

    RunSettings([](HWND d) {
        ChooseScale(d, 0);
        Click(d, kTopLeftRadio + 1);  // top right
        Click(d, kTopmostCheck);
        PressOk(d);
    });
    EXPECT_EQ(PlayerSection(), (Entries{"SCALE=AUTO", "SOUND=ON", "PLACE=TOPRIGHT", "X=0", "Y=0", "TOPMOST=OFF"}));
    const RECT back = Rect(animation);
    EXPECT_EQ(back.right - back.left, 30);  // the test screen's 96 DPI
    EXPECT_EQ(back.right, work.right);
    EXPECT_EQ(back.top, work.top);
    EXPECT_FALSE(Topmost(animation));

    // The next start stands where the settings say.
    NextRun();
    Start(good_);
    ASSERT_NE(Animation(), nullptr);
    EXPECT_EQ(Rect(Animation()).right, work.right);
    EXPECT_EQ(Rect(Animation()).top, work.top);
}

TEST_F(PlayerSettingsTest, TheChosenSettingsShapeTheNextWindowAndTheCancelledOnesNothing) {
    ini_.Write("[Player]\r\nSCALE=2\r\nPLACE=BOTTOMLEFT\r\nTOPMOST=ON\r\n");
    Start(good_);
    ASSERT_NE(Animation(), nullptr);
    const RECT work = WorkArea();
    RECT r = Rect(Animation());
    EXPECT_EQ(r.left, work.left);
    EXPECT_EQ(r.bottom, work.bottom);
    EXPECT_EQ(r.right - r.left, 60);
    EXPECT_TRUE(Topmost(Animation()));
    const std::string before = ini_.Contents().value_or("");
    RunSettings([](HWND d) {
        // Both controls are changed before Cancel, so the checks below would notice either change
        // if it were kept: five times would be 150 wide instead of 60.
        ChooseScale(d, 5);
        Click(d, kTopmostCheck);
        Click(d, IDCANCEL);
    });
    EXPECT_EQ(ini_.Contents().value_or(""), before);
    r = Rect(Animation());
    EXPECT_EQ(r.right - r.left, 60);
    EXPECT_TRUE(Topmost(Animation()));
    Command(kStopCommand);
    EXPECT_EQ(Animation(), nullptr);
}

TEST_F(PlayerSettingsTest, SoundOffOpensNoDeviceAndTheDialogSwitchesItWhilePlaying) {
    RefusedDevice counting({});  // refuses nothing: it counts the opens
    ASSERT_TRUE(counting.Installed());
    {
        ini_.Write("[Player]\r\nSOUND=OFF\r\n");
        RefusedDevice::opens = 0;
        Start(sounding_);
        ASSERT_NE(Animation(), nullptr);
        EXPECT_EQ(RefusedDevice::opens, 0);
        EXPECT_EQ(OpensWhilePlaying(), 0);
        Finish();
    }
    {
        ini_.Write("[Player]\r\nSOUND=ON\r\n");
        RefusedDevice::opens = 0;
        Start(sounding_);
        EXPECT_GT(RefusedDevice::opens, 0) << "the file's clips should have opened the device";
        // Off in the dialog: what plays is cut off, and nothing more is opened, the end clip's
        // device neither: the user asked for silence.
        RefusedDevice::opens = 0;
        RunSettings([](HWND d) {
            Click(d, kPlayerSoundCheck);
            PressOk(d);
        });
        EXPECT_EQ(RefusedDevice::opens, 0) << "turning the sound off played the end clip";
        EXPECT_FALSE(ThePlayer().animation.sounding);
        EXPECT_EQ(OpensWhilePlaying(), 0);
        Finish();
    }
    {
        ini_.Write("[Player]\r\nSOUND=OFF\r\n");
        Start(sounding_);
        RefusedDevice::opens = 0;
        RunSettings([](HWND d) {
            Click(d, kPlayerSoundCheck);
            PressOk(d);
        });
        EXPECT_GT(RefusedDevice::opens, 0) << "turning the sound on should start it at once";
        const Entries entries = PlayerSection();
        EXPECT_NE(std::find(entries.begin(), entries.end(), "SOUND=ON"), entries.end());
    }
}

// Drags the animation window with the left button's messages from 5, 5 by `dx`, `dy`.
void DragBy(HWND animation, int dx, int dy) {
    SendMessageA(animation, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageA(animation, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5 + dx, 5 + dy));
    SendMessageA(animation, WM_LBUTTONUP, 0, MAKELPARAM(5 + dx, 5 + dy));
}

TEST_F(PlayerSettingsTest, ADragMovesTheWindowForThisRunAndWritesNothing) {
    Start(good_);
    const HWND animation = Animation();
    ASSERT_NE(animation, nullptr);
    // A click that moves nothing changes nothing.
    SendMessageA(animation, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageA(animation, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_FALSE(ini_.Contents().has_value());

    SendMessageA(animation, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(GetCapture(), animation);
    SendMessageA(animation, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(65, 35));  // the window follows: now at 60, 30
    SendMessageA(animation, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(45, 25));  // 40 more right, 20 more down
    EXPECT_EQ(Rect(animation).left, 100);
    EXPECT_EQ(Rect(animation).top, 50);
    SendMessageA(animation, WM_LBUTTONUP, 0, MAKELPARAM(45, 25));
    EXPECT_NE(GetCapture(), animation);
    EXPECT_FALSE(ini_.Contents().has_value()) << "a drag wrote the settings file";
    SendMessageA(animation, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));  // no button: no drag
    EXPECT_EQ(Rect(animation).left, 100);

    // Another file in the same run stands where the drag left the last one.
    Command(kStopCommand);
    DialogCatcher catcher;
    catcher.openAnswer = other_;
    Command(kOpenCommand);
    ASSERT_NE(Animation(), nullptr);
    EXPECT_EQ(Rect(Animation()).left, 100);
    EXPECT_EQ(Rect(Animation()).top, 50);
    EXPECT_FALSE(ini_.Contents().has_value());

    // The next run stands where the player always stood.
    NextRun();
    Start(good_);
    ASSERT_NE(Animation(), nullptr);
    EXPECT_EQ(Rect(Animation()).left, 0);
    EXPECT_EQ(Rect(Animation()).top, 0);
}

TEST_F(PlayerSettingsTest, ChoosingTheDraggedPlaceKeepsWhereTheWindowStandsAndLaterDragsUpdateIt) {
    ini_.Write("[Player]\r\nSCALE=2\r\n");
    Start(good_);
    const HWND animation = Animation();
    ASSERT_NE(animation, nullptr);
    DragBy(animation, 95, 45);  // to 95, 45
    const std::string before = ini_.Contents().value_or("");
    EXPECT_EQ(before, "[Player]\r\nSCALE=2\r\n");

    // OK with another setting changed: the window stays where it was dragged, for this run.
    RunSettings([](HWND d) {
        Click(d, kTopmostCheck);
        PressOk(d);
    });
    EXPECT_EQ(shown_.placeRadio, kTopLeftRadio);
    EXPECT_EQ(PlayerSection(), (Entries{"SCALE=2", "SOUND=ON", "PLACE=SCREEN", "X=0", "Y=0", "TOPMOST=ON"}));
    EXPECT_EQ(Rect(animation).left, 95);
    EXPECT_EQ(Rect(animation).top, 45);

    RunSettings([](HWND d) {
        Click(d, kDraggedRadio);
        PressOk(d);
    });
    EXPECT_EQ(PlayerSection(), (Entries{"SCALE=2", "SOUND=ON", "PLACE=DRAGGED", "X=95", "Y=45", "TOPMOST=ON"}));
    EXPECT_EQ(Rect(animation).left, 95);

    DragBy(animation, 40, 20);  // to 135, 65: kept now
    EXPECT_EQ(PlayerSection(), (Entries{"SCALE=2", "SOUND=ON", "PLACE=DRAGGED", "X=135", "Y=65", "TOPMOST=ON"}));
    NextRun();
    Start(good_);
    ASSERT_NE(Animation(), nullptr);
    EXPECT_EQ(Rect(Animation()).left, 135);
    EXPECT_EQ(Rect(Animation()).top, 65);

    // A corner chosen anew takes the window there from where the drag left it.
    DragBy(Animation(), 10, 10);
    RunSettings([](HWND d) {
        Click(d, kTopLeftRadio + 1);
        PressOk(d);
    });
    EXPECT_EQ(Rect(Animation()).right, WorkArea().right);
    EXPECT_EQ(Rect(Animation()).top, WorkArea().top);
}

TEST_F(PlayerSettingsTest, OkWithNothingChangedKeepsTheScreensCorner) {
    Start(good_);
    RunSettings(PressOk);
    EXPECT_EQ(PlayerSection(), (Entries{"SCALE=AUTO", "SOUND=ON", "PLACE=SCREEN", "X=0", "Y=0", "TOPMOST=OFF"}));
    EXPECT_EQ(Rect(Animation()).left, 0);
    EXPECT_EQ(Rect(Animation()).top, 0);
    // Shown as the top left again, and OK once more leaves the file as it was.
    const std::string written = ini_.Contents().value_or("");
    RunSettings(PressOk);
    EXPECT_EQ(shown_.placeRadio, kTopLeftRadio);
    EXPECT_EQ(ini_.Contents().value_or(""), written);
}

TEST_F(PlayerSettingsTest, ADraggedPlaceKeepsAUsablePartOfTheWindowOnAMonitor) {
    const RECT work = WorkArea();
    const struct {
        LONG x, y;  // the place in the file, for a window of 60 x 24
        LONG left, top;  // where the window stands
    } cases[] = {
        {-50000, 40, work.left, 40},                                               // no monitor near
        {work.right - 3, work.bottom - 3, work.right - 60, work.bottom - 24},     // 3 x 3 px in the corner
        {work.right - 40, 10, work.right - 40, 10},                               // 40 px across: kept
        {-20, -10, work.left, work.top},                                          // 14 px down: too little
    };
    for (const auto& c : cases) {
        ini_.Write("[Player]\r\nSCALE=2\r\nPLACE=DRAGGED\r\nX=" + std::to_string(c.x) + "\r\nY=" +
                   std::to_string(c.y) + "\r\n");
        Start(good_);
        ASSERT_NE(Animation(), nullptr);
        EXPECT_EQ(Rect(Animation()).left, c.left) << c.x << ", " << c.y;
        EXPECT_EQ(Rect(Animation()).top, c.top) << c.x << ", " << c.y;
        NextRun();
    }
}

TEST_F(PlayerSettingsTest, WithoutAFileTheDialogStillOpensAndOkAppliesLater) {
    Start(L"");
    EXPECT_EQ(Animation(), nullptr);
    RunSettings([](HWND d) {
        ChooseScale(d, 2);
        Click(d, kDraggedRadio);  // no drag yet and no window: the screen's corner, 0, 0
        PressOk(d);
    });
    EXPECT_EQ(PlayerSection(), (Entries{"SCALE=2", "SOUND=ON", "PLACE=DRAGGED", "X=0", "Y=0", "TOPMOST=OFF"}));
    SetCurrentFileName(ThePlayer(), good_.c_str());
    DialogCatcher catcher;
    catcher.openAnswer = good_;
    Command(kOpenCommand);
    ASSERT_NE(Animation(), nullptr);
    const RECT r = Rect(Animation());
    EXPECT_EQ(r.left, 0);
    // Twice 30 pixels: the scale chosen while no window existed shapes the first one that opens.
    EXPECT_EQ(r.right - r.left, 60);
}

// The keys and their texts as KEY=text lines, in the order they are written.
template <typename Texts>
Entries Lines(const Texts& texts) {
    Entries lines;
    for (const auto& t : texts) lines.push_back(std::string(t.key) + "=" + t.text);
    return lines;
}

// Under Wine each write of the profile functions writes the whole file anew (spaces around "=",
// blank lines and comments go, in the other section too): each program's write must leave the
// other's section readable with every value it had.
TEST_F(PlayerSettingsTest, EachProgramsWriteLeavesTheOthersSectionReadable) {
    const std::string spaced =
        "; written by hand\r\n"
        "[ScreenSaver]\r\n"
        "FILENAME = C:\\Anime\\odori mix.flx\r\n"
        "  WAITUSE=CUSTOM\r\n"
        "\r\n"
        "WAIT =-7\r\n"
        "SOUND= OFF\r\n"
        "FLOXING=4294967295\r\n"
        "\r\n"
        "[Player]\r\n"
        "SCALE = 4\r\n"
        "SOUND=OFF\r\n"
        "PLACE =DRAGGED\r\n"
        "X= -120\r\n"
        "Y=77\r\n"
        "TOPMOST=ON\r\n";
    saver::SaverSettings saverBefore;
    PlayerSettings playerBefore;
    ini_.Write(spaced);
    saver::LoadSaverSettings(saverBefore);
    playerBefore = LoadPlayerSettings();
    ASSERT_STREQ(saverBefore.fileName.data(), "C:\\Anime\\odori mix.flx");
    ASSERT_EQ(saverBefore.wait, -7);
    ASSERT_EQ(playerBefore.x, -120);

    // The player's OK, with the scale changed.
    Start(good_);
    RunSettings([](HWND d) {
        ChooseScale(d, 2);
        PressOk(d);
    });
    saver::SaverSettings saverAfter;
    saver::LoadSaverSettings(saverAfter);
    EXPECT_EQ(Lines(saver::SettingsTexts(saverAfter)), Lines(saver::SettingsTexts(saverBefore))) << *ini_.Contents();
    EXPECT_EQ(LoadPlayerSettings().scale, 2);

    // The saver's write, with the figures changed.
    ini_.Write(spaced);
    saver::SaverSettings changed = saverBefore;
    changed.figureCount = 9;
    saver::SaveSaverSettings(changed);
    const PlayerSettings playerAfter = LoadPlayerSettings();
    EXPECT_EQ(Lines(PlayerSettingsTexts(playerAfter)), Lines(PlayerSettingsTexts(playerBefore))) << *ini_.Contents();
}

// A dialog's control as the user sees it.
struct Control {
    HWND window;
    std::wstring kind;  // the class: Button, Static, ComboBox
    LONG style;
    RECT rect;  // on the screen
    std::wstring text;
    int id;
};

std::vector<Control> Controls(HWND dialog) {
    std::vector<Control> controls;
    for (HWND w = GetWindow(dialog, GW_CHILD); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
        if (!IsWindowVisible(w)) continue;
        Control c{w, {}, GetWindowLongW(w, GWL_STYLE), Rect(w), {}, GetDlgCtrlID(w)};
        wchar_t text[256] = {};
        GetClassNameW(w, text, 256);
        c.kind = text;
        GetWindowTextW(w, text, 256);
        c.text = text;
        controls.push_back(c);
    }
    return controls;
}

// The width `text` takes on one line in `control`'s font, the & of a mnemonic taken out unless
// the control shows it.
int TextWidth(HWND control, const std::wstring& text, bool prefix) {
    HDC dc = GetDC(control);
    const HGDIOBJ before = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE | (prefix ? 0 : DT_NOPREFIX));
    SelectObject(dc, before);
    ReleaseDC(control, dc);
    return r.right - r.left;
}

bool Overlap(const RECT& a, const RECT& b) {
    RECT both;
    return IntersectRect(&both, &a, &b) != FALSE;
}
bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}
bool IsGroup(const Control& c) { return c.kind == L"Button" && (c.style & BS_TYPEMASK) == BS_GROUPBOX; }

// Laid out as a Windows dialog is: every text on one line in its control, nothing cut, no control
// over another but inside a group box wholly or not at all, all within the dialog, and the dialog
// in the middle of its owner's monitor's work area.
void ExpectLaidOut(HWND dialog) {
    const std::vector<Control> controls = Controls(dialog);
    ASSERT_FALSE(controls.empty());
    RECT client;
    GetClientRect(dialog, &client);
    MapWindowPoints(dialog, nullptr, reinterpret_cast<POINT*>(&client), 2);
    const int checkBox = GetSystemMetrics(SM_CXMENUCHECK) + 4;
    for (const Control& c : controls) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(c.text) << " in a " << testing::PrintToString(c.kind));
        const int width = c.rect.right - c.rect.left;
        EXPECT_TRUE(Inside(c.rect, client)) << "outside the dialog";
        if (c.kind == L"Static" && (c.style & SS_TYPEMASK) != SS_ICON) {
            const bool prefix = (c.style & SS_NOPREFIX) == 0;
            EXPECT_LE(TextWidth(c.window, c.text, prefix), width) << "wraps or is cut";
            if (!prefix) {
                EXPECT_EQ(c.text.find(L'&'), std::wstring::npos) << "shows an &";
            }
        } else if (c.kind == L"Button") {
            const LONG type = c.style & BS_TYPEMASK;
            const bool box = type == BS_AUTOCHECKBOX || type == BS_CHECKBOX || type == BS_AUTORADIOBUTTON ||
                             type == BS_RADIOBUTTON;
            const int margin = box ? checkBox : IsGroup(c) ? 16 : 8;
            EXPECT_LE(TextWidth(c.window, c.text, true) + margin, width) << "cut";
        } else if (c.kind == L"ComboBox") {
            COMBOBOXINFO info{};
            info.cbSize = sizeof info;
            ASSERT_TRUE(GetComboBoxInfo(c.window, &info));
            const LRESULT count = SendMessageW(c.window, CB_GETCOUNT, 0, 0);
            for (LRESULT i = 0; i < count; ++i) {
                wchar_t item[256] = {};
                SendMessageW(c.window, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
                EXPECT_LE(TextWidth(c.window, item, false), info.rcItem.right - info.rcItem.left)
                    << "item " << testing::PrintToString(std::wstring(item)) << " is cut";
            }
        }
        for (const Control& other : controls) {
            if (other.window == c.window || IsGroup(c)) continue;
            if (IsGroup(other)) {
                EXPECT_TRUE(Inside(c.rect, other.rect) || !Overlap(c.rect, other.rect))
                    << "half inside the group " << testing::PrintToString(other.text);
            } else {
                EXPECT_FALSE(Overlap(c.rect, other.rect)) << "over " << testing::PrintToString(other.text);
            }
        }
    }
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(GetWindow(dialog, GW_OWNER), MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT d = Rect(dialog);
    const RECT& work = monitor.rcWork;
    EXPECT_LE(std::abs((d.left + d.right) - (work.left + work.right)), 2) << "not centred across";
    EXPECT_LE(std::abs((d.top + d.bottom) - (work.top + work.bottom)), 2) << "not centred down";
}

const Control* Find(const std::vector<Control>& controls, HWND window) {
    for (const Control& c : controls) {
        if (c.window == window) return &c;
    }
    return nullptr;
}

TEST_F(PlayerSettingsTest, TheSettingsDialogIsLaidOutAsAWindowsDialog) {
    Start(good_);
    RunSettings([](HWND d) {
        ExpectLaidOut(d);
        // "Always on top" is no place: it stands apart from the group of places.
        const std::vector<Control> controls = Controls(d);
        const Control* topmost = Find(controls, GetDlgItem(d, kTopmostCheck));
        const Control* dragged = Find(controls, GetDlgItem(d, kDraggedRadio));
        ASSERT_TRUE(topmost && dragged);
        for (const Control& c : controls) {
            if (!IsGroup(c)) continue;
            EXPECT_TRUE(Inside(dragged->rect, c.rect));
            EXPECT_FALSE(Overlap(topmost->rect, c.rect)) << "always on top is in the group of places";
        }
        Click(d, IDCANCEL);
    });
}

TEST_F(PlayerSettingsTest, HelpShowsTheProgramsNameVersionAndHowToUseItInAnAboutBox) {
    Start(good_);
    HWND owner = nullptr;
    bool counted = false;
    std::wstring caption, all;
    std::vector<Control> controls;
    RunAbout([&](HWND d) {
        ExpectLaidOut(d);
        owner = GetWindow(d, GW_OWNER);
        counted = ui::BoxIsUp();
        wchar_t text[256] = {};
        GetWindowTextW(d, text, 256);
        caption = text;
        controls = Controls(d);
        for (const Control& c : controls) all += c.text + L"\n";
        HICON icon = reinterpret_cast<HICON>(SendDlgItemMessageW(d, PLAYER_ABOUT_ICON, STM_GETICON, 0, 0));
        EXPECT_NE(icon, nullptr) << "no icon";
        Click(d, IDOK);
    });
    EXPECT_EQ(owner, controller_);
    EXPECT_TRUE(counted) << "the about box does not count as a box";
    EXPECT_NE(caption.find(L"FLOXA for WIN32"), std::wstring::npos);
    for (const wchar_t* part : {L"0.99.0.1", ui::kOpenItem, ui::kDanceItem, ui::kStopItem, ui::kSettingsItem,
                                ui::kHelpItem, L"ドロップ", L"ドラッグ"}) {
        EXPECT_NE(all.find(part), std::wstring::npos) << testing::PrintToString(std::wstring(part));
    }
    // The menu's items in one column and what each does in the next, with no tab to line them up.
    EXPECT_EQ(all.find(L'\t'), std::wstring::npos);
    std::vector<LONG> names, explanations;
    for (const int id : {PLAYER_ABOUT_OPEN_ITEM, PLAYER_ABOUT_DANCE_ITEM, PLAYER_ABOUT_STOP_ITEM,
                         PLAYER_ABOUT_SETTINGS_ITEM, PLAYER_ABOUT_HELP_ITEM}) {
        const Control* name = nullptr;
        for (const Control& c : controls) {
            if (c.id == id) name = &c;
        }
        ASSERT_NE(name, nullptr);
        names.push_back(name->rect.left);
        for (const Control& c : controls) {
            if (c.rect.top == name->rect.top && c.rect.left > name->rect.right) explanations.push_back(c.rect.left);
        }
    }
    ASSERT_EQ(explanations.size(), names.size()) << "an item without its explanation beside it";
    EXPECT_EQ(std::count(names.begin(), names.end(), names[0]), 5);
    EXPECT_EQ(std::count(explanations.begin(), explanations.end(), explanations[0]), 5);
    EXPECT_NE(Animation(), nullptr) << "the about box leaves the animation playing";
}

// The texts are UTF-16 in the template and in the program, and the dialog is a wide one, so they
// read the same under the Western code page (this test's usual run) and the Japanese one.
TEST_F(PlayerSettingsTest, ItsTextsReadInJapaneseUnderAnyAnsiCodePage) {
    if (const char* wanted = std::getenv("FLOXA_ANSI_CODE_PAGE")) {
        ASSERT_EQ(GetACP(), static_cast<UINT>(std::atoi(wanted))) << "the locale did not give that code page";
    }
    SCOPED_TRACE(testing::Message() << "ANSI code page " << GetACP());
    Start(good_);
    bool unicode = false;
    std::vector<std::wstring> texts;
    RunSettings([&](HWND d) {
        unicode = IsWindowUnicode(d) != FALSE;
        wchar_t text[256] = {};
        GetWindowTextW(d, text, 256);
        texts.emplace_back(text);
        for (const int id : {kPlayerSoundCheck, kTopLeftRadio, kTopLeftRadio + 1, kTopLeftRadio + 2, kTopLeftRadio + 3,
                             kDraggedRadio, kTopmostCheck, IDOK, IDCANCEL}) {
            GetDlgItemTextW(d, id, text, 256);
            texts.emplace_back(text);
        }
        for (const int item : {0, 1, 8}) {
            SendDlgItemMessageW(d, kScaleCombo, CB_GETLBTEXT, item, reinterpret_cast<LPARAM>(text));
            texts.emplace_back(text);
        }
        Click(d, IDCANCEL);
    });
    EXPECT_TRUE(unicode);
    const std::vector<std::wstring> expected = {
        L"FLOXA for WIN32 Settings", L"音を鳴らす", L"左上", L"右上", L"左下", L"右下", L"最後にドラッグした位置",
        L"常に手前に表示する",   L"OK",        L"ｷｬﾝｾﾙ", ui::kAutomaticScaleItem, L"1 倍", L"8 倍"};
    EXPECT_EQ(texts, expected);

    std::vector<std::wstring> about;
    RunAbout([&](HWND d) {
        for (const Control& c : Controls(d)) about.push_back(c.text);
        Click(d, IDOK);
    });
    EXPECT_NE(std::find(about.begin(), about.end(), ui::kOpenItem), about.end());
    EXPECT_NE(std::find(about.begin(), about.end(), L"アイコンを閉じるとプログラムが終わります。"), about.end());
}

}  // namespace
}  // namespace floxa::player
