#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace game {

/// Behaviour of a character: the graphs it runs.
class AIConfig {
public:
    /// Names of the behaviour-tree graphs.
    std::vector<std::string> BTNames;
    /// Names of the state-machine graphs.
    std::vector<std::string> FSMNames;
};

/// Reads a AIConfig by property name; a missing key keeps its default.
void from_json(const nlohmann::ordered_json& j, AIConfig& r);
/// Writes a AIConfig as an object keyed by property name.
void to_json(nlohmann::ordered_json& j, const AIConfig& r);

}  // namespace game
