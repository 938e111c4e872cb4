// PNG files made byte by byte, for tests and fuzz seeds that need what no image writer makes: a
// header claiming more pixels than the data hold, or pictures too large to hold in memory, whose
// rows are deflated as they are made. Linux-only (zlib).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace floxa::test {

struct PngShape {
    std::uint32_t width = 1, height = 1;
    std::uint8_t depth = 8, colourType = 3;  // 3: colour-mapped
    std::vector<std::uint8_t> palette;       // red, green, blue of each entry, for type 3
};

// The PNG whose IDAT is `idat` as given (after a zlib header of nothing else), whatever the shape
// claims.
std::vector<std::uint8_t> PngWithData(const PngShape& shape, std::span<const std::uint8_t> idat);

// A PNG whose row y (its bytes without the filter byte) `row` fills, deflated one row at a time.
std::vector<std::uint8_t> PngOfRows(const PngShape& shape,
                                    const std::function<void(std::uint32_t y, std::span<std::uint8_t> row)>& row);

// A PNG's bytes written to `path`; false when it could not be written.
bool WritePng(const std::string& path, const std::vector<std::uint8_t>& png);

}  // namespace floxa::test
