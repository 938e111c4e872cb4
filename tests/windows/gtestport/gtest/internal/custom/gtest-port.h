// GoogleTest's own hook for a platform's pieces, found before its empty one. The compiler's win32
// thread flavour, whose programs load on Windows XP, has no std::mutex or std::condition_variable,
// which GoogleTest's one-shot start signal for its threads is made of; this one is a Win32 event.
#ifndef FLOXA_TESTS_GTEST_CUSTOM_PORT_H
#define FLOXA_TESTS_GTEST_CUSTOM_PORT_H

#include <windows.h>

namespace testing::internal {

class Notification {
public:
    Notification() : event_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~Notification() { CloseHandle(event_); }
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    void Notify() { SetEvent(event_); }
    void WaitForNotification() { WaitForSingleObject(event_, INFINITE); }

private:
    HANDLE event_;
};

}  // namespace testing::internal

#define GTEST_HAS_NOTIFICATION_ 1

#endif
