#include "engine/app/AppConfig.h"

#include <charconv>
#include <cstdlib>

namespace engine {

namespace {

/// One command-line flag: its name, whether it needs a value, what it does with it.
struct Flag {
    const char* name;
    const char* help;
    bool needsValue;
    bool (*apply)(AppConfig&, const std::string&);
};

template <typename T>
bool ParseNumber(const std::string& text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

bool ParseBool(const std::string& text, bool& out) {
    if (text == "true" || text == "1" || text == "yes") {
        out = true;
    } else if (text == "false" || text == "0" || text == "no") {
        out = false;
    } else {
        return false;
    }
    return true;
}

const std::vector<Flag>& Flags() {
    static const std::vector<Flag> flags = {
        {"--data-dir", "<folder>  settings and user files (default: $XDG_DATA_HOME/redoubt)", true,
         [](AppConfig& c, const std::string& v) {
             c.dataDir = v;
             return !v.empty();
         }},
        {"--frames", "<n>  frames a headless run steps (default 600)", true,
         [](AppConfig& c, const std::string& v) { return ParseNumber(v, c.frames) && c.frames >= 0; }},
        {"--seed", "<n>  seed of the random generator", true,
         [](AppConfig& c, const std::string& v) {
             uint32_t seed = 0;
             if (!ParseNumber(v, seed)) return false;
             c.seed = seed;
             return true;
         }},
        {"--headless", "[true|false]  run without a window (default true)", false,
         [](AppConfig& c, const std::string& v) {
             return v.empty() ? (c.headless = true) : ParseBool(v, c.headless);
         }},
        {"--help", "  show this text", false,
         [](AppConfig& c, const std::string& v) { return v.empty() && (c.showHelp = true); }},
    };
    return flags;
}

}  // namespace

std::filesystem::path AppConfig::DefaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::filesystem::path(xdg) / "redoubt";
    const char* home = std::getenv("HOME");
    std::filesystem::path base =
        home && *home ? std::filesystem::path(home) : std::filesystem::current_path();
    return base / ".local" / "share" / "redoubt";
}

std::optional<AppConfig> AppConfig::Parse(const std::vector<std::string>& args, std::string& error) {
    AppConfig config;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool inlineValue = false;
        if (size_t eq = name.find('='); eq != std::string::npos && name.rfind("--", 0) == 0) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            inlineValue = true;
        }
        const Flag* flag = nullptr;
        for (const Flag& candidate : Flags()) {
            if (name == candidate.name) flag = &candidate;
        }
        if (!flag) {
            error = "unknown argument: " + args[i];
            return std::nullopt;
        }
        if (flag->needsValue && !inlineValue) {
            if (i + 1 >= args.size()) {
                error = "missing value for " + name;
                return std::nullopt;
            }
            value = args[++i];
        }
        if (!flag->apply(config, value)) {
            error = "bad value for " + name + ": " + value;
            return std::nullopt;
        }
    }
    return config;
}

std::string AppConfig::Usage() {
    std::string text = "usage: redoubt [flags]\n";
    for (const Flag& flag : Flags()) text += std::string("  ") + flag.name + " " + flag.help + "\n";
    return text;
}

}  // namespace engine
