// The saver's settings rules: which texts choose what, what is written back, the figure clamp
// and the timer period.
#include "saver/settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

namespace floxa::saver {
namespace {

using namespace std::string_view_literals;

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

const SettingKey& WaitUseKey() { return kSettingKeys[1]; }
const SettingKey& SoundKey() { return kSettingKeys[3]; }

// What the key's row makes of the text, as loading reads it.
std::int32_t Read(const SettingKey& key, std::string_view text) {
    SaverSettings settings;
    settings.*key.field = -99;
    settings::ReadSetting(settings, key, text);
    return settings.*key.field;
}

std::string Written(const SettingKey& key, std::int32_t value) {
    SaverSettings settings;
    settings.*key.field = value;
    return settings::WrittenText(settings, key);
}

TEST(SaverSettingsText, OnlyTheExactUpperCaseWordsChoose) {
    const struct {
        std::string_view text;
        std::int32_t waitUse;
        std::int32_t sound;
    } cases[] = {
        {"CUSTOM", 1, 0},
        {"ON", 0, 1},
        {"custom", 0, 0},
        {"Custom", 0, 0},
        {"CUSTOm", 0, 0},
        {"on", 0, 0},
        {"On", 0, 0},
        {"oN", 0, 0},
        {"DEFAULT", 0, 0},
        {"OFF", 0, 0},
        {"", 0, 0},
        {" CUSTOM", 0, 0},
        {"CUSTOM ", 0, 0},
        {"ON ", 0, 0},
        {"ONE", 0, 0},
        {"CUSTOMS", 0, 0},
        {"1", 0, 0},
        // The program holds the text in a NUL-terminated buffer: what follows a NUL is never seen.
        {"CUSTOM\0junk"sv, 1, 0},
        {"ON\0FF"sv, 0, 1},
        {"\0ON"sv, 0, 0},
        // Cut to 31 characters, a long text can never become one of the words.
        {"CUSTOMCUSTOMCUSTOMCUSTOMCUSTOMCUSTOM", 0, 0},
        {"ONONONONONONONONONONONONONONONONONON", 0, 0},
    };
    for (const auto& c : cases) {
        const std::string shown(c.text);
        EXPECT_EQ(Read(WaitUseKey(), c.text), c.waitUse) << '"' << shown << '"';
        EXPECT_EQ(Read(SoundKey(), c.text), c.sound) << '"' << shown << '"';
    }
}

TEST(SaverSettingsText, OnlyOneWritesTheChoosingWord) {
    const struct {
        std::int32_t value;
        const char* waitUse;
        const char* sound;
    } cases[] = {{1, "CUSTOM", "ON"}, {0, "DEFAULT", "OFF"}, {2, "DEFAULT", "OFF"},
                 {-1, "DEFAULT", "OFF"}, {kMin, "DEFAULT", "OFF"}, {kMax, "DEFAULT", "OFF"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Written(WaitUseKey(), c.value), c.waitUse) << c.value;
        EXPECT_EQ(Written(SoundKey(), c.value), c.sound) << c.value;
        // Whatever is written reads back as the value that wrote it, or as 0.
        EXPECT_EQ(Read(WaitUseKey(), Written(WaitUseKey(), c.value)), c.value == 1 ? 1 : 0);
        EXPECT_EQ(Read(SoundKey(), Written(SoundKey(), c.value)), c.value == 1 ? 1 : 0);
    }
}

TEST(SaverSettingsText, NumbersAreWrittenAsPercentD) {
    for (const std::int32_t value : {0, 1, 10, 64, 100, -1, -10, 2147483647, kMin, 1000000007}) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "%d", static_cast<int>(value));
        EXPECT_EQ(NumberText(value), expected);
    }
}

