#include "sdk/JsonLines.h"

#include <fstream>

#include "engine/core/Log.h"

namespace sdk {

JsonLines::JsonLines(const std::filesystem::path& folder, std::string_view name) {
    if (!folder.empty()) file_ = folder / name;
}

void JsonLines::Append(const nlohmann::ordered_json& object) {
    // Invalid UTF-8 from the game is written replaced rather than refused: the trace must not lose a call.
    std::string line = object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    std::lock_guard lock(mutex_);
    if (!file_.empty()) {
        std::ofstream out(file_, std::ios::binary | std::ios::app);
        out << line << '\n';
        if (!out && !failed_) {
            failed_ = true;
            engine::Log::Error("cannot write {}", file_.string());
        }
    }
    lines_.push_back(std::move(line));
}

std::vector<std::string> JsonLines::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

}  // namespace sdk
