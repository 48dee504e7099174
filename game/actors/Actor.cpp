#include "game/actors/Actor.h"

#include <nlohmann/json.hpp>

#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Renderer.h"
#include "engine/template/FieldReader.h"
#include "game/actors/Actors.h"
#include "game/actors/CharacterHealth.h"
#include "game/actors/FlockEntity.h"
#include "game/actors/ThirdPersonInput.h"
#include "game/ai/AIMovement.h"
#include "game/ai/BaseBrain.h"
#include "game/ai/Cover.h"
#include "game/combat/ActorBuffManager.h"
#include "game/combat/CharacterActiveSkill.h"
#include "game/combat/CharacterGrenade.h"
#include "game/combat/CharacterInventory.h"
#include "game/combat/Hit.h"
#include "game/core/GameHelper.h"
#include "game/core/Layers.h"
#include "game/data/AIConfig.h"
#include "game/data/ActorInfo.h"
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

void Actor::OnDespawned() {
    Actors::Unregister(this);
}

void Actor::updateHeight() {
    _height = static_cast<engine::Collider*>(_collider.Get())->GetBounds().extents.y * 2.0f;
}

void Actor::Init(std::shared_ptr<const ActorInfo> info, const AIConfig* aiConfig) {
    (void)aiConfig;
    // 1.
    Info = std::move(info);
    isDropped = false;
    // 2. Effect points and the fire base.
    engine::Node* node = GetNode();
    EPDic.clear();
    for (const char* name : EffectPointNames) EPDic[name] = GameHelper::FindInChildren(node, name);
    engine::Node* fireBase = GameHelper::FindInChildren(node, "Fire_Base");
    FireBase = fireBase ? fireBase : node;
    // 3.
    SpawnOrigin = game::SpawnOrigin::Undefined;
    CurrentSpeedWithoutAnim = Info ? Info->SpeedWithoutAnim : 0.0f;
    // 9.
    ForceScale = Info ? Info->ForceScale : 1.0f;
    // 10.
    ActorBuffManager = std::make_shared<game::ActorBuffManager>();
    ActorBuffManager->Init(this);
    // 11.
    Movement = node->GetComponent<AIMovement>();
    Inventory = node->GetComponent<CharacterInventory>();
    if (Inventory) Inventory->Init(this);
    // 14.
    ActiveSkillController = node->GetComponent<CharacterActiveSkill>();
    if (ActiveSkillController) ActiveSkillController->Init(this);
    // 19.
    DropEquipInfo = nullptr;
    DropItemInfo = nullptr;
}

void Actor::ApplyDamage(int, glm::vec3, glm::vec3, int, float, bool, bool, bool) {}

void Actor::OnStandingHeight(float value) {
    _hasStandingHeight = true;
    _standingHeight = value;
}

void Actor::OnCurrentHeight(float) {}

void Actor::OnEnterCover(game::Cover* cover) {
    _cover = cover;
    IsMoveToNextCover = false;
}

void Actor::OnLeaveCover() {
    _cover.Reset();
}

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
    return false;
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
    return false;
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
    return Orientation();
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
    return 0.0f;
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

}  // namespace game
