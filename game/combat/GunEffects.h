#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"

namespace engine {
class Template;
}

namespace game {

/// A gun's effect component: the impact templates that the receivers of its hits spawn. The muzzle,
/// shell, sound and alert effects come with the combat work.
///
/// Template fields: "HitActor" (impact on a character), "HitAttach" (effect left on the character),
/// resource paths of templates.
class GunEffects : public engine::ComponentOf<GunEffects> {
public:
    std::shared_ptr<const engine::Template> HitActor;
    std::shared_ptr<const engine::Template> HitAttach;

    void Load(const nlohmann::json& fields);
};

}  // namespace game
