// flxtool pack: PNG frames and sound files to an animation file, and back again.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "anim/animfile.h"
#include "anim/frames.h"
#include "sound/adpcm.h"
#include "tests/native/toolrun.h"
#include "tests/support/fixtures.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace floxa {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::ReadText;
using test::StoredFrame;

struct Colour {
    std::uint8_t r, g, b;
};

// A full-colour PNG of `width` x (pixels / width), made by a writer that is not the tool's.
std::vector<std::uint8_t> RgbPng(int width, const std::vector<Colour>& pixels) {
    std::vector<std::uint8_t> rgb;
    for (const Colour& c : pixels) rgb.insert(rgb.end(), {c.r, c.g, c.b});
    int size = 0;
    const int height = static_cast<int>(pixels.size()) / width;
    unsigned char* png = stbi_write_png_to_mem(rgb.data(), width * 3, width, height, 3, &size);
    std::vector<std::uint8_t> bytes(png, png + size);
    STBIW_FREE(png);
    return bytes;
}

// A 16-bit PCM WAV of interleaved samples.
std::vector<std::uint8_t> Wav16(std::uint32_t rate, std::uint16_t channels, const std::vector<std::int16_t>& samples) {
    std::vector<std::uint8_t> h;
    auto le = [&](std::uint32_t v, int size) {
        for (int i = 0; i < size; ++i) h.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) h.push_back(static_cast<std::uint8_t>(t[i]));
    };
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    tag("RIFF"), le(36 + bytes, 4), tag("WAVE"), tag("fmt "), le(16, 4), le(1, 2), le(channels, 2), le(rate, 4);
    le(rate * channels * 2, 4), le(channels * 2, 2), le(16, 2), tag("data"), le(bytes, 4);
    for (const std::int16_t s : samples) le(static_cast<std::uint16_t>(s), 2);
    return h;
}

std::vector<std::int16_t> StereoTone(double hz, double seconds, std::uint32_t rate) {
    std::vector<std::int16_t> out;
    for (std::size_t i = 0; i < static_cast<std::size_t>(seconds * rate); ++i) {
        const auto v = static_cast<std::int16_t>(12000 * std::sin(2 * 3.14159265358979 * hz * i / rate));
        out.insert(out.end(), {v, static_cast<std::int16_t>(v / 2)});
    }
    return out;
}

