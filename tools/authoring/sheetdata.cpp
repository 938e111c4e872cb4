/*
 * Reads the JSON text into a SheetData, checking each value as it goes. ReadSheetData takes the
 * image from meta, then has Cell read one frame after another, then reads the tags, whose frame
 * numbers are checked against the cells already stored. The helpers throw on a bad value and
 * ReadSheetData catches, so its caller sees only false and a message. TagFrames expands a tag's
 * range into the frames to show.
 */
#include "tools/authoring/sheetdata.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace floxa::tool {

namespace {

using Json = nlohmann::ordered_json;

// A whole number from 0 to `most` at `key` of `object`; throws with the key's name otherwise.
std::uint32_t Number(const Json& object, const char* key, std::uint32_t most, const std::string& where) {
    const auto found = object.find(key);
    // A value such as 3.0 is refused, since it is held as a float. An unsigned value of 2^63 or
    // more turns negative as an int64, so the test against 0 refuses it too.
    if (found == object.end() || !found->is_number_integer() || found->get<std::int64_t>() < 0 ||
        found->get<std::int64_t>() > most) {
        throw std::runtime_error(where + " has no whole number " + key + " from 0 to " + std::to_string(most));
    }
    return static_cast<std::uint32_t>(found->get<std::int64_t>());
}

const Json& Object(const Json& parent, const char* key, const std::string& where) {
    const auto found = parent.find(key);
    if (found == parent.end() || !found->is_object()) throw std::runtime_error(where + " has no object " + key);
    return *found;
}

// The first cell fixes the sprite's size in `data` and later ones must match it, so the caller has
// to store each cell before reading the next.
SheetCell Cell(const Json& frame, const std::string& where, SheetData& data) {
    if (!frame.is_object()) throw std::runtime_error(where + " is not an object");
    if (frame.value("rotated", false) == true) throw std::runtime_error(where + " is rotated, which pack does not turn back");
    const Json& rect = Object(frame, "frame", where);
    SheetCell cell;
    cell.x = Number(rect, "x", 65534, where + "'s frame");
    cell.y = Number(rect, "y", 65534, where + "'s frame");
    cell.width = Number(rect, "w", 65535, where + "'s frame");
    cell.height = Number(rect, "h", 65535, where + "'s frame");
    // Without sourceSize the rectangle is the whole frame, and an offset above 0 then fails the
    // fit below. A rectangle 20 wide at x 6 fits a frame 32 wide (26), but at x 14 it does not
    // (34).
    std::uint32_t width = cell.width, height = cell.height;
    if (frame.contains("sourceSize")) {
        const Json& size = Object(frame, "sourceSize", where);
        width = Number(size, "w", 65535, where + "'s sourceSize");
        height = Number(size, "h", 65535, where + "'s sourceSize");
    }
    if (frame.contains("spriteSourceSize")) {
        const Json& place = Object(frame, "spriteSourceSize", where);
        cell.left = Number(place, "x", 65535, where + "'s spriteSourceSize");
        cell.top = Number(place, "y", 65535, where + "'s spriteSourceSize");
    }
    if (width == 0 || height == 0 || cell.width == 0 || cell.height == 0 || std::uint64_t{cell.left} + cell.width > width ||
        std::uint64_t{cell.top} + cell.height > height) {
        throw std::runtime_error(where + " does not fit in a frame of " + std::to_string(width) + " x " + std::to_string(height));
    }
    if (data.cells.empty()) {
        data.width = width, data.height = height;
    } else if (width != data.width || height != data.height) {
        throw std::runtime_error(where + " is " + std::to_string(width) + " x " + std::to_string(height) + ", not " +
                                 std::to_string(data.width) + " x " + std::to_string(data.height) + " as the first frame is");
    }
    // A duration of 0 becomes 1 ms; a missing one leaves the cell's default of 100.
    if (frame.contains("duration")) cell.durationMs = std::max<std::uint32_t>(1, Number(frame, "duration", 65535 * 10, where));
    return cell;
}

}  // namespace

