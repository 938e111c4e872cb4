// A file with one long clip for timing whole decodes: OUT.flx with a start clip of the given number
// of ADPCM bytes at 7800 Hz, and the same bytes for other decoders: alone as OUT.vox (sox), and in
// a WAV file of Dialogic's ADPCM format tag as OUT.wav (ffmpeg). Their codec differs from ours in
// the sign and the nibble order only, so they do the same work on the same bytes. The clip is a
// recording (8-bit unsigned mono PCM at 7800 Hz, repeated end to end as often as it takes) through
// our own encoder, so that every decoder meets the step sizes of real sound, not those of random
// codes, whose step index climbs to the top and stays there.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "sound/adpcm.h"
#include "tests/support/fixtures.h"

namespace {

void Put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::vector<std::uint8_t> DialogicWav(const std::vector<std::uint8_t>& adpcm, std::uint32_t rate) {
    std::vector<std::uint8_t> wav{'R', 'I', 'F', 'F'};
    Put(wav, static_cast<std::uint32_t>(4 + 8 + 18 + 8 + adpcm.size()), 4);
    for (const char c : std::string("WAVEfmt ")) wav.push_back(static_cast<std::uint8_t>(c));
    Put(wav, 18, 4);
    Put(wav, 0x0010, 2);  // WAVE_FORMAT_OKI_ADPCM
    Put(wav, 1, 2);
    Put(wav, rate, 4);
    Put(wav, rate / 2, 4);  // bytes a second: two codes a byte
    Put(wav, 1, 2);
    Put(wav, 4, 2);
    Put(wav, 0, 2);
    for (const char c : std::string("data")) wav.push_back(static_cast<std::uint8_t>(c));
    Put(wav, static_cast<std::uint32_t>(adpcm.size()), 4);
    wav.insert(wav.end(), adpcm.begin(), adpcm.end());
    return wav;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace floxa;
    if (argc != 4) {
        std::fputs("usage: makelongclip OUT BYTES RECORDING.u8\n", stderr);
        return 2;
    }
    std::ifstream in(argv[3], std::ios::binary);
    const std::vector<std::uint8_t> recording{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (recording.empty()) {
        std::fprintf(stderr, "makelongclip: %s holds no samples\n", argv[3]);
        return 1;
    }
    std::vector<std::uint8_t> samples(2 * std::strtoul(argv[2], nullptr, 10));
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = recording[i % recording.size()];
    AnimationSource s = test::PatternAnimation(0, 8, 8, 2);
    AdpcmState state;
    s.startClip = {EncodeAdpcm(state, samples), 2};
    const std::string out = argv[1];
    return WriteFileBytes(out + ".flx", EncodeAnimation(s)) && WriteFileBytes(out + ".vox", s.startClip.adpcm) &&
                   WriteFileBytes(out + ".wav", DialogicWav(s.startClip.adpcm, 7800))
               ? 0
               : 1;
}
