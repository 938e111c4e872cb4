#include "winui/messageloop_win32.h"

namespace floxa::ui {

int RunMessageLoop() {
    MSG msg{};  // 0 in wParam also when the very first GetMessageA fails
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return static_cast<int>(msg.wParam);
}

}  // namespace floxa::ui
