// Loading and saving the saver's settings through the real FLOXA.INI with the private-profile calls.
#include "saver/settings_win32.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/windows/saverini.h"

namespace floxa::saver {
namespace {

using test::Entries;

// The mark fills the whole name and leaves no terminator, so loading has to supply that as well
// before ExpectValues can read the name as a C string.
SaverSettings Loaded() {
    SaverSettings settings;
    settings.fileName.fill('#');  // every field must be filled, whatever the record held before
    settings.waitUse = settings.wait = settings.sound = settings.figureCount = 12345;
    LoadSaverSettings(settings);
    return settings;
}

// The rows fill this by position: {"", 0, 10, 1, 1} is no file name, waitUse 0, wait 10, sound 1
// and figureCount 1.
struct Values {
    std::string fileName;
    std::int32_t waitUse, wait, sound, figureCount;
};

void ExpectValues(const SaverSettings& s, const Values& v) {
    EXPECT_EQ(std::string(s.fileName.data()), v.fileName);
    EXPECT_EQ(s.waitUse, v.waitUse);
    EXPECT_EQ(s.wait, v.wait);
    EXPECT_EQ(s.sound, v.sound);
    EXPECT_EQ(s.figureCount, v.figureCount);
}

TEST(SaverSettingsFile, AMissingFileGivesTheDefaults) {
    // The guard deletes the file as it is constructed, so it has to come before the load.
    test::SettingsFileGuard file;
    ExpectValues(Loaded(), {"", 0, 10, 1, 1});
    EXPECT_FALSE(file.Contents()) << "loading must not create the file";
}

// A missing key and an unknown word differ for the sound: without SOUND it is 1, but any value
// other than the exact ON gives 0. Numbers keep their low 32 bits as a signed value, so 4294967295
// reads as -1.
TEST(SaverSettingsFile, TextsInTheFileReadByTheirRules) {
    const std::string longName(300, 'n');
    const struct {
        const char* name;
        std::string text;
        Values values;
    } cases[] = {
        {"the exact words", "[ScreenSaver]\r\nFILENAME=C:\\anims\\cat.flx\r\nWAITUSE=CUSTOM\r\nWAIT=25\r\nSOUND=ON\r\nFLOXING=7\r\n",
         {"C:\\anims\\cat.flx", 1, 25, 1, 7}},
        {"lower case chooses nothing", "[ScreenSaver]\r\nWAITUSE=custom\r\nSOUND=on\r\n", {"", 0, 10, 0, 1}},
        {"mixed case chooses nothing", "[ScreenSaver]\r\nWAITUSE=Custom\r\nSOUND=On\r\n", {"", 0, 10, 0, 1}},
        {"other words", "[ScreenSaver]\r\nWAITUSE=DEFAULT\r\nSOUND=OFF\r\n", {"", 0, 10, 0, 1}},
        {"empty values are not missing ones", "[ScreenSaver]\r\nWAITUSE=\r\nSOUND=\r\nFILENAME=\r\n", {"", 0, 10, 0, 1}},
        {"numbers are not clamped", "[ScreenSaver]\r\nWAIT=100000\r\nFLOXING=100\r\n", {"", 0, 100000, 1, 100}},
        {"negative numbers keep their sign", "[ScreenSaver]\r\nWAIT=-5\r\nFLOXING=-1\r\n", {"", 0, -5, 1, -1}},
        {"all 32 bits of a number", "[ScreenSaver]\r\nFLOXING=4294967295\r\n", {"", 0, 10, 1, -1}},
        {"letters read as 0", "[ScreenSaver]\r\nWAIT=abc\r\nFLOXING=x1\r\n", {"", 0, 0, 1, 0}},
        {"another section is not ours", "[Other]\r\nWAITUSE=CUSTOM\r\nSOUND=OFF\r\nWAIT=3\r\n", {"", 0, 10, 1, 1}},
        {"a long file name keeps 255 characters", "[ScreenSaver]\r\nFILENAME=" + longName + "\r\n",
         {std::string(255, 'n'), 0, 10, 1, 1}},
    };
    // One guard serves all rows, because each Write replaces the whole file and nothing of the row
    // before remains.
    test::SettingsFileGuard file;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        file.Write(c.text);
        ExpectValues(Loaded(), c.values);
    }
}

TEST(SaverSettingsFile, SavingWritesTheFiveKeysInOrderAndReadsBack) {
    // The values read back can differ from those saved, as only 1 is written as CUSTOM or ON. In
    // the last row waitUse 2 and sound 2 go out as DEFAULT and OFF and return as 0. The lowest
    // number is written as a subtraction because 2147483648 does not fit an int.
    const struct {
        Values values;
        Entries entries;
        Values readBack;
    } cases[] = {
        {{"", 0, 10, 1, 1}, {"FILENAME=", "WAITUSE=DEFAULT", "WAIT=10", "SOUND=ON", "FLOXING=1"}, {"", 0, 10, 1, 1}},
        {{"C:\\anims\\cat.flx", 1, 3, 0, 64},
         {"FILENAME=C:\\anims\\cat.flx", "WAITUSE=CUSTOM", "WAIT=3", "SOUND=OFF", "FLOXING=64"},
         {"C:\\anims\\cat.flx", 1, 3, 0, 64}},
        {{"D:\\x.flx", 2, -7, 2, -2147483647 - 1},
         {"FILENAME=D:\\x.flx", "WAITUSE=DEFAULT", "WAIT=-7", "SOUND=OFF", "FLOXING=-2147483648"},
         {"D:\\x.flx", 0, -7, 0, -2147483647 - 1}},
    };
    for (const auto& c : cases) {
        // A new guard for each row, so saving starts without a file and the order of the keys is
        // its own, not that of keys already there.
        test::SettingsFileGuard file;
        SaverSettings settings;
        SetFileName(settings, c.values.fileName);
        settings.waitUse = c.values.waitUse;
        settings.wait = c.values.wait;
        settings.sound = c.values.sound;
        settings.figureCount = c.values.figureCount;
        SaveSaverSettings(settings);
        // The text is checked before loading, so that matching mistakes in saving and loading
        // cannot cancel out.
        EXPECT_EQ(file.Section(), c.entries);
        ExpectValues(Loaded(), c.readBack);
    }
}

TEST(SaverSettingsFile, SavingLeavesOtherSectionsAndKeysAlone) {
    test::SettingsFileGuard file;
    // SOUND starts as OFF so that the ON saved below is a real change, next to a key that saving
    // does not know.
    file.Write("[Other]\r\nA=1\r\n[ScreenSaver]\r\nSOUND=OFF\r\nEXTRA=kept\r\n");
    SaverSettings settings;
    settings.sound = 1;
    SaveSaverSettings(settings);
    // The fallback 0 differs from the stored 1, so a lost key would show. A bare file name makes
    // the profile calls look in the Windows directory, where the guard's file is.
    EXPECT_EQ(GetPrivateProfileIntA("Other", "A", 0, "FLOXA.INI"), 1u);
    char extra[16] = {};
    GetPrivateProfileStringA("ScreenSaver", "EXTRA", "", extra, sizeof extra, "FLOXA.INI");
    EXPECT_STREQ(extra, "kept");
    EXPECT_EQ(Loaded().sound, 1);
}

}  // namespace
}  // namespace floxa::saver
