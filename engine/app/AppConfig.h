#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/CommandLineFlag.h"

namespace engine {

/// How the App starts: data folder, frames to run, random seed, headless mode. Built from command-line
/// arguments by Parse, or filled in directly by tests.
struct AppConfig {
    /// Folder of the settings store and user files (created when missing).
    std::filesystem::path dataDir = DefaultDataDir();
    /// Root of the shipped assets ("--assets"; empty: the resources' own rule, $REDOUBT_ASSETS, else the
    /// source tree's assets/, else assets/ beside the executable).
    std::filesystem::path assetsRoot;
    /// Frames a headless run steps before it stops.
    int frames = 600;
    /// Seed of the random generator; a seed is drawn (and reported) when absent.
    std::optional<uint32_t> seed;
    /// Headless run (no window): the only mode this build has.
    bool headless = true;
    /// Keep the settings in memory instead of "settings.db" in the data folder (tests).
    bool inMemorySettings = false;
    /// What follows when "settings.db" cannot be opened or written, the end of the store's error line
    /// (empty: the settings live in memory only); a program that then stops says so here.
    std::string settingsUnusable;
    /// System language code ("en", "zh", ...); empty: taken from the environment (LANG), else "en".
    std::string language;
    /// Input script played from the first frame ("--input-script"; empty: none).
    std::filesystem::path inputScript;
    /// File the UI is written to when the run ends ("--ui-dump"; empty: none).
    std::filesystem::path uiDump;
    /// Set by "--help" or "-h".
    bool showHelp = false;

    /// The default data folder: $XDG_DATA_HOME, else ~/.local/share, then "redoubt".
    static std::filesystem::path DefaultDataDir();
    /// Reads the arguments (without the program name): the engine's flags and the game's (applied as
    /// they are met). Flags take "--flag value" or "--flag=value"; a true/false flag alone means true.
    /// Returns nothing and sets error for an unknown flag, a missing or bad value, or a flag registered
    /// twice.
    static std::optional<AppConfig> Parse(const std::vector<std::string>& args, std::string& error,
                                          const std::vector<CommandLineFlag>& gameFlags = {});
    /// The usage text listing the engine's flags, then the game's.
    static std::string Usage(const std::vector<CommandLineFlag>& gameFlags = {});
};

}  // namespace engine
