#include "tools/io/outputfile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#if defined(_WIN32)
#include <io.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace floxa::tool {

namespace {

// The names a signal handler removes: fixed storage, so that the handler touches nothing that
// could be in the middle of changing. A slot is filled before it is marked in use.
constexpr int kSlots = 32;
constexpr std::size_t kLongestName = 4096;
struct Slot {
    std::atomic<bool> used{false};
    char name[kLongestName];
};
Slot slots[kSlots];
std::atomic<long> childToStop{0};

std::string Reason(int cause) { return "cannot be written: " + std::string(std::strerror(cause)); }

#if defined(_WIN32)
int CreateExclusive(const std::string& name) {
    return _open(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}
int MakeFolder(const std::string&) { return errno = ENOSYS, -1; }
int CloseFile(int fd) { return _close(fd); }
long long WriteSome(int fd, const std::uint8_t* data, std::size_t n) {
    return _write(fd, data, static_cast<unsigned>(n < (1u << 30) ? n : (1u << 30)));
}
void InstallHandlers() {}
#else
// Not mkstemp itself: it makes the file readable by its owner alone, and a picture or a video is
// for sharing, so the user's umask decides as for any file they make.
int CreateExclusive(const std::string& name) {
    return open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}
int MakeFolder(const std::string& name) { return mkdir(name.c_str(), 0700); }
int CloseFile(int fd) { return close(fd); }
long long WriteSome(int fd, const std::uint8_t* data, std::size_t n) { return write(fd, data, n); }

void RemoveAndReraise(int signal) {
    const int saved = errno;
    if (const long child = childToStop.load(); child > 0) {
        kill(static_cast<pid_t>(child), SIGKILL);
        while (waitpid(static_cast<pid_t>(child), nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    // Files first, then the folders that held them.
    for (Slot& slot : slots) {
        if (slot.used.load()) unlink(slot.name);
    }
    for (Slot& slot : slots) {
        if (slot.used.load()) rmdir(slot.name);
    }
    errno = saved;
    // The handler was reset on entry: the signal, once this returns, ends the process as it would
    // have without us, so the caller sees the usual status.
    raise(signal);
}

void InstallHandlers() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action {}, previous {};
        sigaction(signal, nullptr, &previous);
        if (previous.sa_handler == SIG_IGN) continue;  // started under nohup or in the background
        action.sa_handler = RemoveAndReraise;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}
#endif

int Register(const std::string& name) {
    if (name.size() >= kLongestName) return -1;
    InstallHandlers();
    for (int i = 0; i < kSlots; ++i) {
        bool expected = false;
        Slot& slot = slots[i];
        if (slot.used.load() || slot.name[0] != '\0') continue;
        std::memcpy(slot.name, name.c_str(), name.size() + 1);
        if (!slot.used.compare_exchange_strong(expected, true)) continue;
        return i;
    }
    return -1;
}

void Unregister(int& slot) {
    if (slot < 0) return;
    slots[slot].used.store(false);
    slots[slot].name[0] = '\0';
    slot = -1;
}

// ".LEAF.partXXXXXXXXXXXX" beside `path`: twelve letters or digits from the system's random
// source, so the name cannot be guessed in advance. A long leaf is cut to keep within NAME_MAX.
std::string RandomNameBeside(const std::string& path) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::random_device source;
    std::string suffix;
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kLetters) - 2);
    for (int i = 0; i < 12; ++i) suffix += kLetters[pick(source)];
    const std::filesystem::path p(path);
    const std::string leaf = "." + p.filename().string().substr(0, 200) + ".part" + suffix;
    return (p.parent_path() / leaf).string();
}

// Makes a name beside `path` by `make`, retrying on a name that is taken.
template <class Make>
bool MakeBeside(const std::string& path, std::string& name, int& slot, Make&& make, std::string& error) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = RandomNameBeside(path);
        // Registered before it exists, so that a signal between the two leaves nothing behind.
        slot = Register(candidate);
        if (slot < 0) return error = "cannot be written: its name is too long or too many files are open", false;
        if (make(candidate)) {
            name = std::move(candidate);
            return true;
        }
        const int cause = errno;
        Unregister(slot);
        if (cause != EEXIST) return error = Reason(cause), false;
    }
    return error = Reason(EEXIST), false;
}

