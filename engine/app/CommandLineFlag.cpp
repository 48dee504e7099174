/*
 * Builds the usual kinds of command-line flag, each with an apply function that checks the text
 * and writes to a variable held by reference. That variable must outlive the flag. The parser sees
 * only the true or false that apply returns, so the rules for a valid value live here.
 */
#include "engine/app/CommandLineFlag.h"

#include <charconv>

namespace engine {

namespace {

// A flag whose value may not be empty, stored as given (a text or a path).
template <typename T>
CommandLineFlag NonEmpty(std::string name, std::string value, std::string help, T& target) {
    // The values follow the member order of CommandLineFlag: name, alias, takes, value, help,
    // apply.
    return {std::move(name),
            "",
            CommandLineFlag::Takes::Value,
            std::move(value),
            std::move(help),
            [&target](const std::string& v) {
                target = v;
                return !v.empty();
            }};
}

}  // namespace

// Matches exact lower-case words, so "True" is refused. On a refusal out is left alone, and
// AppConfig::Parse uses the result to test whether an argument is a boolean at all.
bool CommandLineFlag::ParseBool(const std::string& text, bool& out) {
    if (text == "true" || text == "1" || text == "yes") {
        out = true;
    } else if (text == "false" || text == "0" || text == "no") {
        out = false;
    } else {
        return false;
    }
    return true;
}

CommandLineFlag CommandLineFlag::Switch(std::string name, std::string help, bool& target) {
    // The text is ignored because the parser has already refused any value for this kind.
    return {std::move(name), "", Takes::Nothing, "", std::move(help), [&target](const std::string&) {
                target = true;
                return true;
            }};
}

// An empty text means the flag stood alone; the assignment in the lambda both stores true and
// reports success.
CommandLineFlag CommandLineFlag::Bool(std::string name, std::string help, bool& target) {
    return {std::move(name),
            "",
            Takes::OptionalBool,
            "[true|false]",
            std::move(help),
            [&target](const std::string& v) { return v.empty() ? (target = true) : ParseBool(v, target); }};
}

CommandLineFlag CommandLineFlag::Int(std::string name, std::string value, std::string help, int& target,
                                     int min, int max) {
    return {std::move(name),
            "",
            Takes::Value,
            std::move(value),
            std::move(help),
            [&target, min, max](const std::string& v) {
                int parsed = 0;
                auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), parsed);
                // Refuses trailing characters, as in "12x", numbers too large for an int and those
                // outside the inclusive bounds. The target changes only after all these checks.
                if (ec != std::errc() || end != v.data() + v.size() || parsed < min || parsed > max)
                    return false;
                target = parsed;
                return true;
            }};
}

CommandLineFlag CommandLineFlag::Text(std::string name, std::string value, std::string help,
                                      std::string& target) {
    return NonEmpty(std::move(name), std::move(value), std::move(help), target);
}

CommandLineFlag CommandLineFlag::Path(std::string name, std::string value, std::string help,
                                      std::filesystem::path& target) {
    return NonEmpty(std::move(name), std::move(value), std::move(help), target);
}

}  // namespace engine
