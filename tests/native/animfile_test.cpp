/*
 * Tests how an animation file's 128-byte big-endian header is decoded, accepted or refused, and
 * how its sound clips and problems are reported. Most tests build a good file with the encoder,
 * overwrite a few bytes at fixed header offsets and read the result back. ReadHeaderFields decodes
 * without judging, ParseAnimationHeader yields a header or nothing, and CheckAnimationFile lists
 * problems with their effect and field name. Many cases run the last two on the same bytes, so
 * that the verdict and the explanation stay in agreement.
 */
#include "anim/animfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/fixtures.h"

namespace floxa {
namespace {

using test::Bytes;

// The damage tables below depend on this exact shape: three 4 x 2 frames (24 bytes), a sequence of
// 3 entries and a 3-byte start clip with rate code 2. Changing the clip's length would move the
// byte that the size() - 4 case overwrites.
std::vector<std::uint8_t> ValidFile() {
    AnimationSource s = test::PatternAnimation(0, 4, 2, 3);
    s.startClip = {{0x12, 0x34, 0x56}, 2};
    return EncodeAnimation(s);
}

// Byte i of the header holds i + 1, so every field reads as a distinct big-endian number.
TEST(ReadHeaderFields, ConvertsEveryFieldAtItsUnalignedOffset) {
    std::vector<std::uint8_t> file(128);
    for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>(i + 1);
    const AnimationHeader h = ReadHeaderFields(file);
    // Works from the offset alone, since byte n holds n + 1: be16(8) expects bytes 9 and 10, which
    // is 0x090A. A field read one byte off, or in the wrong byte order, gives a different number.
    auto be16 = [](int at) { return static_cast<std::uint16_t>((at + 1) << 8 | (at + 2)); };
    auto be32 = [](int at) {
        return std::uint32_t(at + 1) << 24 | std::uint32_t(at + 2) << 16 | std::uint32_t(at + 3) << 8 |
               std::uint32_t(at + 4);
    };
    EXPECT_EQ(h.magic, (std::array<char, 6>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(h.reserved6, (std::array<std::uint8_t, 2>{7, 8}));
    EXPECT_EQ(h.pixelFormat, be16(8));
    EXPECT_EQ(h.width, be16(10));
    EXPECT_EQ(h.height, be16(12));
    EXPECT_EQ(h.frameDataOffset, be32(14));
    EXPECT_EQ(h.paletteOffset, be32(18));
    EXPECT_EQ(h.sequenceOffset, be32(22));
    EXPECT_EQ(h.sequenceLength, be16(26));
    EXPECT_EQ(h.loopStart, be16(28));
    EXPECT_EQ(h.frameWait, be16(30));
    EXPECT_EQ(h.reserved32, be16(32));
    EXPECT_EQ(h.reserved34, be32(34));
    EXPECT_EQ(h.reserved38, be32(38));
    EXPECT_EQ(h.reserved42, be32(42));
    EXPECT_EQ(h.startClip.offset, be32(46));
    EXPECT_EQ(h.startClip.length, be32(50));
    EXPECT_EQ(h.startClip.rateCode, be16(54));
    EXPECT_EQ(h.loopClip.offset, be32(56));
    EXPECT_EQ(h.loopClip.length, be32(60));
    EXPECT_EQ(h.loopClip.rateCode, be16(64));
    EXPECT_EQ(h.endClip.offset, be32(66));
    EXPECT_EQ(h.endClip.length, be32(70));
    EXPECT_EQ(h.endClip.rateCode, be16(74));
    EXPECT_EQ(h.reserved76.front(), 77);
    EXPECT_EQ(h.reserved76.back(), 128);
}

TEST(ReadHeaderFields, ReadsSmallValuesAsWritten) {
    // The magic stays zero here, which works because ReadHeaderFields does not check it. Width
    // bytes 00 0A give 10, where a little-endian read would give 2560, and 00 00 01 2C gives 300.
    std::vector<std::uint8_t> file(128);
    file[10] = 0x00, file[11] = 0x0A;
    file[14] = 0x00, file[15] = 0x00, file[16] = 0x01, file[17] = 0x2C;
    const AnimationHeader h = ReadHeaderFields(file);
    EXPECT_EQ(h.width, 10);
    EXPECT_EQ(h.frameDataOffset, 300u);
}

TEST(ParseAnimationHeader, AcceptsWriterOutputAndMatchesTheSource) {
    AnimationSource s = test::PatternAnimation(1, 16, 3, 2);
    // The highest loop start this file can have, as its sequence has 2 entries and loopStart must
    // stay below that length.
    s.loopStart = 1;
    s.frameWait = 7;
    s.loopClip = {{1, 2, 3, 4}, 4};
    const auto file = EncodeAnimation(s);
    const auto h = ParseAnimationHeader(file);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->magic, kMagic);
    EXPECT_EQ(h->pixelFormat, 1);
    EXPECT_EQ(h->width, 16);
    EXPECT_EQ(h->height, 3);
    EXPECT_EQ(h->sequenceLength, 2);
    EXPECT_EQ(h->loopStart, 1);
    EXPECT_EQ(h->frameWait, 7);
    EXPECT_EQ(h->loopClip.length, 4u);
    EXPECT_EQ(h->loopClip.rateCode, 4);
    EXPECT_EQ(h->startClip.length, 0u);
    EXPECT_EQ(ClipData(h->loopClip, file).size(), 4u);
    EXPECT_EQ(ClipData(h->loopClip, file)[3], 4);
}

TEST(ParseAnimationHeader, RejectsAnyDifferenceInTheMagic) {
    for (std::size_t i = 0; i < 6; ++i) {
        for (const std::uint8_t delta : {std::uint8_t{1}, std::uint8_t{0x20}}) {  // 0x20 flips case
            // Built afresh for each change, so that exactly one byte differs from a good file and
            // earlier changes do not add up.
            auto file = ValidFile();
            file[i] ^= delta;
            EXPECT_FALSE(ParseAnimationHeader(file)) << "byte " << i << " ^ " << int(delta);
        }
    }
}

TEST(ParseAnimationHeader, IgnoresTheReservedBytes) {
    const auto clean = ValidFile();
    auto dirty = clean;
    // These three ranges are the bytes that ReadHeaderFields returns as reserved fields. Filling
    // them must neither change the decoded values nor add a problem of any kind.
    for (std::size_t i : {6, 7}) dirty[i] = 0xA5;
    for (std::size_t i = 32; i < 46; ++i) dirty[i] = 0x5A;
    for (std::size_t i = 76; i < 128; ++i) dirty[i] = 0xC3;
    const auto a = ParseAnimationHeader(clean);
    const auto b = ParseAnimationHeader(dirty);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->width, b->width);
    EXPECT_EQ(a->frameDataOffset, b->frameDataOffset);
    EXPECT_EQ(a->startClip.offset, b->startClip.offset);
    EXPECT_EQ(CheckAnimationFile(dirty).size(), 0u);
}

struct Refusal {
    const char* name;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*damage)(std::vector<std::uint8_t>&);
    const char* field;
};

// Each entry breaks ValidFile() in one way. The limits are tested closely: size - 31 leaves too
// few bytes for the palette, size - 2 leaves 2 bytes for 3 sequence entries, and size - 20 leaves
// 20 bytes for 24 of frames. Palette offset 0xFFFFFFF0 catches end positions computed in 32 bits,
// where adding 32 wraps round to 16. Sequence entry 9 calls for 10 frames, or 80 bytes. A 65535 x
// 65535 frame still fits in 32 bits, but three of them do not.
const Refusal kRefusals[] = {
    {"shorter than the header", [](auto& f) { f.resize(127); }, "file"},
    {"empty", [](auto& f) { f.clear(); }, "file"},
    {"wrong magic", [](auto& f) { f[5] = 'X'; }, "magic"},
    {"empty sequence", [](auto& f) { PutBe16(f, 26, 0); }, "sequenceLength"},
    {"loopStart at sequenceLength", [](auto& f) { PutBe16(f, 28, 3); }, "loopStart"},
    {"loopStart far beyond", [](auto& f) { PutBe16(f, 28, 0xFFFF); }, "loopStart"},
    {"palette past the end", [](auto& f) { PutBe32(f, 18, static_cast<std::uint32_t>(f.size()) - 31); },
     "paletteOffset"},
    {"palette offset wraps", [](auto& f) { PutBe32(f, 18, 0xFFFFFFF0u); }, "paletteOffset"},
    {"sequence past the end", [](auto& f) { PutBe32(f, 22, static_cast<std::uint32_t>(f.size()) - 2); },
     "sequenceOffset"},
    {"sequence longer than the file", [](auto& f) { PutBe16(f, 26, 0xFFFF); }, "sequenceOffset"},
    {"frame data cut short", [](auto& f) { PutBe32(f, 14, static_cast<std::uint32_t>(f.size()) - 20); },
     "frameDataOffset"},
    {"sequence names more frames than stored", [](auto& f) { f[f.size() - 4] = 9; }, "frameDataOffset"},
    {"frame store beyond 32 bits", [](auto& f) { PutBe16(f, 10, 0xFFFF), PutBe16(f, 12, 0xFFFF); },
     "height"},
};

class Refused : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refused, HeaderIsRefusedAndTheCheckNamesTheField) {
    auto file = ValidFile();
    GetParam().damage(file);
    EXPECT_FALSE(ParseAnimationHeader(file));
    const auto problems = CheckAnimationFile(file);
    // Looks for the expected problem among all those found, because one piece of damage may cause
    // several.
    const bool named = std::any_of(problems.begin(), problems.end(), [&](const FileProblem& p) {
        return p.effect == Effect::Refused && p.field == GetParam().field;
    });
    EXPECT_TRUE(named) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Damage, Refused, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             // GoogleTest allows no spaces in these names and needs them unique,
                             // so table names must still differ after this: "wrong magic" becomes
                             // "wrong_magic".
                             std::replace_if(n.begin(), n.end(), [](char c) { return !isalnum(c); }, '_');
                             return n;
                         });