class Pack : public test::ToolTest {
protected:
    AnimationHeader Header(const std::string& path) { return ReadHeaderFields(ReadBytes(path)); }
    std::vector<std::uint8_t> Store(const std::string& flx) {
        const std::string raw = flx + ".raw";
        EXPECT_EQ(Tool("frames " + flx + " --raw " + raw).code, 0) << flx;
        return ReadBytes(raw);
    }
    std::string WriteText(const std::string& name, const std::string& text) {
        return Write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    std::vector<std::uint8_t> Block(const std::string& flx, std::uint32_t offset, std::uint32_t length) {
        const auto bytes = ReadBytes(flx);
        return {bytes.begin() + offset, bytes.begin() + offset + length};
    }
};

// frames --png says which options make the same file again; packing its pictures with them gives
// the same store, palette and sequence, also where the rows' last 7 pixels force 8-bit frames and
// where the sequence names one frame but the programs decode two.
TEST_F(Pack, PicturesFromFramesPngPackBackToTheSameStorePaletteAndSequence) {
    AnimationSource packed4 = test::PatternAnimation(1, 13, 3, 3);
    packed4.loopStart = 1;
    packed4.frameWait = 4;
    AnimationSource wide8 = test::PatternAnimation(0, 15, 2, 4);
    wide8.sequence = {3, 1, 2, 0, 3};
    wide8.loopStart = 2;
    wide8.frameWait = 0;
    AnimationSource lone = test::PatternAnimation(0, 8, 2, 2);
    lone.sequence = {0};
    const std::pair<AnimationSource, std::uint16_t> cases[] = {{packed4, 1}, {wide8, 0}, {lone, 1}};
    int n = 0;
    for (const auto& [source, format] : cases) {
        const std::string name = "case" + std::to_string(n++);
        const std::string original = Write(name + ".flx", EncodeAnimation(source));
        const auto frames = Tool("frames " + original + " --png " + Path(name));
        ASSERT_EQ(frames.code, 0) << frames.err;
        const std::size_t again = frames.out.find("again: ");
        ASSERT_NE(again, std::string::npos) << frames.out;
        const std::string options = frames.out.substr(again + 7, frames.out.size() - again - 8);
        const std::string repacked = Path(name + "-again.flx");
        const auto pack = Tool("pack " + repacked + " " + Path(name) + "/frame*.png " + options);
        ASSERT_EQ(pack.code, 0) << pack.err;
        EXPECT_EQ(Tool("check " + repacked).out, "ok\n");

        EXPECT_EQ(Store(repacked), Store(original)) << name;
        const AnimationHeader a = Header(original), b = Header(repacked);
        // Bit 0 of a palette word is no part of its colour, so no picture carries it.
        auto palette = Block(original, a.paletteOffset, 32);
        for (std::size_t i = 1; i < 32; i += 2) palette[i] &= 0xFE;
        EXPECT_EQ(Block(repacked, b.paletteOffset, 32), palette) << name;
        EXPECT_EQ(Block(repacked, b.sequenceOffset, b.sequenceLength),
                  Block(original, a.sequenceOffset, a.sequenceLength)) << name;
        EXPECT_EQ(b.loopStart, a.loopStart);
        EXPECT_EQ(b.frameWait, a.frameWait);
        EXPECT_EQ(b.pixelFormat, format) << name;
    }
}

// Full-colour pictures: colours numbered as they first appear, the same picture stored once, the
// frames in order looping from 0 at a wait of 10, packed 4-bit.
TEST_F(Pack, FullColourPicturesTakeTheirColoursInOrderAndRepeatsAreStoredOnce) {
    const Colour k{0, 0, 0}, r{255, 0, 0}, g{0, 255, 0}, b{0, 0, 255};
    const std::string a = Write("a.png", RgbPng(4, {r, k, k, r, k, r, r, k}));
    const std::string c = Write("c.png", RgbPng(4, {g, g, b, k, k, k, k, k}));
    const std::string out = Path("out.flx");
    const auto r1 = Tool("pack " + out + " " + a + " " + c + " " + a);
    ASSERT_EQ(r1.code, 0) << r1.err;
    EXPECT_EQ(r1.out, out + ": 2 frames of 4 x 2, 4-bit, sequence of 3 looping from 0, wait 10\n"
                            "pictures that repeat an earlier one, stored once: 1\n");
    const AnimationHeader h = Header(out);
    EXPECT_EQ(h.pixelFormat, 1);
    EXPECT_EQ(h.frameWait, 10);
    EXPECT_EQ(h.loopStart, 0);
    EXPECT_EQ(Block(out, h.sequenceOffset, h.sequenceLength), (std::vector<std::uint8_t>{0, 1, 0}));
    const auto palette = Block(out, h.paletteOffset, 8);
    EXPECT_EQ(palette, (std::vector<std::uint8_t>{0x07, 0xC0, 0x00, 0x00, 0xF8, 0x00, 0x00, 0x3E}));  // r k g b
    // Bottom row first, rows of 4.
    EXPECT_EQ(Store(out), (std::vector<std::uint8_t>{1, 0, 0, 1, 0, 1, 1, 0, 1, 1, 1, 1, 2, 2, 3, 1}));
}

// Pictures in the programs' colours (c x 8 + 3) and in the full range that exports use
// ((c << 3) | (c >> 2)) pack to the same file, byte for byte.
TEST_F(Pack, ColoursOfEitherRangePackToTheSameFile) {
    const auto programs = [](int c) { return static_cast<std::uint8_t>(c * 8 + 3); };
    const auto full = [](int c) { return static_cast<std::uint8_t>(c << 3 | c >> 2); };
    std::vector<Colour> a, b;
    for (const int c : {0, 1, 15, 16, 30, 31}) {
        a.push_back({programs(c), programs(31 - c), programs(c / 2)});
        b.push_back({full(c), full(31 - c), full(c / 2)});
    }
    ASSERT_EQ(Tool("pack -o " + Path("a.flx") + " " + Write("a.png", RgbPng(3, a))).code, 0);
    ASSERT_EQ(Tool("pack -o " + Path("b.flx") + " " + Write("b.png", RgbPng(3, b))).code, 0);
    EXPECT_EQ(ReadBytes(Path("a.flx")), ReadBytes(Path("b.flx")));
    const AnimationHeader h = Header(Path("b.flx"));
    EXPECT_EQ(Block(Path("b.flx"), h.paletteOffset, 2), (std::vector<std::uint8_t>{0xF8, 0x00}));  // green 31, red 0, blue 0
}

// Colours are told apart only as far as the file's 5 bits a component can; more than 16 such
// colours are quantized to 16, and the tool says so.
TEST_F(Pack, MoreThanSixteenColoursAreQuantizedAndColoursTheFileCannotTellApartAreOne) {
    std::vector<Colour> fine, many;
    for (int i = 0; i < 40; ++i) {
        fine.push_back({static_cast<std::uint8_t>(8 * (i % 8) + i / 8), 0, 0});  // 8 colours once reduced
        const int level = i % 32;
        many.push_back({static_cast<std::uint8_t>(level << 3 | level >> 2), static_cast<std::uint8_t>(128 * (i / 32)), 128});
    }
    const auto one = Tool("pack " + Path("fine.flx") + " " + Write("fine.png", RgbPng(8, fine)));
    ASSERT_EQ(one.code, 0) << one.err;
    EXPECT_EQ(one.out.find("quantized"), std::string::npos) << one.out;
    for (const std::string dither : {"", " --dither"}) {
        const auto r = Tool("pack " + Path("many.flx") + " " + Write("many.png", RgbPng(8, many)) + dither);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
                  dither.empty() ? "quantized 40 colours to 16 (without dithering)" : "quantized 40 colours to 16 (dithered)");
        EXPECT_EQ(Tool("check " + Path("many.flx")).out, "ok\n");
        EXPECT_EQ(Header(Path("many.flx")).pixelFormat, 1);
    }
}

