// flxtool export --html, the page's data read back: its sprite sheet decoded by stb_image against
// `flxtool frames --png`, its clips against `flxtool sound` for a 44100 Hz device, its title and
// its refusals. How a browser plays it is the page_in_browser test's.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "sound/adpcm.h"
#include "tests/native/toolrun.h"
#include "tests/support/fixtures.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>

namespace floxa {
namespace {

std::vector<std::uint8_t> FromBase64(const std::string& text) {
    std::vector<std::uint8_t> out;
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const char* at = std::strchr(digits, c);
        if (c == '=' || at == nullptr) break;
        bits = bits << 6 | static_cast<std::uint32_t>(at - digits);
        if ((count += 6) >= 8) out.push_back(static_cast<std::uint8_t>(bits >> (count -= 8)));
    }
    return out;
}

// The page's data object, read by the names it gives its members.
struct PageData {
    std::string text;
    std::size_t Find(const std::string& name) const {
        const std::size_t at = text.find("\"" + name + "\":");
        return at == std::string::npos ? at : at + name.size() + 3;
    }
    long Number(const std::string& name) const { return std::stol(text.substr(Find(name))); }
    std::string String(std::size_t at) const { return text.substr(at + 1, text.find('"', at + 1) - at - 1); }
    std::vector<long> Numbers(const std::string& name) const {
        std::vector<long> out;
        for (std::size_t at = Find(name) + 1; text[at - 1] != ']'; at = text.find_first_of(",]", at) + 1) {
            out.push_back(std::stol(text.substr(at)));
        }
        return out;
    }
    // Clip i: its rate and samples, or nothing for null.
    std::optional<std::pair<long, std::vector<std::uint8_t>>> Clip(int i) const {
        std::size_t at = Find("clips") + 1;
        for (int n = 0; n < i; ++n) at = text[at] == 'n' ? at + 5 : text.find('}', at) + 2;
        if (text[at] == 'n') return std::nullopt;
        const long rate = std::stol(text.substr(text.find("\"rate\":", at) + 7));
        return std::make_pair(rate, FromBase64(String(text.find("\"pcm\":", at) + 6)));
    }
};

class Page : public test::ToolTest {
protected:
    PageData Export(const std::string& flx, const std::string& options = "") {
        const auto r = Tool("export '" + flx + "' --html " + Path("a.html") + options);
        EXPECT_EQ(r.code, 0) << r.err;
        return {test::ReadText(Path("a.html"))};
    }
};

struct Rgb8 {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
};

Rgb8 Decode(const std::vector<std::uint8_t>& png) {
    Rgb8 p;
    int channels = 0;
    unsigned char* pixels = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &p.width, &p.height, &channels, 3);
    if (pixels != nullptr) p.rgb.assign(pixels, pixels + std::size_t(p.width) * p.height * 3);
    stbi_image_free(pixels);
    return p;
}

