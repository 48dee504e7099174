#pragma once

#include <filesystem>
#include <functional>
#include <limits>
#include <string>

namespace engine {

/// One flag of the executable's command line. The engine's parser (`AppConfig::Parse`) reads its own
/// flags and those the game registers with it, under one set of rules, and `AppConfig::Usage` lists
/// them all. The factories cover the usual kinds and bind the flag to the variable it sets.
struct CommandLineFlag {
    /// What may follow the flag.
    enum class Takes {
        Nothing,       ///< "--flag" alone; "--flag=x" is an error
        Value,         ///< "--flag value" or "--flag=value"
        OptionalBool,  ///< "--flag" (true), "--flag=false", "--flag false"
    };

    /// The flag as typed: "--frames".
    std::string name;
    /// A short form ("-h"), or empty.
    std::string alias;
    /// What may follow it.
    Takes takes = Takes::Nothing;
    /// The value as the usage shows it: "<n>", "<folder>"; ignored unless the flag takes a value.
    std::string value;
    /// One line saying what the flag does.
    std::string help;
    /// Applies the value ("" when none was given); false for a bad value.
    std::function<bool(const std::string& value)> apply;

    /// A flag without a value that sets target to true.
    static CommandLineFlag Switch(std::string name, std::string help, bool& target);
    /// A true/false flag: alone it means true.
    static CommandLineFlag Bool(std::string name, std::string help, bool& target);
    /// A whole number between min and max.
    static CommandLineFlag Int(std::string name, std::string value, std::string help, int& target,
                               int min = std::numeric_limits<int>::min(),
                               int max = std::numeric_limits<int>::max());
    /// A text that may not be empty.
    static CommandLineFlag Text(std::string name, std::string value, std::string help, std::string& target);
    /// A file or folder path that may not be empty.
    static CommandLineFlag Path(std::string name, std::string value, std::string help,
                                std::filesystem::path& target);

    /// Reads "true", "1", "yes", "false", "0", "no".
    static bool ParseBool(const std::string& text, bool& out);
};

}  // namespace engine
