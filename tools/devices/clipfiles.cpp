#include "tools/devices/clipfiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#if !FLXTOOL_ONE_THREAD
#include <future>
#endif
#include <system_error>
#include <utility>

#include "tools/io/outputfile.h"
#include "tools/io/wavfile.h"

#if defined(_WIN32)
#define fdopen _fdopen
#endif

namespace floxa::tool {

namespace {

// Samples decoded at a time: a piece of the clip never decodes to more, whatever the rates.
constexpr std::uint32_t kPieceSamples = 1 << 20;

// Clip bytes to a piece: each byte decodes to at most 2 x ceil(deviceRate / clipRate) samples, and
// a piece to at most one more than its bytes' share.
std::uint32_t PieceBytes(std::uint32_t clipRate, std::uint32_t deviceRate) {
    return kPieceSamples / (2 * ((deviceRate + clipRate - 1) / clipRate) + 2);
}

std::string WriteError(int cause) { return "cannot be written: " + std::string(std::strerror(cause)); }

}  // namespace

ClipFileDevice::ClipFileDevice(std::set<std::uint32_t> acceptedRates, std::array<std::string, 3> paths, bool wav)
    : SilentDevice(std::move(acceptedRates)), paths_(std::move(paths)), wav_(wav) {}

bool ClipFileDevice::DecodeClip(Clip clip, std::span<const std::uint8_t> data, std::uint32_t clipRate,
                                std::uint32_t deviceRate, std::uint32_t& length) {
    const auto decoded = DecodedLength(static_cast<std::uint32_t>(data.size()), clipRate, deviceRate);
    if (!decoded || data.size() > UINT32_MAX) return false;
    for (auto& buffer : pieces_) {
        if (!buffer) buffer.reset(new std::uint8_t[kPieceSamples]);
    }

    // A clip too long for a WAV file is still decoded, for the clips after it; nothing is written.
    std::FILE* file = nullptr;
    if (wav_ && *decoded > UINT32_MAX - 37) {
        error_[clip] = "too long for a WAV file; try --raw";
    } else {
        outputs_[clip] = std::make_unique<OutputFile>(paths_[clip]);
        if (outputs_[clip]->Open(error_[clip])) {
            file = fdopen(outputs_[clip]->Descriptor(), "wb");
            if (file == nullptr) error_[clip] = WriteError(errno);
            else outputs_[clip]->ReleaseDescriptor();  // fclose closes it
        }
    }
    auto note = [&](int cause) {
        if (cause != 0 && error_[clip].empty()) error_[clip] = WriteError(cause);
    };
    auto write = [file](const std::uint8_t* bytes, std::size_t n) {
        return std::fwrite(bytes, 1, n, file) == n ? 0 : errno != 0 ? errno : EIO;
    };
    if (wav_ && file != nullptr) {
        const auto head = WavHeader(deviceRate, *decoded);
        note(write(head.data(), head.size()));
    }

    // Each piece is written on a thread of its own while the next one decodes: the system's copy
    // into the file takes about as long as the decoding, and so overlaps it. Two buffers take turns.
#if FLXTOOL_ONE_THREAD
    auto finishWriting = [] {};
#else
    std::future<int> writing;
    auto finishWriting = [&] {
        if (writing.valid()) note(writing.get());
    };
#endif
    ResampleState resample;
    const std::uint32_t pieceBytes = PieceBytes(clipRate, deviceRate);
    int turn = 0;
    for (std::size_t at = 0; at < data.size(); at += pieceBytes, turn ^= 1) {
        const auto piece = data.subspan(at, std::min<std::size_t>(pieceBytes, data.size() - at));
        const auto n = DecodedPieceLength(static_cast<std::uint32_t>(piece.size()), resample, clipRate, deviceRate);
        std::uint8_t* buffer = pieces_[turn].get();
        if (!n || *n > kPieceSamples || !DecodeClipPiece(state_, resample, piece, clipRate, deviceRate, {buffer, *n})) {
            error_[clip] = "cannot be decoded";  // never: the pieces are sized by the decoder's own rules
            break;
        }
        finishWriting();  // the piece before, whose buffer the next piece decodes into
        if (file == nullptr || !error_[clip].empty()) continue;
#if FLXTOOL_ONE_THREAD
        note(write(buffer, *n));
#else
        try {
            writing = std::async(std::launch::async, write, buffer, std::size_t{*n});
        } catch (const std::system_error&) {
            note(write(buffer, *n));  // no thread to be had: written here
        }
#endif
    }
    finishWriting();
    if (wav_ && file != nullptr && error_[clip].empty() && *decoded % 2 != 0) {
        const std::uint8_t pad = 0;
        note(write(&pad, 1));
    }
    if (file != nullptr && std::fclose(file) != 0) note(errno != 0 ? errno : EIO);
    length = *decoded;
    pcmLength[clip] = *decoded;
    return true;
}

bool ClipFileDevice::Commit(Clip clip, std::string& error) {
    if (!error_[clip].empty()) {
        error = error_[clip];
        return false;
    }
    if (!outputs_[clip]) return error = "cannot be written", false;
    return outputs_[clip]->Commit(error);
}

}  // namespace floxa::tool
