#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Handle.h"
#include "game/actors/BodyPart.h"
#include "game/combat/PropBase.h"

namespace game {

/// A resistant wall a buff places before its owner: it follows the owner, facing the owner's cover (its
/// `Forward`) while the owner is in cover, else the owner's forward direction. Its hit collider is a body
/// part of the owner, so projectiles of the owner's group pass through it on the "ResistantWall" layer
/// while the others' are stopped.
///
/// Template fields: those of `PropBase`, "BodyPart" (the wall's `BodyPart`, by node path).
class PropResistantWall : public engine::ComponentOf<PropResistantWall, PropBase> {
public:
    engine::Handle<game::BodyPart> BodyPart;

    void Load(const nlohmann::json& fields);
    /// The base's set-up; the owner becomes the owner of the wall's body part.
    void Init(Actor* actor) override;
    /// Follows the owner, then the base's frame work.
    void OnUpdate() override;
};

}  // namespace game
