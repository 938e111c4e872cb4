#include "tools/authoring/exportpage.h"

#include <algorithm>
#include <filesystem>

#include "tools/authoring/pagetemplate.h"
#include "tools/devices/recordingdevice.h"
#include "tools/io/contactsheet.h"
#include "tools/io/framestore.h"
#include "tools/io/outputfile.h"
#include "tools/io/readfile.h"

namespace floxa::tool {

namespace {

std::string Base64(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t v = std::uint32_t{bytes[i]} << 16;
        if (n > 1) v |= std::uint32_t{bytes[i + 1]} << 8;
        if (n > 2) v |= bytes[i + 2];
        for (std::size_t k = 0; k < 4; ++k) text += k <= n ? kDigits[(v >> (18 - 6 * k)) & 63] : '=';
    }
    return text;
}

void Replace(std::string& text, const std::string& mark, const std::string& with) {
    const std::size_t at = text.find(mark);
    if (at != std::string::npos) text.replace(at, mark.size(), with);
}

// Every stored frame at its own size in one picture, frame n at column n mod columns, row
// n / columns.
bool DrawSpriteSheet(const Show& show, PagePlan& plan, std::string& error) {
    const std::uint32_t w = show.header.width, h = show.header.height, count = show.geometry.frameCount;
    const std::uint32_t square = CeilingSquareRoot(count);
    plan.columns = std::clamp<std::uint32_t>(65535 / w, 1, square);
    const std::uint64_t width = std::uint64_t{plan.columns} * w;
    const std::uint64_t height = std::uint64_t{(count + plan.columns - 1) / plan.columns} * h;
    if (height > 65535 || (width + 1) * height > (std::uint64_t{1} << 29)) {
        return error = "its " + std::to_string(count) + " frames of " + std::to_string(w) + " x " +
                       std::to_string(h) + " make a picture larger than a page's PNG takes",
               false;
    }
    std::vector<std::uint8_t> pixels;
    if (!TryResize(pixels, width * height)) return error = "does not fit in memory", false;
    for (std::uint32_t n = 0; n < count; ++n) {
        const auto picture = FramePixels(show.store, show.header, show.geometry, n);
        const std::size_t left = std::size_t{n % plan.columns} * w, top = std::size_t{n / plan.columns} * h;
        for (std::uint32_t y = 0; y < h; ++y) {
            std::copy_n(&picture[std::size_t{y} * w], w, &pixels[(top + y) * width + left]);
        }
    }
    plan.sheet = EncodeIndexedPng(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                                  show.colours, pixels);
    if (plan.sheet.empty()) return error = "does not fit in memory", false;
    return true;
}

std::string Numbers(std::span<const std::uint8_t> values) {
    std::string text = "[";
    for (std::size_t i = 0; i < values.size(); ++i) text += (i ? "," : "") + std::to_string(values[i]);
    return text + "]";
}

}  // namespace

std::string EscapeHtml(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
        }
    }
    return out;
}

bool PlanPage(const Show& show, std::span<const std::uint8_t> file, const std::string& title, PagePlan& plan,
              std::string& error) {
    plan.width = show.header.width;
    plan.height = show.header.height;
    plan.scale = show.scale;
    plan.period = FramePeriod(show);
    plan.frameCount = show.geometry.frameCount;
    plan.sequence.assign(show.sequence.begin(), show.sequence.end());
    plan.loopStart = show.header.loopStart;
    plan.title = title;
    if (!DrawSpriteSheet(show, plan, error)) return false;

    // The programs' own sound program decides what plays, decoded as they decode it.
    RecordingDevice device({kPageRate});
    SoundProgram program;
    const std::uint64_t handOver = HandOverTick(RunSoundProgram(show.header, file, device, program), plan.period);
    plan.handOverTick = handOver == kNoHandOver ? 0 : handOver;
    for (const Clip clip : {kStartClip, kLoopClip, kEndClip}) {
        if (std::find(device.queued.begin(), device.queued.end(), clip) == device.queued.end()) continue;
        plan.clips[clip] = {device.voiceRate[clip], std::move(device.pcm[clip])};
    }
    return true;
}

std::string PageText(const PagePlan& plan) {
    std::string clips = "[";
    for (std::size_t i = 0; i < plan.clips.size(); ++i) {
        const PageClip& clip = plan.clips[i];
        clips += i ? "," : "";
        clips += clip.pcm.empty() ? "null"
                                  : "{\"rate\":" + std::to_string(clip.rate) + ",\"pcm\":\"" + Base64(clip.pcm) + "\"}";
    }
    clips += "]";
    const std::string data =
        "{\"width\":" + std::to_string(plan.width) + ",\"height\":" + std::to_string(plan.height) +
        ",\"scale\":" + std::to_string(plan.scale) + ",\"period\":" + std::to_string(plan.period) +
        ",\"frames\":" + std::to_string(plan.frameCount) + ",\"columns\":" + std::to_string(plan.columns) +
        ",\"sequence\":" + Numbers(plan.sequence) + ",\"loopStart\":" + std::to_string(plan.loopStart) +
        ",\"handOver\":" + std::to_string(plan.handOverTick) + ",\"clips\":" + clips + ",\"sheet\":\"" +
        Base64(plan.sheet) + "\"}";
    std::string text = kPageTemplate;
    // The data first: a name that holds the other mark is then only a name.
    Replace(text, "@DATA@", data);
    Replace(text, "@TITLE@", EscapeHtml(plan.title));
    return text;
}

bool WritePage(const Show& show, std::span<const std::uint8_t> file, const std::string& name,
               const std::string& path, std::string& error) {
    if (!EndsWithIgnoringCase(path, ".html") && !EndsWithIgnoringCase(path, ".htm")) {
        return error = "names no .html file", false;
    }
    PagePlan plan;
    // The animation's own name, not the folders it came from: the page is made to be passed on.
    if (!PlanPage(show, file, std::filesystem::path(name).stem().string(), plan, error)) return false;
    const std::string text = PageText(plan);
    return WriteOutputFile(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), error);
}

}  // namespace floxa::tool
