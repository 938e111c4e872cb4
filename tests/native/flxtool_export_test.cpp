// flxtool export, read back by readers that are not ours: giflib for GIFs, ffprobe and ffmpeg for
// videos.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "anim/frames.h"
#include "anim/palette.h"
#include "sound/adpcm.h"
#include "tests/native/toolrun.h"
#include "tests/support/fixtures.h"
#include "tests/support/gifcompose.h"

namespace floxa {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::ReadText;

class Export : public test::ToolTest {};

// Frame n of a fixture scaled by `scale`, top row first, as palette indices.
std::uint8_t ScaledPixel(const AnimationSource& s, std::uint32_t n, int x, int y, int scale) {
    return s.frames[n][(y / scale) * s.width + x / scale];
}

struct GifCase {
    std::uint16_t loopStart;
    std::uint32_t seconds;
    std::vector<std::uint32_t> positions;  // the sequence positions the GIF shows, in order
};

// The frame steps from the sequence's first entry (frame 0 and the hand-over's hold, which the
// programs show once only, left out), the part before the loop point once, then the loop part for
// about --seconds, in the animation's colours, each frame starting at its time of 204 ms a frame
// rounded to 10 ms, looping for ever. A sequence that loops from 0 is written once.
TEST_F(Export, GifShowsTheSequenceThenItsLoopPartAtTheFramesPace) {
    std::vector<std::uint32_t> withIntro = {0, 1, 2, 3, 4, 5, 6, 7};
    for (int round = 1; round < 3; ++round) withIntro.insert(withIntro.end(), {3, 4, 5, 6, 7});  // 3 s of 1020 ms
    const GifCase cases[] = {
        {3, 3, withIntro},
        {3, 0, {0, 1, 2, 3, 4, 5, 6, 7}},  // one round of the loop at the least
        {0, 3, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const GifCase& c : cases) {
        AnimationSource s = test::PatternAnimation(1, 13, 3, 8);
        s.sequence = {5, 1, 2, 3, 4, 0, 6, 7};
        s.loopStart = c.loopStart;
        s.frameWait = 12;  // 204 ms
        const std::string flx = Write("a.flx", EncodeAnimation(s));
        const std::string gifPath = Path("a.gif");
        const auto r = Tool("export " + flx + " --gif " + gifPath + " --scale 2 --seconds " + std::to_string(c.seconds));
        ASSERT_EQ(r.code, 0) << r.err;
        int error = 0;
        GifFileType* gif = DGifOpenFileName(gifPath.c_str(), &error);
        ASSERT_NE(gif, nullptr) << GifErrorString(error);
        ASSERT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
        EXPECT_EQ(gif->SWidth, 26);
        EXPECT_EQ(gif->SHeight, 6);
        ASSERT_EQ(gif->ImageCount, static_cast<int>(c.positions.size())) << "loop start " << c.loopStart;
        ASSERT_NE(gif->SColorMap, nullptr);
        for (int i = 0; i < 16; ++i) {
            const Rgb p = ExpandPaletteWord(s.palette[i], ColourRange::Full);
            const GifColorType g = gif->SColorMap->Colors[i];
            EXPECT_EQ(std::vector<int>({g.Red, g.Green, g.Blue}), std::vector<int>({p.red, p.green, p.blue}));
        }
        bool loops = false;
        const SavedImage& first = gif->SavedImages[0];
        for (int e = 0; e + 1 < first.ExtensionBlockCount; ++e) {
            const ExtensionBlock& b = first.ExtensionBlocks[e];
            const ExtensionBlock& next = first.ExtensionBlocks[e + 1];
            loops = loops || (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
                              std::string(reinterpret_cast<char*>(b.Bytes), 11) == "NETSCAPE2.0" &&
                              next.ByteCount == 3 && next.Bytes[0] == 1 && next.Bytes[1] == 0 && next.Bytes[2] == 0);
        }
        EXPECT_TRUE(loops);
        int elapsed = 0;
        const auto shown = test::ComposeGif(gif);
        for (int i = 0; i < gif->ImageCount; ++i) {
            GraphicsControlBlock timing{};
            ASSERT_EQ(DGifSavedExtensionToGCB(gif, i, &timing), GIF_OK);
            EXPECT_EQ(elapsed, (i * 204 + 5) / 10) << i;
            elapsed += timing.DelayTime;
            const std::uint32_t n = s.sequence[c.positions[i]];
            for (int y = 0; y < 6; ++y) {
                for (int x = 0; x < 26; ++x) {
                    ASSERT_EQ(shown[i][y * 26 + x], ScaledPixel(s, n, x, y, 2)) << i << " " << x << "," << y;
                }
            }
        }

        EXPECT_EQ(elapsed, (gif->ImageCount * 204 + 5) / 10);
        DGifCloseFile(gif, &error);
    }
}

// At every wait the GIF keeps the programs' pace: each picture comes within 5 ms of when the
// programs show it, the GIF's round is within 1 % of the programs' time for as many rounds of the
// loop, repeating the loop only where one round would be further off, and no delay is under the
// 20 ms that browsers and viewers keep to (they show 10 ms as 100). Below 20 ms a frame only runs
// on into the next, which is left out, and a wait past a GIF delay's 655 s is one picture twice.
TEST_F(Export, GifKeepsTheProgramsPaceAtEveryWait) {
    // Rounds of six frames: 102 ms a round is 10 hundredths, 2 % short, and 408 ms the first
    // whole number of rounds within 1 %; 612 ms is 0.3 % off, 306 ms 1.3 %.
    const std::pair<std::uint16_t, std::uint64_t> waits[] = {{0, 1}, {1, 4}, {2, 2}, {3, 2}, {5, 1}, {40000, 1}};
    for (const auto& [wait, rounds] : waits) {
        AnimationSource s = test::PatternAnimation(0, 5, 3, 6);  // six different frames
        s.frameWait = wait;
        const std::uint64_t period = wait == 0 ? 10 : 17u * wait;
        const std::string flx = Write("a.flx", EncodeAnimation(s));
        const std::string gifPath = Path("a.gif");
        const auto r = Tool("export " + flx + " --gif " + gifPath + " --scale 1");
        ASSERT_EQ(r.code, 0) << r.err;
        int error = 0;
        GifFileType* gif = DGifOpenFileName(gifPath.c_str(), &error);
        ASSERT_NE(gif, nullptr) << GifErrorString(error);
        ASSERT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
        std::vector<std::pair<std::uint64_t, int>> shown;  // start in hundredths, frame
        std::uint64_t elapsed = 0;
        const auto composed = test::ComposeGif(gif);
        for (int i = 0; i < gif->ImageCount; ++i) {
            GraphicsControlBlock timing{};
            ASSERT_EQ(DGifSavedExtensionToGCB(gif, i, &timing), GIF_OK);
            EXPECT_GE(timing.DelayTime, 2) << "wait " << wait << " image " << i;
            int frame = -1;
            for (int n = 0; n < 6; ++n) {
                if (std::equal(s.frames[n].begin(), s.frames[n].end(), composed[i].begin())) frame = n;
            }
            ASSERT_NE(frame, -1) << "wait " << wait << " image " << i;
            if (shown.empty() || shown.back().second != frame) shown.emplace_back(elapsed, frame);
            elapsed += timing.DelayTime;
        }
        for (const auto& [start, frame] : shown) {
            const std::uint64_t step = (start * 10 + period / 2) / period;  // the programs' nearest step
            EXPECT_LE(std::max(start * 10, step * period) - std::min(start * 10, step * period), 5u)
                << "wait " << wait << " at " << start * 10 << " ms";
            EXPECT_EQ(frame, static_cast<int>(step % 6)) << "wait " << wait << " at " << start * 10 << " ms";
        }
        const std::uint64_t programs = rounds * 6 * period;
        EXPECT_EQ((programs + 5) / 10, elapsed) << "wait " << wait << ": a round of " << elapsed * 10 << " ms";
        if (period >= 20) {
            EXPECT_EQ(shown.size(), rounds * 6) << "every frame shown at wait " << wait;
        }
        DGifCloseFile(gif, &error);
    }
}

// The demo, the animation people try first, exported as the README shows and at its own size:
// one round of its loop (816 ms is 82 hundredths, 0.5 % off), every picture exactly the demo's
// frame at its place in the sequence, and the file no larger than 1.1 times what gifsicle -O3,
// the best-known GIF optimiser, and ImageMagick's -layers optimize make of the same pictures.
TEST_F(Export, DemoGifIsOneRoundEveryFrameExactlyAndAboutAsSmallAsOptimisersMakeIt) {
    const auto file = ReadBytes(FLOXA_DEMO_FLX);
    const AnimationHeader header = *ParseAnimationHeader(file);
    const FrameGeometry geometry = MeasureFrames(header, file);
    std::vector<std::uint8_t> store(geometry.storeSize);
    ASSERT_TRUE(DecodeFrameData(header, file, geometry, store));
    const auto sequence = std::span(file).subspan(header.sequenceOffset, header.sequenceLength);
    ASSERT_EQ(Run("gifsicle --version").code, 0) << "gifsicle is not installed (apt-get install gifsicle)";
    ASSERT_EQ(Run("convert -version").code, 0) << "ImageMagick is not installed (apt-get install imagemagick)";
    for (const int scale : {1, 4}) {
        const std::string gifPath = Path("demo.gif"), best = Path("best.gif");
        const auto r = Tool(std::string("export ") + FLOXA_DEMO_FLX + " --gif " + gifPath + " --scale " + std::to_string(scale));
        ASSERT_EQ(r.code, 0) << r.err;
        ASSERT_EQ(Run("gifsicle -O3 " + gifPath + " -o " + best).code, 0);
        const std::string magick = Path("magick.gif");
        ASSERT_EQ(Run("convert " + gifPath + " -coalesce -layers optimize " + magick).code, 0);
        const double ours = double(fs::file_size(gifPath));
        for (const auto& [name, other] : {std::pair{"gifsicle -O3", best}, std::pair{"ImageMagick", magick}}) {
            const double theirs = double(fs::file_size(other));
            std::printf("demo at scale %d: %.0f bytes, %s %.0f (%.3f)\n", scale, ours, name, theirs, ours / theirs);
            EXPECT_LE(ours, 1.1 * theirs) << name << " at scale " << scale;
        }

        int error = 0;
        GifFileType* gif = DGifOpenFileName(gifPath.c_str(), &error);
        ASSERT_NE(gif, nullptr) << GifErrorString(error);
        ASSERT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
        const auto shown = test::ComposeGif(gif);
        const int width = header.width * scale, height = header.height * scale;
        ASSERT_EQ(gif->SWidth, width);
        EXPECT_EQ(shown.size(), sequence.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const std::uint8_t* frame = store.data() + std::size_t{sequence[i % sequence.size()]} * geometry.frameSize;
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const int expected = frame[std::size_t(header.height - 1 - y / scale) * geometry.rowStride + x / scale];
                    ASSERT_EQ(shown[i][std::size_t(y) * width + x], expected) << "picture " << i << " " << x << "," << y;
                }
            }
        }
        DGifCloseFile(gif, &error);
    }
}

