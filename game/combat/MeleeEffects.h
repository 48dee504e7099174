#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"

namespace engine {
class Template;
}

namespace game {

/// A melee weapon's effect component: the impact template its hits carry. The swing effects come with
/// the combat work.
///
/// Template fields: "Hit" (resource path of the impact template).
class MeleeEffects : public engine::ComponentOf<MeleeEffects> {
public:
    std::shared_ptr<const engine::Template> Hit;

    void Load(const nlohmann::json& fields);
};

}  // namespace game
