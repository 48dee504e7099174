/*
 * Turns command-line arguments into an AppConfig and prints the matching usage text. Both start
 * from the same flag table, the engine's flags followed by the game's, where each entry carries a
 * function that checks a value and stores it in the variable it is bound to. Parse therefore only
 * splits names from values and decides whether the next argument belongs to the flag. It stops at
 * the first error.
 */
#include "engine/app/AppConfig.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace engine {

namespace {

using Takes = CommandLineFlag::Takes;

/// The engine's own flags, bound to the configuration being read.
std::vector<CommandLineFlag> EngineFlags(AppConfig& c) {
    // The entries hold references into c, so c must stay alive and in place for as long as they
    // may be applied.
    std::vector<CommandLineFlag> flags = {
        CommandLineFlag::Path("--data-dir", "<folder>",
                              "settings and user files (default: ~/.local/share/redoubt, or "
                              "$XDG_DATA_HOME/redoubt when that is set)",
                              c.dataDir),
        CommandLineFlag::Path("--assets", "<folder>",
                              "the shipped assets (default: $REDOUBT_ASSETS, else the source tree's, else "
                              "assets/ beside the executable)",
                              c.assetsRoot),
        CommandLineFlag::Int("--frames", "<n>", "frames a headless run steps (default 600)", c.frames, 0),
        {"--seed", "", Takes::Value, "<n>", "seed of the random generator",
         [&c](const std::string& v) {
             uint32_t seed = 0;
             auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), seed);
             // The whole text must be a number that fits 32 bits: "12x", "-1", "4294967296" and an
             // empty value are refused, and the seed stays unset.
             if (ec != std::errc() || end != v.data() + v.size()) return false;
             c.seed = seed;
             return true;
         }},
        CommandLineFlag::Bool("--headless", "run without a window (default true)", c.headless),
        CommandLineFlag::Path("--input-script", "<file>",
                              "play the touches, keys and axes of a JSON input script (see engine/README.md)",
                              c.inputScript),
        CommandLineFlag::Path("--ui-dump", "<file>",
                              "when the run ends, write every active UI node to the file as one JSON line",
                              c.uiDump),
        CommandLineFlag::Switch("--help", "show this text", c.showHelp),
    };
    // Relies on "--help" being the last entry of the list; a flag added after it would get the
    // alias instead.
    flags.back().alias = "-h";
    return flags;
}

/// Every flag: the engine's, then the game's.
std::vector<CommandLineFlag> AllFlags(AppConfig& config, const std::vector<CommandLineFlag>& gameFlags) {
    std::vector<CommandLineFlag> flags = EngineFlags(config);
    flags.insert(flags.end(), gameFlags.begin(), gameFlags.end());
    return flags;
}

/// The first name (or alias) two flags share, or empty.
std::string DuplicateName(const std::vector<CommandLineFlag>& flags) {
    std::vector<std::string> names;
    for (const CommandLineFlag& flag : flags) {
        names.push_back(flag.name);
        if (!flag.alias.empty()) names.push_back(flag.alias);
    }
    // Sorting puts equal names side by side for adjacent_find, so the name returned is the first
    // in sort order, not in order of registration.
    std::sort(names.begin(), names.end());
    auto twice = std::adjacent_find(names.begin(), names.end());
    return twice == names.end() ? "" : *twice;
}

}  // namespace

// A variable that is set but empty counts as unset. XDG_DATA_HOME=/data gives /data/redoubt;
// without it, HOME=/home/u gives /home/u/.local/share/redoubt, and without either the current
// folder stands in for the home folder.
std::filesystem::path AppConfig::DefaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::filesystem::path(xdg) / "redoubt";
    const char* home = std::getenv("HOME");
    std::filesystem::path base =
        home && *home ? std::filesystem::path(home) : std::filesystem::current_path();
    return base / ".local" / "share" / "redoubt";
}

std::optional<AppConfig> AppConfig::Parse(const std::vector<std::string>& args, std::string& error,
                                          const std::vector<CommandLineFlag>& gameFlags) {
    AppConfig config;
    // The engine's entries write straight into config, whereas the game's write into variables of
    // the game, which keep what was already applied when a later argument fails.
    const std::vector<CommandLineFlag> flags = AllFlags(config, gameFlags);
    if (std::string twice = DuplicateName(flags); !twice.empty()) {
        error = "flag registered twice: " + twice;
        return std::nullopt;
    }
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool inlineValue = false;
        // Splits at the first '=', so "--ui-dump=a=b" has the value "a=b". A name with a single
        // dash is not split: "-h=1" stays whole and ends as an unknown argument.
        if (size_t eq = name.find('='); eq != std::string::npos && name.rfind("--", 0) == 0) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            inlineValue = true;
        }
        auto flag = std::find_if(flags.begin(), flags.end(), [&](const CommandLineFlag& f) {
            return name == f.name || (!f.alias.empty() && name == f.alias);
        });
        if (flag == flags.end()) {
            error = "unknown argument: " + args[i];
            return std::nullopt;
        }
        if (flag->takes == Takes::Nothing && inlineValue) {
            error = name + " takes no value";
            return std::nullopt;
        }
        // The next argument is taken whatever it looks like: "--data-dir --headless" names a
        // folder "--headless". An inline value, even the empty one of "--frames=", never reaches
        // for the next argument.
        if (flag->takes == Takes::Value && !inlineValue) {
            if (i + 1 >= args.size()) {
                error = "missing value for " + name;
                return std::nullopt;
            }
            value = args[++i];
        }
        bool ignored = false;
        // Looks ahead and takes the next argument only if it reads as a boolean. "--headless
        // false" uses up both, while "--headless --frames 3" leaves "--frames" for the next round
        // and applies an empty value, meaning true.
        if (flag->takes == Takes::OptionalBool && !inlineValue && i + 1 < args.size() &&
            CommandLineFlag::ParseBool(args[i + 1], ignored)) {
            value = args[++i];
        }
        // Applied at once, so when a flag is repeated the last value wins.
        if (!flag->apply(value)) {
            error = "bad value for " + name + ": " + value;
            return std::nullopt;
        }
    }
    return config;
}

std::string AppConfig::Usage(const std::vector<CommandLineFlag>& gameFlags) {
    // Exists only to give the engine's flags something to bind to; nothing is applied here.
    AppConfig unused;
    const std::vector<CommandLineFlag> flags = AllFlags(unused, gameFlags);
    std::vector<std::string> heads;
    size_t width = 0;
    for (const CommandLineFlag& flag : flags) {
        std::string head = flag.name;
        if (!flag.alias.empty()) head += ", " + flag.alias;
        if (flag.takes != Takes::Nothing) head += " " + flag.value;
        width = std::max(width, head.size());
        heads.push_back(std::move(head));
    }
    std::string text = "usage: redoubt [flags]\n";
    for (size_t i = 0; i < flags.size(); ++i) {
        // Pads each head to the widest one plus two spaces. With the widest at 23 characters,
        // "--frames <n>" has 12 and is followed by 13 spaces.
        text += "  " + heads[i] + std::string(width - heads[i].size() + 2, ' ') + flags[i].help + "\n";
    }
    return text;
}

}  // namespace engine