bool RenameOver(const std::string& from, const std::string& to, std::string& error) {
    // rename replaces whatever is at `to`, a link included, and never writes through it.
    std::error_code code;
    std::filesystem::rename(from, to, code);
    if (!code) return true;
    error = "cannot be written: " + code.message();
    return false;
}

// A file that is replaced keeps its mode: a private one stays private. A link at the name is
// replaced by a file of the user's umask, as the link's target is not what is written.
void KeepPermissions(const std::string& path, const std::string& temporary) {
#if !defined(_WIN32)
    struct stat old {};
    if (lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) chmod(temporary.c_str(), old.st_mode & 0777);
#else
    (void)path, (void)temporary;
#endif
}

}  // namespace

bool EndsWithIgnoringCase(std::string_view name, std::string_view ending) {
    if (name.size() < ending.size()) return false;
    const std::string_view end = name.substr(name.size() - ending.size());
    for (std::size_t i = 0; i < end.size(); ++i) {
        const char c = end[i] >= 'A' && end[i] <= 'Z' ? static_cast<char>(end[i] - 'A' + 'a') : end[i];
        if (c != ending[i]) return false;
    }
    return true;
}

OutputFile::~OutputFile() { Discard(); }

bool OutputFile::Open(std::string& error) {
    Discard();
    return MakeBeside(path_, temporary_, slot_, [&](const std::string& name) {
        fd_ = CreateExclusive(name);
        return fd_ >= 0;
    }, error);
}

int OutputFile::ReleaseDescriptor() { return std::exchange(fd_, -1); }

bool OutputFile::Write(std::span<const std::uint8_t> bytes, std::string& error) {
    const std::uint8_t* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const long long n = WriteSome(fd_, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return error = Reason(n < 0 ? errno : ENOSPC), false;
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

bool OutputFile::Commit(std::string& error) {
    KeepPermissions(path_, temporary_);
    if (fd_ >= 0 && CloseFile(std::exchange(fd_, -1)) != 0) {
        error = Reason(errno);
        Discard();
        return false;
    }
    if (!RenameOver(temporary_, path_, error)) {
        Discard();
        return false;
    }
    temporary_.clear();
    Unregister(slot_);
    return true;
}

void OutputFile::Discard() {
    if (fd_ >= 0) CloseFile(std::exchange(fd_, -1));
    if (!temporary_.empty()) {
        std::remove(temporary_.c_str());
        temporary_.clear();
    }
    Unregister(slot_);
}

TemporaryFolder::~TemporaryFolder() {
    for (auto& [name, slot] : names_) {
        std::remove(name.c_str());
        Unregister(slot);
    }
    // Whatever else the child left there goes too: the folder is ours alone, and remove_all
    // removes a link inside it, not what the link leads to.
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    Unregister(slot_);
}

bool TemporaryFolder::Make(std::string& error) {
    return MakeBeside(path_, folder_, slot_, [](const std::string& name) { return MakeFolder(name) == 0; }, error);
}

std::string TemporaryFolder::Name(const std::string& leaf) {
    std::string name = (std::filesystem::path(folder_) / leaf).string();
    names_.emplace_back(name, Register(name));
    return name;
}

bool TemporaryFolder::Commit(const std::string& leaf, std::string& error) {
    const std::string made = (std::filesystem::path(folder_) / leaf).string();
    KeepPermissions(path_, made);
    return RenameOver(made, path_, error);
}

OutputFolder::~OutputFolder() {
    if (kept_) return;
    // Only what is empty goes: std::filesystem::remove takes no folder that holds anything.
    std::error_code ignored;
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) std::filesystem::remove(*it, ignored);
}

bool OutputFolder::Make(std::string& error) {
    std::vector<std::filesystem::path> missing;
    std::error_code code;
    for (std::filesystem::path p = path_; !p.empty() && !std::filesystem::exists(p, code); p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    std::filesystem::create_directories(path_, code);
    if (code) return error = "cannot be made: " + code.message(), false;
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) made_.push_back(it->string());
    return true;
}

void StopChildOnSignal(long pid) { childToStop.store(pid); }

bool WriteOutputFile(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error) {
    OutputFile out(path);
    return out.Open(error) && out.Write(bytes, error) && out.Commit(error);
}

}  // namespace floxa::tool