TEST(ParseAnimationHeader, SequenceOrderSitsAfterTheOtherBlocks) {
    // Blocks may lie in any order; the sequence, read last here, must still be found.
    AnimationSource s = test::PatternAnimation(0, 4, 2, 3);
    // Palette and frames follow the sequence here, so a reader must go by the header's offsets and
    // not by the order of blocks.
    s.order = {Block::EndClip, Block::Sequence, Block::Palette, Block::Frames};
    s.gap = 5;
    EXPECT_TRUE(ParseAnimationHeader(EncodeAnimation(s)));
}

TEST(ParseAnimationHeader, AcceptsTheSmallestFileThatMeetsEveryLimit) {
    // 128 header bytes whose palette, a one-entry sequence and two 1 x 1 frames all overlap it.
    std::vector<std::uint8_t> file(128);
    const char magic[] = "FLXDAT";
    std::copy(magic, magic + 6, file.begin());
    // The three block offsets stay zero, so palette, sequence and frames all start at the magic.
    // Blocks that overlap the header or each other are therefore accepted.
    PutBe16(file, 10, 1), PutBe16(file, 12, 1), PutBe16(file, 26, 1);
    EXPECT_TRUE(ParseAnimationHeader(file));
}

struct ClipFault {
    const char* name;
    std::size_t field;  // start of the descriptor
    // Receives the descriptor's start: the offset is at +0, the length at +4 and the rate code at
    // +8, so for 46 they lie at 46, 50 and 54.
    void (*damage)(std::vector<std::uint8_t>&, std::size_t);
    const char* problemField;
};

