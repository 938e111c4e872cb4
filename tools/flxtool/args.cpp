#include "tools/flxtool/args.h"

#include <algorithm>

namespace floxa::tool {

bool ParseOptions(std::span<char* const> words, std::span<const Option> options, std::vector<std::string>& operands) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i];
        const auto option = std::find_if(options.begin(), options.end(), [&](const Option& o) { return o.name == word; });
        if (option == options.end()) {
            if (word.substr(0, 2) == "--") return false;
            operands.emplace_back(word);
        } else if (!option->takesValue) {
            if (!option->take({})) return false;
        } else if (i + 1 >= words.size() || !option->take(words[++i])) {
            return false;
        }
    }
    return true;
}

bool ParseFileOptions(std::span<char* const> words, std::span<const Option> options) {
    std::vector<std::string> operands;
    return !words.empty() && ParseOptions(words.subspan(1), options, operands) && operands.empty();
}

bool ParseNumber(std::string_view text, std::uint32_t max, std::uint32_t& value) {
    if (text.empty() || text.size() > 9) return false;
    std::uint32_t n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (n > max) return false;
    value = n;
    return true;
}

bool ParseList(std::string_view text, std::uint32_t max, std::vector<std::uint32_t>& list) {
    list.clear();
    for (;;) {
        const std::size_t comma = text.find(',');
        std::uint32_t entry = 0;
        if (!ParseNumber(text.substr(0, comma), max, entry)) return false;
        list.push_back(entry);
        if (comma == std::string_view::npos) return true;
        text = text.substr(comma + 1);
    }
}

}  // namespace floxa::tool
