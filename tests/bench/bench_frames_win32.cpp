// Frame decoding in the 32-bit Windows build, beside msvcrt's memcpy of a store of the same size in
// the same process: 256 frames of 256 x 256, as bench_frames measures natively. Run under Wine:
//   bench_frames_win32.exe [rounds]
#include <cstdio>
#include <string>

#include "anim/framerows.h"
#include "anim/frames.h"
#include "tests/bench/benchclock_win32.h"
#include "tests/support/fixtures.h"

using namespace floxa;

namespace {

struct Decoding {
    std::vector<std::uint8_t> file;
    AnimationHeader header;
    FrameGeometry geometry;
};

Decoding Prepare(std::uint16_t format) {
    Decoding d;
    d.file = EncodeAnimation(test::PatternAnimation(format, 256, 256, 256));
    d.header = *ParseAnimationHeader(d.file);
    d.geometry = MeasureFrames(d.header, d.file);
    return d;
}

}  // namespace

int main(int argc, char** argv) {
    const bench::MemcpyFn copy = bench::MsvcrtMemcpy();
    if (copy == nullptr) {
        std::printf("msvcrt.dll has no memcpy\n");
        return 1;
    }
    const Decoding formats[2] = {Prepare(0), Prepare(1)};
    const std::size_t size = formats[0].geometry.storeSize;
    std::vector<std::uint8_t> from(size, 7), store(size);

    std::vector<bench::Case> cases;
    cases.push_back({"memcpy (msvcrt) of the store", size, [&] {
                         copy(store.data(), from.data(), size);
                         return true;
                     }});
    for (std::uint16_t format = 0; format < 2; ++format) {
        const Decoding& d = formats[format];
        const std::string name = format == 0 ? "decode 8-bit frames" : "decode 4-bit frames";
        cases.push_back({name, size, [&d, &store] { return DecodeFrameData(d.header, d.file, d.geometry, store); }});
    }
    // The path that processors without SSE2 take, forced, for what they would see.
    for (std::uint16_t format = 0; format < 2; ++format) {
        const Decoding& d = formats[format];
        const std::string name = format == 0 ? "decode 8-bit frames, plain path" : "decode 4-bit frames, plain path";
        cases.push_back({name, size, [&d, &store] {
                             return DecodeFrameDataOn(RowPath::Plain, d.header, d.file, d.geometry, store);
                         }});
    }
    if (!bench::RunAlternated(cases, bench::Rounds(argc, argv))) return 1;
    std::printf("frame store of 256 frames of 256 x 256 (%zu bytes), median of %zu rounds\n", size,
                cases[0].seconds.size());
    bench::Report(cases, cases[0]);
    return 0;
}
