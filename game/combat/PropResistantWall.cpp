/*
 * Keeps a wall on its owner: `Init` ties the wall's body part to that actor, and `OnUpdate` copies
 * the position and facing each frame.
 */
#include "game/combat/PropResistantWall.h"

#include <nlohmann/json.hpp>

#include "engine/core/Quat.h"
#include "engine/template/FieldReader.h"
#include "game/actors/Actor.h"
#include "game/actors/BodyPart.h"
#include "game/ai/Cover.h"

namespace game {

void PropResistantWall::Load(const nlohmann::json& fields) {
    PropBase::Load(fields);
    engine::FieldReader::Read(fields, "BodyPart", BodyPart);
}

void PropResistantWall::Init(Actor* actor) {
    PropBase::Init(actor);
    if (game::BodyPart* part = BodyPart.Get()) part->Owner = actor;
}

void PropResistantWall::OnUpdate() {
    // Without an owner the wall keeps its last pose, while the base's step still runs.
    if (const Actor* owner = Owner()) {
        const engine::Node* body = owner->GetNode();
        const game::Cover* cover = owner->Cover();
        const glm::vec3 forward = cover ? cover->Forward() : body->Forward();
        GetNode()->SetPositionAndRotation(body->Position(), engine::Quat::LookRotation(forward));
    }
    PropBase::OnUpdate();
}

}  // namespace game
