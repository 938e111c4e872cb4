// Big-endian reads and writes, one byte at a time: header fields sit at unaligned offsets.
#pragma once

#include <cstddef>
#include <cstdint>

namespace floxa {

inline std::uint16_t Be16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

inline std::uint32_t Be32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// The inverses of the reads: `value` over the bytes at `p`.
inline void PutBe16(std::uint8_t* p, std::uint16_t value) {
    p[0] = static_cast<std::uint8_t>(value >> 8);
    p[1] = static_cast<std::uint8_t>(value);
}

inline void PutBe32(std::uint8_t* p, std::uint32_t value) {
    PutBe16(p, static_cast<std::uint16_t>(value >> 16));
    PutBe16(p + 2, static_cast<std::uint16_t>(value));
}

// True when `length` bytes at `offset` lie inside a file of `size` bytes; never overflows.
inline bool BlockFits(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
    return offset <= size && length <= size - offset;
}

}  // namespace floxa
