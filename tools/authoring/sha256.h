// SHA-256 of a byte span, for the hashes by which a page's policy names the script and style it
// holds. Platform-free.
//
// Limits: any number of bytes up to 2^61; the digest is the 32 bytes of FIPS 180-4.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace floxa::tool {

std::array<std::uint8_t, 32> Sha256(std::span<const std::uint8_t> bytes);

}  // namespace floxa::tool