AnimationSource Singer() {
    AnimationSource s = test::PatternAnimation(0, 5, 3, 3);
    s.frameWait = 6;  // 102 ms
    AdpcmState state;
    s.startClip = {EncodeAdpcm(state, test::Tone(440, 0.3, 7800)), 2};
    s.loopClip = {EncodeAdpcm(state, test::Tone(300, 0.2, 3900)), 0};
    s.endClip = {EncodeAdpcm(state, test::Tone(660, 0.2, 15600)), 4};
    return s;
}

// What the programs play on a 44100 Hz device: the start clip, silence until the hand-over tick at
// `loopFromMs`, the loop clip for `seconds`, the end clip, decoded with one running state.
std::vector<std::uint8_t> ExpectedTrack(const AnimationSource& s, int seconds, std::size_t loopFromMs) {
    AdpcmState state;
    auto decode = [&](const ClipSource& clip, std::uint32_t rate) {
        std::vector<std::uint8_t> pcm(*DecodedLength(static_cast<std::uint32_t>(clip.adpcm.size()), rate, 44100));
        EXPECT_TRUE(DecodeClipSamples(state, clip.adpcm, rate, 44100, pcm));
        return pcm;
    };
    std::vector<std::uint8_t> track = decode(s.startClip, 7800);
    track.resize(loopFromMs * 44100 / 1000, 128);
    const auto loop = decode(s.loopClip, 3900);
    for (std::size_t i = 0; i < std::size_t(seconds) * 44100; ++i) track.push_back(loop[i % loop.size()]);
    const auto end = decode(s.endClip, 15600);
    track.insert(track.end(), end.begin(), end.end());
    return track;
}

