// Every text the programs show, in one place. Held as UTF-16 and shown with the wide calls, so the
// Japanese reads the same whatever ANSI code page the user's system has; file names stay in the
// ANSI code page. The settings dialog's texts live in its resource template.
#pragma once

namespace floxa::ui {

// The player's system-menu items.
inline constexpr wchar_t kOpenItem[] = L"ﾌｧｲﾙ(&F)";
inline constexpr wchar_t kDanceItem[] = L"踊る(&D)";
inline constexpr wchar_t kStopItem[] = L"やめる(&S)";
inline constexpr wchar_t kSettingsItem[] = L"設定(&C)";
inline constexpr wchar_t kHelpItem[] = L"ﾍﾙﾌﾟ(&H)";

// A file that could not be opened: from the player's open dialog, and from a drop or the saver's
// settings.
inline constexpr wchar_t kNotAnAnimation[] = L"ファイルが存在しないかFLOXAファイルではあません。";
inline constexpr wchar_t kFileMissing[] = L"ファイルが存在しません。";
inline constexpr wchar_t kErrorCaption[] = L"Error!";

// The wave-out device refused to open or to prepare a clip.
inline constexpr wchar_t kDeviceFailed[] = L"デバイスがオープンできません";
inline constexpr wchar_t kDeviceCaption[] = L"error!!";

}  // namespace floxa::ui
