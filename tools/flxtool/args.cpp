/*
 * Reads a command's words against its table of options, calling each option's `take` as it is met
 * and gathering the rest as operands. ReadFileCommandLine builds on ReadCommandLine, which first
 * scans for a help request and only then makes the pass that has effects. An empty optional means
 * the command goes on; a value is the exit code to return, its text already printed. As `take`
 * writes straight into the command's variables, these may be half filled when a later word is
 * refused. The number parsers at the end serve those `take` functions.
 */
#include "tools/flxtool/args.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "tools/io/progress.h"

namespace floxa::tool {

namespace {

bool AsksForHelp(std::string_view word) { return word == "--help" || word == "-h"; }

// Whether `word` is one of the names in "-o, --output".
bool Names(const Option& option, std::string_view word) {
    // Compares whole names, so "--out" does not match "--output". For "-o, --output" the first
    // pass tests "-o", then skips the comma and the space; a list written without that space would
    // be read as one name.
    for (std::string_view names = option.names; !names.empty();) {
        const std::size_t comma = names.find(", ");
        if (names.substr(0, comma) == word) return true;
        names = comma == std::string_view::npos ? std::string_view{} : names.substr(comma + 2);
    }
    return false;
}

// The first matching row wins. The pointer leads into the caller's table and lasts no longer than
// it; null means no such option.
const Option* Find(std::span<const Option> options, std::string_view name) {
    const auto option = std::find_if(options.begin(), options.end(), [&](const Option& o) { return Names(o, name); });
    return option == options.end() ? nullptr : &*option;
}

// The name and the value of "--name=value"; the word and nothing for any other.
std::pair<std::string_view, std::optional<std::string_view>> Split(std::string_view word) {
    // Only the first "=" splits, so a value may hold others: "--out=a=b" gives "--out" and "a=b".
    // A single-dash word is never split, so "-o=x" is looked up whole. "--out=" gives an empty
    // value, which differs from none.
    const std::size_t equals = word.find('=');
    if (!word.starts_with("--") || equals == std::string_view::npos) return {word, std::nullopt};
    return {word.substr(0, equals), word.substr(equals + 1)};
}

// Help is asked for by -h or --help anywhere among the options, whatever else is wrong there; a
// value that happens to read "-h" is the value it is.
bool HelpAsked(std::span<char* const> words, std::span<const Option> options) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i];
        // Words after "--" are operands, so a "-h" there is no request for help.
        if (word == "--") return false;
        if (AsksForHelp(word)) return true;
        const Option* option = Find(options, word);
        // Steps over the value, so that "-o -h" is not taken for a request. "--scale=4" finds no
        // row here, as its value is attached and there is no next word to skip.
        if (option && option->takesValue) ++i;
    }
    return false;
}

int Help(std::span<const Option> options) {
    std::string text = CommandUsage();
    const auto line = [&](std::string_view names, std::string_view value, std::string_view help) {
        std::string left = "  " + std::string(names) + (value.empty() ? "" : " " + std::string(value));
        // Help texts start in column 29, or two spaces after a longer left part: "  --scale N" is
        // 11 characters and is padded to 29, while one of 28 grows to 30.
        left.resize(std::max<std::size_t>(left.size() + 2, 29), ' ');
        text += left + std::string(help) + "\n";
    };
    text += "options:\n";
    for (const Option& o : options) line(o.names, o.takesValue && o.value.empty() ? "VALUE" : o.value, o.help);
    line("-h, --help", {}, "this text");
    std::fputs(text.c_str(), stdout);
    return kOk;
}

// The usage error for a refused value, in the words it was given in.
int Refused(const Option& option, std::string_view given) {
    // An option without a value can be refused only for its place among the others, hence the last
    // wording.
    const std::string rule = !option.rule.empty() ? std::string(option.rule)
                             : option.takesValue  ? "not a value it takes"
                                                  : "not with the options before it";
    return UsageError(std::string(given) + ": " + rule);
}

