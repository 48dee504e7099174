#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {

/// How the App starts: data folder, frames to run, random seed, headless mode. Built from command-line
/// arguments by Parse, or filled in directly by tests.
struct AppConfig {
    /// Folder of the settings store and user files (created when missing).
    std::filesystem::path dataDir = DefaultDataDir();
    /// Root of the shipped assets (empty: leave the resource root as it is).
    std::filesystem::path assetsRoot;
    /// Frames a headless run steps before it stops.
    int frames = 600;
    /// Seed of the random generator; a seed is drawn (and reported) when absent.
    std::optional<uint32_t> seed;
    /// Headless run (no window): the only mode this build has.
    bool headless = true;
    /// Keep the settings in memory instead of "settings.db" in the data folder (tests).
    bool inMemorySettings = false;
    /// System language code ("en", "zh", ...); empty: taken from the environment (LANG), else "en".
    std::string language;
    /// Set by "--help".
    bool showHelp = false;

    /// The default data folder: $XDG_DATA_HOME, else ~/.local/share, then "redoubt".
    static std::filesystem::path DefaultDataDir();
    /// Reads the arguments (without the program name). Flags take "--flag value" or "--flag=value";
    /// "--headless" alone means true. Returns nothing and sets error for an unknown flag or a bad value.
    static std::optional<AppConfig> Parse(const std::vector<std::string>& args, std::string& error);
    /// The usage text listing every flag.
    static std::string Usage();
};

}  // namespace engine