TEST(ClipData, UnusableClipsAreAbsentAndDoNotRefuseTheFile) {
    const ClipFault faults[] = {
        {"past the end", 46, [](auto& f, auto at) { PutBe32(f, at, static_cast<std::uint32_t>(f.size()) - 2); },
         "startClip.offset"},
        {"length wraps", 46, [](auto& f, auto at) { PutBe32(f, at + 4, 0xFFFFFFFFu); }, "startClip.offset"},
        {"rate code 5", 46, [](auto& f, auto at) { PutBe16(f, at + 8, 5); }, "startClip.rateCode"},
        {"rate code 0xFFFF", 46, [](auto& f, auto at) { PutBe16(f, at + 8, 0xFFFF); }, "startClip.rateCode"},
    };
    // A length of 0xFFFFFFFF added to the offset in 32 bits would land one byte before the clip's
    // start and seem to fit. It is reported under the offset, like a clip that runs past the end.
    for (const ClipFault& fault : faults) {
        auto file = ValidFile();
        fault.damage(file, fault.field);
        const auto h = ParseAnimationHeader(file);
        ASSERT_TRUE(h) << fault.name;
        EXPECT_TRUE(ClipData(h->startClip, file).empty()) << fault.name;
        const auto problems = CheckAnimationFile(file);
        // Exactly one problem is allowed, so a bad clip must not set off other reports. The
        // assertion also guards the indexing below.
        ASSERT_EQ(problems.size(), 1u) << fault.name;
        EXPECT_EQ(problems[0].effect, Effect::ClipSilent);
        EXPECT_EQ(problems[0].field, fault.problemField);
    }
}

