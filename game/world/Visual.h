#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"

namespace game {

/// A level designer's marker: the box an editor draws at the object while it is selected, 15 wide, 15
/// deep and `DontChangeThis` high, in white at half opacity. It does nothing in the running game.
///
/// Template fields: "DontChangeThis" (the box's height, default 0).
class Visual : public engine::ComponentOf<Visual> {
public:
    static constexpr glm::vec4 MarkerColor{1.0f, 1.0f, 1.0f, 0.5f};

    float DontChangeThis = 0.0f;

    void Load(const nlohmann::json& fields);
    /// The marker box's size.
    glm::vec3 MarkerSize() const { return {15.0f, DontChangeThis, 15.0f}; }
};

}  // namespace game
