#include "sound/devicecall_win32.h"

#include <new>
#include <utility>

namespace floxa {

namespace {

// Calls made and not yet come back, the one that is waited for among them.
LONG callsOut = 0;

struct PendingCall {
    std::function<MMRESULT()> call;
    MMRESULT result = kNoAnswer;
    HANDLE done = nullptr;
    LONG owners = 2;  // the caller and the call's thread; the last to let go frees it
};

void LetGo(PendingCall* pending) {
    if (InterlockedDecrement(&pending->owners) != 0) return;
    if (pending->done) CloseHandle(pending->done);
    delete pending;
}

DWORD WINAPI RunCall(void* parameter) {
    auto* pending = static_cast<PendingCall*>(parameter);
    pending->result = pending->call();
    InterlockedDecrement(&callsOut);
    SetEvent(pending->done);
    LetGo(pending);
    return 0;
}

}  // namespace

MMRESULT AnsweredCall(std::function<MMRESULT()> call) {
    if (InterlockedCompareExchange(&callsOut, 0, 0) != 0) return kNoAnswer;
    auto* pending = new (std::nothrow) PendingCall{std::move(call)};
    if (pending == nullptr) return MMSYSERR_NOMEM;
    pending->done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    InterlockedIncrement(&callsOut);
    HANDLE thread = pending->done ? CreateThread(nullptr, 0, RunCall, pending, 0, nullptr) : nullptr;
    if (thread == nullptr) {
        // No thread to be had: the call is made here, unbounded, as it would be without one.
        const MMRESULT result = pending->call();
        InterlockedDecrement(&callsOut);
        pending->owners = 1;
        LetGo(pending);
        return result;
    }
    CloseHandle(thread);
    const bool answered = WaitForSingleObject(pending->done, kDeviceAnswerMs) == WAIT_OBJECT_0;
    const MMRESULT result = answered ? pending->result : kNoAnswer;
    LetGo(pending);
    return result;
}

}  // namespace floxa
