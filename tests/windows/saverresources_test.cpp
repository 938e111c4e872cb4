// The resources that FLXSCRS.SCR carries, read back from the built program: the settings dialog's
// template control by control, the icon group and the version block, all in Japanese.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/windows/versionblock.h"

namespace {

// Wine by default maps drive Z: to the root of the host's file system, so the prefix turns an
// absolute host path into one that the Windows calls can open.
const std::string kProgram = std::string("Z:") + FLXSCRS_PATH;
const WORD kJapanese = MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);

// A name or class in a template: an ordinal after 0xFFFF, or a NUL-terminated UTF-16 text.
struct NameOrOrdinal {
    // Stays 0 for a text. An ordinal of 0 with an empty text therefore means that the field was a
    // single zero word: nothing given.
    WORD ordinal = 0;
    std::wstring text;
};

// A cursor over a dialog template. Every read moves it on, so the calls must follow the template's
// own field order, and a field left unread shifts all that come after it. It knows no length; the
// caller stops by the control count.
class TemplateReader {
public:
    explicit TemplateReader(const BYTE* at) : at_(at) {}
    WORD Word() {
        WORD w;
        // Copied rather than read through a WORD pointer, so the cursor needs no particular
        // alignment.
        std::memcpy(&w, at_, 2);
        at_ += 2;
        return w;
    }
    DWORD Dword() {
        // The low word comes first and is read in a statement of its own, because two Word() calls
        // in one expression could run in either order. The words 0x0000 and 0x5000 give
        // 0x50000000, which is WS_CHILD | WS_VISIBLE.
        const DWORD low = Word();
        return low | static_cast<DWORD>(Word()) << 16;
    }
    short Short() { return static_cast<short>(Word()); }
    NameOrOrdinal Name() {
        NameOrOrdinal n;
        WORD w = Word();
        if (w == 0xFFFF) {
            n.ordinal = Word();
            return n;
        }
        // Starts with the word already read, so the first character is kept, and uses up the
        // terminator, so the cursor ends on the next field. A leading zero word leaves the text
        // empty.
        for (; w != 0; w = Word()) n.text.push_back(static_cast<wchar_t>(w));
        return n;
    }
    // Alignment counts from the template's start, not from the address in memory: offset 50 moves
    // to 52, and 52 stays.
    void AlignToDword(const BYTE* base) {
        while ((at_ - base) % 4 != 0) ++at_;
    }
    const BYTE* At() const { return at_; }
    void Skip(std::size_t bytes) { at_ += bytes; }

private:
    const BYTE* at_;
};

struct Control {
    // Held as an int and compared with a zero-extended WORD, so the id of a control without one of
    // its own is 65535 here, not -1.
    int id;
    WORD classOrdinal;  // 0x80 button, 0x81 edit, 0x82 static
    std::wstring text;
    short x, y, cx, cy;
    DWORD style;
};

class SaverResources : public ::testing::Test {
protected:
    void SetUp() override {
        // Mapped as data only: none of the program's code runs and its imports are not resolved.
        module_ = LoadLibraryExA(kProgram.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module_, nullptr) << kProgram;
    }
    void TearDown() override {
        // TearDown runs even when the assertion in SetUp failed, hence the check. Pointers from
        // Japanese() lead into the module and end with it.
        if (module_) FreeLibrary(module_);
    }
    // The resource in Japanese; a resource in any other language does not count.
    const BYTE* Japanese(LPCSTR type, int id, DWORD* size = nullptr) {
        HRSRC found = FindResourceExA(module_, type, MAKEINTRESOURCEA(id), kJapanese);
        if (found == nullptr) return nullptr;
        // Written only when the resource is found; otherwise the caller's value stays as it was.
        if (size) *size = SizeofResource(module_, found);
        return static_cast<const BYTE*>(LockResource(LoadResource(module_, found)));
    }
    HMODULE module_ = nullptr;
};

