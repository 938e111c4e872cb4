// The animation file's Win32 side in a real (Wine) process: file mapping, the movable frame store,
// the logical palette and a frame painted by GDI from the bitmap description.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "anim/animfile_win32.h"
#include "anim/display_win32.h"
#include "anim/frames.h"
#include "anim/frames_win32.h"
#include "anim/palette_win32.h"
#include "tests/support/fixtures.h"
#include "tests/windows/cutshort.h"

namespace floxa {
namespace {

// The process id keeps test processes running side by side apart. Within one process the same leaf
// gives the same path, so two files of one test need different leaves.
std::string TempPath(const char* leaf) {
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    return std::string(dir) + "floxa_" + std::to_string(GetCurrentProcessId()) + "_" + leaf;
}

// Deletes after each test the files that Make created. TearDown also runs when an ASSERT has ended
// the test body early, and it ignores failed deletions because some tests delete their file
// themselves.
class FileFixture : public ::testing::Test {
protected:
    std::string Make(const char* leaf, const std::vector<std::uint8_t>& bytes) {
        // Noted before the write, so that a file written in part is deleted as well.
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
    const auto bytes = EncodeAnimation(test::PatternAnimation(1, 16, 4, 3));
    const auto path = Make("a.flx", bytes);
    MappedFile mapped;
    const std::uint8_t* view = OpenAnimationFile(mapped, path.c_str());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(mapped.view, view);
    EXPECT_EQ(mapped.size, bytes.size());
    EXPECT_EQ(std::vector<std::uint8_t>(view, view + mapped.size), bytes);
    MEMORY_BASIC_INFORMATION info{};
    ASSERT_NE(VirtualQuery(view, &info, sizeof info), 0u);
    // The protection of the mapped pages themselves, so a writable view would be noticed even
    // though nothing writes to it.
    EXPECT_EQ(info.Protect, static_cast<DWORD>(PAGE_READONLY));
    CloseAnimationFile(mapped);
}

TEST_F(OpenAnimationFileTest, CloseReleasesEverythingOnceAndASecondCloseNothing) {
    const auto path = Make("a.flx", EncodeAnimation(test::PatternAnimation(0, 4, 4, 2)));
    MappedFile mapped;
    ASSERT_NE(OpenAnimationFile(mapped, path.c_str()), nullptr);
    // Closing resets the field, so the raw value is kept to ask Windows about it afterwards.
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
    const auto other = Make("b.flx", EncodeAnimation(test::PatternAnimation(0, 4, 4, 2)));
    MappedFile next;
    ASSERT_NE(OpenAnimationFile(next, other.c_str()), nullptr);
    CloseAnimationFile(mapped);
    EXPECT_TRUE(GetHandleInformation(next.file, &flags));
    EXPECT_TRUE(GetHandleInformation(next.mapping, &flags));
    CloseAnimationFile(next);
}

TEST_F(OpenAnimationFileTest, MissingFileGivesNothingAndHoldsNothing) {
    MappedFile mapped;
    // TempPath just builds the name; without Make there is no file behind it.
    EXPECT_EQ(OpenAnimationFile(mapped, TempPath("missing.flx").c_str()), nullptr);
    EXPECT_EQ(mapped.file, INVALID_HANDLE_VALUE);
    CloseAnimationFile(mapped);
    CloseAnimationFile(mapped);
    EXPECT_EQ(mapped.file, INVALID_HANDLE_VALUE);
}

// Windows refuses to map a file of length zero, so the open fails halfway, after the file handle
// was obtained. A caller must therefore close after a failed open too.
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
    auto first = EncodeAnimation(test::PatternAnimation(0, 4, 4, 2));
    // The two differ in size and frame count, so bytes from the wrong file cannot compare equal.
    auto second = EncodeAnimation(test::PatternAnimation(0, 8, 2, 3));
    const auto a = Make("a.flx", first);
    const auto b = Make("b.flx", second);
    MappedFile one, two;
    ASSERT_NE(OpenAnimationFile(one, a.c_str()), nullptr);
    ASSERT_NE(OpenAnimationFile(two, b.c_str()), nullptr);
    // Both views are read while both files are open, the later one first, so the second open must
    // not have disturbed the first view either.
    EXPECT_EQ(std::vector<std::uint8_t>(two.view, two.view + two.size), second);
    EXPECT_EQ(std::vector<std::uint8_t>(one.view, one.view + one.size), first);
    CloseAnimationFile(one);
    CloseAnimationFile(two);
}

TEST_F(OpenAnimationFileTest, TheGuardedCopyHoldsTheFileOrNothingOnceItIsCutShort) {
    // Frames over several pages, so that a cut leaves whole pages of the view without a file.
    const auto bytes = EncodeAnimation(test::PatternAnimation(0, 200, 100, 4));
    // The packed size depends on the encoder, so the test makes sure that the file really spans
    // more than four pages of 4096 bytes.
    ASSERT_GT(bytes.size(), 4u * 4096);
    const auto path = Make("cut.flx", bytes);
    MappedFile mapped;
    ASSERT_NE(OpenAnimationFile(mapped, path.c_str()), nullptr);
    std::vector<std::uint8_t> copy;
    const auto whole = GuardedFileBytes(mapped, copy);
    ASSERT_TRUE(whole.has_value());
    EXPECT_NE(whole->data(), mapped.view);  // a copy, not the view
    EXPECT_EQ(std::vector<std::uint8_t>(whole->begin(), whole->end()), bytes);

    // 200 bytes end inside the first page. The pages after it stay mapped but have no file behind
    // them, and reading them raises an exception that GuardedFileBytes must turn into an empty
    // result.
    ASSERT_TRUE(test::CutFileShort(path, 200));
    std::vector<std::uint8_t> after;
    EXPECT_FALSE(GuardedFileBytes(mapped, after).has_value());
    // A copy that was broken off must not leave its first part behind for the caller.
    EXPECT_TRUE(after.empty());
    CloseAnimationFile(mapped);
}

TEST(DecodeFramesTest, BuildsAZeroedMovableStoreOfEveryFrame) {
    for (const std::uint16_t format : {0, 1}) {
        // Width 13 is no multiple of 4 or 8, so it exercises both the padding of the rows and, in
        // format 1, the 5 pixels left after a group of 8.
        const AnimationSource s = test::PatternAnimation(format, 13, 5, 4);
        const auto bytes = EncodeAnimation(s);
        const auto header = ParseAnimationHeader(bytes);
        ASSERT_TRUE(header);
        HGLOBAL store = DecodeFrames(*header, bytes);
        ASSERT_NE(store, nullptr);
        // Rows of 13 pixels are padded to 16 bytes: 4 frames x 16 x 5 rows = 320 bytes.
        EXPECT_EQ(GlobalSize(store), 4u * 16 * 5);
        EXPECT_EQ(GlobalFlags(store) & GMEM_LOCKCOUNT, 0u);  // handed back unlocked
        // The handle of a movable block is no address; the pointer holds from GlobalLock to
        // GlobalUnlock. The comparison takes in the padding, which must be zero.
        const auto* p = static_cast<const std::uint8_t*>(GlobalLock(store));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(std::vector<std::uint8_t>(p, p + GlobalSize(store)), test::ExpectedStore(s));
        GlobalUnlock(store);
        // GlobalFree returns null when it succeeds and the handle when it fails.
        EXPECT_EQ(GlobalFree(store), nullptr);
    }
}

TEST(DecodeFramesTest, PixelFormatTwoYieldsNoStore) {
    auto bytes = EncodeAnimation(test::PatternAnimation(0, 4, 4, 2));
    // Overwrites the pixel format in the finished file, so that everything but that field is still
    // what the encoder wrote.
    PutBe16(bytes, 8, 2);
    EXPECT_EQ(DecodeFrames(*ParseAnimationHeader(bytes), bytes), nullptr);
}

TEST(PrepareAnimationDisplayTest, MakesDescriptionPaletteAndStore) {
    AnimationSource s = test::PatternAnimation(0, 6, 3, 2);
    // Shows which bits hold which colour: 0x07C0 sets bits 6 to 10 and must come out red, 0xF800
    // sets bits 11 to 15 and must come out green. A field of five set bits becomes 251, a clear
    // one 3.
    s.palette[0] = 0x07C0;
    s.palette[5] = 0xF800;
    const auto bytes = EncodeAnimation(s);
    const auto header = ParseAnimationHeader(bytes);
    AnimationDisplay display;
    PrepareAnimationDisplay(display, *header, bytes);
    const BitmapDescription& description = display.bitmapInfo;
    const HPALETTE palette = display.palette;
    ASSERT_NE(display.frameStore, nullptr);
    ASSERT_NE(palette, nullptr);
    // 6 pixels are padded to 8 bytes a row, for 3 rows.
    EXPECT_EQ(display.frameSize, 8u * 3u);
    EXPECT_EQ(description.bmiHeader.biWidth, 6);
    EXPECT_EQ(description.bmiHeader.biHeight, 3);

    WORD count = 0;
    // For a palette, GetObject returns the number of entries as a WORD.
    ASSERT_EQ(GetObjectA(palette, sizeof count, &count), static_cast<int>(sizeof count));
    EXPECT_EQ(count, 16);
    PALETTEENTRY entries[16];
    ASSERT_EQ(GetPaletteEntries(palette, 0, 16, entries), 16u);
    EXPECT_EQ(entries[0].peRed, 251);
    EXPECT_EQ(entries[0].peGreen, 3);
    EXPECT_EQ(entries[0].peBlue, 3);
    // This flag asks GDI to give the colour an entry of its own in the system palette instead of
    // matching it to an existing one.
    EXPECT_EQ(entries[0].peFlags, PC_NOCOLLAPSE);
    EXPECT_EQ(entries[5].peGreen, 251);
    for (int i = 0; i < 16; ++i) {
        // PALETTEENTRY begins with red and RGBQUAD with blue, so a mix-up of the two orders would
        // show here.
        EXPECT_EQ(entries[i].peRed, description.bmiColors[i].rgbRed);
        EXPECT_EQ(entries[i].peBlue, description.bmiColors[i].rgbBlue);
    }
    ReleaseAnimationDisplay(display);
    // GetObjectType gives 0 for a handle that is no longer valid. The handle was copied out above,
    // before the release.
    EXPECT_EQ(GetObjectType(palette), 0u);
    EXPECT_EQ(display.frameStore, nullptr);
    ReleaseAnimationDisplay(display);  // a second release finds nothing to free
}

// A 32-bit top-down DIB section to paint into, so that what GDI paints can be read back exactly.
class Canvas {
public:
    Canvas(int width, int height) : width_(width) {
        BITMAPINFO target{};
        // The negative height makes row 0 the top one, so At can index with y directly. Pixels of
        // 32 bits need no padding at the row ends.
        target.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(dc_, &target, DIB_RGB_COLORS, &bits_, nullptr, 0);
        old_ = SelectObject(dc_, bitmap_);
    }
    ~Canvas() {
        // A bitmap cannot be deleted while it is selected into a device context, so the old one
        // goes back first.
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    HDC Dc() const { return dc_; }
    std::uint32_t At(int x, int y) const {
        // GDI may hold drawing calls back in a batch; without the flush the memory could be read
        // before they are carried out.
        GdiFlush();
        // Drops the unused top byte, which leaves 0xRRGGBB.
        return static_cast<const std::uint32_t*>(bits_)[y * width_ + x] & 0xFFFFFF;
    }

private:
    int width_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
    void* bits_ = nullptr;
};

// The colour that a palette word should show, in the 0xRRGGBB order of Canvas::At. COLORREF has
// red and blue the other way round.
std::uint32_t Rgb(std::uint16_t word) {
    const auto c = ExpandPaletteWord(word);
    return std::uint32_t{c.red} << 16 | c.green << 8 | c.blue;
}

TEST(PrepareAnimationDisplayTest, PaintsAnyFrameAtAnyPlaceAndBlacknessBlanksIt) {
    AnimationSource s = test::PatternAnimation(1, 30, 4, 3);
    // Every entry differs and none is black, so a wrong index shows up as a wrong colour and a
    // zero pixel means unpainted or blanked.
    for (std::uint16_t i = 0; i < 16; ++i) s.palette[i] = PaletteWord(i * 16, 255 - i * 16, i * 8);
    const auto bytes = EncodeAnimation(s);
    AnimationDisplay display;
    PrepareAnimationDisplay(display, *ParseAnimationHeader(bytes), bytes);
    ASSERT_NE(display.frameStore, nullptr);

    Canvas canvas(40, 10);
    const std::uint8_t* store = LockFrameStore(display);
    ASSERT_NE(store, nullptr);
    const std::uint32_t frame = 2;
    // The frame is chosen by its byte offset in the store: rows of 32 bytes x 4 make 128 a frame,
    // so frame 2 starts at 256.
    PaintFrame(display, canvas.Dc(), store, 5, 3, frame * display.frameSize, SRCCOPY);
    UnlockFrameStore(display);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 30; ++x) {
            // The store holds its rows bottom first, so a match from the top down also proves that
            // the picture is not upside down.
            EXPECT_EQ(canvas.At(5 + x, 3 + y), Rgb(s.palette[test::PatternPixel(x, y, frame)])) << x << "," << y;
        }
    }
    EXPECT_EQ(canvas.At(4, 3), 0u);   // nothing beside the frame
    EXPECT_EQ(canvas.At(35, 3), 0u);  // 30 columns of the 32-byte rows