// The main pass: nothing, or the usage error's exit code.
std::optional<int> Read(std::span<char* const> words, std::span<const Option> options,
                        std::vector<std::string>& operands) {
    bool ended = false;  // after "--" every word is an operand
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i];
        // A lone "-" and an empty word are operands. The size is tested before word[0], which an
        // empty word does not have.
        if (ended || word.size() < 2 || word[0] != '-') {
            operands.emplace_back(word);
            continue;
        }
        if (word == "--") {
            ended = true;
            continue;
        }
        const auto [name, attached] = Split(word);
        const Option* option = Find(options, name);
        if (option == nullptr) return UsageError(std::string(word) + ": unknown option");
        if (!option->takesValue) {
            // Catches "--quiet=1", where the part after "=" would otherwise be dropped unseen.
            if (attached) return UsageError(std::string(word) + ": " + std::string(name) + " takes no value");
            if (!option->take({})) return Refused(*option, word);
        } else if (attached) {
            if (!option->take(*attached)) return Refused(*option, word);
        } else if (i + 1 >= words.size()) {
            // The option was the last word. The text shows the form to use, such as "--scale:
            // needs a value: --scale N".
            const std::string_view value = option->value.empty() ? "VALUE" : option->value;
            return UsageError(std::string(word) + ": needs a value: " + std::string(word) + " " + std::string(value));
        } else if (++i; !option->take(words[i])) {
            // `i` already stands on the value, which is taken even if it begins with a dash. The
            // error quotes both words, as in "--scale 99".
            return Refused(*option, std::string(word) + " " + words[i]);
        }
    }
    return std::nullopt;
}

}  // namespace

Option QuietOption() {
    // Quiet is set while the words are being read, not when the command starts its work.
    return {"-q, --quiet", false, [](std::string_view) { SetQuiet(true); return true; }, {}, {},
            "say nothing but errors"};
}

std::optional<int> ReadCommandLine(const Invocation& invocation, std::span<const Option> options,
                                   std::vector<std::string>& operands) {
    // Must come before Read, so that a request for help prints the help even beside a bad option
    // and runs no `take`.
    if (HelpAsked(invocation.words, options)) return Help(options);
    return Read(invocation.words, options, operands);
}

std::optional<int> ReadFileCommandLine(Invocation& invocation, std::span<const Option> options) {
    std::vector<std::string> operands;
    if (const auto done = ReadCommandLine(invocation, options, operands)) return done;
    const std::string command(RunningCommand());
    if (operands.empty()) return UsageError(command + " needs the animation FILE");
    if (operands.size() > 1) {
        // The second word is most often an output written where git's and cp's users put one.
        const std::string& extra = operands[1];
        // A row named -o shows that the command writes a file, so the hint can say how to name it.
        if (Find(options, "-o")) {
            return UsageError(extra + ": " + command + " reads one FILE; to write " + extra + ", name it with -o " + extra);
        }
        return UsageError(extra + ": " + command + " reads one FILE; give it one at a time");
    }
    // Set only when exactly one operand was given; on an error the subject keeps its earlier
    // value.
    invocation.subject = operands.front();
    return std::nullopt;
}

bool ParseNumber(std::string_view text, std::uint32_t max, std::uint32_t& value) {
    // Nine digits stay below 2^32, so `n` cannot overflow before it is compared with `max`.
    // Leading zeros count as digits. `value` is left alone on failure.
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
    // The whole part needs a digit, so ".5" is refused; so is "12.", whose fraction is empty.
    if (!ParseNumber(whole, 999999, w)) return false;
    if (point != std::string_view::npos && (fraction.size() > 6 || !ParseNumber(fraction, 999999, f))) return false;
    double n = w;
    double unit = 1;
    // One division per digit keeps leading zeros: "12.05" has f = 5 and unit = 0.01, which gives
    // 12.05.
    for (std::size_t i = 0; i < fraction.size(); ++i) unit /= 10;
    n += f * unit;
    if (n <= 0 || n > max) return false;
    value = n;
    return true;
}

bool ParseList(std::string_view text, std::uint32_t max, std::vector<std::uint32_t>& list) {
    // On failure the list holds the entries read so far, not its old content.
    list.clear();
    for (;;) {
        const std::size_t comma = text.find(',');
        std::uint32_t entry = 0;
        // After a trailing comma the text is empty and is refused here, so "0,1," fails.
        if (!ParseNumber(text.substr(0, comma), max, entry)) return false;
        list.push_back(entry);
        if (comma == std::string_view::npos) return true;
        text = text.substr(comma + 1);
    }
}

}  // namespace floxa::tool
