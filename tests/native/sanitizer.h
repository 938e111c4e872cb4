// Whether this test program runs under AddressSanitizer, whose shadow memory takes more address
// space than the tests that set a memory limit leave.
#pragma once

namespace floxa::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
inline constexpr bool kUnderAddressSanitizer = __has_feature(address_sanitizer);
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif

}  // namespace floxa::test
