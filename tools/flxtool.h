// The commands of flxtool, each given the whole file and its name as the user wrote it.
#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace floxa::tool {

inline constexpr int kOk = 0;
inline constexpr int kFailed = 1;
inline constexpr int kUsage = 2;

// Prints "flxtool: NAME: REASON" on stderr and gives kFailed, for the one-line errors.
int Fail(const std::string& name, const std::string& reason);

// The whole of a regular file; false with the reason, worded for the one-line error, for anything
// else (a directory, a FIFO, a device), a file that cannot be opened or read, or one too large for
// memory.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error);

// Resizes `bytes`, zero-filling; false, leaving it as it was, when that many bytes cannot be had.
// Every size that comes from a file or the system goes through here rather than to the allocator.
bool TryResize(std::vector<std::uint8_t>& bytes, std::uint64_t size);

// The first problem that makes the programs refuse the file, worded for the one-line error.
std::string RefusalReason(std::span<const std::uint8_t> file);

int Info(const std::string& name, std::span<const std::uint8_t> file);
int Check(const std::string& name, std::span<const std::uint8_t> file);
int FramesRaw(const std::string& name, std::span<const std::uint8_t> file, const std::string& out);
int FramesPng(const std::string& name, std::span<const std::uint8_t> file, const std::string& dir);

struct SoundOptions {
    std::string out;
    std::set<std::uint32_t> acceptedRates;  // empty: a device that accepts every rate
    bool raw = false;
};
int Sound(const std::string& name, std::span<const std::uint8_t> file, const SoundOptions& options);

}  // namespace floxa::tool
