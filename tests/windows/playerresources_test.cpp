// The resources that flxwin.exe carries: its icon in icon group 5 and its Japanese version block.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/windows/versionblock.h"

namespace {

// The built program, by its Unix path, which Wine reaches through drive Z:.
const std::string kProgram = std::string("Z:") + FLXWIN_PATH;

// The system calls this once per language in which the resource is stored. found carries the
// address of the caller's vector, and returning TRUE keeps the listing going, so a second language
// would be noted too.
BOOL CALLBACK NoteLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR found) {
    reinterpret_cast<std::vector<WORD>*>(found)->push_back(language);
    return TRUE;
}

TEST(PlayerResources, EveryResourceIsJapanese) {
    HMODULE module = LoadLibraryExA(kProgram.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr) << kProgram;
    // icon group, icon, version, the settings dialog and the about box
    const std::pair<int, int> resources[] = {{14, 5}, {3, 1}, {16, 1}, {5, 2004}, {5, 2005}};
    for (const auto& [type, id] : resources) {
        std::vector<WORD> languages;
        EnumResourceLanguagesA(module, MAKEINTRESOURCEA(type), MAKEINTRESOURCEA(id), NoteLanguage,
                               reinterpret_cast<LONG_PTR>(&languages));
        EXPECT_EQ(languages, std::vector<WORD>{0x0411}) << "type " << type << " id " << id;
    }
    FreeLibrary(module);
}

TEST(PlayerResources, IconGroupFiveHoldsIconOne) {
    HMODULE module = LoadLibraryExA(kProgram.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr) << kProgram;
    HRSRC group = FindResourceA(module, MAKEINTRESOURCEA(5), MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
    ASSERT_NE(group, nullptr);
    const auto* dir = static_cast<const BYTE*>(LockResource(LoadResource(module, group)));
    ASSERT_NE(dir, nullptr);
    // The group starts with three 16-bit fields: reserved, type and count. That puts the count at
    // byte 4 and the first entry at byte 6.
    const WORD count = *reinterpret_cast<const WORD*>(dir + 4);
    ASSERT_EQ(count, 1);
    const BYTE* entry = dir + 6;  // width, height, colours, reserved, planes, bits, bytes, id
    EXPECT_EQ(entry[0], 32);
    EXPECT_EQ(entry[1], 32);
    EXPECT_EQ(entry[2], 16);
    // The fields before the id take 1 + 1 + 1 + 1 + 2 + 2 + 4 = 12 bytes.
    EXPECT_EQ(*reinterpret_cast<const WORD*>(entry + 12), 1);  // icon 1
    EXPECT_NE(FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(3)), nullptr);  // RT_ICON
    FreeLibrary(module);
}

TEST(PlayerResources, VersionBlockIsJapaneseWithTheProductsNames) {
    // Each of the two numbers at the end packs two 16-bit version parts: 0 and 99 make 0x00000063,
    // 0 and 1 make 0x00000001, in step with the strings "0, 99, 0, 1".
    floxa::test::ExpectVersionBlock(kProgram, {{{"FileDescription", "Floxa for Win32"},
                                                 {"InternalName", "Floxa for Win32"},
                                                 {"ProductName", "FLOXA for WIN32"},
                                                 {"FileVersion", "0, 99, 0, 1"},
                                                 {"ProductVersion", "0, 99, 0, 1"}},
                                                0x00000063u,    // 0.99
                                                0x00000001u});  // 0.1
}

}  // namespace
