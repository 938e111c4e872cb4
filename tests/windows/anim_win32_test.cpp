// The animation file's Win32 side in a real (Wine) process: file mapping, the movable frame store,
// the logical palette and a frame painted by GDI from the bitmap description.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "anim/animfile_win32.h"
#include "anim/frames.h"
#include "anim/frames_win32.h"
#include "anim/palette_win32.h"
#include "tests/support/fixtures.h"

namespace floxa {
namespace {

std::string TempPath(const char* leaf) {
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    return std::string(dir) + "floxa_" + std::to_string(GetCurrentProcessId()) + "_" + leaf;
}

class FileFixture : public ::testing::Test {
protected:
    std::string Make(const char* leaf, const std::vector<std::uint8_t>& bytes) {
        paths_.push_back(TempPath(leaf));
        EXPECT_TRUE(WriteFileBytes(paths_.back(), bytes));
        return paths_.back();
    }
    void TearDown() override {
        for (const auto& p : paths_) DeleteFileA(p.c_str());
    }
    std::vector<std::string> paths_;
};

using OpenAnimationFileTest = FileFixture;

TEST_F(OpenAnimationFileTest, MapsTheWholeFileReadOnly) {
    const auto bytes = WriteAnimation(test::PatternAnimation(1, 16, 4, 3));
    const auto path = Make("a.flx", bytes);
    MappedFile mapped;
    const std::uint8_t* view = OpenAnimationFile(mapped, path.c_str());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(mapped.view, view);
    EXPECT_EQ(mapped.size, bytes.size());
    EXPECT_EQ(std::vector<std::uint8_t>(view, view + mapped.size), bytes);
    MEMORY_BASIC_INFORMATION info{};
    ASSERT_NE(VirtualQuery(view, &info, sizeof info), 0u);
    EXPECT_EQ(info.Protect, static_cast<DWORD>(PAGE_READONLY));
    CloseAnimationFile(mapped);
}

TEST_F(OpenAnimationFileTest, CloseReleasesEverythingOnceAndASecondCloseNothing) {
    const auto path = Make("a.flx", WriteAnimation(test::PatternAnimation(0, 4, 4, 2)));
    MappedFile mapped;
    ASSERT_NE(OpenAnimationFile(mapped, path.c_str()), nullptr);
    const HANDLE file = mapped.file;
    CloseAnimationFile(mapped);
    EXPECT_EQ(mapped.file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(mapped.mapping, nullptr);
    EXPECT_EQ(mapped.view, nullptr);
    DWORD flags;
    EXPECT_FALSE(GetHandleInformation(file, &flags));  // the handle really is closed
    // Nothing holds the file any more, so it can be deleted; a second close must not touch the
    // handles that a later open may be given.
    EXPECT_TRUE(DeleteFileA(path.c_str()));
    const auto other = Make("b.flx", WriteAnimation(test::PatternAnimation(0, 4, 4, 2)));
    MappedFile next;
    ASSERT_NE(OpenAnimationFile(next, other.c_str()), nullptr);
    CloseAnimationFile(mapped);
    EXPECT_TRUE(GetHandleInformation(next.file, &flags));
    EXPECT_TRUE(GetHandleInformation(next.mapping, &flags));
    CloseAnimationFile(next);
}

TEST_F(OpenAnimationFileTest, MissingFileGivesNothingAndHoldsNothing) {
    MappedFile mapped;
    EXPECT_EQ(OpenAnimationFile(mapped, TempPath("missing.flx").c_str()), nullptr);
    EXPECT_EQ(mapped.file, INVALID_HANDLE_VALUE);
    CloseAnimationFile(mapped);
    CloseAnimationFile(mapped);
    EXPECT_EQ(mapped.file, INVALID_HANDLE_VALUE);
}

TEST_F(OpenAnimationFileTest, EmptyFileCannotBeMappedAndItsHandleIsReleasedOnClose) {
    const auto path = Make("empty.flx", {});
    MappedFile mapped;
    EXPECT_EQ(OpenAnimationFile(mapped, path.c_str()), nullptr);
    EXPECT_NE(mapped.file, INVALID_HANDLE_VALUE);  // kept until the caller closes
    EXPECT_EQ(mapped.mapping, nullptr);
    CloseAnimationFile(mapped);
    EXPECT_EQ(mapped.file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(DeleteFileA(path.c_str()));
    CloseAnimationFile(mapped);
}

TEST_F(OpenAnimationFileTest, TwoOpenFilesEachShowTheirOwnBytes) {
    // With a shared mapping name the second open would have been handed the first file.
    auto first = WriteAnimation(test::PatternAnimation(0, 4, 4, 2));
    auto second = WriteAnimation(test::PatternAnimation(0, 8, 2, 3));
    const auto a = Make("a.flx", first);
    const auto b = Make("b.flx", second);
    MappedFile one, two;
    ASSERT_NE(OpenAnimationFile(one, a.c_str()), nullptr);
    ASSERT_NE(OpenAnimationFile(two, b.c_str()), nullptr);
    EXPECT_EQ(std::vector<std::uint8_t>(two.view, two.view + two.size), second);
    EXPECT_EQ(std::vector<std::uint8_t>(one.view, one.view + one.size), first);
    CloseAnimationFile(one);
    CloseAnimationFile(two);
}

TEST(DecodeFramesTest, BuildsAZeroedMovableStoreOfEveryFrame) {
    for (const std::uint16_t format : {0, 1}) {
        const AnimationSource s = test::PatternAnimation(format, 13, 5, 4);
        const auto bytes = WriteAnimation(s);
        const auto header = ParseAnimationHeader(bytes);
        ASSERT_TRUE(header);
        HGLOBAL store = DecodeFrames(*header, bytes);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(GlobalSize(store), 4u * 16 * 5);
        EXPECT_EQ(GlobalFlags(store) & GMEM_LOCKCOUNT, 0u);  // handed back unlocked
        const auto* p = static_cast<const std::uint8_t*>(GlobalLock(store));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(std::vector<std::uint8_t>(p, p + GlobalSize(store)), test::ExpectedStore(s));
        GlobalUnlock(store);
        EXPECT_EQ(GlobalFree(store), nullptr);
    }
}

TEST(DecodeFramesTest, PixelFormatTwoYieldsNoStore) {
    auto bytes = WriteAnimation(test::PatternAnimation(0, 4, 4, 2));
    PutBe16(bytes, 8, 2);
    EXPECT_EQ(DecodeFrames(*ParseAnimationHeader(bytes), bytes), nullptr);
}

TEST(PrepareAnimationDisplayTest, MakesDescriptionPaletteAndStore) {
    AnimationSource s = test::PatternAnimation(0, 6, 3, 2);
    s.palette[0] = 0x07C0;
    s.palette[5] = 0xF800;
    const auto bytes = WriteAnimation(s);
    const auto header = ParseAnimationHeader(bytes);
    BitmapDescription description;
    HPALETTE palette = nullptr;
    HGLOBAL store = PrepareAnimationDisplay(*header, description, bytes, palette);
    ASSERT_NE(store, nullptr);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(description.bmiHeader.biWidth, 6);
    EXPECT_EQ(description.bmiHeader.biHeight, 3);

    WORD count = 0;
    ASSERT_EQ(GetObjectA(palette, sizeof count, &count), static_cast<int>(sizeof count));
    EXPECT_EQ(count, 16);
    PALETTEENTRY entries[16];
    ASSERT_EQ(GetPaletteEntries(palette, 0, 16, entries), 16u);
    EXPECT_EQ(entries[0].peRed, 251);
    EXPECT_EQ(entries[0].peGreen, 3);
    EXPECT_EQ(entries[0].peBlue, 3);
    EXPECT_EQ(entries[0].peFlags, PC_NOCOLLAPSE);
    EXPECT_EQ(entries[5].peGreen, 251);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(entries[i].peRed, description.bmiColors[i].rgbRed);
        EXPECT_EQ(entries[i].peBlue, description.bmiColors[i].rgbBlue);
    }
    DeleteObject(palette);
    GlobalFree(store);
}

TEST(PrepareAnimationDisplayTest, GdiPaintsAFrameFromTheStoreWithTheDescription) {
    AnimationSource s = test::PatternAnimation(1, 30, 4, 3);
    for (std::uint16_t i = 0; i < 16; ++i) s.palette[i] = PaletteWord(i * 16, 255 - i * 16, i * 8);
    const auto bytes = WriteAnimation(s);
    const auto header = ParseAnimationHeader(bytes);
    BitmapDescription description;
    HPALETTE palette = nullptr;
    HGLOBAL store = PrepareAnimationDisplay(*header, description, bytes, palette);
    ASSERT_NE(store, nullptr);

    // A 32-bit top-down DIB section to paint into, so the result can be read back exactly.
    BITMAPINFO target{};
    target.bmiHeader = {sizeof(BITMAPINFOHEADER), 30, -4, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &target, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const FrameGeometry g = MeasureFrames(*header, bytes);
    const auto* frames = static_cast<const std::uint8_t*>(GlobalLock(store));
    const std::uint32_t frame = 2;
    ASSERT_EQ(StretchDIBits(dc, 0, 0, 30, 4, 0, 0, 30, 4, frames + frame * g.frameSize,
                            AsBitmapInfo(description), DIB_RGB_COLORS, SRCCOPY),
              4);
    GlobalUnlock(store);
    GdiFlush();
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 30; ++x) {
            const PaletteColour c = ExpandPaletteWord(s.palette[test::PatternPixel(x, y, frame)]);
            const std::uint32_t expected = std::uint32_t{c.red} << 16 | c.green << 8 | c.blue;
            EXPECT_EQ(pixels[y * 30 + x] & 0xFFFFFF, expected) << x << "," << y;
        }
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    DeleteObject(palette);
    GlobalFree(store);
}

}  // namespace
}  // namespace floxa
