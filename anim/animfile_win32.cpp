#include "anim/animfile_win32.h"

#include <new>

namespace floxa {

namespace {

// The steps after the file has been opened, whichever call opened it.
const std::uint8_t* MapOpenedFile(MappedFile& mapped) {
    if (mapped.file == INVALID_HANDLE_VALUE) return nullptr;

    DWORD sizeHigh = 0;
    const DWORD sizeLow = GetFileSize(mapped.file, &sizeHigh);
    // A view of 4 GiB or more cannot exist in a 32-bit process; such a file is not an animation.
    if (sizeLow == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return nullptr;
    if (sizeHigh != 0) return nullptr;

    // The mapping has no name. A named one would be shared with any other process that used the
    // name, and a second program would be shown the first one's file instead of its own.
    mapped.mapping = CreateFileMappingA(mapped.file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapped.mapping == nullptr) return nullptr;  // among others, an empty file cannot be mapped

    mapped.view = static_cast<const std::uint8_t*>(MapViewOfFile(mapped.mapping, FILE_MAP_READ, 0, 0, 0));
    if (mapped.view == nullptr) return nullptr;
    mapped.size = sizeLow;
    return mapped.view;
}

}  // namespace

const std::uint8_t* OpenAnimationFile(MappedFile& mapped, const char* path) {
    mapped.file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    return MapOpenedFile(mapped);
}

const std::uint8_t* OpenAnimationFile(MappedFile& mapped, const wchar_t* path) {
    mapped.file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    return MapOpenedFile(mapped);
}

std::optional<std::span<const std::uint8_t>> GuardedFileBytes(const MappedFile& mapped,
                                                              std::vector<std::uint8_t>& copy) {
    const std::span<const std::uint8_t> view = FileBytes(mapped);
    try {
        copy.resize(view.size());
    } catch (const std::bad_alloc&) {
        copy = {};
        return view;
    }
    // ReadProcessMemory reports a page it cannot read instead of faulting on it.
    SIZE_T read = 0;
    if (!view.empty() && (!ReadProcessMemory(GetCurrentProcess(), view.data(), copy.data(), view.size(), &read) ||
                          read != view.size())) {
        copy = {};
        return std::nullopt;
    }
    return std::span<const std::uint8_t>(copy);
}

void CloseAnimationFile(MappedFile& mapped) {
    if (mapped.view != nullptr) {
        UnmapViewOfFile(mapped.view);
        mapped.view = nullptr;
        mapped.size = 0;
    }
    if (mapped.mapping != nullptr) {
        CloseHandle(mapped.mapping);
        mapped.mapping = nullptr;
    }
    if (mapped.file != INVALID_HANDLE_VALUE) {
        CloseHandle(mapped.file);
        mapped.file = INVALID_HANDLE_VALUE;
    }
}

}  // namespace floxa
