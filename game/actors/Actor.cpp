#include "game/actors/Actor.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Renderer.h"
#include "engine/template/FieldReader.h"
#include "game/actors/Actors.h"
#include "game/actors/CharacterHealth.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/FlockEntity.h"
#include "game/actors/ThirdPersonInput.h"
#include "game/ai/AIMovement.h"
#include "game/ai/BaseBrain.h"
#include "game/ai/Cover.h"
#include "game/combat/ActorBuffManager.h"
#include "game/combat/CharacterActiveSkill.h"
#include "game/combat/CharacterGrenade.h"
#include "game/combat/CharacterInventory.h"
#include "game/combat/Grenade.h"
#include "game/combat/Hit.h"
#include "game/core/GameHelper.h"
#include "game/core/Layers.h"
#include "game/data/AIConfig.h"
#include "game/data/ActorInfo.h"
#include "game/data/IBattleWorld.h"
#include "game/data/StaticDatas.h"
#include "game/world/GameWorld.h"

namespace game {

Actor::Actor() {
    RegisterMessage("OnSpawned", &Actor::OnSpawned);
    RegisterMessage("OnDespawned", &Actor::OnDespawned);
}

void Actor::Load(const nlohmann::json& fields) {
    using engine::FieldReader;
    FieldReader::Read(fields, "IsSupportMadness", IsSupportMadness);
    FieldReader::Read(fields, "MadnessDampPerSeconds", MadnessDampPerSeconds);
    FieldReader::Read(fields, "MadnessDamageRato", MadnessDamageRato);
    FieldReader::Read(fields, "MadnessAttackPerUnit", MadnessAttackPerUnit);
    FieldReader::Read(fields, "MadnessSpeedPerUnit", MadnessSpeedPerUnit);
    FieldReader::Read(fields, "ForceScale", ForceScale);
    FieldReader::Read(fields, "Side", Side);
    FieldReader::Read(fields, "IsAggressive", IsAggressive);
    FieldReader::Read(fields, "IsIgnoreAvoid", IsIgnoreAvoid);
    FieldReader::Read(fields, "IsOnlyAvoidSameKind", IsOnlyAvoidSameKind);
}

void Actor::Awake() {
    engine::Node* node = GetNode();
    _collider = node->GetComponent<engine::Collider>();
    _motor = node->GetComponent<CharacterMotor>();
    _health = node->GetComponent<game::CharacterHealth>();
    _brain = node->GetComponent<BaseBrain>();
    _body = node->GetComponent<engine::RigidBody>();
    Input = node->GetComponent<ThirdPersonInput>();
}

void Actor::OnEnable() {
    Actors::Register(this);
}

void Actor::OnDisable() {
    Actors::Unregister(this);
}

void Actor::OnSpawned() {
    UniqueId = _uniqueId++;
    if (_collider) updateHeight();
}

// The rest of the despawn (buffs, AI graphs, tips, event subscriptions) comes with the life-cycle work.
void Actor::OnDespawned() {
    Actors::Unregister(this);
}

void Actor::updateHeight() {
    _height = static_cast<engine::Collider*>(_collider.Get())->GetBounds().extents.y * 2.0f;
}

void Actor::Init(std::shared_ptr<const ActorInfo> info, const AIConfig* aiConfig) {
    // The AI graphs named by aiConfig or the record are started with the actor's life-cycle work.
    (void)aiConfig;
    engine::Node* node = GetNode();
    CharacterMotor* motor = _motor.Get();
    // 1. The record.
    Info = std::move(info);
    isDropped = false;
    // 2. Effect points (a missing one is kept as none) and the fire base.
    EPDic.clear();
    for (const char* name : EffectPointNames) EPDic[name] = GameHelper::FindInChildren(node, name);
    engine::Node* fireBase = GameHelper::FindInChildren(node, "Fire_Base");
    FireBase = fireBase ? fireBase : node;
    // 3.
    SpawnOrigin = game::SpawnOrigin::Undefined;
    CurrentSpeedWithoutAnim = Info ? Info->SpeedWithoutAnim : 0.0f;
    // 4. Renderers and the four material sets.
    buildMaterialSets();
    // 5. A helicopter never falls.
    if (Info && Info->IsHelicopter && motor) motor->SetIgnoreFallTimer(9999.0f);
    // 9.
    ForceScale = Info ? Info->ForceScale : 1.0f;
    // 10. A new buff manager for this life.
    ActorBuffManager = std::make_shared<game::ActorBuffManager>();
    ActorBuffManager->Init(this);
    // 11. Loadout links.
    Movement = node->GetComponent<AIMovement>();
    Inventory = node->GetComponent<CharacterInventory>();
    if (Inventory) Inventory->Init(this);
    // 12.
    if (motor) motor->Init();
    // 13. The throwable slot: the player's default grenades, else the grenade a hand of the template holds.
    GrenadeController = node->GetComponent<CharacterGrenade>();
    if (CharacterGrenade* grenades = GrenadeController.Get()) {
        int weaponId = 0;
        int count = 0;
        if (IsPlayer()) {
            const TalentInfluenceData& talents = *GameWorld::CurrentInfluences().TalentProperty;
            weaponId = StaticDatas::DefualtGrenadeWeaponId;
            count = talents.DefaultGrenadeAmount + talents.DefaultThrowProp;
        } else if (motor) {
            engine::Node* hand = motor->Grenade.Right.Get();
            if (!hand) hand = motor->Grenade.Left.Get();
            if (Grenade* grenade = hand ? hand->GetComponent<Grenade>() : nullptr)
                weaponId = grenade->WeaponId;
        }
        grenades->Init(this, weaponId, count, false);
    }
    // 14.
    ActiveSkillController = node->GetComponent<CharacterActiveSkill>();
    if (ActiveSkillController) ActiveSkillController->Init(this);
    // 19.
    DropEquipInfo = nullptr;
    DropItemInfo = nullptr;
}

void Actor::buildMaterialSets() {
    Renderers.clear();
    defaultMaterials.clear();
    transparentMaterials.clear();
    frozenMaterials.clear();
    hologramMaterials.clear();
    GameWorld* world = GameWorld::Instance;
    std::shared_ptr<engine::Material> transparent, frozen, hologram;
    if (world) {
        transparent = IsPlayer() ? world->PlayerOpticalCamouflageMaterial : world->TransparentMaterial;
        frozen = world->FrozenMaterial;
        hologram = world->HologramMaterial;
    }
    for (engine::Renderer* renderer : GetNode()->GetComponentsInChildren<engine::Renderer>(true)) {
        Renderers.push_back(renderer);
        std::vector<std::shared_ptr<engine::Material>> own = renderer->SharedMaterials();
        transparentMaterials.emplace_back(own.size(), transparent);
        hologramMaterials.emplace_back(own.size() + 1, hologram);
        frozenMaterials.push_back(own);
        frozenMaterials.back().push_back(frozen);
        defaultMaterials.push_back(std::move(own));
    }
}

void Actor::ApplyDamage(int, glm::vec3, glm::vec3, int, float, bool, bool, bool) {}

void Actor::OnStandingHeight(float value) {
    _hasStandingHeight = true;
    _standingHeight = value;
}

void Actor::OnCurrentHeight(float) {}

// Registering with the cover itself (and leaving the previous one first) comes with the AI's covers.
void Actor::OnEnterCover(game::Cover* cover) {
    _cover = cover;
    IsMoveToNextCover = false;
}

void Actor::OnLeaveCover() {
    _cover.Reset();
}

// The death and resurrection of the actor (drops, summons, effects, tips) come with its life-cycle work.
void Actor::OnDead() {}

void Actor::OnResurrect() {}

void Actor::OnSuccessfulHit(const Hit& hit) {
    engine::Node* target = hit.Target.Get();
    Actor* other = target ? target->GetComponent<Actor>() : nullptr;
    if (other && other->Side != Side) {
        _possibleThreat = other;
        _possibleThreatTime = GameHelper::GameTime();
    }
}

bool Actor::IsAlive() const {
    CharacterMotor* motor = _motor.Get();
    return motor != nullptr && motor->IsAlive;
}

bool Actor::IsPlayer() const {
    GameWorld* world = GameWorld::Instance;
    Actor* player = world ? world->CurrentPlayer.Get() : nullptr;
    return player != nullptr && player->UniqueId == UniqueId;
}

bool Actor::IsFriend() const {
    return GroupId == Layers::GroupPlayerId;
}

bool Actor::IsArmed() const {
    CharacterMotor* motor = _motor.Get();
    return motor != nullptr && motor->EquippedWeapon().Gun() != nullptr;
}

CharacterMotor* Actor::Motor() const {
    return _motor.Get();
}

game::Cover* Actor::Cover() const {
    return _cover.Get();
}

game::CharacterHealth* Actor::CharacterHealth() const {
    return _health.Get();
}

engine::Collider* Actor::Collider() const {
    return static_cast<engine::Collider*>(_collider.Get());
}

engine::RigidBody* Actor::Body() const {
    return static_cast<engine::RigidBody*>(_body.Get());
}

glm::vec3 Actor::FeetPosition() const {
    return GetNode()->Position();
}

glm::vec3 Actor::BodyPosition() const {
    engine::RigidBody* body = Body();
    return body ? body->WorldCenterOfMass() : FeetPosition();
}

glm::vec3 Actor::Orientation() const {
    return GetNode()->Forward();
}

glm::vec3 Actor::HeadDirection() const {
    CharacterMotor* motor = _motor.Get();
    return motor ? motor->AimForward() : Orientation();
}

glm::vec3 Actor::TopPosition() const {
    return FeetPosition() + RelativeTopPosition();
}

glm::vec3 Actor::RelativeTopPosition() const {
    return glm::vec3(0.0f, 1.0f, 0.0f) * _height;
}

glm::vec3 Actor::StandingTopPosition() const {
    return FeetPosition() + RelativeStandingTopPosition();
}

glm::vec3 Actor::RelativeStandingTopPosition() const {
    return glm::vec3(0.0f, 1.0f, 0.0f) * (_hasStandingHeight ? _standingHeight : _height);
}

float Actor::BodyRadius() const {
    CharacterMotor* motor = _motor.Get();
    return motor ? motor->BodyRadius() : 0.0f;
}

float Actor::HealthFraction() const {
    game::CharacterHealth* health = _health.Get();
    return health ? health->Health / health->MaxHealth : 1.0f;
}

float Actor::Health() const {
    game::CharacterHealth* health = _health.Get();
    return health ? health->Health : 1000000000.0f;
}

float Actor::MaxHealth() const {
    game::CharacterHealth* health = _health.Get();
    return health ? health->MaxHealth : 1000000000.0f;
}

Actor* Actor::Threat() const {
    // The brain's own threat comes with the AI work; until then the remembered one answers.
    return _possibleThreat.Get();
}

float Actor::ThreatSeconds() const {
    return GameHelper::GameTime() - _possibleThreatTime;
}

// Buff-factor queries.

bool Actor::IsFear() const {
    return ActorBuffManager && ActorBuffManager->IsFear();
}

bool Actor::IsBeChicken() const {
    return ActorBuffManager && ActorBuffManager->IsBeChicken();
}

bool Actor::IsFrozen() const {
    return ActorBuffManager && ActorBuffManager->IsFrozen();
}

bool Actor::IsLoseControl() const {
    return ActorBuffManager && ActorBuffManager->IsLoseControl();
}

bool Actor::IsInvincible() const {
    return ActorBuffManager && ActorBuffManager->IsInvincible();
}

bool Actor::IsCantFindTarget() const {
    return IsFear() || IsLoseControl() || IsBlind || IsBeChicken();
}

float Actor::ReloadSpeed() const {
    return ActorBuffManager ? ActorBuffManager->GetReloadSpeed() : 0.0f;
}

float Actor::SlaveLifeFactor() const {
    return ActorBuffManager ? ActorBuffManager->GetSlaveLifeFactor() : 1.0f;
}

float Actor::GetHeadKillAttackFactor() const {
    return ActorBuffManager ? ActorBuffManager->GetHeadKillAttackFactor() : 1.0f;
}

float Actor::GetWeaponAttackFactor() const {
    return ActorBuffManager ? ActorBuffManager->GetWeaponAttackFactor() : 0.0f;
}

float Actor::GetMagazineSizeFactor() const {
    return ActorBuffManager ? ActorBuffManager->GetMagazineSizeFactor() : 0.0f;
}

bool Actor::HasReliveBuff() const {
    return ActorBuffManager && ActorBuffManager->HasReliveBuff();
}

bool Actor::IsClairvoyance() const {
    return ActorBuffManager && ActorBuffManager->IsClairvoyance();
}

bool Actor::IsBigHead() const {
    return ActorBuffManager && ActorBuffManager->IsBigHead();
}

float Actor::ActorScaleFactor() const {
    return ActorBuffManager ? ActorBuffManager->ActorScaleFactor() : 1.0f;
}

bool Actor::IsPlayerChicken() const {
    return ActorBuffManager && ActorBuffManager->IsPlayerChicken();
}

float Actor::CoinFactor() const {
    return ActorBuffManager ? ActorBuffManager->CoinFactor() : 0.0f;
}

float Actor::GetBuffProbFactor() const {
    return ActorBuffManager ? ActorBuffManager->GetBuffProbFactor() : 1.0f;
}

int Actor::GetAdditionalThrowMax() const {
    return ActorBuffManager ? ActorBuffManager->GetAdditionalThrowMax() : 0;
}

float Actor::GetSlowDown() const {
    return ActorBuffManager ? ActorBuffManager->GetSlowDown() : 0.0f;
}

float Actor::GetAdditionBuffDuration() const {
    if (!ActorBuffManager) return 0.0f;
    return std::max(ActorBuffManager->GetAdditionBuffDuration(),
                    ActorBuffManager->GetAdditionalBuffDurationSpecial());
}

float Actor::GetDamageOverflowFactor() const {
    return ActorBuffManager ? ActorBuffManager->GetDamageOverflowFactor() : 1.0f;
}

float Actor::GetActorAttackFactor() const {
    return ActorBuffManager ? ActorBuffManager->GetActorAttackFactor() : 1.0f;
}

bool Actor::IsOneHitKillTriggerOther() const {
    return ActorBuffManager && ActorBuffManager->IsOneHitKillTriggerOther();
}

float Actor::GetExplosionDamageReduction() const {
    return ActorBuffManager ? ActorBuffManager->GetExplosionDamageReduction() : 0.0f;
}

}  // namespace game
