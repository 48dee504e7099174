#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/JsonLines.h"

namespace sdk {

/// The analytics SDK: what the game reports is written, one JSON object per line, to "analytics.jsonl" in
/// the data folder. The application key is never written: only a fingerprint of it, enough to tell two keys
/// apart.
class Analytics {
public:
    /// Records into the folder's "analytics.jsonl"; with an empty folder in memory only.
    explicit Analytics(const std::filesystem::path& dataFolder);

    /// Starts the SDK with the application key and the distribution channel.
    void Start(std::string_view appKey, std::string_view channel);
    bool Started() const { return started_; }
    /// One event with its parameters.
    void LogEvent(std::string_view name, const std::map<std::string, std::string>& params = {});
    /// The player's account level, carried by the events that follow.
    void SetUserLevel(int level);
    /// Debug logging: each event is also written to the log.
    void SetDebugLog(bool enabled);

    /// The recorded lines, oldest first.
    std::vector<std::string> Lines() const { return trace_.Lines(); }

    /// The fingerprint recorded in place of an application key ("fnv1a64:" and 16 hex digits).
    static std::string KeyFingerprint(std::string_view appKey);

private:
    JsonLines trace_;
    bool started_ = false;
    bool debug_ = false;
};

}  // namespace sdk
