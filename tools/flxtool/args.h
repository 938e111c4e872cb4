// The one reader of flxtool's command lines: each command gives it a table of the options it
// takes, and anything that does not read as the table says is a usage error.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace floxa::tool {

struct Option {
    std::string_view name;  // "--scale", or "-o"
    bool takesValue;        // the next word is its value, whatever it holds
    // Takes the value (empty for an option without one); false for one the command refuses.
    std::function<bool(std::string_view value)> take;
    // What a value must be, for the error that names a refused one: "the scale is a whole number
    // from 1 to 64".
    std::string_view rule = {};
};

// Reads `words` against `options`: a word that names an option is that option; any other word
// beginning with "-" (but "-" alone) is unknown; the rest are operands, in order. false, the usage
// error said, for an unknown option, a missing value or one its option refuses.
bool ParseOptions(std::span<char* const> words, std::span<const Option> options, std::vector<std::string>& operands);

// The words of a command on one file: the file first, whatever it is named but one of the
// command's options, then only options; false, the usage error said, for anything else.
bool ParseFileOptions(std::span<char* const> words, std::span<const Option> options);

// A decimal number from 0 to `max`; false for anything else.
bool ParseNumber(std::string_view text, std::uint32_t max, std::uint32_t& value);

// A number of the form 12 or 12.5, above 0 and not above `max`; false for anything else.
bool ParseDecimal(std::string_view text, double max, double& value);

// "0,1,2,1": every entry a number from 0 to `max`, no entry empty; false for anything else.
bool ParseList(std::string_view text, std::uint32_t max, std::vector<std::uint32_t>& list);

}  // namespace floxa::tool