// Each failure is one line naming what is wrong, exit 1, and leaves an earlier OUT as it was
// with no temporary file beside it.
TEST_F(Pack, BadInputIsOneLineAndLeavesNoOutputBehind) {
    const Colour k{0, 0, 0}, w{255, 255, 255};
    const std::string a = Write("a.png", RgbPng(4, {w, k, k, w}));
    const std::string small = Write("small.png", RgbPng(3, {w, k, k}));
    const std::string text = Write("text.png", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'});
    auto cut = RgbPng(4, {w, k, k, w});
    cut.resize(cut.size() - 20);
    const std::string truncated = Write("cut.png", cut);
    std::vector<Colour> tail(7, k);
    tail.back() = w;
    const std::string seven = Write("seven.png", RgbPng(7, tail));
    const std::string wav = Write("a.wav", Wav16(8000, 1, {0, 100, 200}));
    const std::string junk = Write("junk.wav", {'R', 'I', 'F', 'F', 1, 0, 0, 0, 'W', 'A', 'V', 'E'});
    const std::string silent = Write("silent.wav", Wav16(8000, 1, {}));
    std::string many;
    for (int n = 0; n < 257; ++n) {
        std::vector<Colour> p;
        for (int i = 0; i < 9; ++i) p.push_back((n >> i) & 1 ? w : k);
        many += " " + Write("m" + std::to_string(n) + ".png", RgbPng(9, p));
    }
    const std::string out = Path("out.flx");
    const std::pair<std::string, std::string> cases[] = {
        {a + " " + small, small + ": is 3 x 1, not 4 x 1 as " + a + " is"},
        {a + " " + text, text + ": is not a PNG file"},
        {a + " " + truncated, truncated + ": does not decode as PNG: "},
        {a + " " + Path("none.png"), Path("none.png") + ": cannot be read: No such file or directory"},
        {a + " " + dir_.string(), dir_.string() + ": is a directory, not a regular file"},
        {a + " " + a + " --sequence 0,2", "--sequence: entry 2 names no frame (2 given, numbered from 0)"},
        {a + " --sequence 0,0,0 --loop-start 3", "--loop-start: 3 is not below the sequence length 3"},
        {a + " --loop-start 1", "--loop-start: 1 is not below the sequence length 1"},
        {a + " --start-sound " + junk, junk + ": does not decode as sound: "},
        {a + " --start-sound " + silent, silent + ": holds no samples"},
        {a + " --loop-sound " + wav,
         "--loop-sound: the programs play no clip of a file without a start clip; give --start-sound too"},
        {seven + " --format 4",
         out + ": --format 4: packed rows of width 7 hold no bytes for their last 7 pixels, and these frames have "
               "colour there"},
        {many, out + ": 257 different frames; a file holds at most 256"},
    };
    const auto old = EncodeAnimation(test::PatternAnimation(0, 2, 2, 2));
    for (const auto& [args, reason] : cases) {
        Write("out.flx", old);
        const auto r = Tool("pack " + out + " " + args);
        EXPECT_EQ(r.code, 1) << args;
        EXPECT_EQ(r.err.rfind("flxtool: " + reason, 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(ReadBytes(out), old);
        for (const auto& entry : fs::directory_iterator(dir_)) {
            EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << entry.path();
        }
    }
    // The exact words where the reason is the tool's own and not a library's.
    Write("out.flx", old);
    EXPECT_EQ(Tool("pack " + out + " " + a + " " + small).err,
              "flxtool: " + small + ": is 3 x 1, not 4 x 1 as " + a + " is\n");
    // 7 pixels after the last group with colour: without --format the frames go 8-bit.
    ASSERT_EQ(Tool("pack " + out + " " + seven).code, 0);
    EXPECT_EQ(Header(out).pixelFormat, 0);
}

// The output is named with -o, or first as older scripts name it; either way pack writes only a
// .flx name, never over one of its inputs nor over a file of another kind, and an animation file
// of that name is replaced.
TEST_F(Pack, OutputNamedEitherWayReplacesOnlyAnAnimationFile) {
    const Colour k{0, 0, 0}, w{255, 255, 255};
    const std::string a = Write("a.png", RgbPng(2, {w, k, k, w}));
    const std::string b = Write("b.png", RgbPng(2, {k, w, w, k}));
    const std::string earlier = Write("earlier.flx", EncodeAnimation(test::PatternAnimation(0, 2, 2, 2)));
    for (const std::string& args : {"-o " + earlier + " " + a + " " + b, earlier + " " + a + " " + b,
                                    a + " -o " + Path("new.flx") + " " + b}) {
        const auto r = Tool("pack " + args);
        ASSERT_EQ(r.code, 0) << args << ": " << r.err;
        EXPECT_EQ(ReadBytes(a), RgbPng(2, {w, k, k, w}));
        EXPECT_EQ(ReadBytes(b), RgbPng(2, {k, w, w, k}));
    }
    EXPECT_EQ(Header(earlier).width, 2);
    EXPECT_EQ(Tool("frames " + earlier + " --raw " + Path("e.raw")).code, 0);
    EXPECT_EQ(Tool("frames " + Path("new.flx") + " --raw " + Path("n.raw")).code, 0);
    EXPECT_EQ(ReadBytes(Path("e.raw")), ReadBytes(Path("n.raw")));
}

// A replaced output keeps the permissions it had, as an editor's save does; a new one takes the
// user's umask.
TEST_F(Pack, AReplacedOutputKeepsItsPermissions) {
    const std::string a = Write("a.png", RgbPng(2, {{255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}}));
    for (const auto mode : {fs::perms::owner_read | fs::perms::owner_write,
                            fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read}) {
        const std::string out = Write("old.flx", EncodeAnimation(test::PatternAnimation(0, 2, 2, 2)));
        fs::permissions(out, mode);
        ASSERT_EQ(Tool("pack -q -o " + out + " " + a).code, 0);
        EXPECT_EQ(fs::status(out).permissions(), mode);
        ASSERT_EQ(Tool("export " + out + " --gif " + Path("old.gif")).code, 0);
        fs::permissions(Path("old.gif"), mode);
        ASSERT_EQ(Tool("export " + out + " --gif " + Path("old.gif")).code, 0);
        EXPECT_EQ(fs::status(Path("old.gif")).permissions(), mode);
        // A video is made by ffmpeg in a folder of our own, then moved over the old one.
        ASSERT_EQ(Tool("export " + out + " --video " + Path("old.mp4")).code, 0);
        fs::permissions(Path("old.mp4"), mode);
        ASSERT_EQ(Tool("export " + out + " --video " + Path("old.mp4")).code, 0);
        EXPECT_EQ(fs::status(Path("old.mp4")).permissions(), mode);
    }
    const auto fresh = Tool("pack -q -o " + Path("new.flx") + " " + a, "umask 027 &&");
    ASSERT_EQ(fresh.code, 0) << fresh.err;
    EXPECT_EQ(fs::status(Path("new.flx")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// A forgotten output name, a name of another kind or an input given as the output: one line
// saying why, exit 1, and every file as it was, by either way of naming the output.
TEST_F(Pack, OutputThatIsAnInputOrOfAnotherKindIsRefusedAndEveryFileStaysAsItWas) {
    const Colour k{0, 0, 0}, w{255, 255, 255};
    const std::string a = Write("a.png", RgbPng(2, {w, k, k, w}));
    const std::string b = Write("b.png", RgbPng(2, {k, w, w, k}));
    const std::string picture = Write("picture.flx", RgbPng(2, {w, w, k, k}));  // a PNG by a wrong name
    const std::string notes = Write("notes.flx", {'m', 'y', ' ', 'n', 'o', 't', 'e', 's'});
    const std::string wav = Write("hello.wav", Wav16(8000, 1, {0, 100, 200, 300}));
    fs::create_directory(Path("folder.flx"));
    const std::string sub = Path("sub");
    fs::create_directory(sub);
    const std::string gif = Path("out.gif");
    const std::string notFlx = "pack writes only a name ending in .flx (give the output with -o OUT.flx)";
    const std::string other = "exists and is not an animation file, so pack does not replace it";
    struct Case {
        std::string out, inputs, reason;
    };
    const Case cases[] = {
        {a, b, notFlx},                      // the first picture taken for the output
        {gif, a + " " + b, notFlx},          // a name of another kind, not there yet
        {wav, a + " --start-sound " + wav, notFlx},
        {notes, a + " " + b, other},
        {Path("folder.flx"), a, other},
        {picture, a + " " + picture, "is also an input of pack (" + picture + "); give the output with -o OUT.flx"},
        {sub + "/../picture.flx", picture,
         "is also an input of pack (" + picture + "); give the output with -o OUT.flx"},
        {notes, a + " --start-sound " + notes,
         "is also an input of pack (" + notes + "); give the output with -o OUT.flx"},
    };
    std::map<fs::path, std::vector<std::uint8_t>> before;
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
        if (entry.is_regular_file()) before[entry.path()] = ReadBytes(entry.path());
    }
    for (const Case& c : cases) {
        for (const std::string& args : {c.out + " " + c.inputs, "-o " + c.out + " " + c.inputs,
                                        c.inputs + " -o " + c.out}) {
            const auto r = Tool("pack " + args);
            // Without -o only a name ending in .flx is the output; any other is an input, and the
            // output is missing.
            const bool unnamed = args.starts_with(c.out) && !c.out.ends_with(".flx");
            EXPECT_EQ(r.code, unnamed ? 2 : 1) << args;
            EXPECT_EQ(r.err, unnamed ? "flxtool: pack needs the file to write: -o OUT.flx\nTry 'flxtool pack --help' for the usage.\n"
                                     : "flxtool: " + c.out + ": " + c.reason + "\n")
                << args;
            std::map<fs::path, std::vector<std::uint8_t>> after;
            for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
                const std::string leaf = entry.path().filename().string();
                if (entry.is_regular_file() && leaf != "out" && leaf != "err") after[entry.path()] = ReadBytes(entry.path());
            }
            EXPECT_TRUE(after == before) << args;
            EXPECT_TRUE(fs::is_directory(Path("folder.flx")));
        }
    }
}

// pack says what it stored, and only once the file is written: nothing of what it did comes before
// an error that refuses the input.
TEST_F(Pack, SaysWhatItStoredAndNothingBeforeAnError) {
    std::vector<Colour> many;
    for (int i = 0; i < 29; ++i) many.push_back({static_cast<std::uint8_t>(i << 3 | i >> 2), 0, 200});
    const std::string lone = Write("lone.png", RgbPng(1, {{0, 0, 0}}));
    const std::string colours = Write("many.png", RgbPng(29, many));
    const std::string wav = Write("a.wav", Wav16(8000, 1, {0, 100, 200}));
    const std::string junk = Write("junk.wav", {'R', 'I', 'F', 'F', 1, 0, 0, 0, 'W', 'A', 'V', 'E'});
    const std::string out = Path("out.flx");
    struct Case {
        std::string args;
        int code;
        std::string said;  // all of standard output
    };
    const Case cases[] = {
        {lone, 0, out + ": 1 frame of 1 x 1 (stored twice, as the programs decode at least two), 4-bit, sequence of 1 "
                        "looping from 0, wait 10\n"},
        {lone + " " + lone + " --sequence 0,1", 0,
         out + ": 1 frame of 1 x 1 (stored twice, as the programs decode at least two), 4-bit, sequence of 2 looping "
               "from 0, wait 10\npictures that repeat an earlier one, stored once: 1\n"},
        {colours + " --loop-start 1", 1, ""},
        {colours + " --start-sound " + wav + " --end-sound " + junk, 1, ""},
        {colours + " --start-sound " + wav, 0,
         "quantized 29 colours to 16 (without dithering)\nstart: 8000 Hz, 1 channel -> 7800 Hz mono (rateCode 2), 3 "
         "samples\n" + out + ": 1 frame of 29 x 1 (stored twice, as the programs decode at least two), 4-bit, "
                 "sequence of 1 looping from 0, wait 10\n"},
    };
    for (const Case& c : cases) {
        const auto r = Tool("pack -o " + out + " " + c.args);
        EXPECT_EQ(r.code, c.code) << c.args << ": " << r.err;
        EXPECT_EQ(r.out, c.said) << c.args;
    }
}

TEST_F(Pack, WrongUsageSaysWhatIsWrong) {
    const std::string a = Write("a.png", RgbPng(1, {{0, 0, 0}}));
    for (const std::string& args : std::vector<std::string>{"pack", "pack o.flx", "pack o.flx " + a + " --wait", "pack o.flx " + a + " --wait x",
          "pack o.flx " + a + " --wait 65536", "pack o.flx " + a + " --format 5", "pack o.flx " + a + " --sequence 1,,2",
          "pack o.flx " + a + " --sequence 1,", "pack o.flx " + a + " --loop-start -1", "pack o.flx " + a + " --loud 3",
          "pack o.flx --wait 3", "pack -o", "pack -o o.flx", "pack -o o.flx " + a + " -o p.flx", "pack " + a + " -o"}) {
        const auto r = Tool(args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_EQ(r.err.rfind("flxtool: ", 0), 0u) << args;
        EXPECT_TRUE(r.err.ends_with("\nTry 'flxtool pack --help' for the usage.\n")) << args << ": " << r.err;
    }
    EXPECT_FALSE(fs::exists(Path("o.flx")));
}

// A GIF of whole frames of indices into `colours`, written by giflib: each frame after the first
// only its changed rectangle, what stayed see-through through index 15, as optimisers write them.
// loops < 0: no loop extension, shown once.
std::string WriteGif(const std::string& path, int width, int height, const std::vector<Colour>& colours,
                     const std::vector<std::vector<std::uint8_t>>& frames, const std::vector<int>& delays, int loops) {
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    EXPECT_NE(gif, nullptr);
    EGifSetGifVersion(gif, true);
    std::vector<GifColorType> table(16, GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < colours.size(); ++i) table[i] = {colours[i].r, colours[i].g, colours[i].b};
    ColorMapObject* map = GifMakeMapObject(16, table.data());
    EGifPutScreenDesc(gif, width, height, 4, 0, map);
    GifFreeMapObject(map);
    if (loops >= 0) {
        const GifByteType count[3] = {1, static_cast<GifByteType>(loops), 0};
        EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
        EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
        EGifPutExtensionBlock(gif, 3, count);
        EGifPutExtensionTrailer(gif);
    }
    for (std::size_t n = 0; n < frames.size(); ++n) {
        int left = width, right = 0, top = height, bottom = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (n == 0 || frames[n][y * width + x] != frames[n - 1][y * width + x]) {
                    left = std::min(left, x), right = std::max(right, x + 1), top = std::min(top, y), bottom = y + 1;
                }
            }
        }
        if (bottom == 0) left = top = 0, right = bottom = 1;
        GraphicsControlBlock control{};
        control.DelayTime = delays[n];
        control.TransparentColor = n == 0 ? NO_TRANSPARENT_COLOR : 15;
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
        EGifPutImageDesc(gif, left, top, right - left, bottom - top, false, nullptr);
        for (int y = top; y < bottom; ++y) {
            std::vector<GifPixelType> row;
            for (int x = left; x < right; ++x) {
                const std::uint8_t v = frames[n][y * width + x];
                row.push_back(n > 0 && v == frames[n - 1][y * width + x] ? 15 : v);
            }
            EGifPutLine(gif, row.data(), right - left);
        }
    }
    EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
    return path;
}

// A GIF packs into the pictures a viewer shows, in its colours' order, each lasting its own delay
// (its entry repeated at the longest wait that keeps every picture within 17 ms), and with its
// loop: for ever from the first picture, or once or a few times and then resting on the last, as
// a viewer leaves it.
TEST_F(Pack, GifPacksIntoThePicturesAViewerShowsAtItsPaceAndLoop) {
    const std::vector<Colour> colours = {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 0, 255}};
    std::vector<std::vector<std::uint8_t>> frames;
    for (int n = 0; n < 4; ++n) {
        std::vector<std::uint8_t> f(6 * 5, 1);
        for (int y = 1; y < 4; ++y) f[y * 6 + n + 1] = static_cast<std::uint8_t>(2 + n % 2);  // a bar that walks
        frames.push_back(f);
    }
    struct Case {
        std::vector<int> delays;
        int loops;
        std::vector<std::uint8_t> sequence;
        int loopStart, wait;
        std::string said;
    };
    const std::string out = Path("out.flx");
    const std::string gif = Path("in.gif");
    const std::string summary = out + ": 4 frames of 6 x 5, 4-bit, sequence of ";
    const Case cases[] = {
        {{20, 20, 20, 20}, 0, {0, 1, 2, 3}, 0, 12, summary + "4 looping from 0, wait 12\n"},
        // A held pose: its entry repeated so that it lasts 306 ms, within a unit of its 300.
        {{10, 10, 30, 10}, 0, {0, 1, 2, 2, 2, 3}, 0, 6,
         gif + ": delays from 100 ms to 300 ms; wait 6 (102 ms), each picture's entry repeated to last its own time\n" +
             summary + "6 looping from 0, wait 6\n"},
        {{4, 7, 4, 4}, 0, {0, 1, 1, 2, 3}, 0, 2,
         gif + ": delays from 40 ms to 70 ms; wait 2 (34 ms), each picture's entry repeated to last its own time\n" +
             summary + "5 looping from 0, wait 2\n"},
        {{20, 20, 20, 20}, -1, {0, 1, 2, 3}, 3, 12,
         gif + ": plays once, then the animation stays on its last picture\n" + summary + "4 looping from 3, wait 12\n"},
        {{20, 20, 20, 20}, 1, {0, 1, 2, 3, 0, 1, 2, 3}, 7, 12,
         gif + ": plays 2 times, then the animation stays on its last picture\n" + summary + "8 looping from 7, wait 12\n"},
    };
    for (const Case& c : cases) {
        WriteGif(gif, 6, 5, colours, frames, c.delays, c.loops);
        const auto r = Tool("pack -o " + out + " " + gif);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, c.said);
        const AnimationHeader h = Header(out);
        EXPECT_EQ(Block(out, h.sequenceOffset, h.sequenceLength), c.sequence);
        EXPECT_EQ(h.loopStart, c.loopStart);
        EXPECT_EQ(h.frameWait, c.wait);
        const auto store = Store(out);
        for (std::size_t n = 0; n < 4; ++n) EXPECT_EQ(StoredFrame(store, 6, 5, n), frames[n]) << n;
        // The GIF's colour table, in its order.
        EXPECT_EQ(Block(out, h.paletteOffset, 8), (std::vector<std::uint8_t>{0x00, 0x00, 0xFF, 0xFE, 0x07, 0xC0, 0x00, 0x3E}));
    }
    // Times a sequence cannot hold: a GIF that plays twice loops for ever instead, and one whose
    // entries would not fit even once takes the nearest longer wait that fits; each said.
    const auto length = [&] { return Header(out).sequenceLength; };
    WriteGif(gif, 6, 5, colours, frames, {2, 65535, 65535, 65535}, 1);
    const auto twice = Tool("pack -o " + out + " " + gif);
    ASSERT_EQ(twice.code, 0) << twice.err;
    EXPECT_EQ(twice.out.substr(0, twice.out.find('\n')),
              gif + ": plays 2 times, more than a sequence holds at its pictures' times; the animation loops for ever");
    EXPECT_EQ(length(), 1 + 3 * 19275);
    EXPECT_EQ(Header(out).frameWait, 2);
    auto five = frames;
    five.push_back(frames[0]);
    WriteGif(gif, 6, 5, colours, five, {2, 65535, 65535, 65535, 65535}, 0);
    const auto squeezed = Tool("pack -o " + out + " " + gif);
    ASSERT_EQ(squeezed.code, 0) << squeezed.err;
    EXPECT_EQ(squeezed.out.rfind(gif + ": its times need more entries than a sequence holds; wait 3 (51 ms), the nearest "
                                       "that fits, keeps each picture within ", 0), 0u) << squeezed.out;
    EXPECT_LE(length(), 65535);
    EXPECT_EQ(Header(out).frameWait, 3);

    // More pictures than a sequence holds, and no --sequence: the GIF is named, and --sequence offered.
    const std::vector<std::vector<std::uint8_t>> many(65536, std::vector<std::uint8_t>{1});
    WriteGif(gif, 1, 1, colours, many, std::vector<int>(many.size(), 10), 0);
    EXPECT_EQ(Tool("pack -o " + out + " " + gif).err,
              "flxtool: " + gif + ": needs a sequence of 65536 entries; a file holds at most 65535 (give --sequence)\n");

    // The command line's own timing and order come first: --wait takes each picture once, and
    // --sequence's entries stay as given at the wait of the most common delay.
    WriteGif(gif, 6, 5, colours, frames, {10, 30, 10, 10}, -1);
    const auto r = Tool("pack -o " + out + " " + gif + " --wait 3 --sequence 3,2,1 --loop-start 1");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, out + ": 4 frames of 6 x 5, 4-bit, sequence of 3 looping from 1, wait 3\n");
    const auto once = Tool("pack -o " + out + " " + gif + " --wait 3");
    EXPECT_EQ(Block(out, Header(out).sequenceOffset, Header(out).sequenceLength), (std::vector<std::uint8_t>{0, 1, 2, 3}));
    const auto given = Tool("pack -o " + out + " " + gif + " --sequence 1,0,3");
    ASSERT_EQ(given.code, 0) << given.err;
    EXPECT_EQ(given.out, gif + ": delays from 100 ms to 300 ms differ; wait 6 (102 ms) from the most common, as "
                               "--sequence gives the entries\n" + out + ": 4 frames of 6 x 5, 4-bit, sequence of 3 "
                               "looping from 0, wait 6\n");
}

