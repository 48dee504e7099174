/*
 * Stateless helpers that read a character's target, side, movement and sight from its motor,
 * actor, node components and the running world. A missing target or component comes back as null
 * or false, and a missing sight leaves the caller's distance as it is. ReadyWeapon is the only one
 * that changes the agent.
 */
#include "game/ai/tasks/TaskRules.h"

#include <algorithm>

#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/AIMovement.h"
#include "game/ai/AISight.h"
#include "game/core/Layers.h"
#include "game/data/EffectInfluenceData.h"
#include "game/data/StaticDatas.h"
#include "game/world/GameWorld.h"

namespace game {

float TaskRules::Now() { return engine::Time::GameTime(); }

CharacterMotor* TaskRules::Target(const MotorParam& target) {
    // Value() is read only after both checks; Get() then gives null if the motor no longer exists.
    if (target.IsUnset() || target.IsEmpty()) return nullptr;
    return target.Value().Get();
}

bool TaskRules::IsValidTarget(const MotorParam& target) {
    const CharacterMotor* motor = Target(target);
    return motor && motor->IsAlive;
}

bool TaskRules::IsEnemySide(const CharacterMotor& agent) {
    const Actor* actor = agent.Actor();
    return actor && actor->GroupId == Layers::GroupEnemyId;
}

float TaskRules::TimeSlowFireDelay(const CharacterMotor& agent, bool useFireDelay) {
    if (!useFireDelay) return 0.0f;
    const Actor* actor = agent.Actor();
    // An agent without an actor is not taken for the player, so the delay can still apply to it.
    if (actor && actor->IsPlayer()) return 0.0f;
    const EffectInfluenceData* buffs = GameWorld::CurrentInfluences().BuffProperty.get();
    return buffs && buffs->TimeSlow ? StaticDatas::TimeSlowFireDelay : 0.0f;
}

void TaskRules::ReadyWeapon(CharacterMotor& agent) {
    // Any other equip state is left alone, so calling this at every start does not repeat the
    // grab.
    if (agent.GetWeaponEquipState() != WeaponEquipState::Unequipped) return;
    agent.InputGrabWeapon();
    agent.InputFinishEquip();
    agent.IsEquipped = true;
}

AIMovement* TaskRules::Movement(const CharacterMotor& agent) {
    engine::Node* node = agent.GetNode();
    return node ? node->GetComponent<AIMovement>() : nullptr;
}

float TaskRules::SightDistance(const CharacterMotor& agent, float distance) {
    engine::Node* node = agent.GetNode();
    const AISight* sight = node ? node->GetComponent<AISight>() : nullptr;
    const Actor* actor = agent.Actor();
    if (!sight || !actor) return distance;
    // Sight can only shorten the distance: with a view distance of 12, a request for 20 gives 12
    // and a request for 8 stays 8.
    return std::min(distance, actor->GetViewDistance(sight->Distance, actor->IsAlerted()));
}

}  // namespace game