TEST(ClipData, NoClipIsNoProblem) {
    auto file = ValidFile();
    PutBe32(file, 50, 0);  // a zero length means no start clip, wherever its offset points
    PutBe32(file, 46, 0xFFFFFFFFu);
    // With a nonzero length this code would be reported as startClip.rateCode.
    PutBe16(file, 54, 99);
    EXPECT_TRUE(CheckAnimationFile(file).empty());
    EXPECT_TRUE(ClipData(ReadHeaderFields(file).startClip, file).empty());
}

TEST(ClipRate, CoversTheFiveCodesAndNothingElse) {
    EXPECT_EQ(ClipRate(0), 3900u);
    EXPECT_EQ(ClipRate(1), 5200u);
    EXPECT_EQ(ClipRate(2), 7800u);
    EXPECT_EQ(ClipRate(3), 10400u);
    EXPECT_EQ(ClipRate(4), 15600u);
    // Zero is the answer for an unknown code. 5 is the first one past the valid range and 0xFFFF
    // the largest a 16-bit field can hold.
    EXPECT_EQ(ClipRate(5), 0u);
    EXPECT_EQ(ClipRate(0xFFFF), 0u);
}

TEST(CheckAnimationFile, PixelFormatTwoShowsNoFramesButIsNotRefused) {
    auto file = ValidFile();
    PutBe16(file, 8, 2);
    // A parsed header is thus no promise that frames can be shown; that shows up as a NoFrames
    // problem.
    ASSERT_TRUE(ParseAnimationHeader(file));
    const auto problems = CheckAnimationFile(file);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].effect, Effect::NoFrames);
    EXPECT_EQ(problems[0].field, "pixelFormat");
    EXPECT_EQ(problems[0].value, "2");
}

TEST(CheckAnimationFile, ReportsEveryProblemAtOnce) {
    auto file = ValidFile();
    // Loop start 7 is beyond the 3 entries and would refuse the file by itself, yet the check must
    // go on to the palette and the clips.
    PutBe16(file, 28, 7);                 // loopStart
    PutBe32(file, 18, 0x7FFFFFFFu);       // palette
    PutBe16(file, 64, 9);                 // loop clip absent: its rate code does not matter
    PutBe16(file, 54, 9);                 // start clip rate
    const auto problems = CheckAnimationFile(file);
    std::vector<std::string> fields;
    for (const auto& p : problems) fields.push_back(p.field);
    // Compares the whole list, so the order of the reports is fixed as well: loopStart comes
    // before paletteOffset although its header offset is higher.
    EXPECT_EQ(fields, (std::vector<std::string>{"loopStart", "paletteOffset", "startClip.rateCode"}));
}

}  // namespace
}  // namespace floxa
