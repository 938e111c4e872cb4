// Reading the named file whole, and buffers whose sizes come from files or the system: a size
// that cannot be had is an error to report, never an exception. The one reader of every program
// and command that takes a file by name (flxtool's commands, flxtool play, floxa-troupe), so that
// each refuses what the others refuse in the same words. Platform-free.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace floxa {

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

}  // namespace floxa
