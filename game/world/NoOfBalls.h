#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"

namespace game {

/// A count kept with a scene's data; nothing in the game reads it.
///
/// Template fields: "noOfBalls" (default 5).
class NoOfBalls : public engine::ComponentOf<NoOfBalls> {
public:
    int noOfBalls = 5;

    void Load(const nlohmann::json& fields);
};

}  // namespace game
