#include "game/ai/tasks/CheckLightTarget.h"

#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "game/actors/Actor.h"
#include "game/core/Layers.h"
#include "game/world/GameWorld.h"

namespace game {

namespace {
constexpr float LightRange = 50.0f;
}  // namespace

void CheckLightTarget::Fields(engine::TaskFields& fields) {
    fields.Setting("lightEP", lightEP_);
    fields.Setting("IgnoreInCover", ignoreInCover_);
}

std::string CheckLightTarget::OnAwake() {
    if (GameWorld::Instance) player_ = GameWorld::Instance->CurrentPlayer.Get();
    const Actor* actor = Agent() ? Agent()->Actor() : nullptr;
    if (!actor) return {};
    auto point = actor->EPDic.find(lightEP_);
    // A light point the character lacks is a data fault: report it with the graph, and the light
    // never sees anyone rather than aborting the battle.
    if (point == actor->EPDic.end() || !point->second)
        return "no effect point \"" + lightEP_ + "\" for the light";
    light_ = point->second;
    return {};
}

bool CheckLightTarget::OnCheck() {
    // Without a player there is nobody to spot (between battles, or after the player left).
    const Actor* player = player_.Get();
    const engine::Node* light = light_.Get();
    if (!player || !light) return false;
    const CharacterMotor* motor = player->Motor();
    const bool exposed = ignoreInCover_ || !motor || !motor->IsInCover() || motor->IsAiming();
    if (!exposed) return false;
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(light->Position(), light->Forward(), hit, LightRange,
                                  static_cast<uint32_t>(Layers::Get().ObstacleLayerMasks),
                                  engine::QueryTriggers::Ignore))
        return false;
    // The object hit is the body's when the collider belongs to one, as for every shot and sight line.
    const engine::RigidBody* body = hit.Rigidbody();
    const engine::Node* object = body ? body->GetNode() : hit.GetNode();
    return object == player->GetNode();
}

}  // namespace game
