// Every text the programs show, in one place. Held as UTF-16 and shown with the wide calls, so the
// Japanese reads the same whatever ANSI code page the user's system has; so are the player's file
// names, while the saver's stay ANSI text, as its settings file holds them. The settings dialog's
// texts live in its resource template.
#pragma once

#include "floxa/version.h"

namespace floxa::ui {

// The player's system-menu items.
inline constexpr wchar_t kOpenItem[] = L"ﾌｧｲﾙ(&F)";
inline constexpr wchar_t kDanceItem[] = L"踊る(&D)";
inline constexpr wchar_t kStopItem[] = L"やめる(&S)";
inline constexpr wchar_t kSettingsItem[] = L"設定(&C)";
inline constexpr wchar_t kHelpItem[] = L"ﾍﾙﾌﾟ(&H)";

// The player's settings dialog: the size list's items, automatic and then each factor.
inline constexpr wchar_t kAutomaticScaleItem[] = L"自動 (画面のDPIに合わせる)";
inline constexpr wchar_t kScaleItemUnit[] = L" 倍";  // after the factor's digit

// A file that could not be opened: from the player's open dialog, and from a drop or the saver's
// settings.
inline constexpr wchar_t kNotAnAnimation[] = L"ファイルが存在しないかFLOXAファイルではあません。";
inline constexpr wchar_t kFileMissing[] = L"ファイルが存在しません。";
inline constexpr wchar_t kErrorCaption[] = L"Error!";

// The saver's browse picked a file whose name the settings file, which holds ANSI text, cannot
// keep exactly: "This file name has characters that cannot be kept in the settings. Rename the
// file, or choose another one."
inline constexpr wchar_t kNameNotKept[] =
    L"このファイル名には設定に保存できない文字が含まれています。ファイル名を変えるか、別のファイルを選んでください。";
// ... or whose path is longer than the settings' 255 characters: "The file name is too long to be
// kept in the settings. Move the file to a shorter path, or choose another one."
inline constexpr wchar_t kNameTooLong[] =
    L"ファイル名が長すぎて設定に保存できません。短いパスに移すか、別のファイルを選んでください。";

// The wave-out device refused to open or to prepare a clip.
inline constexpr wchar_t kDeviceFailed[] = L"デバイスがオープンできません";
inline constexpr wchar_t kDeviceCaption[] = L"error!!";

}  // namespace floxa::ui
