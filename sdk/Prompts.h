#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/JsonLines.h"
#include "sdk/SdkSettings.h"

namespace sdk {

/// How the player answered the rating prompt.
enum class RatingAnswer { Rated, Later, Dismissed };

/// The platform's rating and consent prompts and the pages it opens for the game (the store page).
/// Headless, each prompt answers as its settings say at once, and every prompt and page is recorded, one
/// JSON object per line, in "prompts.jsonl" in the data folder.
class Prompts {
public:
    Prompts(const std::filesystem::path& dataFolder, PromptSettings settings);

    /// The device's prompts, made on first use over the persistent data folder and its "sdk.json".
    static Prompts& Current();
    /// Makes the device's prompts afresh over the folder (memory only when empty) and the settings (tests).
    static Prompts& Reset(const std::filesystem::path& dataFolder, PromptSettings settings);

    PromptSettings& Settings() { return settings_; }

    /// Asks the player to rate the game.
    RatingAnswer ShowRating();
    /// Asks the player's consent of the given kind ("privacy", "tracking", ...); true when given.
    bool ShowConsent(std::string_view kind);
    /// Opens the page of a URI in the application that shows it (a store page for "market://...").
    void ViewUri(std::string_view uri);

    /// The recorded lines, oldest first.
    std::vector<std::string> Lines() const { return trace_.Lines(); }

private:
    PromptSettings settings_;
    JsonLines trace_;
};

}  // namespace sdk
