// 4-bit ADPCM clips to 8-bit unsigned PCM at the device's rate, and the encoder that makes clips.
// Platform-free. One AdpcmState runs through a whole program run: every clip starts where the one
// decoded before it ended.
//
// Limits: a clip rate above 0 and a device rate from it up to 44100 Hz (never downwards); at
// most 2^32 - 1 decoded bytes, so clips of up to 2^31 - 1 bytes at equal rates. Output goes only
// into a span of exactly the decoded length; any other span, rates outside these or a state
// outside its ranges decode nothing and leave the state as it was. Every code decodes: the
// predictor saturates at 0 and 1023, the step index at 0 and 48. The encoder takes any number of
// samples.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace floxa {

struct AdpcmState {
    std::int32_t predictor = 512;  // 0 to 1023; the sample is predictor / 4
    std::int32_t stepIndex = 0;    // 0 to 48
};

// Bit 3 set adds the difference, clear subtracts it; bits 0-2 are the magnitude.
std::uint8_t DecodeAdpcmCode(AdpcmState& state, std::uint8_t code);

// Bytes that a clip of `length` ADPCM bytes decodes to: 2 x length at equal rates, else
// ceil((2 x length - 1) x deviceRate / clipRate). Nothing when the rates cannot be used (0, a
// device rate below the clip rate or above 44100 Hz) or the result does not fit in 32 bits.
std::optional<std::uint32_t> DecodedLength(std::uint32_t length, std::uint32_t clipRate,
                                           std::uint32_t deviceRate);

// Decodes `clip` into `pcm` and gives true when `pcm` holds exactly DecodedLength(...) bytes;
// otherwise false, having written nothing and left `state` alone, as also for a state outside its
// ranges. At unequal rates each byte's second sample is reached by a linear ramp from the previous
// byte's and then held; the first bytes, before any ramp value exists, hold the middle level 128.
bool DecodeClipSamples(AdpcmState& state, std::span<const std::uint8_t> clip, std::uint32_t clipRate,
                       std::uint32_t deviceRate, std::span<std::uint8_t> pcm);

// Where the ramp stands between two bytes of a clip, so that a clip can be decoded a piece at a
// time into output that is passed on as it comes (flxtool writes clips larger than it would hold).
// A new one stands before a clip's first byte.
struct ResampleState {
    std::int32_t accumulator = 0;  // above -clipRate, at most deviceRate
    std::uint8_t previous = 128;
    std::uint8_t held = 128;
};

// Bytes that the next `length` bytes of a clip decode to from `resample`; from a new ResampleState
// the same as DecodedLength. Nothing also for an accumulator outside its range.
std::optional<std::uint32_t> DecodedPieceLength(std::uint32_t length, const ResampleState& resample,
                                                std::uint32_t clipRate, std::uint32_t deviceRate);

// Decodes the next piece of a clip, going on from `state` and `resample`: decoding a clip piece by
// piece gives the bytes that DecodeClipSamples gives for it whole. `pcm` must hold exactly
// DecodedPieceLength(...) bytes; otherwise false, with nothing written and both states left alone.
bool DecodeClipPiece(AdpcmState& state, ResampleState& resample, std::span<const std::uint8_t> piece,
                     std::uint32_t clipRate, std::uint32_t deviceRate, std::span<std::uint8_t> pcm);

// Encodes 8-bit unsigned samples, two to a byte, the earlier in the low nibble. Runs the decoder
// from `state` and picks for each sample the code whose decoded value comes nearest, so decoding
// the result from the same starting state gives back the nearest samples the codec can reach.
// An odd sample count repeats the last sample.
std::vector<std::uint8_t> EncodeAdpcm(AdpcmState& state, std::span<const std::uint8_t> samples);

}  // namespace floxa
