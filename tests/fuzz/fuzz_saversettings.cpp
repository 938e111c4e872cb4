// Fuzz target: any settings-file texts and numbers through the rows of both programs' settings
// tables (the saver's and the player's), any command
// line through its reader and any clock through its input guard; every rule that must hold whatever
// the input is checked, and a broken one stops the run.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "player/settings.h"
#include "saver/commandline.h"
#include "saver/inputguard.h"
#include "saver/settings.h"
#include "tests/fuzz/saverinput.h"

namespace {

using namespace floxa::saver;
namespace settings = floxa::settings;
using floxa::fuzz::SettingsInput;

void Require(bool holds) {
    if (!holds) __builtin_trap();
}

// The text up to its first NUL: what a C string comparison such as lstrcmpA sees.
std::string_view UpToNul(std::string_view text) { return text.substr(0, text.find('\0')); }

// The value a decimal text reads back as; any text that is not exactly one 32-bit number breaks a rule.
std::int32_t ReadBack(const std::string& text) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    Require(error == std::errc() && end == text.data() + text.size());
    return value;
}

void CheckNumberText(std::int32_t value) {
    char expected[16];
    std::snprintf(expected, sizeof expected, "%d", static_cast<int>(value));
    const std::string text = NumberText(value);
    Require(text == expected && ReadBack(text) == value);
}

// A choice text as the program reads it from the file: at most 31 characters and the NUL in a
// 32-byte buffer, then judged by each choice row of the table. It must judge as the whole text
// does, since the words are far shorter than the buffer.
void CheckChoiceText(std::string_view text) {
    char buffer[kChoiceTextSize] = {};
    std::memcpy(buffer, text.data(), std::min(text.size(), kChoiceTextSize - 1));
    for (const SettingKey& key : kSettingKeys) {
        if (key.reading != Reading::Choice) continue;
        SaverSettings read;
        settings::ReadSetting(read, key, text);
        const std::int32_t value = read.*key.field;
        Require(value == (UpToNul(text) == key.chosenWord ? 1 : 0));
        settings::ReadSetting(read, key, std::string_view(buffer, sizeof buffer));
        Require(read.*key.field == value);
        // Read, written back, read again: the same choice.
        settings::ReadSetting(read, key, settings::WrittenText(read, key));
        Require(read.*key.field == value);
    }
}

// Every row of the player's table: what a text reads as is one of the row's names or a number in
// its range (or the field is left as it was), and written back it reads back the same.
void CheckPlayerRows(std::string_view text) {
    for (const floxa::player::PlayerSettingKey& key : floxa::player::kPlayerSettingKeys) {
        floxa::player::PlayerSettings read;
        read.*key.field = key.missingValue;
        const bool taken = settings::ReadSetting(read, key, text);
        const std::int32_t value = read.*key.field;
        bool named = false;
        for (const settings::SettingName& name : key.names) named = named || name.value == value;
        Require(taken ? named || (value >= key.least && value <= key.most) : value == key.missingValue);
        floxa::player::PlayerSettings back;
        Require(settings::ReadSetting(back, key, settings::WrittenText(read, key)) && back.*key.field == value);
    }
}

// The name must keep the text up to its first NUL, cut at 255 characters, with the NUL after it
// inside the record, whatever the record held before.
void CheckFileName(std::string_view text, char filler) {
    SaverSettings settings;
    settings.fileName.fill(filler);
    SetFileName(settings, text);
    const std::string_view name = FileNameText(settings);
    const std::string_view expected = UpToNul(text).substr(0, kFileNameSize - 1);
    Require(name == expected && name.data() == settings.fileName.data());
    Require(settings.fileName[name.size()] == '\0');

    // A record that never had a NUL put in it (filled straight from bytes) still gives a name
    // inside its 256 bytes.
    SaverSettings raw;
    raw.fileName.fill(filler);
    std::memcpy(raw.fileName.data(), text.data(), std::min(text.size(), kFileNameSize));
    const std::string_view rawName = FileNameText(raw);
    Require(rawName.data() == raw.fileName.data() && rawName.size() < kFileNameSize);
    Require(rawName.find('\0') == std::string_view::npos);
}

// Writes the record's texts and reads them back as the program would, row by row of the table.
SaverSettings WrittenAndRead(const SaverSettings& settings) {
    const auto texts = SettingsTexts(settings);
    SaverSettings read;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const SettingKey& key = kSettingKeys[i];
        Require(std::strcmp(texts[i].key, key.key) == 0);
        Require(texts[i].text.find('\0') == std::string::npos);  // written as a C string: a NUL would cut it
        Require(texts[i].text.size() < kFileNameSize);
        if (key.reading == Reading::Number) ReadBack(texts[i].text);  // exactly one 32-bit number
        settings::ReadSetting(read, key, texts[i].text);
    }
    return read;
}

bool SameSettings(const SaverSettings& a, const SaverSettings& b) { return SettingsTexts(a) == SettingsTexts(b); }

