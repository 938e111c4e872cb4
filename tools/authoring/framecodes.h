// What pack's frame collector and its digests share: a colour as the file holds it, digests, and
// frames held as codes of 4, 8 or 16 bits a pixel. Internal to tools/authoring.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "tools/io/indexedpng.h"

namespace floxa::tool {

// The colour a pixel has in the file: each component at the nearest of its 32 levels, so that
// the programs' colours (c x 8 + 3) and the full range exports write ((c << 3) | (c >> 2)) both
// come back to c, and no colour is more than 4 levels off.
inline std::uint16_t WordOf(const Rgb& c) {
    const auto level = [](std::uint8_t v) { return static_cast<std::uint16_t>((v * 31 + 127) / 255); };
    return static_cast<std::uint16_t>(level(c.green) << 11 | level(c.red) << 6 | level(c.blue) << 1);
}

// Folds 64 bits at a time into a digest: pictures that differ are told apart but for a chance too
// small to matter, and a chance meeting only makes the count lower, never refusing a store that
// would fit. A byte at a time would take seconds over the largest pictures.
struct Digest {
    std::uint64_t h = 0x9E3779B97F4A7C15u;
    void Fold(std::uint64_t v) {
        h = (h ^ v) * 0xFF51AFD7ED558CCDu;
        h ^= h >> 29;
    }
};

inline std::uint64_t DigestOf(const std::vector<std::uint8_t>& bytes) {
    Digest d;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t v = 0;
        std::memcpy(&v, &bytes[i], 8);
        d.Fold(v);
    }
    std::uint64_t v = 0;
    std::memcpy(&v, bytes.data() + i, bytes.size() - i);
    d.Fold(v);
    return d.h;
}

// Codes of `bits` (4, 8 or 16) each, pixel after pixel: a nibble's pixel the lower first.
inline std::size_t CodeBytes(std::size_t count, unsigned bits) { return (count * bits + 7) / 8; }
inline std::uint32_t GetCode(const std::uint8_t* f, std::size_t i, unsigned bits) {
    if (bits == 4) return f[i / 2] >> (4 * (i & 1)) & 15;
    if (bits == 8) return f[i];
    return f[2 * i] | std::uint32_t{f[2 * i + 1]} << 8;
}
// Into zero-filled codes.
inline void PutCode(std::uint8_t* f, std::size_t i, unsigned bits, std::uint32_t code) {
    if (bits == 4) {
        f[i / 2] = static_cast<std::uint8_t>(f[i / 2] | code << (4 * (i & 1)));
    } else if (bits == 8) {
        f[i] = static_cast<std::uint8_t>(code);
    } else {
        f[2 * i] = static_cast<std::uint8_t>(code), f[2 * i + 1] = static_cast<std::uint8_t>(code >> 8);
    }
}
inline std::vector<std::uint8_t> Recode(const std::vector<std::uint8_t>& from, std::size_t count, unsigned fromBits, unsigned bits) {
    std::vector<std::uint8_t> to(CodeBytes(count, bits));
    for (std::size_t i = 0; i < count; ++i) PutCode(to.data(), i, bits, GetCode(from.data(), i, fromBits));
    return to;
}

}  // namespace floxa::tool
