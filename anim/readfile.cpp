#include "anim/readfile.h"

#include <fcntl.h>
#if !defined(_WIN32)
#include <sys/mman.h>
#endif
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace floxa {

namespace {

#if defined(_WIN32)
using FileStatus = struct _stat64;
int OpenForReading(const char* path) { return _open(path, _O_RDONLY | _O_BINARY); }
int StatusOf(int fd, FileStatus& status) { return _fstat64(fd, &status); }
// The C runtime's stat finds no "dir/" or "dir\\", only "dir".
int StatusOf(const char* path, FileStatus& status) {
    std::string name = path;
    while (name.size() > 1 && (name.back() == '/' || name.back() == '\\') && name[name.size() - 2] != ':') {
        name.pop_back();
    }
    return _stat64(name.c_str(), &status);
}
long long ReadSome(int fd, std::uint8_t* to, std::size_t n) {
    return _read(fd, to, static_cast<unsigned>(n < INT_MAX ? n : INT_MAX));
}
void Close(int fd) { _close(fd); }
void AdviseLargePages(std::uint8_t*, std::size_t) {}
#else
using FileStatus = struct stat;
// Asks for large pages under the part of the buffer that the read is about to fill, none of it
// touched yet: they spare the kernel a fault for every 4 KiB (half the time of reading 50 MB).
void AdviseLargePages(std::uint8_t* from, std::size_t n) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(from) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(from) + n) & ~(page - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}
// Opening a FIFO without O_NONBLOCK waits for a writer, before the type could be looked at.
int OpenForReading(const char* path) { return open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC); }
int StatusOf(int fd, FileStatus& status) { return fstat(fd, &status); }
int StatusOf(const char* path, FileStatus& status) { return stat(path, &status); }
long long ReadSome(int fd, std::uint8_t* to, std::size_t n) { return read(fd, to, n); }
void Close(int fd) { close(fd); }
#endif

// Empty for a regular file; otherwise why it is not read.
std::string NotRegular(const FileStatus& status) {
    switch (status.st_mode & S_IFMT) {
        case S_IFREG: return {};
        case S_IFDIR: return "is a directory, not a regular file";
#if defined(S_IFIFO)
        case S_IFIFO: return "is a FIFO, not a regular file";
#endif
        default: return "is not a regular file";
    }
}

std::string TooLarge(std::uint64_t size) {
    return "cannot be read: its " + std::to_string(size) + " bytes do not fit in memory";
}

template <class Bytes>
bool Resize(Bytes& bytes, std::uint64_t size) {
    if (size > bytes.max_size()) return false;
    try {
        bytes.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

}  // namespace

bool TryResize(std::vector<std::uint8_t>& bytes, std::uint64_t size) { return Resize(bytes, size); }

bool ReadWholeFile(const std::string& path, FileBytes& bytes, std::string& error) {
    FileStatus status{};
    const int fd = OpenForReading(path.c_str());
    if (fd < 0) {
        const int cause = errno;
        // Windows will not open a directory at all; say what it is rather than "Permission denied".
        error = StatusOf(path.c_str(), status) == 0 && !NotRegular(status).empty()
                    ? NotRegular(status)
                    : "cannot be read: " + std::string(std::strerror(cause));
        return false;
    }
    if (StatusOf(fd, status) != 0) {
        error = "cannot be read: " + std::string(std::strerror(errno));
    } else {
        error = NotRegular(status);
    }
    if (!error.empty()) {
        Close(fd);
        return false;
    }
    // One byte more than the size the system gives, so that the reads meet the end of a file that
    // has not grown since; a file that grows meanwhile is read on in steps of 64 KiB.
    std::uint64_t want = status.st_size < 0 ? 0 : static_cast<std::uint64_t>(status.st_size) + 1;
    std::size_t got = 0;
    for (;;) {
        if (!Resize(bytes, want)) {
            error = TooLarge(want - 1);
            Close(fd);
            return false;
        }
        AdviseLargePages(bytes.data() + got, bytes.size() - got);
        while (got < bytes.size()) {
            const long long n = ReadSome(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                error = "cannot be read: " + std::string(std::strerror(errno));
                Close(fd);
                return false;
            }
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        if (got < bytes.size()) break;
        want = std::uint64_t{got} + (1u << 16);
    }
    Close(fd);
    bytes.resize(got);
    return true;
}

}  // namespace floxa
