/*
 * Answers each prompt at once from the settings and records it in the trace. One process-wide
 * instance sits behind Device(): Current makes it on first use and Reset replaces it.
 */
#include "sdk/Prompts.h"

#include <memory>
#include <utility>

#include "engine/app/Application.h"

namespace sdk {

namespace {
std::unique_ptr<Prompts>& Device() {
    static std::unique_ptr<Prompts> prompts;
    return prompts;
}
}  // namespace

Prompts& Prompts::Current() {
    auto& prompts = Device();
    // After a Reset this is already set, so "sdk.json" is not read.
    if (!prompts) {
        const auto& folder = engine::Application::PersistentDataPath();
        prompts = std::make_unique<Prompts>(folder, SdkSettings::Load(folder).prompts);
    }
    return *prompts;
}

// Destroys the previous instance: references obtained earlier from Current or Reset dangle
// afterwards.
Prompts& Prompts::Reset(const std::filesystem::path& dataFolder, PromptSettings settings) {
    Device() = std::make_unique<Prompts>(dataFolder, std::move(settings));
    return *Device();
}

Prompts::Prompts(const std::filesystem::path& dataFolder, PromptSettings settings)
    : settings_(std::move(settings)), trace_(dataFolder, "prompts.jsonl") {}

RatingAnswer Prompts::ShowRating() {
    // Any text other than "rated" or "dismissed" answers Later, while the trace records the text
    // itself.
    RatingAnswer answer = settings_.rating == "rated"       ? RatingAnswer::Rated
                          : settings_.rating == "dismissed" ? RatingAnswer::Dismissed
                                                            : RatingAnswer::Later;
    trace_.Append({{"prompt", "rating"}, {"answer", settings_.rating}});
    return answer;
}

void Prompts::ViewUri(std::string_view uri) {
    trace_.Append({{"prompt", "view"}, {"uri", uri}});
}

bool Prompts::ShowConsent(std::string_view kind) {
    trace_.Append({{"prompt", "consent"}, {"kind", kind}, {"accepted", settings_.consent}});
    return settings_.consent;
}

}  // namespace sdk
