// pack's sound clips: each sound file read, resampled and encoded a piece at a time.
#include <string>
#include <vector>

#include "anim/animencoder.h"
#include "sound/adpcm.h"
#include "tools/authoring/packsound.h"
#include "tools/flxtool/command.h"
#include "tools/flxtool/pack.h"
#include "tools/io/progress.h"

namespace floxa::tool {

// The clips, encoded with one decoder state running from start to loop to end, as the programs
// decode them.
Outcome EncodeSounds(const PackOptions& options, AnimationSource& source, std::vector<std::string>& notes) {
    ClipSource* clips[3] = {&source.startClip, &source.loopClip, &source.endClip};
    AdpcmState state;
    for (int c = 0; c < 3; ++c) {
        const std::string& path = options.sounds[c];
        if (path.empty()) continue;
        if (options.sounds[0].empty()) {
            return Failure{kSoundOptions[c], "the programs play no clip of a file without a start clip; "
                                          "give --start-sound too"};
        }
        std::string error;
        ClipSamples clip;
        // In pieces of an even count, so that the codes are those of one run, with a progress
        // line between them: a long sound takes seconds, and is never held whole.
        constexpr std::size_t kPiece = std::size_t{1} << 20;
        std::vector<std::uint8_t> piece;
        std::uint64_t count = 0;
        Progress progress(std::string("encoding the ") + kClipNames[c] + " sound", 1000);
        const auto encode = [&](std::size_t n) {
            const auto codes = EncodeAdpcm(state, std::span<const std::uint8_t>(piece).first(n));
            clips[c]->adpcm.insert(clips[c]->adpcm.end(), codes.begin(), codes.end());
            piece.erase(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(n));
        };
        const auto take = [&](std::span<const std::uint8_t> samples, double done) {
            piece.insert(piece.end(), samples.begin(), samples.end());
            count += samples.size();
            if (piece.size() >= kPiece) encode(piece.size() & ~std::size_t{1});
            progress.Show(static_cast<std::size_t>(done * 1000));
        };
        try {
            if (!DecodeSoundFile(path, clip, take, error)) return Failure{path, error};
            encode(piece.size());
        } catch (const std::bad_alloc&) {
            return Failure{path, "its samples do not fit in memory"};
        }
        clips[c]->rateCode = clip.rateCode;
        notes.push_back(std::string(kClipNames[c]) + ": " + std::to_string(clip.fileRate) + " Hz, " +
                        std::to_string(clip.fileChannels) + " channel" + (clip.fileChannels == 1 ? "" : "s") + " -> " +
                        std::to_string(clip.rate) + " Hz mono (rateCode " + std::to_string(clip.rateCode) + "), " +
                        std::to_string(count) + " samples");
    }
    return std::nullopt;
}

}  // namespace floxa::tool
