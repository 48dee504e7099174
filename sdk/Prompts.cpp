#include "sdk/Prompts.h"

#include <utility>

namespace sdk {

Prompts::Prompts(const std::filesystem::path& dataFolder, PromptSettings settings)
    : settings_(std::move(settings)), trace_(dataFolder, "prompts.jsonl") {}

RatingAnswer Prompts::ShowRating() {
    RatingAnswer answer = settings_.rating == "rated"       ? RatingAnswer::Rated
                          : settings_.rating == "dismissed" ? RatingAnswer::Dismissed
                                                            : RatingAnswer::Later;
    trace_.Append({{"prompt", "rating"}, {"answer", settings_.rating}});
    return answer;
}

bool Prompts::ShowConsent(std::string_view kind) {
    trace_.Append({{"prompt", "consent"}, {"kind", kind}, {"accepted", settings_.consent}});
    return settings_.consent;
}

}  // namespace sdk
