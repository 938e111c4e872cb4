// The one reader of flxtool's command lines: each command gives it a table of the options it
// takes, and the reader holds the grammar that every command shares, as git's and ffmpeg's users
// expect it: options before or after the operands, `--name value` and `--name=value`, `--` ends
// the options, -h and --help print the command's usage with a line for each option. Anything that
// does not read as the table says is a usage error.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/flxtool/command.h"

namespace floxa::tool {

struct Option {
    // "--scale", or the names of one option: "-o, --output".
    std::string_view names;
    bool takesValue;  // the next word is its value, whatever it holds, or what follows its "="
    // Takes the value (empty for an option without one); false for one the command refuses.
    std::function<bool(std::string_view value)> take;
    // What a value must be, for the error that names a refused one: "the scale is a whole number
    // from 1 to 64".
    std::string_view rule = {};
    // Its line in the command's help: the value's name ("N", "OUT.gif") and what it does, short
    // enough for one line.
    std::string_view value = {};
    std::string_view help = {};
};

// -q and --quiet: the command says nothing but its errors.
Option QuietOption();

// Reads the invocation's words against `options`, the rest being `operands` in order. Nothing when
// the command is to go on; otherwise its exit code, once the help it was asked for (on stdout, 0)
// or the usage error (on stderr, 2) is printed.
std::optional<int> ReadCommandLine(const Invocation& invocation, std::span<const Option> options,
                                   std::vector<std::string>& operands);

// The same for a command on one animation FILE, which becomes the invocation's subject; another
// operand is a usage error that says where an output's name goes.
std::optional<int> ReadFileCommandLine(Invocation& invocation, std::span<const Option> options);

// A decimal number from 0 to `max`; false for anything else.
bool ParseNumber(std::string_view text, std::uint32_t max, std::uint32_t& value);

// A number of the form 12 or 12.5, above 0 and not above `max`; false for anything else.
bool ParseDecimal(std::string_view text, double max, double& value);

// "0,1,2,1": every entry a number from 0 to `max`, no entry empty; false for anything else.
bool ParseList(std::string_view text, std::uint32_t max, std::vector<std::uint32_t>& list);

}  // namespace floxa::tool