TEST_F(SaverResources, SettingsDialogIsTheTemplateOfItsTable) {
    const BYTE* base = Japanese(RT_DIALOG, 2003);
    ASSERT_NE(base, nullptr) << "dialog 2003 in Japanese";
    TemplateReader r(base);
    const DWORD style = r.Dword();
    EXPECT_EQ(style, static_cast<DWORD>(DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU));
    EXPECT_EQ(r.Dword(), 0u);  // no extended style
    const WORD count = r.Word();
    // Each declarator is complete before the next begins, so these reads run left to right. As
    // arguments of one function call they would have no fixed order.
    const short x = r.Short(), y = r.Short(), cx = r.Short(), cy = r.Short();
    EXPECT_EQ((std::vector<int>{x, y, cx, cy}), (std::vector<int>{0, 0, 387, 170}));
    const NameOrOrdinal menu = r.Name(), windowClass = r.Name(), caption = r.Name();
    EXPECT_TRUE(menu.ordinal == 0 && menu.text.empty()) << "no menu";
    EXPECT_TRUE(windowClass.ordinal == 0 && windowClass.text.empty()) << "the standard dialog class";
    EXPECT_EQ(caption.text, L"FLOXA for WIN32 Screensaver");
    // The point size and the typeface are in the template only because its style has DS_SETFONT.
    // Without that bit these two reads would eat into the first control.
    EXPECT_EQ(r.Word(), 12);  // points
    EXPECT_EQ(r.Name().text, L"ＭＳ 明朝");

    constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
    constexpr DWORD kEdit = kChild | ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
    constexpr DWORD kLabel = kChild | SS_LEFT | WS_GROUP;
    constexpr DWORD kGroup = kChild | BS_GROUPBOX;
    constexpr WORD kButton = 0x80, kEditClass = 0x81, kStatic = 0x82;
    // Row order matters: the loop pairs rows with controls by position, and the template's order
    // is also the dialog's tab order.
    const Control expected[] = {
        {1, kButton, L"OK", 330, 8, 50, 14, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP},
        {2, kButton, L"ｷｬﾝｾﾙ", 330, 24, 50, 14, kChild | BS_PUSHBUTTON | WS_TABSTOP},
        {1000, kEditClass, L"", 70, 8, 152, 12, kEdit},
        {0xFFFF, kStatic, L"ファイル名", 11, 10, 41, 8, kLabel},
        {1001, kButton, L"参照", 234, 8, 31, 14, kChild | BS_PUSHBUTTON | WS_TABSTOP},
        {0xFFFF, kButton, L"踊る数", 172, 27, 153, 59, kGroup},
        {1002, kButton, L"デフォルトのウェイト値を使用する", 24, 36, 139, 10, kChild | BS_AUTORADIOBUTTON},
        {1003, kButton, L"ウェイトを設定する", 24, 48, 83, 10, kChild | BS_AUTORADIOBUTTON},
        {0xFFFF, kButton, L"ウェイト", 15, 27, 154, 59, kGroup},
        {1007, kButton, L"音を鳴らす", 24, 117, 136, 12, kChild | BS_AUTOCHECKBOX | WS_TABSTOP},
        {0xFFFF, kButton, L"サウンド", 15, 90, 156, 62, kGroup},
        {0xFFFF, kButton, L"オプション", 172, 90, 156, 62, kGroup},
        {1010, kEditClass, L"", 130, 71, 18, 12, kEdit},
        {0xFFFF, kStatic, L"ウェイト", 95, 73, 33, 8, kLabel},
        {1011, kEditClass, L"", 285, 71, 18, 12, kEdit},
        {0xFFFF, kStatic, L"踊る数", 257, 73, 25, 8, kLabel},
    };
    // Must stop the test, since the loop goes by the expected rows and would read past the end of
    // a template with fewer controls.
    ASSERT_EQ(count, std::size(expected));
    for (const Control& want : expected) {
        // Each control starts on a DWORD boundary, while the names before it end on any even
        // offset.
        r.AlignToDword(base);
        const DWORD itemStyle = r.Dword();
        EXPECT_EQ(r.Dword(), 0u) << want.id << ": no extended style";
        const short ix = r.Short(), iy = r.Short(), icx = r.Short(), icy = r.Short();
        const int id = r.Word();
        const NameOrOrdinal cls = r.Name(), text = r.Name();
        // The word is the number of bytes to pass over. It is read before Skip runs, so the bytes
        // count from just after it.
        r.Skip(r.Word());  // creation data
        SCOPED_TRACE(testing::Message() << "control " << want.id << " " << testing::PrintToString(want.text));
        EXPECT_EQ(id, want.id);
        EXPECT_EQ(cls.ordinal, want.classOrdinal);
        EXPECT_EQ(text.text, want.text);
        EXPECT_EQ((std::vector<int>{ix, iy, icx, icy}), (std::vector<int>{want.x, want.y, want.cx, want.cy}));
        EXPECT_EQ(itemStyle, want.style) << std::hex << itemStyle << " against " << want.style;
    }
}

