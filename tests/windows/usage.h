// What a process holds, for the soak tests: its open kernel handles and its committed memory.
#pragma once

#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace floxa::test {

struct Usage {
    DWORD handles;
    SIZE_T pagefileBytes;
};

// Open kernel handles, counted by asking after every handle value below a bound that a
// process of this size stays far under (the system's own count is not kept under Wine).
inline DWORD CountHandles() {
    DWORD count = 0, flags;
    for (std::uintptr_t value = 4; value < 0x10000; value += 4) {
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
    }
    return count;
}

inline Usage Measure() {
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    EXPECT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory));
    return {CountHandles(), memory.PagefileUsage};
}

}  // namespace floxa::test