// What export writes, pack reads back as the same frames at every place of the sequence, and the
// same palette: the GIF's colours are the full range's, which pack takes back to the same words.
TEST_F(Pack, ExportedGifPacksBackToTheSameFramesAndPalette) {
    AnimationSource s = test::PatternAnimation(1, 9, 4, 3);
    s.sequence = {0, 1, 2, 1, 1, 0};
    s.frameWait = 12;  // 204 ms
    s.palette[0] = PaletteWord(0, 0, 0);
    s.palette[1] = PaletteWord(255, 255, 255);
    const std::string flx = Write("a.flx", EncodeAnimation(s));
    ASSERT_EQ(Tool("export " + flx + " --gif " + Path("a.gif") + " --scale 1").code, 0);
    const std::string out = Path("back.flx");
    const auto r = Tool("pack -o " + out + " " + Path("a.gif"));
    ASSERT_EQ(r.code, 0) << r.err;
    const AnimationHeader h = Header(out);
    EXPECT_EQ(h.frameWait, 12);
    const auto sequence = Block(out, h.sequenceOffset, h.sequenceLength);
    ASSERT_GE(sequence.size(), s.sequence.size());
    const auto store = Store(out);
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        EXPECT_EQ(StoredFrame(store, 9, 4, sequence[i]), s.frames[s.sequence[i % s.sequence.size()]]) << i;
    }
    auto palette = Block(flx, ReadHeaderFields(ReadBytes(flx)).paletteOffset, 32);
    for (std::size_t i = 1; i < 32; i += 2) palette[i] &= 0xFE;
    EXPECT_EQ(Block(out, h.paletteOffset, 32), palette);
}