bool LooksLikeJson(std::span<const std::uint8_t> bytes) {
    // Only the first byte past the white space is tested: empty text or an array gives false, and
    // true does not promise that the text parses.
    const auto first = std::find_if(bytes.begin(), bytes.end(), [](std::uint8_t c) { return c != ' ' && c != '\t' && c != '\r' && c != '\n'; });
    return first != bytes.end() && *first == '{';
}

bool ReadSheetData(std::span<const std::uint8_t> bytes, SheetData& data, std::string& error) {
    data = {};
    try {
        const Json json = Json::parse(bytes.begin(), bytes.end());
        if (!json.is_object()) throw std::runtime_error("is not an object");
        const Json& meta = Object(json, "meta", "the data");
        const auto image = meta.find("image");
        if (image == meta.end() || !image->is_string() || image->get<std::string>().empty()) {
            throw std::runtime_error("meta names no image");
        }
        data.image = image->get<std::string>();
        const auto frames = json.find("frames");
        if (frames == json.end() || !(frames->is_object() || frames->is_array()) || frames->empty()) {
            throw std::runtime_error("has no frames");
        }
        if (frames->size() > 65535) throw std::runtime_error("has " + std::to_string(frames->size()) + " frames, more than 65535");
        // ordered_json keeps an object's keys in file order; the default json type would sort
        // them, putting "10" before "2".
        std::size_t n = 0;
        // The hash form keys its frames by name in the order they play; the array form lists them.
        for (auto it = frames->begin(); it != frames->end(); ++it, ++n) {
            // key() throws on an array's iterator, so it is called for the object form only.
            const std::string where = "frame " + std::to_string(n) + (frames->is_object() ? " (\"" + it.key() + "\")" : "");
            data.cells.push_back(Cell(*it, where, data));
        }
        if (const auto tags = meta.find("frameTags"); tags != meta.end() && tags->is_array()) {
            for (const Json& t : *tags) {
                SheetTag tag;
                // The contains test must come first, as operator[] on a const object may not be
                // given a missing key.
                if (!t.is_object() || !t.contains("name") || !t["name"].is_string()) throw std::runtime_error("a frame tag has no name");
                tag.name = t["name"].get<std::string>();
                const std::string where = "tag \"" + tag.name + "\"";
                // The empty case was refused above, so this cannot wrap; with 4 frames a tag may
                // name 0 to 3.
                const auto last = static_cast<std::uint32_t>(data.cells.size() - 1);
                tag.from = Number(t, "from", last, where);
                tag.to = Number(t, "to", last, where);
                if (tag.to < tag.from) throw std::runtime_error(where + " ends before it starts");
                tag.direction = t.value("direction", std::string("forward"));
                if (tag.direction != "forward" && tag.direction != "reverse" && tag.direction != "pingpong" &&
                    tag.direction != "pingpong_reverse") {
                    throw std::runtime_error(where + " plays " + tag.direction + ", which pack does not know");
                }
                data.tags.push_back(std::move(tag));
            }
        }
    } catch (const std::exception& e) {
        // Cells read before the failure are dropped, so the caller never gets half a sheet.
        data = {};
        error = std::string("does not read as a sprite sheet's data: ") + e.what();
        return false;
    }
    return true;
}

// Both ends are included, and `from` must not exceed `to`. Frames 2 to 5 give 2 3 4 5 4 3 for
// pingpong and 5 4 3 2 3 4 for pingpong_reverse.
std::vector<std::uint32_t> TagFrames(const SheetTag& tag) {
    std::vector<std::uint32_t> forward, frames;
    for (std::uint32_t n = tag.from; n <= tag.to; ++n) forward.push_back(n);
    const bool reversed = tag.direction == "reverse" || tag.direction == "pingpong_reverse";
    if (reversed) std::reverse(forward.begin(), forward.end());
    frames = forward;
    // There and back: the ends are not shown twice in a row when the run comes round again.
    if (tag.direction.starts_with("pingpong") && forward.size() > 2) frames.insert(frames.end(), forward.rbegin() + 1, forward.rend() - 1);
    return frames;
}

}  // namespace floxa::tool
