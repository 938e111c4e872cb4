// The message boxes the programs show, and the one rule that keeps them safe: a box runs a message
// loop of its own inside whatever handler showed it, so while one is up nothing may free or replace
// what that handler still uses. Every box goes through here and is counted, and the programs refuse
// the commands that would tear their animation down while BoxIsUp().
#pragma once

#include <windows.h>

namespace floxa::ui {

// True while one of the boxes below is up on this thread (each program has one thread).
bool BoxIsUp();

// "The device cannot be opened". It has no owner and is task-modal: every other window of the
// program is disabled until it is answered, and it stays above a topmost full-screen window.
void ShowDeviceError();

// The player's failed open: `reason`, then the file's name, both owned by `owner`.
void ShowOpenFailure(HWND owner, const wchar_t* reason, const wchar_t* fileName);

// The saver's failed open: one box owned by `owner`.
void ShowFileMissing(HWND owner);

// The saver's browse picked a name that its settings cannot keep: one box saying `why`, owned by
// `owner`.
void ShowNameNotKept(HWND owner, const wchar_t* why);

// Counts a box of a program's own (a dialog of its resources shown like a box) for as long as it
// lives: make one before the box is shown and let it go after the box has gone.
class CountedBox {
public:
    CountedBox();
    ~CountedBox();
    CountedBox(const CountedBox&) = delete;
    CountedBox& operator=(const CountedBox&) = delete;
};

}  // namespace floxa::ui
