// Big-endian reads from a byte span, one byte at a time: header fields sit at unaligned offsets.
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

// True when `length` bytes at `offset` lie inside a file of `size` bytes; never overflows.
inline bool BlockFits(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
    return offset <= size && length <= size - offset;
}

}  // namespace floxa
