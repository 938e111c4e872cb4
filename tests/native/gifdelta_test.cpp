// The GIF writer's changed rectangles and transparency, written through giflib and read back by
// giflib and composed as a viewer composes them: every pixel must be the frame's.
#include "tools/authoring/gifdelta.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "tests/support/gifcompose.h"

namespace floxa::tool {
namespace {

// One type serves both directions: WriteTo appends to bytes and leaves at alone, so a finished
// file can be handed straight to ReadFrom and is read from its first byte. giflib keeps only a
// pointer to it, so it must outlive the open GIF.
struct Memory {
    std::vector<std::uint8_t> bytes;
    std::size_t at = 0;
};

// The count handed back is how giflib judges a write: anything other than n counts as a failure.
int WriteTo(GifFileType* gif, const GifByteType* data, int n) {
    auto* memory = static_cast<Memory*>(gif->UserData);
    memory->bytes.insert(memory->bytes.end(), data, data + n);
    return n;
}

int ReadFrom(GifFileType* gif, GifByteType* data, int n) {
    auto* memory = static_cast<Memory*>(gif->UserData);
    // Limits the copy to what is left, so a request near the end comes back short instead of
    // reading past the vector: with 10 bytes, at = 8 and n = 4, take is 2.
    const std::size_t take = std::min<std::size_t>(n, memory->bytes.size() - memory->at);
    std::memcpy(data, memory->bytes.data() + memory->at, take);
    memory->at += take;
    return static_cast<int>(take);
}

// A GIF of frames of width x height, each written as PlanGifFrame plans it, scaled; the plans too.
Memory WritePlanned(const std::vector<std::vector<std::uint8_t>>& frames, std::uint32_t width, std::uint32_t height,
                    std::uint32_t scale, int bits, std::vector<GifFramePlan>& plans) {
    Memory memory;
    int error = 0;
    GifFileType* gif = EGifOpen(&memory, WriteTo, &error);
    EXPECT_NE(gif, nullptr);
    ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
    // Red equals the index, so no two entries share a colour; with at most 8 bits the index still
    // fits the byte.
    for (int i = 0; i < (1 << bits); ++i) map->Colors[i] = {static_cast<GifByteType>(i), 0, 0};
    EXPECT_EQ(EGifPutScreenDesc(gif, static_cast<int>(width * scale), static_cast<int>(height * scale), bits, 0, map),
              GIF_OK);
    // giflib made its own copy of the map in the call above, so this one is freed here.
    GifFreeMapObject(map);
    // Empty for the first frame, which tells the planner that there is no earlier picture to build
    // on.
    std::vector<std::uint8_t> before;
    for (const auto& after : frames) {
        const GifFramePlan plan = PlanGifFrame(before, after, width, height, scale, bits);
        plans.push_back(plan);
        GraphicsControlBlock control{};
        // The drawn picture has to stay in place, because the next frame carries only its changed
        // rectangle and relies on the rest still being there.
        control.DisposalMode = DISPOSE_DO_NOT;
        control.TransparentColor = plan.transparent < 0 ? NO_TRANSPARENT_COLOR : plan.transparent;
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        // A graphics control block applies to the image that follows it, so it has to go out
        // before the image descriptor.
        EXPECT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension), GIF_OK);
        const GifRect& r = plan.rect;
        EXPECT_EQ(EGifPutImageDesc(gif, int(r.left), int(r.top), int(r.width), int(r.height), false, nullptr), GIF_OK);
        GifFrameRows rows(plan, before, after, width, scale, bits);
        std::vector<std::uint8_t> row(r.width);
        // The rows are pulled top to bottom, exactly as many as the descriptor declared, each as
        // wide as the rectangle in scaled pixels.
        for (std::uint32_t y = 0; y < r.height; ++y) {
            rows.Next(row);
            EXPECT_EQ(EGifPutLine(gif, row.data(), int(r.width)), GIF_OK);
        }
        // Moves on only after the last row, since the plan and its rows must be worked out from
        // the same pair of frames.
        before = after;
    }
    // Closing writes the trailer and releases the handle; the bytes form a complete GIF only from
    // here on.
    EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
    return memory;
}

// Reading advances memory.at, so a Memory can be composed once; a second call would start at the
// end of the data.
std::vector<std::vector<int>> Composed(Memory& memory) {
    int error = 0;
    GifFileType* gif = DGifOpen(&memory, ReadFrom, &error);
    EXPECT_NE(gif, nullptr) << GifErrorString(error);
    EXPECT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
    // Must come before the close, which frees the images that DGifSlurp loaded.
    auto shown = test::ComposeGif(gif);
    DGifCloseFile(gif, &error);
    return shown;
}

