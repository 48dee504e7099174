#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"

namespace game {

/// A character's AI sight: how far it sees. What it sees and when comes with the enemy AI's work.
///
/// Template fields: "Distance" (sight distance, >= 0; 30).
class AISight : public engine::ComponentOf<AISight> {
public:
    /// How far the character sees.
    float Distance = 30.0f;

    void Load(const nlohmann::json& fields);
};

}  // namespace game