TEST_F(SaverResources, IconGroup100HoldsIcon1) {
    const BYTE* dir = Japanese(RT_GROUP_ICON, 100);
    ASSERT_NE(dir, nullptr) << "icon group 100 in Japanese";
    WORD count;
    // The group begins with three words, reserved, type and count, which puts the count at offset
    // 4 and the first entry at 6.
    std::memcpy(&count, dir + 4, 2);
    ASSERT_EQ(count, 1);
    const BYTE* entry = dir + 6;  // width, height, colours, reserved, planes, bits, bytes, id
    EXPECT_EQ(entry[0], 32);
    EXPECT_EQ(entry[1], 32);
    EXPECT_EQ(entry[2], 16);
    WORD id;
    // Four single bytes, two words and a DWORD come before the id: 4 + 4 + 4 = 12. The id is the
    // number of the RT_ICON resource that holds the image, looked up below.
    std::memcpy(&id, entry + 12, 2);
    EXPECT_EQ(id, 1);
    DWORD size = 0;
    const BYTE* image = Japanese(RT_ICON, 1, &size);
    ASSERT_NE(image, nullptr);
    DWORD headerSize;
    std::memcpy(&headerSize, image, 4);
    // The size of a BITMAPINFOHEADER, so the image is a plain bitmap and not a PNG.
    EXPECT_EQ(headerSize, 40u);
    // The system can make an icon of it, and the window class finds it by its group.
    HICON icon = CreateIconFromResourceEx(const_cast<BYTE*>(image), size, TRUE, 0x00030000, 32, 32, 0);
    EXPECT_NE(icon, nullptr);
    if (icon) DestroyIcon(icon);
}

// The vector's address travels through the LONG_PTR. A numbered type arrives as the number itself
// in the pointer; a named one would add an address and fail the comparison too. Returning TRUE
// keeps the enumeration going.
BOOL CALLBACK NoteType(HMODULE, LPSTR type, LONG_PTR found) {
    reinterpret_cast<std::vector<ULONG_PTR>*>(found)->push_back(reinterpret_cast<ULONG_PTR>(type));
    return TRUE;
}

// Besides these only the application manifest, which declares the DPI awareness and asks for no
// execution level (manifest_test.cpp reads it back as the loader does).
TEST_F(SaverResources, OnlyIconsTheDialogTheVersionBlockAndTheManifestAreThere) {
    std::vector<ULONG_PTR> types;
    // Numbered types are sorted in the resource directory, so the expected list is in ascending
    // order.
    EnumResourceTypesA(module_, NoteType, reinterpret_cast<LONG_PTR>(&types));
    const std::vector<ULONG_PTR> expected = {3, 5, 14, 16, 24};  // icon, dialog, icon group, version, manifest
    EXPECT_EQ(types, expected);
}

TEST_F(SaverResources, VersionBlockIsJapaneseWithTheSaversNames) {
    EXPECT_NE(Japanese(RT_VERSION, 1), nullptr) << "the version block in Japanese";
    // Each number packs two 16-bit parts, the high one first: 0x00000063 is 0 and 99, 0x00010001
    // is 1 and 1, the same four parts as in the version texts.
    floxa::test::ExpectVersionBlock(kProgram, {{{"FileDescription", "Floxa for Win32 ScreenSaver"},
                                                 {"InternalName", "Floxa for Win32 ScreenSaver"},
                                                 {"ProductName", "FLOXA for WIN32"},
                                                 {"FileVersion", "0, 99, 1, 1"},
                                                 {"ProductVersion", "0, 99, 1, 1"}},
                                                0x00000063u,    // 0.99
                                                0x00010001u});  // 1.1
}

}  // namespace
