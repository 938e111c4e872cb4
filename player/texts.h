// The player's own texts. Held as UTF-16 and shown with the wide calls, so the Japanese reads
// the same whatever ANSI code page the user's system has; file names stay in the ANSI code page.
#pragma once

namespace floxa::player {

inline constexpr wchar_t kOpenItem[] = L"ﾌｧｲﾙ(&F)";
inline constexpr wchar_t kDanceItem[] = L"踊る(&D)";
inline constexpr wchar_t kStopItem[] = L"やめる(&S)";
inline constexpr wchar_t kSettingsItem[] = L"設定(&C)";
inline constexpr wchar_t kHelpItem[] = L"ﾍﾙﾌﾟ(&H)";
inline constexpr wchar_t kDialogOpenFailed[] = L"ファイルが存在しないかFLOXAファイルではあません。";
inline constexpr wchar_t kDropOpenFailed[] = L"ファイルが存在しません。";
inline constexpr wchar_t kErrorCaption[] = L"Error!";

}  // namespace floxa::player