// Repeats each pixel as a scale x scale square by integer division: at scale 3, output columns 3
// to 5 all take source column 1. The values are widened to int to compare directly with a composed
// frame.
std::vector<int> Scaled(const std::vector<std::uint8_t>& frame, std::uint32_t width, std::uint32_t height,
                        std::uint32_t scale) {
    std::vector<int> out;
    for (std::uint32_t y = 0; y < height * scale; ++y) {
        for (std::uint32_t x = 0; x < width * scale; ++x) out.push_back(frame[(y / scale) * width + x / scale]);
    }
    return out;
}

TEST(ChangedRect, BoundsEveryPixelThatDiffersAndNothingMore) {
    struct Case {
        std::vector<std::pair<int, int>> changed;  // x, y in a 7 x 5 frame
        GifRect rect;
    };
    // The rectangle is left, top, width, height. In the fourth case x runs from 2 to 5 and y from
    // 1 to 3, hence {2, 1, 4, 3}; no change at all gives four zeros.
    const Case cases[] = {
        {{}, {0, 0, 0, 0}},
        {{{3, 2}}, {3, 2, 1, 1}},
        {{{0, 0}, {6, 4}}, {0, 0, 7, 5}},
        {{{5, 1}, {2, 3}, {4, 3}}, {2, 1, 4, 3}},
        {{{6, 0}}, {6, 0, 1, 1}},
    };
    const std::vector<std::uint8_t> before(35, 1);
    for (const Case& c : cases) {
        std::vector<std::uint8_t> after = before;
        for (const auto& [x, y] : c.changed) after[y * 7 + x] = 2;
        const GifRect r = ChangedRect(before, after, 7, 5);
        EXPECT_EQ(std::vector<std::uint32_t>({r.left, r.top, r.width, r.height}),
                  std::vector<std::uint32_t>({c.rect.left, c.rect.top, c.rect.width, c.rect.height}))
            << c.changed.size();
    }
}

// The model's size of an image's data is giflib's, byte for byte, also past the dictionary's
// 4096 codes where both start it afresh.
TEST(LzwModel, CountsTheBytesGiflibWrites) {
    std::mt19937 random(7);
    for (const int bits : {2, 4, 8}) {
        // The shortest stream, and a run in which each match is one longer than the last, so 10000
        // values need only about 140 codes.
        std::vector<std::vector<std::uint8_t>> streams = {{0}, std::vector<std::uint8_t>(10000, 1)};
        std::vector<std::uint8_t> noise(60000), ramp(30000);
        for (auto& v : noise) v = static_cast<std::uint8_t>(random() % (1u << bits));
        // Steps up every 7 values and once more every 300, so the repeats drift out of phase: at i
        // = 299 the sum is 42, at 300 it is 43, which modulo 4 gives 2 and 3.
        for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::uint8_t>((i / 7 + i / 300) % (1u << bits));
        streams.push_back(noise);
        streams.push_back(ramp);
        for (const auto& stream : streams) {
            LzwModel model(bits);
            for (const std::uint8_t v : stream) model.Put(v);
            Memory memory;
            int error = 0;
            GifFileType* gif = EGifOpen(&memory, WriteTo, &error);
            ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
            ASSERT_EQ(EGifPutScreenDesc(gif, static_cast<int>(stream.size()), 1, bits, 0, map), GIF_OK);
            GifFreeMapObject(map);
            // The whole stream is a single row, so its length must fit the 16-bit GIF width; the
            // longest, 60000, does.
            ASSERT_EQ(EGifPutImageDesc(gif, 0, 0, static_cast<int>(stream.size()), 1, false, nullptr), GIF_OK);
            ASSERT_EQ(EGifPutLine(gif, const_cast<GifByteType*>(stream.data()), static_cast<int>(stream.size())), GIF_OK);
            ASSERT_EQ(EGifCloseFile(gif, &error), GIF_OK);
            // Header 6, screen 7, colour table, image descriptor 10, trailer 1.
            const std::size_t data = memory.bytes.size() - 6 - 7 - 3 * (std::size_t{1} << bits) - 10 - 1;
            // What remains is the code size byte, the sub-blocks with their length bytes and the
            // closing zero, so the model has to count those as well as the packed codes. At 4 bits
            // the fixed parts come to 6 + 7 + 48 + 10 + 1 = 72 bytes.
            EXPECT_EQ(model.Bytes(), data) << bits << " bits, " << stream.size() << " values";
        }
    }
}

