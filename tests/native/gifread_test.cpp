// pack's GIF reader and sheet cutter, against pictures drawn here and written by giflib's own
// writer: disposal to the background and to the previous picture, transparency, a local colour
// table, interlacing, the loop count.
#include "tools/authoring/gifread.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "tools/authoring/packsound.h"
#include "tools/authoring/spritesheet.h"
#include "tools/authoring/timing.h"

namespace floxa::tool {
namespace {

int WriteTo(GifFileType* gif, const GifByteType* data, int n) {
    static_cast<std::vector<std::uint8_t>*>(gif->UserData)->insert(
        static_cast<std::vector<std::uint8_t>*>(gif->UserData)->end(), data, data + n);
    return n;
}

struct Frame {
    int left, top, width, height;
    std::vector<int> pixels = {};
    int disposal = DISPOSE_DO_NOT, transparent = NO_TRANSPARENT_COLOR, delay = 20;
    std::vector<GifColorType> local = {};  // empty: the global table
    bool interlaced = false;
};

const GifColorType kGlobal[4] = {{10, 20, 30}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

std::vector<std::uint8_t> MakeGif(int width, int height, const std::vector<Frame>& frames, int loops) {
    std::vector<std::uint8_t> bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, WriteTo, &error);
    EGifSetGifVersion(gif, true);
    ColorMapObject* map = GifMakeMapObject(4, kGlobal);
    EXPECT_EQ(EGifPutScreenDesc(gif, width, height, 2, 0, map), GIF_OK);
    GifFreeMapObject(map);
    if (loops >= 0) {
        const GifByteType count[3] = {1, static_cast<GifByteType>(loops & 255), static_cast<GifByteType>(loops >> 8)};
        EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
        EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
        EGifPutExtensionBlock(gif, 3, count);
        EGifPutExtensionTrailer(gif);
    }
    for (const Frame& f : frames) {
        GraphicsControlBlock control{};
        control.DisposalMode = f.disposal;
        control.TransparentColor = f.transparent;
        control.DelayTime = f.delay;
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        EXPECT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension), GIF_OK);
        ColorMapObject* local = f.local.empty() ? nullptr : GifMakeMapObject(static_cast<int>(f.local.size()), f.local.data());
        EXPECT_EQ(EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlaced, local), GIF_OK);
        if (local != nullptr) GifFreeMapObject(local);
        // giflib takes the rows in the order the file holds them.
        std::vector<int> rows;
        for (const auto& [start, step] : std::vector<std::pair<int, int>>{{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
            for (int y = start; f.interlaced && y < f.height; y += step) rows.push_back(y);
        }
        for (int y = 0; !f.interlaced && y < f.height; ++y) rows.push_back(y);
        for (const int y : rows) {
            std::vector<GifPixelType> line(f.pixels.begin() + y * f.width, f.pixels.begin() + (y + 1) * f.width);
            EXPECT_EQ(EGifPutLine(gif, line.data(), f.width), GIF_OK);
        }
    }
    EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
    return bytes;
}

// A picture as letters, a row of text each: k black, b the first global colour, r, g, u (blue) the
// others, o and p the local table's.
std::vector<std::uint8_t> Drawn(const std::vector<std::string>& rows) {
    const std::map<char, Rgb> colours = {{'k', {0, 0, 0}},   {'b', {10, 20, 30}}, {'r', {255, 0, 0}}, {'g', {0, 255, 0}},
                                         {'u', {0, 0, 255}}, {'o', {200, 100, 50}}, {'p', {1, 2, 3}}};
    std::vector<std::uint8_t> out;
    for (const std::string& row : rows) {
        for (const char c : row) {
            const Rgb& rgb = colours.at(c);
            out.insert(out.end(), {rgb.red, rgb.green, rgb.blue});
        }
    }
    return out;
}

std::vector<std::uint8_t> ColoursOf(const Picture& p) {
    if (p.colours.empty()) return p.pixels;
    std::vector<std::uint8_t> out;
    for (const std::uint8_t i : p.pixels) out.insert(out.end(), {p.colours[i].red, p.colours[i].green, p.colours[i].blue});
    return out;
}

TEST(ReadGif, ComposesEachPictureAsAViewerShowsIt) {
    const std::vector<Frame> frames = {
        // The whole screen but the last column, which stays black.
        {.left = 0, .top = 0, .width = 5, .height = 4, .pixels = {1, 1, 1, 1, 1, 1, 2, 2, 2, 1, 1, 2, 0, 2, 1, 1, 1, 1, 1, 1}},
        // Over it, its corner see-through; then cleared to the background.
        {.left = 1, .top = 1, .width = 2, .height = 2, .pixels = {0, 3, 3, 3}, .disposal = DISPOSE_BACKGROUND,
         .transparent = 0},
        // Over the cleared part; then taken back.
        {.left = 3, .top = 0, .width = 3, .height = 2, .pixels = {3, 3, 3, 2, 2, 2}, .disposal = DISPOSE_PREVIOUS,
         .delay = 50},
        // Its own colours, rows interlaced, partly off the screen.
        {.left = 0, .top = 0, .width = 1, .height = 5, .pixels = {0, 1, 0, 1, 0}, .delay = 1,
         .local = {{200, 100, 50}, {1, 2, 3}}, .interlaced = true},
    };
    GifPictures gif;
    std::string error;
    ASSERT_TRUE(ReadGif(MakeGif(6, 4, frames, 2), gif, error)) << error;
    const std::vector<std::vector<std::string>> expected = {
        {"rrrrrk", "rgggrk", "rgbgrk", "rrrrrk"},
        {"rrrrrk", "rgugrk", "ruugrk", "rrrrrk"},
        {"rrruuu", "rkkggg", "rkkgrk", "rrrrrk"},
        {"orrrrk", "pkkgrk", "okkgrk", "prrrrk"},
    };
    ASSERT_EQ(gif.pictures.size(), expected.size());
    for (std::size_t n = 0; n < expected.size(); ++n) {
        EXPECT_EQ(gif.pictures[n].width, 6u);
        EXPECT_EQ(gif.pictures[n].height, 4u);
        EXPECT_EQ(ColoursOf(gif.pictures[n]), Drawn(expected[n])) << "picture " << n;
    }
    // The first two are all global colours but for the black column: none comes as indices. A
    // delay under 20 ms is shown as 100 ms, as browsers show it.
    EXPECT_EQ(gif.delays, (std::vector<std::uint32_t>{20, 20, 50, 10}));
    EXPECT_EQ(gif.repeats, 2u);

    // Pictures of global colours alone come as their indices, so that they pack back as they were.
    const std::vector<Frame> whole = {{.left = 0, .top = 0, .width = 2, .height = 1, .pixels = {3, 1}},
                                      {.left = 1, .top = 0, .width = 1, .height = 1, .pixels = {2}}};
    ASSERT_TRUE(ReadGif(MakeGif(2, 1, whole, 0), gif, error)) << error;
    ASSERT_EQ(gif.pictures.size(), 2u);
    EXPECT_EQ(gif.pictures[1].colours.size(), 4u);
    EXPECT_EQ(gif.pictures[1].pixels, (std::vector<std::uint8_t>{3, 2}));
    EXPECT_EQ(gif.repeats, 0u);
    ASSERT_TRUE(ReadGif(MakeGif(2, 1, whole, -1), gif, error)) << error;
    EXPECT_FALSE(gif.repeats.has_value());
}

TEST(ReadGif, RefusesWhatIsNoAnimationWithAReason) {
    const auto good = MakeGif(2, 1, {{.left = 0, .top = 0, .width = 2, .height = 1, .pixels = {3, 1}}}, 0);
    const std::vector<std::uint8_t> cut(good.begin(), good.end() - 8);
    const std::vector<std::uint8_t> unended(good.begin(), good.end() - 1);  // no trailer
    std::vector<std::uint8_t> noPicture = MakeGif(2, 1, {}, 0);
    // A screen of 65535 x 65535, of which a file's two frames cannot fit in the store's 4 GiB.
    std::vector<std::uint8_t> huge = MakeGif(2, 1, {{.left = 0, .top = 0, .width = 1, .height = 1, .pixels = {1}},
                                                    {.left = 0, .top = 0, .width = 1, .height = 1, .pixels = {2}}}, 0);
    huge[6] = huge[7] = huge[8] = huge[9] = 0xFF;
    // Codes that start at 9 bits, past the format's 8, which giflib refuses to read.
    const std::vector<std::uint8_t> wide = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255,
                                            0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 9, 3, 0x00, 0x06, 0x08, 0, 0x3B};
    const std::pair<std::vector<std::uint8_t>, std::string> cases[] = {
        {{'G', 'I', 'F', '8', '9'}, "is not a GIF file"},
        {{'P', 'N', 'G', 0, 0, 0, 0}, "is not a GIF file"},
        {cut, "does not decode as GIF: "},
        {wide, "has a picture whose codes start at 9 bits, more than the 8 of the format, which pack's GIF reader keeps to"},
        {noPicture, "holds no picture"},
        {huge, "has a screen of 65535 x 65535, of which two frames pass the 4 GiB a frame store takes"},
    };
    for (const auto& [bytes, reason] : cases) {
        GifPictures gif;
        std::string error;
        EXPECT_FALSE(ReadGif(bytes, gif, error)) << reason;
        EXPECT_EQ(error.rfind(reason, 0), 0u) << error;
    }
    // Without its trailer a GIF shows in browsers as it would with it, and reads the same.
    GifPictures whole, unterminated;
    std::string error;
    ASSERT_TRUE(ReadGif(good, whole, error)) << error;
    ASSERT_TRUE(ReadGif(unended, unterminated, error)) << error;
    ASSERT_EQ(unterminated.pictures.size(), 1u);
    EXPECT_EQ(unterminated.pictures[0].pixels, whole.pictures[0].pixels);
    EXPECT_EQ(unterminated.delays, whole.delays);
}

