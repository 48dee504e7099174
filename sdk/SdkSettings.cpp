/*
 * Reads the settings from JSON on top of the defaults the structs are born with. Parse walks the
 * sections, and the Read helpers each overwrite one field only when its value is valid. A missing
 * key leaves the default silently, while a bad value leaves it with a warning, so one mistake does
 * not cost the rest of the file.
 */
#include "sdk/SdkSettings.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/JsonInput.h"
#include "engine/core/Log.h"

namespace sdk {

namespace {

using Json = nlohmann::json;

void Warn(std::string_view where, std::string_view expected) {
    engine::Log::Warning("sdk.json: {} is not {}; kept the default", where, expected);
}

void ReadBool(const Json& object, const char* key, std::string_view where, bool& out) {
    auto it = object.find(key);
    if (it == object.end()) return;
    if (it->is_boolean())
        out = it->get<bool>();
    else
        Warn(std::string(where) + "." + key, "true or false");
}

// Accepts 0 and 3600 themselves; -1 or 3601 is warned about and leaves the output as it was. A NaN
// would fail both comparisons and be refused too.
void ReadSeconds(const Json& object, const char* key, std::string_view where, double& out) {
    auto it = object.find(key);
    if (it == object.end()) return;
    auto value = engine::JsonInput::Number<double>(*it);
    if (value && *value >= 0.0 && *value <= 3600.0)
        out = *value;
    else
        Warn(std::string(where) + "." + key, "a number of seconds from 0 to 3600");
}

// The match is exact and case-sensitive: "Rated" is refused where "rated" is known. The output is
// written only on a match, which ReadSteps relies on to detect a refused callback.
void ReadChoice(const Json& object, const char* key, std::string_view where,
                std::initializer_list<std::string_view> choices, std::string& out) {
    auto it = object.find(key);
    if (it == object.end()) return;
    if (it->is_string()) {
        const auto& text = it->get_ref<const std::string&>();
        for (auto choice : choices) {
            if (text == choice) {
                out = text;
                return;
            }
        }
    }
    Warn(std::string(where) + "." + key, "one of the known choices");
}

// The pointer refers into the root, so it is valid only while the parsed document lives. The
// prefix carries its own dot: "ads." and "rewarded" are reported as "ads.rewarded", and a
// top-level section passes an empty one.
const Json* Section(const Json& root, const char* key, std::string_view where) {
    auto it = root.find(key);
    if (it == root.end()) return nullptr;
    if (it->is_object()) return &*it;
    Warn(std::string(where) + key, "an object");
    return nullptr;
}

void ReadSteps(const Json& rewarded, RewardedSettings& out) {
    auto it = rewarded.find("steps");
    if (it == rewarded.end()) return;
    if (!it->is_array()) {
        Warn("ads.rewarded.steps", "a list");
        return;
    }
    // Steps are collected apart and replace the output only at the end, so a list is taken whole
    // or not at all.
    std::vector<RewardedStep> steps;
    for (const auto& entry : *it) {
        RewardedStep step;
        if (!entry.is_object() || !entry.contains("callback")) {
            Warn("ads.rewarded.steps", "a list of {\"callback\", \"delay\"} objects");
            return;
        }
        ReadChoice(entry, "callback", "ads.rewarded.steps[]",
                   {"opened", "started", "clicked", "ended", "rewarded", "closed"}, step.callback);
        // A new step's callback is empty, so it is still empty only if ReadChoice refused the
        // text. The whole list is then dropped: "opened" followed by "paused" leaves the default
        // steps in place.
        if (step.callback.empty()) return;
        // A bad delay, unlike a bad callback, does not drop the list: the step is kept with a
        // delay of 0.
        ReadSeconds(entry, "delay", "ads.rewarded.steps[]", step.delay);
        steps.push_back(std::move(step));
    }
    // An empty list is valid and replaces the default steps with none.
    out.steps = std::move(steps);
}

}  // namespace

SdkSettings SdkSettings::Parse(std::string_view text) {
    SdkSettings settings;
    std::string error;
    auto root = engine::JsonInput::Parse<Json>(text, error);
    if (!root) {
        engine::Log::Error("sdk.json: {}; using the defaults", error);
        return settings;
    }
    if (!root->is_object()) {
        engine::Log::Error("sdk.json: not an object; using the defaults");
        return settings;
    }
    if (const Json* ads = Section(*root, "ads", "")) {
        // The JSON key is "thread", unlike the name of the field it sets.
        ReadBool(*ads, "thread", "ads", settings.callbacksFromThread);
        if (const Json* r = Section(*ads, "rewarded", "ads.")) {
            ReadBool(*r, "fill", "ads.rewarded", settings.rewarded.fill);
            ReadBool(*r, "showFails", "ads.rewarded", settings.rewarded.showFails);
            ReadChoice(*r, "reward", "ads.rewarded", {"normal", "none", "after_close"},
                       settings.rewarded.reward);
            ReadSteps(*r, settings.rewarded);
        }
        if (const Json* i = Section(*ads, "interstitial", "ads.")) {
            ReadBool(*i, "fill", "ads.interstitial", settings.interstitial.fill);
            ReadBool(*i, "click", "ads.interstitial", settings.interstitial.click);
            ReadSeconds(*i, "loadDelay", "ads.interstitial", settings.interstitial.loadDelay);
            ReadSeconds(*i, "showDelay", "ads.interstitial", settings.interstitial.showDelay);
        }
        if (const Json* b = Section(*ads, "banner", "ads.")) {
            ReadBool(*b, "fill", "ads.banner", settings.banner.fill);
            ReadSeconds(*b, "loadDelay", "ads.banner", settings.banner.loadDelay);
        }
    }
    if (const Json* p = Section(*root, "prompts", "")) {
        ReadChoice(*p, "rating", "prompts", {"rated", "later", "dismissed"}, settings.prompts.rating);
        ReadBool(*p, "consent", "prompts", settings.prompts.consent);
    }
    if (const Json* config = Section(*root, "config", "")) {
        for (const auto& [key, value] : config->items()) {
            // Checked entry by entry: a value that is not a text is skipped with a warning and the
            // other keys are still taken.
            if (value.is_string())
                settings.config[key] = value.get<std::string>();
            else
                Warn("config." + key, "a text");
        }
    }
    return settings;
}

SdkSettings SdkSettings::Load(const std::filesystem::path& dataFolder) {
    std::ifstream in(dataFolder / "sdk.json", std::ios::binary);
    // A file that cannot be opened gives the defaults without any log line, unlike malformed text,
    // which Parse reports as an error.
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str());
}

}  // namespace sdk