// The input's texts and numbers, one for each row of the table in its order, as loading gives them.
SaverSettings Loaded(const SettingsInput& in) {
    const std::string* texts[] = {&in.fileName, &in.waitUseText, &in.soundText};
    const std::int32_t numbers[] = {in.wait, in.figureCount};
    std::size_t nextText = 0, nextNumber = 0;
    SaverSettings loaded;
    for (const SettingKey& key : kSettingKeys) {
        if (key.reading == Reading::Number) {
            Require(nextNumber < std::size(numbers));
            loaded.*key.field = numbers[nextNumber++];
        } else {
            Require(nextText < std::size(texts));
            settings::ReadSetting(loaded, key, *texts[nextText++]);
        }
    }
    return loaded;
}

void CheckSettingsTexts(const SettingsInput& in) {
    // A record as loading makes it: written back, it reads back the same.
    const SaverSettings loaded = Loaded(in);
    Require(SameSettings(WrittenAndRead(loaded), loaded));

    // A record with any choice values (the dialog or a damaged record): only exactly 1 chooses.
    SaverSettings raw = loaded;
    raw.waitUse = in.waitUse;
    raw.sound = in.sound;
    const SaverSettings read = WrittenAndRead(raw);
    Require(read.waitUse == (in.waitUse == 1 ? 1 : 0) && read.sound == (in.sound == 1 ? 1 : 0));
    Require(read.wait == in.wait && read.figureCount == in.figureCount);
}

void CheckFigureCount(std::int32_t count) {
    const std::int32_t shown = ClampFigureCount(count);
    Require(shown <= kMaxFigureCount);
    Require(count >= kMaxFigureCount ? shown == kMaxFigureCount : shown == count);
}

// Never a wrapped, shorter period: 17 x the wait exactly while that fits in 32 bits, else the
// longest; a custom wait never gives a period below one unit.
void CheckTimerPeriod(const SettingsInput& in) {
    SaverSettings settings;
    settings.waitUse = in.waitUse;
    settings.wait = in.wait;
    const std::uint32_t period = TimerPeriodMs(settings, in.frameWait);
    if (in.waitUse != 1) {
        Require(period == std::uint32_t{in.frameWait} * kTickUnitMs);
        return;
    }
    Require(period >= kTickUnitMs);
    const std::int32_t wait = in.wait < 1 ? 1 : in.wait;
    const std::uint32_t whole = std::numeric_limits<std::uint32_t>::max() / kTickUnitMs;
    Require(static_cast<std::uint32_t>(wait) <= whole ? period == static_cast<std::uint32_t>(wait) * kTickUnitMs
                                                      : period == std::numeric_limits<std::uint32_t>::max());
}

// The handle is the decimal number after the blanks or colons that follow the second character,
// ended by a blank or the end of the line, and it fits in 32 bits; anything else gives none.
std::uint32_t ExpectedHandle(std::string_view line) {
    const std::size_t start = std::min(line.find_first_not_of(" \t:", 2), line.size());
    std::string_view rest = line.substr(start);
    const std::size_t digits = std::min(rest.find_first_not_of("0123456789"), rest.size());
    if (digits == 0 || (digits < rest.size() && rest[digits] != ' ' && rest[digits] != '\t')) return 0;
    std::uint32_t handle = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + digits, handle);
    return error == std::errc() && end == rest.data() + digits ? handle : 0;
}

void CheckCommandLine(std::string_view line) {
    const SaverRequest request = ReadCommandLine(line);
    const char choice = line.size() >= 2 ? line[1] : '\0';
    if (choice == 'c' || choice == 'C') {
        Require(request.mode == SaverMode::Settings && request.previewWindow == 0);
    } else if (choice == 'p' || choice == 'P') {
        Require(request.mode == SaverMode::Preview && request.previewWindow == ExpectedHandle(line));
    } else {
        Require(request.mode == SaverMode::Run && request.previewWindow == 0);
    }
}

// The guard arms by the tenth tick or once 1.7 s have been seen to pass, whichever comes first,
// and never earlier, whatever the clock does (it wraps after 49 days and the input may make it
// jump about).
void CheckInputGuard(std::uint32_t start, std::uint32_t step) {
    InputGuard guard = StartInputGuard(start);
    bool due = false;
    for (std::uint32_t tick = 1; tick <= kWarmUpTicks + 2; ++tick) {
        const std::uint32_t now = start + tick * step;
        CountWarmUpTick(guard, now);
        due = due || tick >= kWarmUpTicks || now - start >= kWarmUpMs;
        Require((guard.armed != 0) == due);
        const std::uint32_t later = now + step / 2;
        due = due || later - start >= kWarmUpMs;
        Require(IsArmed(guard, later) == due);
    }
    Require(due);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const SettingsInput in = floxa::fuzz::ReadSettingsInput(std::span<const std::uint8_t>(data, size));
    for (const std::string* text : {&in.fileName, &in.waitUseText, &in.soundText, &in.commandLine}) {
        CheckChoiceText(*text);
        CheckPlayerRows(*text);
        CheckFileName(*text, static_cast<char>(in.frameWait));
    }
    for (const std::int32_t value : {in.wait, in.figureCount, in.waitUse, in.sound}) {
        CheckNumberText(value);
        CheckFigureCount(value);
    }
    CheckSettingsTexts(in);
    CheckTimerPeriod(in);
    CheckCommandLine(in.commandLine);
    CheckCommandLine(in.fileName);
    CheckInputGuard(in.clockStart, in.clockStep);
    return 0;
}