// A sheet is cut into its cells left to right, top to bottom, which pack stores as frames.
TEST_F(Pack, SheetIsCutIntoFramesLeftToRightThenTopToBottom) {
    const Colour k{0, 0, 0}, r{255, 0, 0}, g{0, 255, 0}, b{0, 0, 255};
    // 3 cells of 2 x 2 to a row, 2 rows: cell n has n + 1 red pixels, read along its rows.
    std::vector<Colour> sheet(6 * 4, k);
    for (int cell = 0; cell < 6; ++cell) {
        for (int i = 0; i <= cell && i < 4; ++i) sheet[(cell / 3 * 2 + i / 2) * 6 + cell % 3 * 2 + i % 2] = cell < 4 ? r : g;
    }
    sheet[0] = b;
    const std::string png = Write("sheet.png", RgbPng(6, sheet));
    const std::string out = Path("out.flx");
    const auto done = Tool("pack -o " + out + " --sheet 2x2 " + png + " --wait 4");
    ASSERT_EQ(done.code, 0) << done.err;
    EXPECT_EQ(done.out, png + ": 6 frames of 2 x 2, 3 to a row\n" + out +
                            ": 5 frames of 2 x 2, 4-bit, sequence of 6 looping from 0, wait 4\n"
                            "pictures that repeat an earlier one, stored once: 1\n");
    // Colours numbered as they first appear, cell by cell: blue 0, black 1, red 2, green 3.
    const std::vector<std::vector<std::uint8_t>> cells = {{0, 1, 1, 1}, {2, 2, 1, 1}, {2, 2, 2, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}};
    const auto store = Store(out);
    for (std::size_t n = 0; n < cells.size(); ++n) EXPECT_EQ(StoredFrame(store, 2, 2, n), cells[n]) << n;
    const AnimationHeader h = Header(out);
    EXPECT_EQ(Block(out, h.sequenceOffset, h.sequenceLength), (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 4}));

    const std::string gif = WriteGif(Path("in.gif"), 2, 2, {k, r}, {{0, 1, 1, 0}}, {20}, 0);
    const auto whole = ReadBytes(gif);
    const std::string cut = Write("cut.gif", std::vector<std::uint8_t>(whole.begin(), whole.end() - 6));
    struct Failure {
        std::string args;
        int code;
        std::string said;
    };
    const Failure failures[] = {
        {"--sheet 4x2 " + png, 1, png + ": is 6 x 4, not a whole number of frames of 4 x 2"},
        {"--sheet 2x2 " + png + " " + png, 1, "--sheet: takes one picture, the sheet; 2 given"},
        {"--sheet 2x0 " + png, 2, "flxtool: --sheet 2x0: a sheet's frames are WxH, each side a whole number above 0"},
        {"--sheet 2 " + png, 2, "flxtool: --sheet 2: a sheet's frames are WxH, each side a whole number above 0"},
        {png + " " + gif, 1, gif + ": is a GIF; pack takes one GIF alone, in place of PNG frames"},
        {cut, 1, cut + ": does not decode as GIF: "},
    };
    const std::string one = Write("one.png", RgbPng(2, {r, k, k, r}));
    const auto lone = Tool("pack -o " + Path("one.flx") + " --sheet 2x2 " + one);
    EXPECT_EQ(lone.out.substr(0, lone.out.find('\n')), one + ": 1 frame of 2 x 2, 1 to a row");
    for (const Failure& f : failures) {
        const auto result = Tool("pack -o " + Path("bad.flx") + " " + f.args);
        EXPECT_EQ(result.code, f.code) << f.args;
        EXPECT_EQ(result.err.rfind(f.code == 2 ? f.said : "flxtool: " + f.said, 0), 0u) << result.err;
        EXPECT_FALSE(fs::exists(Path("bad.flx"))) << f.args;
    }
}

