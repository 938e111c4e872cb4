// A program's one open animation file, mapped read-only as a whole.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace floxa {

struct MappedFile {
    HANDLE file = INVALID_HANDLE_VALUE;
    HANDLE mapping = nullptr;
    const std::uint8_t* view = nullptr;
    // The view's length. Everything that reads the file is bounded by it, so a header that names
    // blocks beyond the end cannot make anyone read past the mapping.
    std::uint32_t size = 0;
};

// Opens and maps `path` into `mapped`, which must be closed. Returns the view, or nothing when a
// step fails; the handles that earlier steps got stay in `mapped` until it is closed. The wide form
// opens a name in any script; the ANSI one is for names kept as ANSI text (the saver's settings).
const std::uint8_t* OpenAnimationFile(MappedFile& mapped, const wchar_t* path);
const std::uint8_t* OpenAnimationFile(MappedFile& mapped, const char* path);

// Releases view, mapping and file handle, each only if held, so a second call does nothing.
void CloseAnimationFile(MappedFile& mapped);

inline std::span<const std::uint8_t> FileBytes(const MappedFile& mapped) {
    return mapped.view ? std::span<const std::uint8_t>(mapped.view, mapped.size)
                       : std::span<const std::uint8_t>{};
}

// The bytes for a window's creation to read: a copy of the view taken in one guarded read, so that
// a file cut short since it was mapped (nothing stops that on a network share), whose view faults
// where the file has gone, gives nothing instead of a fault halfway through the creation. Without
// the memory for a copy, the view itself, as before. `copy` holds the bytes while they are read.
std::optional<std::span<const std::uint8_t>> GuardedFileBytes(const MappedFile& mapped,
                                                              std::vector<std::uint8_t>& copy);

}  // namespace floxa
