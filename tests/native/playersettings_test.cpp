// The player's settings rules: which texts each key takes, what a missing or bad one gives, what
// is written back, and where each place puts the window.
#include "player/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <iterator>
#include <vector>

namespace floxa::player {
namespace {

using namespace std::string_view_literals;

struct Entry {
    const char* key;
    std::string_view text;
};

// Reads the entries as the program reads the file: every key in its order, "" for a missing one.
PlayerSettings Read(const std::vector<Entry>& entries) {
    PlayerSettings settings;
    std::uint32_t taken = 0;
    for (std::size_t i = 0; i < std::size(kPlayerSettingKeys); ++i) {
        const PlayerSettingKey& key = kPlayerSettingKeys[i];
        std::string_view text;
        for (const Entry& e : entries) {
            if (std::string_view(e.key) == key.key) text = e.text;
        }
        settings.*key.field = key.missingValue;
        if (settings::ReadSetting(settings, key, text)) taken |= 1u << i;
    }
    SettleDraggedPlace(settings, taken);
    return settings;
}

bool Same(const PlayerSettings& a, const PlayerSettings& b) {
    return a.scale == b.scale && a.sound == b.sound && a.place == b.place && a.topmost == b.topmost &&
           (a.place != Place::Dragged || (a.x == b.x && a.y == b.y));
}

TEST(PlayerSettingsText, AMissingSectionGivesWhatThePlayerDidBefore) {
    const PlayerSettings s = Read({});
    EXPECT_EQ(s.scale, kAutomaticScale);
    EXPECT_TRUE(s.sound);
    EXPECT_EQ(s.place, Place::Screen);
    EXPECT_FALSE(s.topmost);
}

TEST(PlayerSettingsText, EachKeyTakesItsOwnWordsAndNothingElse) {
    PlayerSettings dragged;
    dragged.place = Place::Dragged;
    dragged.x = -1200;
    dragged.y = 2147483647;
    const struct {
        std::vector<Entry> entries;
        PlayerSettings expected;
    } cases[] = {
        {{{kScaleKey, "1"}}, {1}},
        {{{kScaleKey, "8"}}, {8}},
        {{{kScaleKey, "AUTO"}}, {kAutomaticScale}},
        // Beyond the range, not a whole number, or with anything around it: automatic.
        {{{kScaleKey, "0"}}, {}},
        {{{kScaleKey, "9"}}, {}},
        {{{kScaleKey, "-2"}}, {}},
        {{{kScaleKey, "+2"}}, {}},
        {{{kScaleKey, "2x"}}, {}},
        {{{kScaleKey, "2.5"}}, {}},
        {{{kScaleKey, "auto"}}, {}},
        {{{kScaleKey, "4294967298"}}, {}},  // 2 more than 32 bits hold: no wrap to 2
        {{{kSoundKey, "OFF"}}, {kAutomaticScale, false}},
        {{{kSoundKey, "off"}}, {}},
        {{{kSoundKey, "0"}}, {}},
        {{{kTopmostKey, "ON"}}, {kAutomaticScale, true, Place::Screen, 0, 0, true}},
        {{{kTopmostKey, "YES"}}, {}},
        {{{kPlaceKey, "TOPLEFT"}}, {kAutomaticScale, true, Place::TopLeft}},
        {{{kPlaceKey, "SCREEN"}}, {kAutomaticScale, true, Place::Screen}},
        {{{kPlaceKey, "TOPRIGHT"}}, {kAutomaticScale, true, Place::TopRight}},
        {{{kPlaceKey, "BOTTOMLEFT"}}, {kAutomaticScale, true, Place::BottomLeft}},
        {{{kPlaceKey, "BOTTOMRIGHT"}}, {kAutomaticScale, true, Place::BottomRight}},
        {{{kPlaceKey, "MIDDLE"}}, {}},
        {{{kPlaceKey, "DRAGGED"}, {kPlaceXKey, "-1200"}, {kPlaceYKey, "2147483647"}}, dragged},
        // A dragged place needs both of its numbers, each a whole 32-bit one.
        {{{kPlaceKey, "DRAGGED"}, {kPlaceXKey, "10"}}, {}},
        {{{kPlaceKey, "DRAGGED"}, {kPlaceYKey, "10"}}, {}},
        {{{kPlaceKey, "DRAGGED"}, {kPlaceXKey, "10"}, {kPlaceYKey, "2147483648"}}, {}},
        {{{kPlaceKey, "DRAGGED"}, {kPlaceXKey, "1 0"}, {kPlaceYKey, "10"}}, {}},
        // Numbers without the dragged place are kept for a later drag but place nothing.
        {{{kPlaceKey, "TOPRIGHT"}, {kPlaceXKey, "bad"}}, {kAutomaticScale, true, Place::TopRight}},
    };
    for (const auto& c : cases) {
        const PlayerSettings s = Read(c.entries);
        EXPECT_TRUE(Same(s, c.expected)) << c.entries.front().key << "=" << c.entries.front().text << " read as scale "
                                         << s.scale << " sound " << s.sound << " place " << static_cast<int>(s.place);
    }
}

TEST(PlayerSettingsText, ATextCountsUpToItsNulAndThirtyOneCharacters) {
    EXPECT_EQ(Read({{kScaleKey, "3\0junk"sv}}).scale, 3);
    const std::string longOn = "ON" + std::string(40, ' ');
    EXPECT_TRUE(Read({{kTopmostKey, longOn}}).topmost == false);
}

TEST(PlayerSettingsText, WhatIsWrittenReadsBackAsItWas) {
    PlayerSettings all;
    all.scale = 5;
    all.sound = false;
    all.place = Place::Dragged;
    all.x = -2147483647 - 1;
    all.y = 77;
    all.topmost = true;
    const std::vector<PlayerSettings> rows = {PlayerSettings{}, all, {8, true, Place::BottomRight, 0, 0, false}};
    for (const PlayerSettings& settings : rows) {
        std::vector<Entry> entries;
        const auto written = PlayerSettingsTexts(settings);
        for (const auto& w : written) entries.push_back({w.key, w.text});
        const PlayerSettings back = Read(entries);
        // The screen's corner too, which the dialog shows as the top-left one of the work area.
        EXPECT_TRUE(Same(back, settings)) << written[0].text << " " << written[2].text;
    }
    const auto written = PlayerSettingsTexts(all);
    EXPECT_EQ(written[0].text, "5");
    EXPECT_EQ(written[3].text, "-2147483648");
    EXPECT_EQ(PlayerSettingsTexts(PlayerSettings{})[0].text, "AUTO");
}

TEST(PlayerSettingsText, ADragWritesOnlyThePlaceAndItsNumbers) {
    PlayerSettings dragged;
    dragged.scale = 3;
    dragged.place = Place::Dragged;
    dragged.x = -5;
    dragged.y = 300;
    std::vector<Entry> entries;
    std::vector<std::string> texts;
    for (const PlayerSettingKey& key : kDraggedPlaceKeys) texts.push_back(settings::WrittenText(dragged, key));
    ASSERT_EQ(texts.size(), 3u);
    for (std::size_t i = 0; i < texts.size(); ++i) entries.push_back({kDraggedPlaceKeys[i].key, texts[i]});
    EXPECT_EQ(entries[0].key, std::string_view(kPlaceKey));
    entries.push_back({kScaleKey, "4"});
    const PlayerSettings s = Read(entries);
    EXPECT_EQ(s.place, Place::Dragged);
    EXPECT_EQ(s.x, -5);
    EXPECT_EQ(s.y, 300);
    EXPECT_EQ(s.scale, 4);
}

TEST(PlayerSettingsScale, TheChosenFactorWinsOverTheMonitors) {
    const struct {
        int chosen, monitor, expected;
    } cases[] = {{kAutomaticScale, 1, 1}, {kAutomaticScale, 2, 2}, {kAutomaticScale, 0, 1}, {3, 1, 3}, {1, 2, 1},
                 {8, 2, 8},           {9, 2, 2},              {-1, 3, 3}};
    for (const auto& c : cases) {
        PlayerSettings s;
        s.scale = c.chosen;
        EXPECT_EQ(ChosenScale(s, c.monitor), c.expected) << c.chosen << " on " << c.monitor;
    }
}

TEST(PlayerSettingsPlace, EachPlacePutsTheWindowInItsCorner) {
    const PlaceRect work{0, 40, 1024, 728};  // a taskbar above and below
    const struct {
        std::int32_t place;
        PlacePoint expected;
    } cases[] = {{Place::Screen, {0, 0}},         {Place::TopLeft, {0, 40}},       {Place::TopRight, {964, 40}},
                 {Place::BottomLeft, {0, 708}},   {Place::BottomRight, {964, 708}}, {Place::Dragged, {-30, 500}}};
    for (const auto& c : cases) {
        PlayerSettings s;
        s.place = c.place;
        s.x = -30;
        s.y = 500;
        const PlacePoint p = WindowPlace(s, work, 60, 20);
        EXPECT_EQ(p.x, c.expected.x) << static_cast<int>(c.place);
        EXPECT_EQ(p.y, c.expected.y) << static_cast<int>(c.place);
    }
    // A window wider than the work area at the edge of the range: held at the range, not wrapped.
    PlayerSettings s;
    s.place = Place::BottomRight;
    const PlacePoint p = WindowPlace(s, PlaceRect{-2147483647 - 1, 0, -2147483647, 10}, 100, 20);
    EXPECT_EQ(p.x, -2147483647 - 1);
    EXPECT_EQ(p.y, -10);
}

TEST(PlayerSettingsPlace, ADraggedPlaceKeepsAUsablePartOnTheWorkArea) {
    const PlaceRect work{100, 0, 1124, 728};  // a second monitor's, with a taskbar below
    const struct {
        PlacePoint at;
        int width, height;
        PlacePoint expected;
    } cases[] = {
        {{500, 300}, 60, 20, {500, 300}},     // all of it on the area
        {{1121, 725}, 60, 20, {1064, 708}},   // 3 x 3 px in the corner: brought all onto it
        {{1092, 300}, 60, 20, {1092, 300}},   // 32 px across and all its height: kept
        {{1093, 300}, 60, 20, {1064, 300}},   // 31 px across
        {{500, -1}, 60, 20, {500, 0}},         // a window lower than 32 px needs all its height
        {{50, 300}, 200, 100, {50, 300}},     // 150 px of 200 across, the height whole: kept
        {{70, 300}, 200, 100, {70, 300}},
        {{69, 699}, 200, 100, {100, 628}},    // 29 px down
        {{-50000, 40}, 60, 20, {100, 40}},    // far from the area
        {{2147483647, -2147483647 - 1}, 60, 20, {1064, 0}},  // the ends of the range do not wrap
        {{500, 300}, 2000, 1000, {500, 300}}, // larger than the area, and a usable part on it
        {{1100, 300}, 2000, 1000, {100, 0}},  // larger, 24 px on it: its corner onto the area's
    };
    for (const auto& c : cases) {
        const PlacePoint p = KeepOnArea(c.at, c.width, c.height, work);
        EXPECT_EQ(p.x, c.expected.x) << c.at.x << ", " << c.at.y << " " << c.width << " x " << c.height;
        EXPECT_EQ(p.y, c.expected.y) << c.at.x << ", " << c.at.y << " " << c.width << " x " << c.height;
    }
}

}  // namespace
}  // namespace floxa::player