// Any channel count is mixed to mono and any rate taken to the nearest rate code.
TEST_F(Pack, SoundsAreMixedToMonoAtTheNearestClipRate) {
    const std::string a = Write("a.png", RgbPng(1, {{0, 0, 0}}));
    const std::string start = Write("start.wav", Wav16(44100, 2, StereoTone(440, 0.1, 44100)));
    const std::string loop = Write("loop.wav", Wav16(11025, 1, std::vector<std::int16_t>(1103, 1000)));
    const std::string end = Write("end.wav", Wav16(4000, 1, std::vector<std::int16_t>(401, -1000)));
    const std::string out = Path("out.flx");
    const auto r = Tool("pack " + out + " " + a + " --start-sound " + start + " --loop-sound " + loop +
                        " --end-sound " + end);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find(out)),
              "start: 44100 Hz, 2 channels -> 15600 Hz mono (rateCode 4), 1560 samples\n"
              "loop: 11025 Hz, 1 channel -> 10400 Hz mono (rateCode 3), 1040 samples\n"
              "end: 4000 Hz, 1 channel -> 3900 Hz mono (rateCode 0), 391 samples\n");
    const AnimationHeader h = Header(out);
    EXPECT_EQ(h.startClip.rateCode, 4);
    EXPECT_EQ(h.startClip.length, 780u);
    EXPECT_EQ(h.loopClip.rateCode, 3);
    EXPECT_EQ(h.loopClip.length, 520u);
    EXPECT_EQ(h.endClip.rateCode, 0);
    EXPECT_EQ(h.endClip.length, 196u);  // an odd count repeats the last sample
    EXPECT_EQ(Tool("check " + out).out, "ok\n");
}