TEST(PaceOf, TakesTheMostCommonDelayToTheNearestWait) {
    struct Case {
        std::vector<std::uint32_t> delays;
        std::uint32_t wait, common, shortest, longest;
    };
    const Case cases[] = {
        {{20, 20, 20, 20}, 12, 200, 200, 200},  // 11.8 units
        {{10}, 6, 100, 100, 100},
        {{7, 6, 7, 7, 6}, 4, 70, 60, 70},
        {{5, 9, 9, 5}, 3, 50, 50, 90},  // a tie: the shorter
        {{2}, 1, 20, 20, 20},
        {{65535}, 38550, 655350, 655350, 655350},
    };
    for (const Case& c : cases) {
        const GifPace pace = PaceOf(c.delays);
        EXPECT_EQ(std::vector<std::uint32_t>({pace.wait, pace.commonMs, pace.shortestMs, pace.longestMs}),
                  std::vector<std::uint32_t>({c.wait, c.common, c.shortest, c.longest}))
            << c.delays.size();
    }
}

TEST(CutSheet, TakesCellsLeftToRightThenTopToBottom) {
    // 3 x 2 cells of 2 x 1, each cell's pixels its number and ten more.
    Picture sheet{6, 2, {}, {}};
    for (std::uint32_t y = 0; y < 2; ++y) {
        for (std::uint32_t x = 0; x < 6; ++x) sheet.colours.push_back({0, 0, 0}), sheet.pixels.push_back(static_cast<std::uint8_t>(y * 3 + x / 2 + 10 * (x % 2)));
    }
    std::vector<Picture> frames;
    std::string error;
    ASSERT_TRUE(CutSheet(sheet, 2, 1, frames, error)) << error;
    ASSERT_EQ(frames.size(), 6u);
    for (std::uint8_t n = 0; n < 6; ++n) {
        EXPECT_EQ(frames[n].pixels, (std::vector<std::uint8_t>{n, static_cast<std::uint8_t>(n + 10)})) << int(n);
        EXPECT_EQ(frames[n].colours.size(), sheet.colours.size());
    }
    Picture full{4, 2, {}, std::vector<std::uint8_t>(4 * 2 * 3)};
    for (std::size_t i = 0; i < full.pixels.size(); ++i) full.pixels[i] = static_cast<std::uint8_t>(i);
    ASSERT_TRUE(CutSheet(full, 2, 2, frames, error)) << error;
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].pixels, (std::vector<std::uint8_t>{6, 7, 8, 9, 10, 11, 18, 19, 20, 21, 22, 23}));
    EXPECT_FALSE(CutSheet(full, 3, 2, frames, error));
    EXPECT_EQ(error, "is 4 x 2, not a whole number of frames of 3 x 2");

    std::uint32_t w = 0, h = 0;
    EXPECT_TRUE(ParseFrameSize("16x24", w, h));
    EXPECT_EQ(std::vector<std::uint32_t>({w, h}), std::vector<std::uint32_t>({16, 24}));
    for (const char* bad : {"16", "0x4", "4x0", "x4", "4x", "65536x1", "4x4x4", "-4x4", "4 x4"}) {
        EXPECT_FALSE(ParseFrameSize(bad, w, h)) << bad;
    }
}