// A noisy background of 16 colours with a block that moves, stops, and finally frames that need
// every colour in their changed part: each written as planned and composed back exactly.
TEST(PlanGifFrame, WritesOnlyWhatChangedAndComposesToEveryFrameExactly) {
    constexpr std::uint32_t kWidth = 40, kHeight = 24;
    // The fixed seed matters to the rectangles below: a background pixel that is already 15 does
    // not change when the block covers it, so an edge made only of such pixels would shrink the
    // rectangle.
    std::mt19937 random(3);
    std::vector<std::uint8_t> background(kWidth * kHeight);
    for (auto& v : background) v = static_cast<std::uint8_t>(random() % 16);
    // Takes the frame by value, so the background stays as it was and each call returns its own
    // copy with a 4 x 3 block of colour 15.
    auto block = [&](std::vector<std::uint8_t> frame, std::uint32_t left, std::uint32_t top) {
        for (std::uint32_t y = top; y < top + 3; ++y) {
            for (std::uint32_t x = left; x < left + 4; ++x) frame[y * kWidth + x] = 15;
        }
        return frame;
    };
    std::vector<std::vector<std::uint8_t>> frames = {background, block(background, 5, 4), block(background, 6, 4)};
    frames.push_back(frames.back());  // the same again
    // Two pixels far apart: the rectangle is the whole frame, most of it as it was.
    std::vector<std::uint8_t> corners = frames.back();
    // Flipping the lowest bit is sure to change the pixel and keeps it within 0 to 15: 6 becomes
    // 7, 15 becomes 14.
    corners[0] = static_cast<std::uint8_t>(corners[0] ^ 1);
    corners[kWidth * kHeight - 1] = static_cast<std::uint8_t>(corners[kWidth * kHeight - 1] ^ 1);
    frames.push_back(corners);
    // Every colour among the changed pixels: no index is free to be transparent.
    std::vector<std::uint8_t> all = corners;
    // Each colour lands on four pixels, two per row: 5 is at x = 5 and 21 in row 10, and at 13 and
    // 29 in row 11. A pixel that happened to hold its colour already therefore need not remove
    // that colour from the changed ones.
    for (std::uint32_t x = 0; x < 32; ++x) {
        all[10 * kWidth + x] = static_cast<std::uint8_t>(x % 16);
        all[11 * kWidth + x] = static_cast<std::uint8_t>((x + 8) % 16);
    }
    frames.push_back(all);

    for (const std::uint32_t scale : {1u, 3u}) {
        std::vector<GifFramePlan> plans;
        Memory memory = WritePlanned(frames, kWidth, kHeight, scale, 4, plans);
        const auto shown = Composed(memory);
        // Stops here on a mismatch, because the loop below indexes shown by frame number.
        ASSERT_EQ(shown.size(), frames.size());
        for (std::size_t n = 0; n < frames.size(); ++n) {
            EXPECT_EQ(shown[n], Scaled(frames[n], kWidth, kHeight, scale)) << "frame " << n << " at scale " << scale;
        }
        const auto rect = [&](std::size_t n) {
            const GifRect& r = plans[n].rect;
            return std::vector<std::uint32_t>{r.left, r.top, r.width, r.height};
        };
        const std::uint32_t s = scale;
        EXPECT_EQ(rect(0), (std::vector<std::uint32_t>{0, 0, kWidth * s, kHeight * s}));
        EXPECT_EQ(plans[0].transparent, -1);
        EXPECT_EQ(rect(1), (std::vector<std::uint32_t>{5 * s, 4 * s, 4 * s, 3 * s}));
        EXPECT_EQ(rect(2), (std::vector<std::uint32_t>{5 * s, 4 * s, 5 * s, 3 * s}));  // the column left and the one reached
        // An unchanged frame still gets an image, a single pixel at the origin whatever the scale,
        // so the file keeps one image per frame.
        EXPECT_EQ(rect(3), (std::vector<std::uint32_t>{0, 0, 1, 1}));
        EXPECT_EQ(rect(4), rect(0));
        // Only two pixels changed, so at most two of the sixteen indices are needed for them and
        // one is free to stand for the rest.
        EXPECT_GE(plans[4].transparent, 0) << "the noise that stayed is cheaper as one transparent index";
        // Only top and height are checked: left and width depend on whether the noise at the ends
        // of the two rows already matched.
        EXPECT_EQ(plans[5].rect.top, 10 * s);
        EXPECT_EQ(plans[5].rect.height, 2 * s);
        EXPECT_EQ(plans[5].transparent, -1);
    }
}

}  // namespace
}  // namespace floxa::tool
