// What the programs' texts are drawn with, in the Wine prefix the tests and the demo run in: every
// character of the player's menu items, of the boxes and of the settings dialog must come out as a
// glyph of the font the system draws it with or of one linked to it, not as the empty box of a
// missing glyph; and the caption buttons' Marlett must be there, or they read "0 1 2 r". Run
// under a Western and under the Japanese ANSI code page (FLOXA_ANSI_CODE_PAGE names which).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "winui/texts.h"

namespace {

// The settings dialog's texts, as its template holds them.
const wchar_t* const kDialogTexts[] = {L"ｷｬﾝｾﾙ",         L"ファイル名", L"参照",     L"踊る数",
                                       L"デフォルトのウェイト値を使用する", L"ウェイトを設定する", L"ウェイト",
                                       L"音を鳴らす",    L"サウンド",   L"オプション"};

class Canvas {
public:
    Canvas() {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = kSide;
        info.bmiHeader.biHeight = -kSide;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
        old_ = SelectObject(dc_, bitmap_);
    }
    ~Canvas() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // The pixels of one character drawn in `font` as ExtTextOutW draws it, font links included.
    std::vector<std::uint32_t> Draw(HFONT font, wchar_t c) {
        const RECT all{0, 0, kSide, kSide};
        FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        const HGDIOBJ before = SelectObject(dc_, font);
        SetTextColor(dc_, RGB(0, 0, 0));
        SetBkMode(dc_, TRANSPARENT);
        ExtTextOutW(dc_, 4, 4, 0, nullptr, &c, 1, nullptr);
        SelectObject(dc_, before);
        GdiFlush();
        return std::vector<std::uint32_t>(bits_, bits_ + kSide * kSide);
    }
    std::wstring FaceOf(HFONT font) {
        const HGDIOBJ before = SelectObject(dc_, font);
        wchar_t face[LF_FACESIZE] = {};
        GetTextFaceW(dc_, LF_FACESIZE, face);
        SelectObject(dc_, before);
        return face;
    }

private:
    static constexpr int kSide = 64;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
    std::uint32_t* bits_ = nullptr;
};

bool Blank(const std::vector<std::uint32_t>& pixels) {
    for (const std::uint32_t p : pixels) {
        if ((p & 0xFFFFFF) != 0xFFFFFF) return false;
    }
    return true;
}

NONCLIENTMETRICSW Metrics() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    return metrics;
}

LOGFONTW DialogFont() {
    LOGFONTW font{};
    font.lfHeight = -MulDiv(12, 96, 72);  // the template's 12 points
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    std::wcscpy(font.lfFaceName, L"ＭＳ 明朝");
    return font;
}

class UiFonts : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* wanted = std::getenv("FLOXA_ANSI_CODE_PAGE")) {
            ASSERT_EQ(GetACP(), static_cast<UINT>(std::atoi(wanted))) << "the locale did not give that code page";
        }
    }

    // Every character of `texts` drawn in `font` differs from a character no font has (an
    // unassigned code point), which is drawn as the missing glyph's box.
    void ExpectEveryCharacterDrawn(const LOGFONTW& logical, const std::vector<const wchar_t*>& texts) {
        const HFONT font = CreateFontIndirectW(&logical);
        ASSERT_NE(font, nullptr);
        Canvas canvas;
        const std::vector<std::uint32_t> missing = canvas.Draw(font, L'\u0378');
        for (const wchar_t* text : texts) {
            for (const wchar_t* c = text; *c != L'\0'; ++c) {
                if (*c == L' ' || *c == L'&') continue;
                SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(*c) << " of "
                                                << testing::PrintToString(std::wstring(text)));
                const std::vector<std::uint32_t> drawn = canvas.Draw(font, *c);
                EXPECT_FALSE(Blank(drawn));
                EXPECT_NE(drawn, missing) << "drawn as the missing glyph";
            }
        }
        DeleteObject(font);
    }
};

TEST_F(UiFonts, ThePlayersMenuItemsAreDrawnInTheMenuFont) {
    ExpectEveryCharacterDrawn(Metrics().lfMenuFont, {floxa::ui::kOpenItem, floxa::ui::kDanceItem, floxa::ui::kStopItem,
                                                     floxa::ui::kSettingsItem, floxa::ui::kHelpItem});
}

TEST_F(UiFonts, TheBoxesTextsAreDrawnInTheMessageFont) {
    ExpectEveryCharacterDrawn(Metrics().lfMessageFont,
                              {floxa::ui::kNotAnAnimation, floxa::ui::kFileMissing, floxa::ui::kNameNotKept,
                               floxa::ui::kNameTooLong, floxa::ui::kDeviceFailed});
}

// The captions of the player's settings dialog (its template's) and of its about box, in the
// caption font, which is bold.
TEST_F(UiFonts, TheCaptionsAreDrawnInTheCaptionFont) {
    ExpectEveryCharacterDrawn(Metrics().lfCaptionFont, {L"FLOXA for WIN32 Settings", L"About FLOXA for WIN32"});
}

TEST_F(UiFonts, TheSettingsDialogsTextsAreDrawnInItsFont) {
    ExpectEveryCharacterDrawn(DialogFont(), {std::begin(kDialogTexts), std::end(kDialogTexts)});
}

// The caption buttons and the menu's marks are Marlett's letters; without the font they show as
// the letters themselves.
TEST_F(UiFonts, MarlettIsThere) {
    LOGFONTW logical{};
    logical.lfHeight = -13;
    logical.lfCharSet = SYMBOL_CHARSET;
    std::wcscpy(logical.lfFaceName, L"Marlett");
    const HFONT font = CreateFontIndirectW(&logical);
    Canvas canvas;
    EXPECT_EQ(canvas.FaceOf(font), L"Marlett");
    DeleteObject(font);
}

}  // namespace