// Pictures keep their own times by repeated entries, at the longest wait that keeps each within
// 17 ms of its delay; where the entries would not fit, the nearest longer wait that fits.
TEST(TimePictures, RepeatsEntriesAtTheLongestWaitThatKeepsEachPictureWithinAUnit) {
    struct Case {
        std::vector<std::uint32_t> delays;
        std::uint64_t rounds, most;
        std::uint32_t wait;
        std::vector<std::uint32_t> repeats;
        bool exact;
    };
    const Case cases[] = {
        {{100, 100, 300, 100}, 1, 65535, 6, {1, 1, 3, 1}, true},
        {{200, 200}, 1, 65535, 12, {1, 1}, true},
        {{20, 655350}, 1, 65535, 2, {1, 19275}, true},
        {{100, 1000}, 1, 65535, 2, {3, 29}, true},  // 102 and 986 ms: no longer wait keeps both within 17 ms
        {{100, 1000}, 1, 5, 14, {1, 4}, false},
        {{100, 1000}, 3, 15, 14, {1, 4}, false},    // three rounds of 5 entries
        {{100, 100, 100}, 1, 2, 65535, {1, 1, 1}, false},  // more pictures than entries
    };
    for (const Case& c : cases) {
        const PictureTiming t = TimePictures(c.delays, c.rounds, c.most);
        EXPECT_EQ(t.wait, c.wait) << c.delays[0] << " " << c.most;
        EXPECT_EQ(t.repeats, c.repeats) << c.delays[0] << " " << c.most;
        EXPECT_EQ(t.exact, c.exact) << c.delays[0] << " " << c.most;
    }
}

// A long sound is resampled a piece at a time as it is read: pieces of any sizes give the samples
// the whole would, going down (a mean over each period) and going up (a ramp).
TEST(Resampler, PiecesOfAnySizeGiveWhatTheWholeGives) {
    std::vector<float> in;
    for (int i = 0; i < 5003; ++i) in.push_back(static_cast<float>(std::sin(i * 0.013) * 0.8));
    for (const auto& [from, to] : {std::pair{44100u, 15600u}, {11025u, 10400u}, {4000u, 3900u}, {3000u, 7800u}}) {
        const std::vector<float> whole = Resample(in, from, to);
        for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
            Resampler resampler(from, to, in.size());
            std::vector<float> out;
            for (std::size_t at = 0; at < in.size(); at += piece) {
                const std::size_t n = std::min(piece, in.size() - at);
                resampler.Push(std::span<const float>(in).subspan(at, n), at + n == in.size(), out);
            }
            EXPECT_EQ(out, whole) << from << " to " << to << " in pieces of " << piece;
        }
    }
}

}  // namespace
}  // namespace floxa::tool
