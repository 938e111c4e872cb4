// A program's version block read back from its file: the Japanese translation (0x0411, code page
// 932), its strings and its fixed file and product versions.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace floxa::test {

struct VersionBlock {
    std::vector<std::pair<const char*, const char*>> strings;  // key, text
    DWORD versionMS, versionLS;                                // both file and product version
};

inline void ExpectVersionBlock(const std::string& program, const VersionBlock& expected) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(program.c_str(), &ignored);
    ASSERT_GT(size, 0u) << program;
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(program.c_str(), 0, size, block.data()));

    WORD* translation = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
    ASSERT_GE(length, 4u);
    EXPECT_EQ(translation[0], 0x0411);
    EXPECT_EQ(translation[1], 932);
    for (const auto& [key, value] : expected.strings) {
        char* text = nullptr;
        const std::string query = std::string("\\StringFileInfo\\041103A4\\") + key;
        ASSERT_TRUE(VerQueryValueA(block.data(), query.c_str(), reinterpret_cast<void**>(&text), &length)) << key;
        EXPECT_STREQ(text, value);
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, expected.versionMS);
    EXPECT_EQ(fixed->dwFileVersionLS, expected.versionLS);
    EXPECT_EQ(fixed->dwProductVersionMS, expected.versionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, expected.versionLS);
}

}  // namespace floxa::test
