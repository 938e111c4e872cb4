// How the saver's fuzz targets cut their input into values, shared with the seed writer so that
// each seed says what it means. Numbers are big-endian, like the animation header's, so that the
// dictionaries' 16- and 32-bit words land as whole values; an input that ends early reads as zeros.
//
// Limits: a troupe input is 59 bytes of numbers, 17 more for each monitor it names (at most 17,
// which is one more than a layout holds) and then its sequence pattern; a settings input is
// 26 bytes of numbers and then up to four texts separated by '\n' (the rules treat '\n' as any
// other character, so no text needs one).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace floxa::fuzz {

// Reads numbers from the front of the input; past its end every byte is 0.
class NumberReader {
public:
    explicit NumberReader(std::span<const std::uint8_t> input) : input_(input) {}
    std::uint32_t Take(int bytes) {
        std::uint32_t value = 0;
        for (int i = 0; i < bytes; ++i, ++at_) value = value << 8 | (at_ < input_.size() ? input_[at_] : 0u);
        return value;
    }
    std::uint16_t U16() { return static_cast<std::uint16_t>(Take(2)); }
    std::uint32_t U32() { return Take(4); }
    std::int32_t I32() { return static_cast<std::int32_t>(Take(4)); }
    std::span<const std::uint8_t> Rest() const { return input_.subspan(std::min(at_, input_.size())); }

private:
    std::span<const std::uint8_t> input_;
    std::size_t at_ = 0;
};

inline void PutNumber(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

struct Edges {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

inline Edges ReadEdges(NumberReader& r) {
    Edges e;
    e.left = r.I32();
    e.top = r.I32();
    e.right = r.I32();
    e.bottom = r.I32();
    return e;
}

inline void PutEdges(std::vector<std::uint8_t>& out, const Edges& e) {
    for (const std::int32_t edge : {e.left, e.top, e.right, e.bottom}) PutNumber(out, static_cast<std::uint32_t>(edge), 4);
}

// A monitor in the window's coordinates and the factor its figures grow by (any byte: the
// troupe clamps it).
struct MonitorInput {
    Edges edges;
    std::uint8_t scale = 1;
};

struct TroupeInput {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint32_t frameSize = 0;
    std::uint16_t loopStart = 0;
    std::uint32_t sequenceLength = 0;  // the sequence repeats the pattern up to this many entries
    std::int32_t figureCount = 0;
    std::uint32_t seed = 0;
    Edges area;  // the window's rectangle when the figures are placed
    std::uint16_t steps = 0;
    std::uint16_t movedAt = 0;  // the step from which the window has the rectangle `movedTo`
    Edges movedTo;
    std::vector<MonitorInput> monitors;  // none: the window is its own one monitor, at scale 1
    std::vector<std::uint8_t> pattern;
};

inline constexpr std::size_t kMostMonitorInputs = 17;

inline TroupeInput ReadTroupeInput(std::span<const std::uint8_t> input) {
    NumberReader r(input);
    TroupeInput t;
    t.width = r.U16();
    t.height = r.U16();
    t.frameSize = r.U32();
    t.loopStart = r.U16();
    t.sequenceLength = r.U32();
    t.figureCount = r.I32();
    t.seed = r.U32();
    t.area = ReadEdges(r);
    t.steps = r.U16();
    t.movedAt = r.U16();
    t.movedTo = ReadEdges(r);
    const std::size_t monitors = r.Take(1) % (kMostMonitorInputs + 1);
    for (std::size_t i = 0; i < monitors; ++i) {
        MonitorInput m;
        m.edges = ReadEdges(r);
        m.scale = static_cast<std::uint8_t>(r.Take(1));
        t.monitors.push_back(m);
    }
    const auto rest = r.Rest();
    t.pattern.assign(rest.begin(), rest.end());
    return t;
}

inline std::vector<std::uint8_t> WriteTroupeInput(const TroupeInput& t) {
    std::vector<std::uint8_t> out;
    PutNumber(out, t.width, 2);
    PutNumber(out, t.height, 2);
    PutNumber(out, t.frameSize, 4);
    PutNumber(out, t.loopStart, 2);
    PutNumber(out, t.sequenceLength, 4);
    PutNumber(out, static_cast<std::uint32_t>(t.figureCount), 4);
    PutNumber(out, t.seed, 4);
    PutEdges(out, t.area);
    PutNumber(out, t.steps, 2);
    PutNumber(out, t.movedAt, 2);
    PutEdges(out, t.movedTo);
    const std::size_t monitors = std::min(t.monitors.size(), kMostMonitorInputs);
    PutNumber(out, static_cast<std::uint32_t>(monitors), 1);
    for (std::size_t i = 0; i < monitors; ++i) {
        PutEdges(out, t.monitors[i].edges);
        PutNumber(out, t.monitors[i].scale, 1);
    }
    out.insert(out.end(), t.pattern.begin(), t.pattern.end());
    return out;
}

struct SettingsInput {
    std::int32_t wait = 0;
    std::int32_t figureCount = 0;
    std::int32_t waitUse = 0;  // a record's raw values, as the dialog or a damaged record may hold them
    std::int32_t sound = 0;
    std::uint16_t frameWait = 0;
    std::uint32_t clockStart = 0;  // the input guard's creation time and its clock's step per event
    std::uint32_t clockStep = 0;
    std::string fileName, waitUseText, soundText, commandLine;
};

inline SettingsInput ReadSettingsInput(std::span<const std::uint8_t> input) {
    NumberReader r(input);
    SettingsInput s;
    s.wait = r.I32();
    s.figureCount = r.I32();
    s.waitUse = r.I32();
    s.sound = r.I32();
    s.frameWait = r.U16();
    s.clockStart = r.U32();
    s.clockStep = r.U32();
    const auto rest = r.Rest();
    std::string_view texts(reinterpret_cast<const char*>(rest.data()), rest.size());
    for (std::string* text : {&s.fileName, &s.waitUseText, &s.soundText, &s.commandLine}) {
        const std::size_t end = texts.find('\n');
        *text = texts.substr(0, end);
        texts = end == std::string_view::npos ? std::string_view() : texts.substr(end + 1);
    }
    return s;
}

inline std::vector<std::uint8_t> WriteSettingsInput(const SettingsInput& s) {
    std::vector<std::uint8_t> out;
    for (const std::int32_t value : {s.wait, s.figureCount, s.waitUse, s.sound}) {
        PutNumber(out, static_cast<std::uint32_t>(value), 4);
    }
    PutNumber(out, s.frameWait, 2);
    PutNumber(out, s.clockStart, 4);
    PutNumber(out, s.clockStep, 4);
    const std::string texts = s.fileName + '\n' + s.waitUseText + '\n' + s.soundText + '\n' + s.commandLine;
    out.insert(out.end(), texts.begin(), texts.end());
    return out;
}

}  // namespace floxa::fuzz