TEST(SaverSettingsText, FileNameKeepsAtMost255CharactersUpToANul) {
    const std::string longName(300, 'a');
    const struct {
        std::string_view text;
        std::string kept;
    } cases[] = {
        {"", ""},
        {"C:\\anims\\demo.flx", "C:\\anims\\demo.flx"},
        {std::string_view(longName).substr(0, 255), std::string(255, 'a')},
        {std::string_view(longName).substr(0, 256), std::string(255, 'a')},
        {longName, std::string(255, 'a')},
        {"C:\\a.flx\0C:\\b.flx"sv, "C:\\a.flx"},
    };
    for (const auto& c : cases) {
        SaverSettings settings;
        settings.fileName.fill('x');  // a shorter name must not keep the tail of a longer one
        SetFileName(settings, c.text);
        EXPECT_EQ(FileNameText(settings), c.kept);
        EXPECT_EQ(settings.fileName[c.kept.size()], '\0');
    }
}

TEST(SaverSettingsText, AFileNameWithoutItsNulIsReadAs255Characters) {
    SaverSettings settings;
    settings.fileName.fill('z');
    EXPECT_EQ(FileNameText(settings), std::string(255, 'z'));
}

TEST(SaverSettingsText, TheFiveKeysAreWrittenInTheirOrder) {
    SaverSettings defaults;
    settings::SetMissing<SaverSettings>(defaults, kSettingKeys);

    SaverSettings chosen;
    SetFileName(chosen, "C:\\anims\\cat.flx");
    chosen.waitUse = 1;
    chosen.wait = -3;
    chosen.sound = 0;
    chosen.figureCount = 100;

    const struct {
        const SaverSettings& settings;
        std::array<const char*, 5> texts;
    } cases[] = {{defaults, {"", "DEFAULT", "10", "ON", "1"}},
                 {chosen, {"C:\\anims\\cat.flx", "CUSTOM", "-3", "OFF", "100"}}};
    const std::array<const char*, 5> keys = {"FILENAME", "WAITUSE", "WAIT", "SOUND", "FLOXING"};
    for (const auto& c : cases) {
        const auto written = SettingsTexts(c.settings);
        for (std::size_t i = 0; i < written.size(); ++i) {
            EXPECT_STREQ(written[i].key, keys[i]);
            EXPECT_EQ(written[i].text, c.texts[i]) << keys[i];
        }
    }
}

TEST(SaverSettingsRules, FigureCountIsClampedTo64Only) {
    const std::pair<std::int32_t, std::int32_t> cases[] = {{100, 64}, {65, 64}, {64, 64}, {63, 63}, {1, 1},
                                                           {0, 0},    {-5, -5}, {kMax, 64}, {kMin, kMin}};
    for (const auto& [count, clamped] : cases) EXPECT_EQ(ClampFigureCount(count), clamped) << count;
}

TEST(SaverSettingsRules, TimerPeriodIs17TimesTheChosenWait) {
    constexpr std::uint32_t kLongest = std::numeric_limits<std::uint32_t>::max();
    const struct {
        std::int32_t waitUse;
        std::int32_t wait;
        std::uint16_t frameWait;
        std::uint32_t period;
    } cases[] = {
        {1, 10, 6, 170},
        {0, 10, 6, 102},
        {0, 10, 0, 0},  // the header's own wait is taken as it is; the system raises 0 to its least
        {0, 10, 65535, 17 * 65535u},
        {1, 1, 6, 17},
        {1, 1000, 6, 17000},
        // Below 1 a custom wait would give a timer that never fires, and the saver no way out.
        {1, 0, 6, 17},
        {1, -1, 6, 17},
        {1, kMin, 6, 17},
        // Up to 32 bits the product stands; beyond, it stays the longest period instead of
        // wrapping round to a short one (252645136 x 17 would wrap to 16 ms).
        {1, 252645135, 6, 4294967295u},
        {1, 252645136, 6, kLongest},
        {1, kMax, 6, kLongest},
        // Only waitUse 1 chooses the custom wait.
        {2, 10, 6, 102},
        {-1, 10, 6, 102},
    };
    for (const auto& c : cases) {
        SaverSettings settings;
        settings.waitUse = c.waitUse;
        settings.wait = c.wait;
        EXPECT_EQ(TimerPeriodMs(settings, c.frameWait), c.period)
            << "waitUse " << c.waitUse << " wait " << c.wait << " frameWait " << c.frameWait;
    }
}

}  // namespace
}  // namespace floxa::saver