// The types of an MP4 file's top-level boxes, in file order.
std::vector<std::string> TopLevelBoxes(const std::vector<std::uint8_t>& file) {
    std::vector<std::string> types;
    for (std::size_t at = 0; file.size() - at >= 8;) {
        std::uint64_t size = std::uint64_t{file[at]} << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3];
        types.emplace_back(file.begin() + at + 4, file.begin() + at + 8);
        if (size == 1 && file.size() - at >= 16) {
            size = 0;
            for (int i = 0; i < 8; ++i) size = size << 8 | file[at + 8 + i];
        }
        if (size < 8 || size > file.size() - at) break;
        at += size;
    }
    return types;
}

TEST_F(Export, VideoHoldsTheFramesAndTheSoundAsTheProgramsPlayThem) {
    const AnimationSource s = Singer();
    const std::string flx = Write("a.flx", EncodeAnimation(s));
    // The start clip ends at 300 ms, so the third tick, at 306 ms, starts the loop.
    const auto expected = ExpectedTrack(s, 2, 306);
    const double seconds = expected.size() / 44100.0;
    for (const std::string leaf : {"a.mp4", "a.webm"}) {
        const std::string video = Path(leaf);
        const auto r = Tool("export " + flx + " --video " + video + " --scale 4 --seconds 2");
        ASSERT_EQ(r.code, 0) << r.err;
        const auto probe = Run("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                               "stream=width,height,nb_read_frames,color_range,color_space,color_transfer,"
                               "color_primaries -show_entries format=duration -of default=noprint_wrappers=1 " +
                               video);
        ASSERT_EQ(probe.code, 0) << probe.err;
        EXPECT_NE(probe.out.find("width=20\nheight=12\n"), std::string::npos) << probe.out;
        // Tagged as converted, so that a player does not guess the matrix from the picture's size.
        for (const std::string tag : {"color_range=tv\n", "color_space=smpte170m\n", "color_transfer=smpte170m\n",
                                      "color_primaries=smpte170m\n"}) {
            EXPECT_NE(probe.out.find(tag), std::string::npos) << leaf << " has no " << tag << probe.out;
        }
        if (leaf == std::string("a.mp4")) {
            // The index before the media data, so that a browser can play while the rest arrives.
            const std::vector<std::string> boxes = TopLevelBoxes(ReadBytes(video));
            const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
            EXPECT_TRUE(moov != boxes.end() && std::find(boxes.begin(), moov, "mdat") == moov)
                << testing::PrintToString(boxes);
        }
        const std::size_t frames = probe.out.find("nb_read_frames=");
        ASSERT_NE(frames, std::string::npos) << probe.out;
        EXPECT_NEAR(std::stoi(probe.out.substr(frames + 15)), seconds / 0.102, 1.5) << probe.out;
        const std::size_t duration = probe.out.find("duration=");
        ASSERT_NE(duration, std::string::npos);
        EXPECT_NEAR(std::stod(probe.out.substr(duration + 9)), seconds, 0.12) << leaf;

        // The sound decoded by ffmpeg against ours: lossy, so matched by its error, not bytes.
        ASSERT_EQ(Run("ffmpeg -v error -y -i " + video + " -f u8 -ac 1 -ar 44100 " + Path("track.raw")).code, 0);
        const auto track = ReadBytes(Path("track.raw"));
        EXPECT_NEAR(double(track.size()), double(expected.size()), 2048.0) << leaf;
        double error = 0, signal = 0;
        const std::size_t common = std::min(track.size(), expected.size());
        for (std::size_t i = 0; i < common; ++i) {
            error += std::pow(double(track[i]) - expected[i], 2);
            signal += std::pow(double(expected[i]) - 128, 2);
        }
        EXPECT_LT(error / signal, 0.05) << leaf;

        // The first picture: each 4 x 4 block's middle holds its pixel's colour, near enough for
        // a lossy codec.
        ASSERT_EQ(Run("ffmpeg -v error -y -i " + video + " -frames:v 1 -f rawvideo -pix_fmt rgb24 " +
                      Path("first.rgb")).code, 0);
        const auto rgb = ReadBytes(Path("first.rgb"));
        ASSERT_EQ(rgb.size(), 20u * 12 * 3);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 5; ++x) {
                const Rgb c = ExpandPaletteWord(s.palette[s.frames[0][y * 5 + x]], ColourRange::Full);
                const std::uint8_t* p = &rgb[3 * ((4 * y + 2) * 20 + 4 * x + 2)];
                EXPECT_NEAR(p[0], c.red, 40) << leaf << " " << x << "," << y;
                EXPECT_NEAR(p[1], c.green, 40);
                EXPECT_NEAR(p[2], c.blue, 40);
            }
        }
    }
}