// Decoding the clips, packing what came out and decoding again stays within what the codec itself
// loses re-encoding its own output.
TEST_F(Pack, SoundDecodedPackedAndDecodedAgainStaysWithinTheCodecsOwnError) {
    AnimationSource s = test::PatternAnimation(0, 4, 4, 2);
    AdpcmState state;
    s.startClip = {EncodeAdpcm(state, test::Tone(440, 0.2, 7800)), 2};
    s.loopClip = {EncodeAdpcm(state, test::Tone(300, 0.3, 3900)), 0};
    s.endClip = {EncodeAdpcm(state, test::Tone(660, 0.2, 15600)), 4};
    const std::string original = Write("a.flx", EncodeAnimation(s));
    ASSERT_EQ(Tool("sound " + original + " --out " + Path("first")).code, 0);
    ASSERT_EQ(Tool("frames " + original + " --png " + Path("png")).code, 0);
    const std::string repacked = Path("b.flx");
    const auto r = Tool("pack " + repacked + " " + Path("png") + "/frame*.png --start-sound " + Path("first/start.wav") +
                        " --loop-sound " + Path("first/loop.wav") + " --end-sound " + Path("first/end.wav"));
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(Tool("sound " + repacked + " --out " + Path("second")).code, 0);
    for (const std::string leaf : {"start.wav", "loop.wav", "end.wav"}) {
        const auto first = ReadBytes(dir_ / "first" / leaf), second = ReadBytes(dir_ / "second" / leaf);
        ASSERT_EQ(first.size(), second.size()) << leaf;
        double total = 0;
        int worst = 0;
        for (std::size_t i = 44; i < first.size(); ++i) {
            const int d = std::abs(int{first[i]} - int{second[i]});
            total += d;
            worst = std::max(worst, d);
        }
        EXPECT_LT(total / (first.size() - 44), 3.0) << leaf;
        EXPECT_LE(worst, 24) << leaf;
    }
}

// A sprite editor's export, in both of its JSON forms, written here as Aseprite lays them out:
// each frame's rectangle on the sheet, its place in the sprite's frame, its duration, and tags.
std::string FrameJson(int x, int y, int w, int h, int left, int top, int duration, const std::string& name = "") {
    return "{" + (name.empty() ? "" : "\"filename\": \"" + name + "\", ") + "\"frame\": {\"x\": " + std::to_string(x) +
           ", \"y\": " + std::to_string(y) + ", \"w\": " + std::to_string(w) + ", \"h\": " + std::to_string(h) +
           "}, \"rotated\": false, \"trimmed\": " + (w < 2 || h < 2 ? "true" : "false") +
           ", \"spriteSourceSize\": {\"x\": " + std::to_string(left) + ", \"y\": " + std::to_string(top) +
           ", \"w\": " + std::to_string(w) + ", \"h\": " + std::to_string(h) +
           "}, \"sourceSize\": {\"w\": 2, \"h\": 2}, \"duration\": " + std::to_string(duration) + "}";
}

