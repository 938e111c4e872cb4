#include "tools/flxtool/args.h"

#include <algorithm>
#include <string>

#include "tools/flxtool/command.h"

namespace floxa::tool {

namespace {

bool Refused(const Option& option, std::string_view value) {
    const std::string name(option.name);
    const std::string named = name + (option.takesValue ? " " + std::string(value) : "");
    const std::string rule = !option.rule.empty() ? std::string(option.rule)
                             : option.takesValue  ? "not a value " + name + " takes"
                                                  : "not with the options before it";
    UsageError(named + ": " + rule);
    return false;
}

}  // namespace

bool ParseOptions(std::span<char* const> words, std::span<const Option> options, std::vector<std::string>& operands) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i];
        const auto option = std::find_if(options.begin(), options.end(), [&](const Option& o) { return o.name == word; });
        if (option == options.end()) {
            if (word.size() > 1 && word[0] == '-') {
                UsageError(std::string(word) + ": unknown option");
                return false;
            }
            operands.emplace_back(word);
        } else if (!option->takesValue) {
            if (!option->take({})) return Refused(*option, {});
        } else if (i + 1 >= words.size()) {
            UsageError(std::string(word) + ": needs a value");
            return false;
        } else if (++i; !option->take(words[i])) {
            return Refused(*option, words[i]);
        }
    }
    return true;
}

bool ParseFileOptions(std::span<char* const> words, std::span<const Option> options) {
    if (words.empty()) {
        UsageError(std::string(RunningCommand()) + " needs the animation FILE");
        return false;
    }
    // An option where the file belongs is named as such, rather than taken for a file and its
    // value for a second one.
    const std::string_view first = words[0];
    if (std::any_of(options.begin(), options.end(), [&](const Option& o) { return o.name == first; })) {
        UsageError(std::string(first) + ": the animation FILE comes first, then the options");
        return false;
    }
    std::vector<std::string> operands;
    if (!ParseOptions(words.subspan(1), options, operands)) return false;
    if (operands.empty()) return true;
    UsageError(operands.front() + ": one FILE only, then options");
    return false;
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

bool ParseDecimal(std::string_view text, double max, double& value) {
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    std::uint32_t w = 0, f = 0;
    if (!ParseNumber(whole, 999999, w)) return false;
    if (point != std::string_view::npos && (fraction.size() > 6 || !ParseNumber(fraction, 999999, f))) return false;
    double n = w;
    double unit = 1;
    for (std::size_t i = 0; i < fraction.size(); ++i) unit /= 10;
    n += f * unit;
    if (n <= 0 || n > max) return false;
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
