/*
 * Turns each analytics call into one JSON object appended to the trace. Start and SetDebugLog also
 * set flags that later LogEvent calls read, so an event logged before Start is kept but marked.
 */
#include "sdk/Analytics.h"

#include <cstdint>
#include <cstdio>

#include "engine/core/Log.h"

namespace sdk {

Analytics::Analytics(const std::filesystem::path& dataFolder) : trace_(dataFolder, "analytics.jsonl") {}

std::string Analytics::KeyFingerprint(std::string_view appKey) {
    std::uint64_t hash = 14695981039346656037ull;
    // Taken as unsigned char because a negative char would sign-extend and flip the hash's upper
    // bits too.
    for (unsigned char c : appKey) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    // Sixteen digits and the terminator; %016llx pads with zeros, so the width is fixed.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return std::string("fnv1a64:") + hex;
}

void Analytics::Start(std::string_view appKey, std::string_view channel) {
    if (appKey.empty()) engine::Log::Warning("Analytics: started without an application key");
    started_ = true;
    trace_.Append({{"call", "start"}, {"appKey", KeyFingerprint(appKey)}, {"channel", channel}});
}

void Analytics::LogEvent(std::string_view name, const std::map<std::string, std::string>& params) {
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    for (const auto& [key, value] : params) values[key] = value;
    nlohmann::ordered_json line = {{"call", "event"}, {"name", name}, {"params", std::move(values)}};
    // Written only when false: an event line without "started" was logged after Start.
    if (!started_) line["started"] = false;
    // The replace handler keeps dump from throwing on invalid UTF-8.
    if (debug_)
        engine::Log::Debug("Analytics event {}",
                           line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    trace_.Append(line);
}

void Analytics::SetUserLevel(int level) {
    trace_.Append({{"call", "userLevel"}, {"level", level}});
}

void Analytics::SetDebugLog(bool enabled) {
    debug_ = enabled;
    trace_.Append({{"call", "debugLog"}, {"enabled", enabled}});
}

}  // namespace sdk