std::string SheetJson(bool array, const std::string& image, const std::vector<std::string>& frames, const std::string& tags) {
    std::string json = std::string("{ \"frames\": ") + (array ? "[" : "{");
    for (std::size_t n = 0; n < frames.size(); ++n) {
        json += (n ? ",\n  " : "\n  ") + (array ? "" : "\"walk " + std::to_string(n) + ".aseprite\": ") + frames[n];
    }
    return json + (array ? "]" : "}") + ",\n \"meta\": {\"app\": \"https://www.aseprite.org/\", \"version\": \"1.3\", \"image\": \"" +
           image + "\", \"format\": \"RGBA8888\", \"size\": {\"w\": 8, \"h\": 2}, \"scale\": \"1\", \"frameTags\": [" + tags +
           "], \"layers\": [], \"slices\": []}}\n";
}

// The cells play in order, each for its own duration (its entry repeated), with the tag named
// loop, or the one --loop-tag names, as the looping part; frames before it play once. Both JSON
// forms read alike, and a trimmed cell is laid at its place in the sprite's frame.
TEST_F(Pack, SpriteSheetDataPacksTheFramesWithTheirDurationsAndTheLoopTag) {
    const Colour k{0, 0, 0}, r{255, 0, 0}, g{0, 255, 0}, b{0, 0, 255}, w{255, 255, 255};
    // Four cells of 2 x 2 side by side: all red, all green, all blue, white over black.
    const std::string png = Write("walk.png", RgbPng(8, {r, r, g, g, b, b, w, w, r, r, g, g, b, b, k, k}));
    const std::vector<std::string> cells = {FrameJson(0, 0, 2, 2, 0, 0, 100, "a"), FrameJson(2, 0, 2, 2, 0, 0, 100, "b"),
                                            FrameJson(4, 0, 2, 2, 0, 0, 300, "c"), FrameJson(6, 0, 2, 1, 0, 0, 100, "d")};
    const std::string loop = "{\"name\": \"loop\", \"from\": 1, \"to\": 3, \"direction\": \"forward\"}";
    const std::string bounce = "{\"name\": \"bounce\", \"from\": 0, \"to\": 2, \"direction\": \"pingpong\"}";
    const std::string out = Path("out.flx");
    struct Case {
        bool array;
        std::string tags, options;
        std::vector<std::uint8_t> sequence;
        int loopStart, wait;
    };
    const Case cases[] = {
        {true, loop, "", {0, 1, 2, 2, 2, 3}, 1, 6},
        {false, loop, "", {0, 1, 2, 2, 2, 3}, 1, 6},
        {true, "", "", {0, 1, 2, 2, 2, 3}, 0, 6},                              // no tag: all loop from 0
        {true, loop + ", " + bounce, " --loop-tag bounce", {0, 1, 2, 2, 2, 1}, 0, 6},  // there and back, not the last
        {true, loop, " --wait 3", {0, 1, 2, 3}, 1, 3},
        {true, loop, " --sequence 3,0", {1, 0}, 0, 6},
    };
    for (const Case& c : cases) {
        const std::string json = WriteText("walk.json", SheetJson(c.array, "walk.png", cells, c.tags));
        const auto result = Tool("pack -o " + out + " " + json + c.options);
        ASSERT_EQ(result.code, 0) << c.options << result.err;
        const AnimationHeader h = Header(out);
        EXPECT_EQ(Block(out, h.sequenceOffset, h.sequenceLength), c.sequence) << c.tags << c.options;
        EXPECT_EQ(h.loopStart, c.loopStart) << c.tags << c.options;
        EXPECT_EQ(h.frameWait, c.wait) << c.tags << c.options;
    }
    const auto said = Tool("pack -o " + out + " " + WriteText("walk.json", SheetJson(true, "walk.png", cells, loop)));
    EXPECT_EQ(said.out, Path("walk.json") + ": 4 frames of 2 x 2 on " + png + ", looping from frame 1 (tag loop)\n" +
                            Path("walk.json") + ": delays from 100 ms to 300 ms; wait 6 (102 ms), each picture's entry "
                            "repeated to last its own time\n" + out + ": 4 frames of 2 x 2, 4-bit, sequence of 6 looping "
                            "from 1, wait 6\n");
    // Colours numbered as they first appear: red 0, green 1, blue 2, white 3, black 4; the trimmed
    // cell's missing row black.
    const auto store = Store(out);
    EXPECT_EQ(StoredFrame(store, 2, 2, 3), (std::vector<std::uint8_t>{3, 3, 4, 4}));

    fs::create_directory(Path("sub"));
    const std::string text = WriteText("sub/walk.json", SheetJson(true, "../walk.png", cells, loop));
    const std::pair<std::string, std::string> refusals[] = {
        {text, text + ": names its sheet ../walk.png outside its own folder; pack reads a sheet beside its data or below it"},
        {WriteText("abs.json", SheetJson(true, png, cells, loop)),
         Path("abs.json") + ": names its sheet " + png + " outside its own folder; pack reads a sheet beside its data or below it"},
        {WriteText("walk.json", SheetJson(true, "walk.png", cells, loop)) + " --loop-tag run",
         "--loop-tag: " + Path("walk.json") + " has no tag named run (its tags: loop)"},
        {WriteText("cut.json", "{\"frames\": [" + cells[0]), Path("cut.json") + ": does not read as a sprite sheet's data: "},
        {WriteText("far.json", SheetJson(true, "walk.png", {FrameJson(8, 0, 2, 2, 0, 0, 100)}, "")),
         Path("far.json") + ": frame 0 lies outside its sheet of 8 x 2"},
        {WriteText("none.json", SheetJson(true, "gone.png", cells, "")), Path("gone.png") + ": cannot be read: "},
        {png + " --loop-tag loop", "--loop-tag: goes with an Aseprite file or a sprite sheet's data, SHEET.json"},
    };
    for (const auto& [args, reason] : refusals) {
        fs::remove(out);
        const auto refused = Tool("pack -o " + out + " " + args);
        EXPECT_EQ(refused.code, 1) << args;
        EXPECT_EQ(refused.err.rfind("flxtool: " + reason, 0), 0u) << refused.err;
        EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
        EXPECT_FALSE(fs::exists(out)) << args;
    }
}

}  // namespace
}  // namespace floxa
