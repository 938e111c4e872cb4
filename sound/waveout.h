// Choosing the rate to open the wave-out device with. Platform-free: the device is asked through
// `accepts`, so the choice can be tested against any device.
//
// Limits: requested rates of 1 to 44100 Hz (clip rates are 3900 to 15600); the device is asked
// only for rates from the request up to 44100 Hz. Rate 0, or a device that accepts none of them,
// gives 0.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace floxa {

inline constexpr std::uint32_t kHighestDeviceRate = 44100;

// The requested rate first, then its doubles up to 44100 Hz, then 11025, 22050 or 44100 (the
// first of them not below the rate) and their doubles. Never a rate below the requested one, so
// decoding only ever resamples upwards. 0 when the device accepts none of them.
template <class Accepts>
std::uint32_t NegotiateDeviceRate(std::uint32_t rate, Accepts&& accepts) {
    if (rate == 0) return 0;  // doubling would never leave 0
    const std::uint32_t fallback = rate <= 11025 ? 11025 : rate <= 22050 ? 22050 : 44100;
    for (const std::uint32_t base : {rate, fallback}) {
        std::uint32_t r = base;
        do {
            if (accepts(r)) return r;
            r *= 2;
        } while (r <= kHighestDeviceRate);
    }
    return 0;
}

}  // namespace floxa
