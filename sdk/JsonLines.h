#pragma once

#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace sdk {

/// A trace of what the game sent a stand-in: one JSON object per line, appended to a file of the data
/// folder as it happens so that a person can read it in order, and kept in memory for tests.
class JsonLines {
public:
    /// Appends to `folder / name`; with an empty folder the lines stay in memory only.
    JsonLines(const std::filesystem::path& folder, std::string_view name);

    /// Writes the object as one line. A file that cannot be written is reported once.
    void Append(const nlohmann::ordered_json& object);
    /// The lines written so far, oldest first.
    std::vector<std::string> Lines() const;

private:
    mutable std::mutex mutex_;
    std::filesystem::path file_;
    std::vector<std::string> lines_;
    bool failed_ = false;
};

}  // namespace sdk