// The frame each picture of a video shows, told by the middle of each 4 x 4 block.
std::vector<int> ShownFrames(const AnimationSource& s, const std::vector<std::uint8_t>& rgb, int width, int height) {
    std::vector<int> shown;
    const std::size_t size = std::size_t(width) * height * 3;
    for (std::size_t at = 0; at + size <= rgb.size(); at += size) {
        int best = -1;
        double bestError = 1e18;
        for (std::size_t n = 0; n < s.frames.size(); ++n) {
            double error = 0;
            for (int y = 0; y < s.height; ++y) {
                for (int x = 0; x < s.width; ++x) {
                    const Rgb c = ExpandPaletteWord(s.palette[s.frames[n][y * s.width + x]], ColourRange::Full);
                    const std::uint8_t* p = &rgb[at + 3 * ((4 * y + 2) * width + 4 * x + 2)];
                    error += std::pow(p[0] - c.red, 2) + std::pow(p[1] - c.green, 2) + std::pow(p[2] - c.blue, 2);
                }
            }
            if (error < bestError) best = static_cast<int>(n), bestError = error;
        }
        shown.push_back(best);
    }
    return shown;
}

// Video frame n is what the programs' window shows from tick n on: frame 0 of the store first,
// whatever the sequence begins with, then a frame a tick, the sequence once and its loop part
// over and over, but for the tick that only starts the loop clip, the first after the start
// clip's end, on which the window steps nothing and the video holds its frame one picture longer.
// Without a start clip the first tick hands over.
TEST_F(Export, VideoShowsFrameZeroThenTheProgramsFramesTickForTick) {
    struct Case {
        double startSeconds;  // 0: no start clip
        std::vector<int> frames;
    };
    const Case cases[] = {
        // Ends at 500 ms: the ticks at 204 and 408 ms step, the one at 612 ms hands over.
        {0.5, {0, 5, 1, 1, 2, 3, 4, 0, 6, 7, 3, 4, 0, 6, 7, 3}},
        // Ends at 2300 ms, in the loop part's second round: the tick at 2448 ms hands over.
        {2.3, {0, 5, 1, 2, 3, 4, 0, 6, 7, 3, 4, 0, 0, 6, 7, 3}},
        {0, {0, 0, 5, 1, 2, 3, 4, 0, 6, 7, 3, 4, 0, 6, 7, 3}},
    };
    for (const Case& c : cases) {
        AnimationSource s = test::PatternAnimation(0, 5, 3, 8);
        s.sequence = {5, 1, 2, 3, 4, 0, 6, 7};
        s.loopStart = 3;
        s.frameWait = 12;  // 204 ms
        AdpcmState state;
        if (c.startSeconds > 0) s.startClip = {EncodeAdpcm(state, test::Tone(440, c.startSeconds, 7800)), 2};
        s.loopClip = {EncodeAdpcm(state, test::Tone(300, 0.2, 3900)), 0};
        const std::string flx = Write("a.flx", EncodeAnimation(s));
        for (const std::string leaf : {"a.mp4", "a.webm"}) {
            const std::string video = Path(leaf);
            const auto r = Tool("export " + flx + " --video " + video + " --scale 4 --seconds 3");
            ASSERT_EQ(r.code, 0) << r.err;
            ASSERT_EQ(Run("ffmpeg -v error -y -i " + video + " -fps_mode passthrough -f rawvideo -pix_fmt rgb24 " +
                          Path("all.rgb")).code, 0);
            std::vector<int> shown = ShownFrames(s, ReadBytes(Path("all.rgb")), 20, 12);
            ASSERT_GE(shown.size(), c.frames.size()) << leaf;
            shown.resize(c.frames.size());
            EXPECT_EQ(shown, c.frames) << leaf << " with a start clip of " << c.startSeconds << " s";
        }
    }
}

