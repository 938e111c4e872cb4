// Fuzz target: any settings-file texts and numbers through the saver's settings rules, any command
// line through its reader and any clock through its input guard; every rule that must hold whatever
// the input is checked, and a broken one stops the run.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "saver/commandline.h"
#include "saver/inputguard.h"
#include "saver/settings.h"
#include "tests/fuzz/saverinput.h"

namespace {

using namespace floxa::saver;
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
// 32-byte buffer, then judged by the rules. It must judge as the whole text does, since both
// words are far shorter than the buffer.
void CheckChoiceText(std::string_view text) {
    const bool custom = UpToNul(text) == kCustomWaitText;
    const bool on = UpToNul(text) == kSoundOnText;
    Require(WaitUseFromText(text) == (custom ? 1 : 0));
    Require(SoundFromText(text) == (on ? 1 : 0));
    char buffer[kChoiceTextSize] = {};
    std::memcpy(buffer, text.data(), std::min(text.size(), kChoiceTextSize - 1));
    Require(WaitUseFromText(std::string_view(buffer, sizeof buffer)) == WaitUseFromText(text));
    Require(SoundFromText(std::string_view(buffer, sizeof buffer)) == SoundFromText(text));
    // Read, written back, read again: the same choice.
    Require(WaitUseFromText(WaitUseText(WaitUseFromText(text))) == WaitUseFromText(text));
    Require(SoundFromText(SoundText(SoundFromText(text))) == SoundFromText(text));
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

// Writes the record's five texts and reads them back as the program would.
SaverSettings WrittenAndRead(const SaverSettings& settings) {
    const auto texts = SettingsTexts(settings);
    const char* const keys[] = {kFileNameKey, kWaitUseKey, kWaitKey, kSoundKey, kFigureCountKey};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        Require(std::strcmp(texts[i].key, keys[i]) == 0);
        Require(texts[i].text.find('\0') == std::string::npos);  // written as a C string: a NUL would cut it
    }
    Require(texts[0].text.size() < kFileNameSize);
    SaverSettings read;
    SetFileName(read, texts[0].text);
    read.waitUse = WaitUseFromText(texts[1].text);
    read.wait = ReadBack(texts[2].text);
    read.sound = SoundFromText(texts[3].text);
    read.figureCount = ReadBack(texts[4].text);
    return read;
}

bool SameSettings(const SaverSettings& a, const SaverSettings& b) {
    return FileNameText(a) == FileNameText(b) && a.waitUse == b.waitUse && a.wait == b.wait && a.sound == b.sound &&
           a.figureCount == b.figureCount;
}

void CheckSettingsTexts(const SettingsInput& in) {
    // A record as loading makes it: written back, it reads back the same.
    SaverSettings loaded;
    SetFileName(loaded, in.fileName);
    loaded.waitUse = WaitUseFromText(in.waitUseText);
    loaded.wait = in.wait;
    loaded.sound = SoundFromText(in.soundText);
    loaded.figureCount = in.figureCount;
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
