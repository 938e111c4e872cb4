#include "tools/io/filename.h"

namespace floxa::tool {
namespace {

// Only ASCII letters fold: the bytes of a UTF-8 name stay as they are, whatever the locale.
bool SameIgnoringCase(std::string_view text, std::string_view lower) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != lower[i]) return false;
    }
    return true;
}

}  // namespace

bool StartsWithIgnoringCase(std::string_view name, std::string_view part) {
    return name.size() >= part.size() && SameIgnoringCase(name.substr(0, part.size()), part);
}

bool EndsWithIgnoringCase(std::string_view name, std::string_view part) {
    return name.size() >= part.size() && SameIgnoringCase(name.substr(name.size() - part.size()), part);
}

}  // namespace floxa::tool