TEST_F(Export, FailuresAreOneLineAndLeaveNoOutputBehind) {
    const std::string flx = Write("a.flx", EncodeAnimation(Singer()));
    fs::create_directory(Path("fake"));
    Write("fake/ffmpeg", {'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n', 'e', 'c', 'h', 'o', ' ', 'b', 'o', 'o', 'm',
                          ' ', '>', '&', '2', '\n', 'e', 'x', 'i', 't', ' ', '3', '\n'});
    fs::permissions(Path("fake/ffmpeg"), fs::perms::owner_all);
    const std::string tool = std::string(FLXTOOL_PATH) + " export " + flx;
    const std::pair<std::string, std::string> cases[] = {
        {tool + " --video " + Path("a.avi"), Path("a.avi") + ": names no .mp4 or .webm file"},
        // Judged before the GIF is written, which is then not left behind.
        {tool + " --gif " + Path("a.gif") + " --video " + Path("a.avi"), Path("a.avi") + ": names no .mp4 or .webm file"},
        {"env PATH=" + Path("none") + " " + tool + " --video " + Path("a.mp4"),
         Path("a.mp4") + ": needs the ffmpeg program, which is not installed (apt-get install ffmpeg)"},
        {"env PATH=" + Path("fake") + " " + tool + " --video " + Path("a.mp4"), Path("a.mp4") + ": ffmpeg failed: boom"},
        {tool + " --gif " + Path("no/such/dir/a.gif"), Path("no/such/dir/a.gif") + ": cannot be written: "},
        {tool + " --gif " + Path("a.gif") + " --scale 10000", ""},
    };
    for (const auto& [command, reason] : cases) {
        const auto r = Run(command);
        if (reason.empty()) {
            EXPECT_EQ(r.code, 2) << command;
            continue;
        }
        EXPECT_EQ(r.code, 1) << command;
        EXPECT_EQ(r.err.rfind("flxtool: " + reason, 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    for (const auto& entry : fs::directory_iterator(dir_)) {
        const std::string leaf = entry.path().filename().string();
        EXPECT_TRUE(leaf == "a.flx" || leaf == "fake" || leaf == "out" || leaf == "err") << leaf;
    }
}

}  // namespace
}  // namespace floxa