    // The earlier pointer ended with its unlock, as a movable block may move while unlocked, so
    // the store is locked again.
    store = LockFrameStore(display);
    PaintFrame(display, canvas.Dc(), store, 5, 3, frame * display.frameSize, BLACKNESS);
    UnlockFrameStore(display);
    // Canvas row 4 is the frame's second row, which the first paint had filled with colours other
    // than black.
    for (int x = 0; x < 30; ++x) EXPECT_EQ(canvas.At(5 + x, 4), 0u);
    ReleaseAnimationDisplay(display);
}

// Frames of 64 KiB and more: the last of three 256 x 256 frames starts 128 KiB into the store.
TEST(PrepareAnimationDisplayTest, PaintsAFrameThatStartsPast64KiB) {
    AnimationSource s = test::PatternAnimation(0, 256, 256, 3);
    for (std::uint16_t i = 0; i < 16; ++i) s.palette[i] = PaletteWord(i * 16, i * 8, 255 - i * 16);
    const auto bytes = EncodeAnimation(s);
    AnimationDisplay display;
    PrepareAnimationDisplay(display, *ParseAnimationHeader(bytes), bytes);
    ASSERT_NE(display.frameStore, nullptr);
    ASSERT_EQ(display.frameSize, 65536u);
    Canvas canvas(256, 256);
    const std::uint8_t* store = LockFrameStore(display);
    // The offset is 131072. Cut to 16 bits it would be 0 and paint frame 0, whose indices differ
    // from those of frame 2 by 10 modulo 16, so each point below would fail.
    PaintFrame(display, canvas.Dc(), store, 0, 0, 2 * display.frameSize, SRCCOPY);
    UnlockFrameStore(display);
    // The four corners and one point inside; at (17, 100) the index is (17 + 300 + 10) mod 16 = 7.
    for (const auto& [x, y] : {std::pair{0, 0}, {255, 0}, {17, 100}, {0, 255}, {255, 255}}) {
        EXPECT_EQ(canvas.At(x, y), Rgb(s.palette[test::PatternPixel(x, y, 2)])) << x << "," << y;
    }
    ReleaseAnimationDisplay(display);
}

// After it is built the display reads nothing of the file: a view that changes or goes away
// under a running program changes nothing that is shown.
TEST(PrepareAnimationDisplayTest, KeepsItsOwnCopyOfTheSequence) {
    AnimationSource s = test::PatternAnimation(0, 8, 2, 4);
    // Five steps over four frames, out of order and with 2 repeated, so neither the default
    // sequence nor a list cut to the frame count would pass.
    s.sequence = {3, 1, 2, 0, 2};
    auto bytes = EncodeAnimation(s);
    AnimationDisplay display;
    PrepareAnimationDisplay(display, *ParseAnimationHeader(bytes), bytes);
    // Overwritten before it is freed, because clearing alone may leave the old bytes in memory,
    // where a kept pointer would still find the right sequence.
    std::fill(bytes.begin(), bytes.end(), 0xEE);
    bytes.clear();
    bytes.shrink_to_fit();
    const auto sequence = FrameSequence(display);
    EXPECT_EQ(std::vector<std::uint8_t>(sequence.begin(), sequence.end()), (std::vector<std::uint8_t>{3, 1, 2, 0, 2}));
    ReleaseAnimationDisplay(display);
}

// A pixel format that cannot be decoded leaves no store; everything else is there all the same.
TEST(PrepareAnimationDisplayTest, WithoutFramesThereIsNothingToLock) {
    auto bytes = EncodeAnimation(test::PatternAnimation(0, 4, 4, 2));
    PutBe16(bytes, 8, 2);
    AnimationDisplay display;
    PrepareAnimationDisplay(display, *ParseAnimationHeader(bytes), bytes);
    EXPECT_EQ(display.frameStore, nullptr);
    // Locking without a store must give null, so callers have to check the pointer before they
    // paint.
    EXPECT_EQ(LockFrameStore(display), nullptr);
    EXPECT_NE(display.palette, nullptr);
    // Releasing must also cope with a display that has a palette but no store.
    ReleaseAnimationDisplay(display);
}

}  // namespace
}  // namespace floxa
