/*
 * Writes a file in two steps, a temporary one and a rename, and turns each failure into a reason
 * in `error` instead of an exception.
 */
#include "tools/outputfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#if defined(_WIN32)
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

namespace floxa::tool {

std::string TemporaryName(const std::string& path) {
    const std::filesystem::path p(path);
    // "out/a.mp4" in process 123 becomes "out/.a.mp4.part123"; the process number keeps two runs
    // writing the same target apart.
    const std::string leaf = "." + p.filename().string() + ".part" + std::to_string(getpid());
    return (p.parent_path() / leaf).string();
}

void DiscardOutput(const std::string& temporary) {
    std::error_code ignored;
    // The error code overload does not throw for a file that cannot be removed, so the caller's
    // own reason stands.
    std::filesystem::remove(temporary, ignored);
}

bool CommitOutput(const std::string& temporary, const std::string& path, std::string& error) {
    std::error_code code;
    std::filesystem::rename(temporary, path, code);
    if (!code) return true;
    error = "cannot be written: " + code.message();
    DiscardOutput(temporary);
    return false;
}

bool WriteOutputFile(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error) {
    const std::string temporary = TemporaryName(path);
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (f == nullptr) {
        error = "cannot be written: " + std::string(std::strerror(errno));
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Kept before fclose, which may change errno: a failed write is reported by its own cause.
    const int cause = errno;
    // fclose stands first so that it runs after a short write too; Windows will not normally
    // remove or rename a file still open.
    if (std::fclose(f) != 0 || !written) {
        error = "cannot be written: " + std::string(std::strerror(written ? errno : cause));
        DiscardOutput(temporary);
        return false;
    }
    return CommitOutput(temporary, path, error);
}

}  // namespace floxa::tool
