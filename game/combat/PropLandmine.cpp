/*
 * A placed charge whose three triggers, a character entering its collider, a shot and a forced
 * despawn, all lead to `DoExplosion`. `Init` arms it by clearing `isHitted`, dropping it onto the
 * ground and looking up the weapon record. `DoExplosion` sets that flag, builds the hit from the
 * owner and the record, hands it to `GameHelper` and despawns the node. Every trigger tests the
 * flag first, so one `Init` gives at most one blast.
 */
#include "game/combat/PropLandmine.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/template/FieldReader.h"
#include "game/actors/Actor.h"
#include "game/combat/ActorBuffManager.h"
#include "game/core/GameHelper.h"
#include "game/core/Layers.h"
#include "game/data/GameDataManager.h"
#include "game/data/WeaponInfo.h"
#include "game/menu/GameMenu.h"
#include "game/world/BattleManager.h"

namespace game {

PropLandmine::PropLandmine() {
    RegisterMessage("OnHit", &PropLandmine::OnHit);
}

void PropLandmine::Load(const nlohmann::json& fields) {
    PropBase::Load(fields);
    engine::FieldReader::Read(fields, "WeaponId", WeaponId);
    engine::FieldReader::Read(fields, "AutoTrigger", AutoTrigger);
}

void PropLandmine::Init(Actor* actor) {
    PropBase::Init(actor);
    // A reused mine still carries the flag of its earlier blast and would never go off again
    // without this.
    isHitted = false;
    engine::Node* node = GetNode();
    const glm::vec3 position = node->Position();
    engine::RaycastHit hit;
    // Triggers are ignored so that a trigger volume does not pass for ground. With no surface in
    // reach, the mine stays where it was placed.
    if (engine::Physics::Linecast(position, position - glm::vec3(0.0f, 2.0f, 0.0f), hit,
                                  static_cast<uint32_t>(Layers::Get().SceneLayerMasks),
                                  engine::QueryTriggers::Ignore))
        node->SetPosition(hit.point);
    auto found = GameDataManager::WeaponInfoDic.find(WeaponId);
    weaponInfo = found != GameDataManager::WeaponInfoDic.end() ? found->second : nullptr;
    if (!weaponInfo) engine::Log::Warning("PropLandmine: no weapon record {}; the mine is inert", WeaponId);
}

void PropLandmine::despawn() {
    if (BattleManager::Current) BattleManager::Current->GameFxDespawner(GetNode(), 0.0f);
}

void PropLandmine::OnUpdate() {
    // The active test keeps a mine that is already inactive from being despawned again on later
    // frames.
    if (GameMenu::Instance && GameMenu::Instance->state == GameState::Ready && GetNode()->ActiveInHierarchy())
        despawn();
}

void PropLandmine::ForceDespawn() {
    // A mine that has blown up was already handed to the despawner, so only the base's part is
    // left to do.
    if (!isHitted) {
        if (weaponInfo)
            DoExplosion();
        else if (GetNode()->ActiveInHierarchy())
            despawn();
    }
    PropBase::ForceDespawn();
}

void PropLandmine::OnTriggerEnter(engine::Collider& other) {
    if (!AutoTrigger || isHitted) return;
    engine::Node* node = other.GetNode();
    if (!node || node->Layer() != Layers::Get().CharacterLayer) return;
    const Actor* actor = node->GetComponent<Actor>();
    if (!actor) return;
    const Actor* owner = Owner();
    // With no owner there is no group to compare, so a character of any group sets the mine off.
    if (owner && actor->GroupId == owner->GroupId) return;
    DoExplosion();
}

void PropLandmine::OnHit(const Hit&) {
    if (!isHitted) DoExplosion();
}

void PropLandmine::DoExplosion() {
    if (isHitted || !weaponInfo) return;
    // Set before the blast goes out, so a hit that reaches this same mine during the blast finds
    // it spent and cannot start a second one.
    isHitted = true;
    engine::Node* node = GetNode();
    Actor* owner = Owner();
    Hit hit;
    hit.Attacker = node;
    hit.Type = HitType::Explosion;
    hit.IsExplosion = true;
    hit.IsAreaOfEffect = true;
    hit.WeaponPowerType = WeaponPowerType::None;
    hit.Position = node->Position();
    hit.Normal = node->Up();
    // An ownerless mine still explodes, but its hit carries 0 damage.
    hit.Damage = owner ? owner->GetPlayerAttackWithoutWeapon() : 0.0f;
    hit.AdditionFactor = 1.0f;
    hit.ReactionDelay = 0.0f;
    hit.Pow = weaponInfo->ExplodeForce;
    hit.Radius = weaponInfo->ExplodeRadius;
    if (owner && owner->ActorBuffManager)
        for (int id : owner->ActorBuffManager->GetAttachedBuffIds()) hit.BuffIds.push_back(id);
    for (int id : weaponInfo->BuffIds) hit.BuffIds.push_back(id);
    hit.WeaponFeatureMask = weaponInfo->FeatureMask;
    // This local reference keeps the record alive through the call, even if the member is replaced
    // meanwhile.
    const std::shared_ptr<const game::WeaponInfo> record = weaponInfo;
    GameHelper::DoExplosion(node->Position(), record->ExplodeRadius, record->ExplodeForce, record.get(),
                            owner, hit);
    despawn();
}

}  // namespace game
