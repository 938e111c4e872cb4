// The commands of flxtool, each given the whole file and its name as the user wrote it.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "anim/animfile.h"
#include "anim/frames.h"
#include "tools/indexedpng.h"

namespace floxa::tool {

inline constexpr int kOk = 0;
inline constexpr int kFailed = 1;
inline constexpr int kUsage = 2;

// Prints "flxtool: NAME: REASON" on stderr and gives kFailed, for the one-line errors.
int Fail(const std::string& name, const std::string& reason);

// Makes the elements it is asked to make without a value, so that a buffer which a read fills
// whole is not zero-filled first (about a tenth of flxtool sound's time on a 50 MB clip).
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
    UninitialisedAllocator() = default;
    template <class U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using FileBytes = std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>>;

// The whole of a regular file; false with the reason, worded for the one-line error, for anything
// else (a directory, a FIFO, a device), a file that cannot be opened or read, or one too large for
// memory.
bool ReadWholeFile(const std::string& path, FileBytes& bytes, std::string& error);

// Resizes `bytes`, zero-filling; false, leaving it as it was, when that many bytes cannot be had.
// Every size that comes from a file or the system goes through here rather than to the allocator.
bool TryResize(std::vector<std::uint8_t>& bytes, std::uint64_t size);

// The first problem that makes the programs refuse the file, worded for the one-line error.
std::string RefusalReason(std::span<const std::uint8_t> file);

// The usage on stderr; gives kUsage.
int Usage();

// A decimal number from 0 to `max`; false for anything else.
bool ParseNumber(std::string_view text, std::uint32_t max, std::uint32_t& value);

// The store exactly as the programs build it, or an error already reported. Nothing is allocated
// for frames that do not decode.
bool BuildStore(const std::string& name, std::span<const std::uint8_t> file, AnimationHeader& header,
                FrameGeometry& geometry, std::vector<std::uint8_t>& store);

// Frame n of the store as width x height indices, top row first.
std::vector<std::uint8_t> FramePixels(std::span<const std::uint8_t> store, const AnimationHeader& header,
                                      const FrameGeometry& geometry, std::uint32_t n);

// The colour of each index as the programs show it: 16 entries, or 256 (those above 15 black) for
// a store that holds indices above 15.
std::vector<Rgb> PictureColours(const AnimationHeader& header, std::span<const std::uint8_t> file,
                                std::span<const std::uint8_t> store);

// The 44-byte RIFF header of 8-bit unsigned mono PCM. A chunk of odd length is followed by one pad
// byte, which the RIFF size counts and the writer adds after the samples: readers that walk the
// chunks find the next one at an even offset. So `bytes` is at most UINT32_MAX - 37.
std::vector<std::uint8_t> WavHeader(std::uint32_t rate, std::uint32_t bytes);

int Info(const std::string& name, std::span<const std::uint8_t> file);
int Check(const std::string& name, std::span<const std::uint8_t> file);
int FramesRaw(const std::string& name, std::span<const std::uint8_t> file, const std::string& out);
int FramesPng(const std::string& name, std::span<const std::uint8_t> file, const std::string& dir,
              std::uint32_t scale);

struct SoundOptions {
    std::string out;
    std::set<std::uint32_t> acceptedRates;  // empty: a device that accepts every rate
    bool raw = false;
};
int Sound(const std::string& name, std::span<const std::uint8_t> file, const SoundOptions& options);
// flxtool sheet FILE OUT.png [--scale N], its command line read by itself.
int SheetCommand(int argc, char** argv);

#if FLXTOOL_MAKER
// pack and export stand on Debian's image, sound and GIF libraries and on the ffmpeg program,
// none of which the Windows build has.
struct PackOptions {
    std::string out;
    std::vector<std::string> frames;
    std::vector<std::uint32_t> sequence;  // entries name pictures in the order given; empty: each once
    std::uint32_t loopStart = 0;
    std::uint32_t wait = 10;
    std::string sounds[3];  // start, loop, end; empty: no such clip
    std::uint32_t format = 0;  // 4 or 8; 0: 4-bit when the frames fit it
    bool dither = false;
};
bool ParsePackOptions(int argc, char** argv, PackOptions& options);
int Pack(const PackOptions& options);

struct ExportOptions {
    std::string gif, video, html;
    std::uint32_t scale = 1;
    std::uint32_t seconds = 10;  // of the loop clip, and of the loop part where a GIF needs it
};
bool ParseExportOptions(int argc, char** argv, ExportOptions& options);
int Export(const std::string& name, std::span<const std::uint8_t> file, const ExportOptions& options);
#endif

}  // namespace floxa::tool