// Every stored frame in the sprite sheet at column n mod columns, row n / columns, in the colours
// frames --png gives it (indices above 15 black), and the numbers the canvas is drawn by.
TEST_F(Page, HoldsEveryStoredFrameAndThePaceInItsData) {
    struct Case {
        std::uint16_t width, height;
        std::uint32_t frames;
        std::uint16_t wait;
        long period, columns;
    };
    const Case cases[] = {{8, 6, 10, 6, 102, 4}, {13, 3, 3, 0, 10, 2}, {3000, 2, 3, 1, 17, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        AnimationSource s = test::PatternAnimation(0, c.width, c.height, c.frames);
        s.frames[1][0] = 200;  // shown black
        s.sequence.push_back(0);
        s.loopStart = 1;
        s.frameWait = c.wait;
        const std::string flx = Write("a.flx", EncodeAnimation(s));
        const PageData data = Export(flx, " --scale 3");
        EXPECT_EQ(data.Number("width"), c.width);
        EXPECT_EQ(data.Number("height"), c.height);
        EXPECT_EQ(data.Number("scale"), 3);
        EXPECT_EQ(data.Number("period"), c.period);
        EXPECT_EQ(data.Number("loopStart"), 1);
        std::vector<long> sequence(s.sequence.begin(), s.sequence.end());
        EXPECT_EQ(data.Numbers("sequence"), sequence);
        ASSERT_EQ(data.Number("columns"), c.columns);
        const Rgb8 sheet = Decode(FromBase64(data.String(data.Find("sheet"))));
        const long rows = (c.frames + c.columns - 1) / c.columns;
        ASSERT_EQ(sheet.width, c.columns * c.width);
        ASSERT_EQ(sheet.height, rows * c.height);
        ASSERT_EQ(Tool("frames " + flx + " --png " + Path("png") + " --force").code, 0);
        for (std::uint32_t n = 0; n < c.frames; ++n) {
            const Rgb8 frame = Decode(test::ReadBytes(Path("png/frame00" + std::to_string(n) + ".png")));
            std::vector<std::uint8_t> area;
            for (int y = 0; y < c.height; ++y) {
                const auto* row = &sheet.rgb[((n / c.columns * c.height + y) * sheet.width + n % c.columns * c.width) * 3];
                area.insert(area.end(), row, row + c.width * 3);
            }
            ASSERT_EQ(area, frame.rgb) << "frame " << n;
        }
    }
}

// The clips the programs play, decoded as for a 44100 Hz device, and the tick that hands over to
// the loop clip: the first after the start clip's end; the first of all when no start clip plays.
TEST_F(Page, HoldsTheClipsAndTheHandOverTickAsTheProgramsPlayThem) {
    struct Case {
        const char* what;
        bool start;
        std::uint16_t startRate;
        bool loop;
    };
    const Case cases[] = {
        {"all three clips", true, 2, true},
        {"a start clip of an unknown rate", true, 7, true},  // not played: the loop starts on tick 1
        {"no start clip", false, 2, true},                   // silent throughout
        {"no loop clip", true, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnimationSource s = test::PatternAnimation(0, 4, 4, 2);
        s.frameWait = 6;
        AdpcmState state;
        if (c.start) s.startClip = {EncodeAdpcm(state, test::Tone(440, 0.3, 7800)), c.startRate};
        if (c.loop) s.loopClip = {EncodeAdpcm(state, test::Tone(660, 0.2, 7800)), 2};
        s.endClip = {EncodeAdpcm(state, test::Tone(330, 0.1, 3900)), 0};
        const std::string flx = Write("a.flx", EncodeAnimation(s));
        const PageData data = Export(flx);
        ASSERT_EQ(Tool("sound " + flx + " --out " + Path("sound") + " --device-accepts 44100 --raw").code, 0);
        const char* names[3] = {"start", "loop", "end"};
        for (int i = 0; i < 3; ++i) {
            const auto clip = data.Clip(i);
            const auto raw = Path("sound/" + std::string(names[i]) + ".raw");
            ASSERT_EQ(clip.has_value(), std::filesystem::exists(raw)) << names[i];
            if (!clip) continue;
            EXPECT_EQ(clip->first, 44100) << names[i];
            EXPECT_EQ(clip->second, test::ReadBytes(raw)) << names[i];
        }
        const long expected = c.start && c.startRate <= 4
                                  ? static_cast<long>(test::ReadBytes(Path("sound/start.raw")).size() * 1000 / (102 * 44100) + 1)
                                  : 1;
        EXPECT_EQ(data.Number("handOver"), expected);
        std::filesystem::remove_all(Path("sound"));
    }
}

// The page is passed on: its title is the animation's name alone, as text, whatever it holds.
TEST_F(Page, IsTitledByTheNameAloneAsText) {
    const std::string flx = Write("<i>&\"x\" @DATA@.flx", EncodeAnimation(test::PatternAnimation(0, 4, 4, 2)));
    const PageData data = Export(flx);
    EXPECT_NE(data.text.find("<title>&lt;i&gt;&amp;&quot;x&quot; @DATA@</title>"), std::string::npos);
    EXPECT_EQ(data.text.find(dir_.string()), std::string::npos);
    EXPECT_EQ(data.text.find("<i>"), std::string::npos);
    EXPECT_NE(data.text.find("const flx = {\"width\":4,"), std::string::npos);
    // A name in another script reaches the title as it is, in the page's UTF-8.
    const PageData named = Export(Write("踊る.flx", EncodeAnimation(test::PatternAnimation(0, 4, 4, 2))));
    EXPECT_NE(named.text.find("<title>踊る</title>"), std::string::npos);
}

// A name that is no page, or frames too many for the sprite sheet: one line, exit 1, nothing
// written and an earlier file of that name kept.
TEST_F(Page, RefusesWhatItCannotWriteAndLeavesNothing) {
    const std::string flx = Write("a.flx", EncodeAnimation(test::PatternAnimation(0, 4, 4, 2)));
    const std::string tall = Write("tall.flx", EncodeAnimation(test::PatternAnimation(0, 1, 40000, 5)));
    const std::string kept = Write("kept.html", {'o', 'l', 'd'});
    const std::string text = Write("notes.txt", {'o', 'l', 'd'});
    struct Case {
        std::string args, err;
        std::string untouched;
    };
    const Case cases[] = {
        {"export " + flx + " --html " + text, "flxtool: " + text + ": names no .html file\n", text},
        {"export " + tall + " --html " + kept,
         "flxtool: " + kept + ": its 5 frames of 1 x 40000 make a picture larger than a page's PNG takes\n", kept},
    };
    for (const Case& c : cases) {
        const auto r = Tool(c.args);
        EXPECT_EQ(r.code, 1) << c.args;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(test::ReadText(c.untouched), "old");
    }
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
        files += entry.path().filename() != "out" && entry.path().filename() != "err";
    }
    EXPECT_EQ(files, 4u) << "a temporary file was left behind";
}

}  // namespace
}  // namespace floxa
