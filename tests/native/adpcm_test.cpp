#include "sound/adpcm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "sound/waveout.h"

namespace floxa {
namespace {

std::vector<std::uint8_t> Decode(AdpcmState& state, std::vector<std::uint8_t> clip, std::uint32_t clipRate,
                                 std::uint32_t deviceRate) {
    const auto n = DecodedLength(static_cast<std::uint32_t>(clip.size()), clipRate, deviceRate);
    if (!n) return {};
    // One spare byte past the end, to catch a decoder that writes more than it promised.
    std::vector<std::uint8_t> out(*n + 1, 0xA5);
    EXPECT_TRUE(DecodeClipSamples(state, clip, clipRate, deviceRate, std::span(out).first(*n)));
    EXPECT_EQ(out.back(), 0xA5) << "wrote past the decoded length";
    out.pop_back();
    return out;
}

TEST(DecodeAdpcmCode, SingleCodesFromTheInitialState) {
    AdpcmState up;
    EXPECT_EQ(DecodeAdpcmCode(up, 0x8), 128);
    EXPECT_EQ(up.predictor, 514);
    EXPECT_EQ(up.stepIndex, 0);
    AdpcmState down;
    EXPECT_EQ(DecodeAdpcmCode(down, 0x7), 120);
    EXPECT_EQ(down.predictor, 482);
    EXPECT_EQ(down.stepIndex, 8);
}

TEST(DecodeAdpcmCode, DifferenceIsOneProductAndOneTruncation) {
    // Step 19, magnitude 7: 19 x 15 / 8 = 35, where adding separately truncated parts of the
    // step would give 2 + 4 + 9 + 19 = 34.
    AdpcmState state{512, 2};
    DecodeAdpcmCode(state, 0xF);
    EXPECT_EQ(state.predictor, 512 + 35);
}

TEST(DecodeClipSamples, AgreesWithDecodingOneCodeAtATime) {
    // Random bytes drive the step index over its whole range and the predictor into both clamps.
    std::vector<std::uint8_t> clip(20000);
    std::uint32_t x = 12345;
    for (auto& b : clip) b = static_cast<std::uint8_t>((x = x * 1103515245 + 12345) >> 16);
    for (std::size_t i = 5000; i < 6000; ++i) clip[i] = 0xFF;
    AdpcmState byCode;
    std::vector<std::uint8_t> expected;
    for (const std::uint8_t b : clip) {
        expected.push_back(DecodeAdpcmCode(byCode, b & 15));
        expected.push_back(DecodeAdpcmCode(byCode, b >> 4));
    }
    AdpcmState byClip;
    EXPECT_EQ(Decode(byClip, clip, 5200, 5200), expected);
    EXPECT_EQ(byClip.predictor, byCode.predictor);
    EXPECT_EQ(byClip.stepIndex, byCode.stepIndex);
}

TEST(DecodeClipSamples, EqualRatesWriteEverySample) {
    AdpcmState state;
    EXPECT_EQ(Decode(state, {0x80}, 7800, 7800), (std::vector<std::uint8_t>{127, 128}));
    EXPECT_EQ(state.predictor, 512);
}

TEST(DecodeClipSamples, RunsOfLargeCodesSaturateAndNeverWrap) {
    std::vector<std::uint8_t> up = {135, 151, 185};
    up.resize(16, 255);
    std::vector<std::uint8_t> down = {120, 104, 70};
    down.resize(16, 0);
    AdpcmState high;
    EXPECT_EQ(Decode(high, std::vector<std::uint8_t>(8, 0xFF), 3900, 3900), up);
    EXPECT_EQ(high.predictor, 1023);
    EXPECT_EQ(high.stepIndex, 48);
    AdpcmState low;
    EXPECT_EQ(Decode(low, std::vector<std::uint8_t>(8, 0x77), 3900, 3900), down);
    EXPECT_EQ(low.predictor, 0);
    EXPECT_EQ(low.stepIndex, 48);
}

TEST(DecodeClipSamples, ResampledClipsRampToEachSecondSampleAndHoldIt) {
    struct Case {
        std::vector<std::uint8_t> clip;
        std::uint32_t clipRate, deviceRate;
        std::vector<std::uint8_t> expected;
    };
    const Case cases[] = {
        {{0x88, 0xF8}, 3900, 7800, {128, 128, 129, 133, 133, 133}},
        {{0x88, 0xF8, 0x08}, 7800, 11025, {128, 128, 132, 132, 132, 137, 137, 137}},
    };
    for (const Case& c : cases) {
        AdpcmState state;
        EXPECT_EQ(Decode(state, c.clip, c.clipRate, c.deviceRate), c.expected) << c.deviceRate;
    }
}

TEST(DecodeClipSamples, StateRunsOnFromClipToClip) {
    AdpcmState state;
    Decode(state, std::vector<std::uint8_t>(8, 0xFF), 7800, 7800);
    // From predictor 1023 and step 1552 a single small negative code drops a long way.
    EXPECT_EQ(Decode(state, {0x00}, 7800, 7800), (std::vector<std::uint8_t>{(1023 - 194) / 4, (1023 - 194 - 176) / 4}));
    AdpcmState fresh;
    EXPECT_EQ(Decode(fresh, {0x00}, 7800, 7800), (std::vector<std::uint8_t>{127, 127}));
}

// A span of any other size than the decoded length, or rates the decoder cannot use, decode
// nothing: not a byte written, the state where it was.
TEST(DecodeClipSamples, RefusesAWrongSizeOrUnusableRatesAndLeavesEverythingAlone) {
    const std::vector<std::uint8_t> clip = {0x12, 0x88, 0xF7};
    struct Case {
        std::uint32_t clipRate, deviceRate;
        std::size_t outSize;
    };
    const Case cases[] = {
        {7800, 7800, 5}, {7800, 7800, 7}, {7800, 7800, 0},  // 6 decoded bytes
        {3900, 7800, 9}, {3900, 7800, 11},                  // 10 decoded bytes
        {7800, 3900, 6}, {0, 7800, 6}, {7800, 0, 6},
        {3900, 88200, 114},  // 114 would be the length, but above 44100 Hz the ramp overflows
    };
    for (const Case& c : cases) {
        AdpcmState state{700, 20};
        std::vector<std::uint8_t> out(c.outSize + 4, 0xA5);
        EXPECT_FALSE(DecodeClipSamples(state, clip, c.clipRate, c.deviceRate, std::span(out).first(c.outSize)))
            << c.clipRate << " " << c.deviceRate << " " << c.outSize;
        EXPECT_EQ(out, std::vector<std::uint8_t>(c.outSize + 4, 0xA5));
        EXPECT_EQ(state.predictor, 700);
        EXPECT_EQ(state.stepIndex, 20);
    }
    AdpcmState empty;
    EXPECT_FALSE(DecodeClipSamples(empty, {}, 7800, 7800, {}));
}

TEST(DecodedLength, EqualAndUnequalRates) {
    EXPECT_EQ(DecodedLength(20000, 7800, 7800), 40000u);
    EXPECT_EQ(DecodedLength(1000, 7800, 15600), 3998u);
    EXPECT_EQ(DecodedLength(2, 3900, 7800), 6u);
    EXPECT_EQ(DecodedLength(3, 7800, 11025), 8u);
    EXPECT_EQ(DecodedLength(1, 3900, 44100), 12u);  // ceil(44100 / 3900)
}

TEST(DecodedLength, RefusesWhatCannotBeDecoded) {
    EXPECT_FALSE(DecodedLength(0, 7800, 7800));
    EXPECT_FALSE(DecodedLength(10, 7800, 3900));  // never resampled downwards
    EXPECT_FALSE(DecodedLength(10, 0, 7800));
    EXPECT_FALSE(DecodedLength(10, 7800, 48000));  // above the highest device rate
    EXPECT_FALSE(DecodedLength(0xFFFFFFFFu, 7800, 7800));        // 2^33 bytes
    EXPECT_FALSE(DecodedLength(0x20000000u, 3900, 44100));       // 12 GB
    EXPECT_EQ(DecodedLength(0x7FFFFFFFu, 7800, 7800), 0xFFFFFFFEu);
}

// Every clip rate at every rate the device may give it: the decoder writes exactly the promised
// number of bytes (the helper checks the spare byte), which all lie on a ramp between samples.
TEST(DecodeClipSamples, WritesExactlyTheDecodedLengthAtEveryRatePair) {
    const std::uint32_t clipRates[] = {3900, 5200, 7800, 10400, 15600};
    const std::uint32_t deviceRates[] = {7800, 10400, 11025, 15600, 20800, 22050, 31200, 41600, 44100};
    std::vector<std::uint8_t> clip(257);
    for (std::size_t i = 0; i < clip.size(); ++i) clip[i] = static_cast<std::uint8_t>(i * 37);
    for (const auto clipRate : clipRates) {
        for (const auto deviceRate : deviceRates) {
            if (deviceRate < clipRate) continue;
            AdpcmState state;
            const auto out = Decode(state, clip, clipRate, deviceRate);
            EXPECT_EQ(out.size(), *DecodedLength(257, clipRate, deviceRate)) << clipRate << " " << deviceRate;
        }
    }
}

// The decoder as the algorithm reads, one code at a time through DecodeAdpcmCode: the reference
// for the clip decoder's tables and its clamp.
std::vector<std::uint8_t> ReferenceDecode(AdpcmState& state, const std::vector<std::uint8_t>& clip,
                                          std::int32_t clipRate, std::int32_t deviceRate) {
    std::vector<std::uint8_t> out;
    std::int32_t accumulator = 0;
    std::uint8_t previous = 128, held = 128;
    for (const std::uint8_t byte : clip) {
        const std::uint8_t s1 = DecodeAdpcmCode(state, byte & 15);
        const std::uint8_t s2 = DecodeAdpcmCode(state, byte >> 4);
        if (deviceRate == clipRate) {
            out.push_back(s1);
            out.push_back(s2);
            continue;
        }
        while (accumulator > 0) {
            held = static_cast<std::uint8_t>(((deviceRate - accumulator) * s2 + accumulator * previous) / deviceRate);
            out.push_back(held);
            accumulator -= clipRate;
        }
        accumulator += deviceRate;
        while (accumulator > 0) {
            out.push_back(held);
            accumulator -= clipRate;
        }
        accumulator += deviceRate;
        previous = s2;
    }
    return out;
}

// Every clip rate with every device rate that negotiation can give it.
std::vector<std::pair<std::uint32_t, std::uint32_t>> RatePairs() {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
    for (const std::uint32_t clipRate : {3900u, 5200u, 7800u, 10400u, 15600u}) {
        NegotiateDeviceRate(clipRate, [&](std::uint32_t rate) {
            if (std::find(pairs.begin(), pairs.end(), std::pair{clipRate, rate}) == pairs.end()) {
                pairs.emplace_back(clipRate, rate);
            }
            return false;
        });
    }
    return pairs;
}

// Clips that take the step index over its whole range: random codes (which climb to the top and
// saturate the predictor), small codes only (which sink to the bottom), and long runs of the
// largest codes up and down between stretches of random ones.
std::vector<std::vector<std::uint8_t>> TestClips(std::mt19937& random) {
    std::vector<std::vector<std::uint8_t>> clips(3, std::vector<std::uint8_t>(3001));
    for (auto& b : clips[0]) b = static_cast<std::uint8_t>(random());
    for (auto& b : clips[1]) b = static_cast<std::uint8_t>(random() & 0xBB);  // magnitudes 0 to 3
    for (std::size_t i = 0; i < clips[2].size(); ++i) {
        const std::size_t stretch = i / 250 % 4;
        clips[2][i] = stretch == 1 ? 0xFF : stretch == 3 ? 0x77 : static_cast<std::uint8_t>(random());
    }
    return clips;
}

TEST(DecodeClipSamples, AgreesWithTheReferenceFromAnyStateAtEveryRatePair) {
    std::mt19937 random(20261220);
    const auto clips = TestClips(random);
    const auto pairs = RatePairs();
    for (int start = 0; start < 6; ++start) {
        // The first state of a program run, the corners of the ranges, and random ones.
        const AdpcmState corners[] = {{512, 0}, {0, 48}, {1023, 0}};
        const AdpcmState from = start < 3 ? corners[start]
                                          : AdpcmState{static_cast<std::int32_t>(random() % 1024),
                                                       static_cast<std::int32_t>(random() % 49)};
        for (std::size_t c = 0; c < clips.size(); ++c) {
            for (const auto& [clipRate, deviceRate] : pairs) {
                AdpcmState reference = from;
                const auto expected = ReferenceDecode(reference, clips[c], static_cast<std::int32_t>(clipRate),
                                                      static_cast<std::int32_t>(deviceRate));
                AdpcmState state = from;
                const auto got = Decode(state, clips[c], clipRate, deviceRate);
                const std::string where = "clip " + std::to_string(c) + " at " + std::to_string(clipRate) + " -> " +
                                          std::to_string(deviceRate) + " from " + std::to_string(from.predictor) +
                                          "/" + std::to_string(from.stepIndex);
                ASSERT_EQ(got.size(), expected.size()) << where;
                const auto differs = std::mismatch(got.begin(), got.end(), expected.begin());
                ASSERT_TRUE(differs.first == got.end()) << where << ": first differs at byte "
                                                         << (differs.first - got.begin());
                EXPECT_EQ(state.predictor, reference.predictor) << where;
                EXPECT_EQ(state.stepIndex, reference.stepIndex) << where;
            }
        }
    }
}

// A clip decoded in pieces of any sizes, each going on from where the last one left the ramp,
// gives the bytes and the state of decoding it whole.
TEST(DecodeClipPiece, PiecesOfAnySizeJoinIntoTheWholeClip) {
    std::mt19937 random(7);
    const auto clip = TestClips(random)[0];
    for (const auto& [clipRate, deviceRate] : RatePairs()) {
        AdpcmState whole{300, 30};
        const auto expected = Decode(whole, clip, clipRate, deviceRate);
        AdpcmState state{300, 30};
        ResampleState resample;
        std::vector<std::uint8_t> got;
        for (std::size_t at = 0; at < clip.size();) {
            const std::size_t n = std::min<std::size_t>(clip.size() - at, 1 + random() % 700);
            const auto piece = std::span(clip).subspan(at, n);
            const auto length = DecodedPieceLength(static_cast<std::uint32_t>(n), resample, clipRate, deviceRate);
            ASSERT_TRUE(length) << clipRate << " -> " << deviceRate << " at " << at;
            std::vector<std::uint8_t> out(*length + 1, 0xA5);
            ASSERT_TRUE(DecodeClipPiece(state, resample, piece, clipRate, deviceRate, std::span(out).first(*length)));
            EXPECT_EQ(out.back(), 0xA5) << "wrote past the piece's length";
            got.insert(got.end(), out.begin(), out.end() - 1);
            at += n;
        }
        EXPECT_EQ(got, expected) << clipRate << " -> " << deviceRate;
        EXPECT_EQ(state.predictor, whole.predictor);
        EXPECT_EQ(state.stepIndex, whole.stepIndex);
    }
}

// A ramp or decoder state that no decoding can have left (a caller's fault) decodes nothing, as a
// wrong span does, rather than reading outside the tables or writing outside the range.
TEST(DecodeClipPiece, RefusesStatesOutsideTheirRangesAndLeavesEverythingAlone) {
    const std::vector<std::uint8_t> clip = {0x12, 0x88, 0xF7};
    struct Case {
        AdpcmState state;
        std::int32_t accumulator;
        std::uint32_t clipRate, deviceRate;
    };
    const Case cases[] = {
        {{-1, 0}, 0, 7800, 7800},    {{1024, 0}, 0, 7800, 7800}, {{512, -1}, 0, 7800, 7800},
        {{512, 49}, 0, 7800, 7800},  {{512, 0}, 11026, 7800, 11025}, {{512, 0}, -7800, 7800, 11025},
    };
    for (const Case& c : cases) {
        AdpcmState state = c.state;
        ResampleState resample{c.accumulator, 10, 20};
        const std::uint32_t n = *DecodedLength(3, c.clipRate, c.deviceRate);  // right for a new ramp
        std::vector<std::uint8_t> out(n, 0xA5);
        EXPECT_FALSE(DecodeClipPiece(state, resample, clip, c.clipRate, c.deviceRate, out))
            << c.state.predictor << " " << c.state.stepIndex << " " << c.accumulator;
        EXPECT_EQ(out, std::vector<std::uint8_t>(n, 0xA5));
        EXPECT_EQ(state.predictor, c.state.predictor);
        EXPECT_EQ(state.stepIndex, c.state.stepIndex);
        EXPECT_EQ(resample.accumulator, c.accumulator);
    }
    // At equal rates there is no ramp, so its accumulator is not looked at.
    AdpcmState state;
    ResampleState unused{-100000, 0, 0};
    std::vector<std::uint8_t> out(6);
    EXPECT_TRUE(DecodeClipPiece(state, unused, clip, 7800, 7800, out));
}

TEST(EncodeAdpcm, ASineComesBackClose) {
    for (const double hz : {220.0, 440.0}) {
        const std::uint32_t rate = 7800;
        std::vector<std::uint8_t> pcm(rate / 2);
        for (std::size_t i = 0; i < pcm.size(); ++i) {
            pcm[i] = static_cast<std::uint8_t>(128 + 90 * std::sin(2 * std::numbers::pi * hz * i / rate));
        }
        AdpcmState encoder;
        const auto clip = EncodeAdpcm(encoder, pcm);
        ASSERT_EQ(clip.size(), pcm.size() / 2);
        AdpcmState decoder;
        const auto back = Decode(decoder, clip, rate, rate);
        ASSERT_EQ(back.size(), pcm.size());
        EXPECT_EQ(decoder.predictor, encoder.predictor);  // the encoder ran the same decoder
        double squares = 0;
        int worst = 0;
        // The first few samples are the step size catching up from its smallest value.
        for (std::size_t i = 20; i < pcm.size(); ++i) {
            const int e = back[i] - pcm[i];
            squares += e * e;
            worst = std::max(worst, std::abs(e));
        }
        const double rms = std::sqrt(squares / (pcm.size() - 20));
        EXPECT_LT(rms, 4.0) << hz;
        EXPECT_LT(worst, 16) << hz;
    }
}

TEST(EncodeAdpcm, OddCountsRepeatTheLastSample) {
    AdpcmState state;
    const std::vector<std::uint8_t> pcm = {128, 128, 140};
    const auto clip = EncodeAdpcm(state, pcm);
    ASSERT_EQ(clip.size(), 2u);
    AdpcmState decoder;
    const auto back = Decode(decoder, clip, 7800, 7800);
    ASSERT_EQ(back.size(), 4u);
    EXPECT_LE(std::abs(back[3] - 140), std::abs(back[2] - 140));  // still heading for 140
}

}  // namespace
}  // namespace floxa
