/*
 * Turns a character's events into effects spawned from templates. The event methods choose a
 * template and a place and pass them to `instantiate`, which spawns through the current battle
 * hub, gives the effect its attachment point and arranges its timed removal. Shutdown, madness and
 * recharge effects are also kept in handles, so that the matching leave or exit call can end them.
 * `LateUpdate` runs down the two timers that space out hurt and landing effects. `Start` reserves
 * room in the battle's pool and `OnDestroy` returns it, with `_reservedIn` tying the two together.
 */
#include "game/actors/CharacterEffects.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quat.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/scene/Node.h"
#include "engine/template/FieldReader.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/combat/EffectHandler.h"
#include "game/combat/Hit.h"
#include "game/core/GameHelper.h"
#include "game/core/GamePoolManager.h"
#include "game/core/Layers.h"
#include "game/data/StaticDatas.h"
#include "game/world/BattleManager.h"

namespace game {

CharacterEffects::CharacterEffects() {
    // These two handlers belong to no listener interface; they are reached by message name, so the
    // strings must match the ones the sender uses.
    RegisterMessage("OnTakenHit", &CharacterEffects::OnTakenHit);
    RegisterMessage("OnBlock", &CharacterEffects::OnBlock);
}

void CharacterEffects::Load(const nlohmann::json& fields) {
    using engine::FieldReader;
    FieldReader::Read(fields, "Step", Step);
    FieldReader::Read(fields, "Land", Land);
    FieldReader::Read(fields, "Death", Death);
    FieldReader::Read(fields, "Resurrection", Resurrection);
    FieldReader::Read(fields, "Jump", Jump);
    FieldReader::Read(fields, "Hurt", Hurt);
    FieldReader::Read(fields, "Block", Block);
    FieldReader::Read(fields, "Hit", Hit);
    FieldReader::Read(fields, "BigHit", BigHit);
    FieldReader::Read(fields, "Teleport", Teleport);
    FieldReader::Read(fields, "Shutdown", Shutdown);
    FieldReader::Read(fields, "Madness", Madness);
    // A list of templates: each entry is read as its own field, so a bad one is named with its index.
    if (auto list = fields.find("Recharges"); list != fields.end() && !list->is_null()) {
        // An absent or null field leaves the list alone. Otherwise the old entries go first, so a
        // second load replaces them instead of appending.
        Recharges.clear();
        if (!list->is_array()) {
            engine::Log::Warning(
                "Field 'Recharges' of CharacterEffects{} cannot take the {} value {}; it "
                "keeps its default",
                FieldReader::CurrentSource().empty()
                    ? std::string()
                    : " in '" + std::string(FieldReader::CurrentSource()) + "'",
                list->type_name(), list->dump());
        } else {
            for (std::size_t i = 0; i < list->size(); ++i) {
                const std::string key = "Recharges[" + std::to_string(i) + "]";
                TemplateRef prefab;
                FieldReader::Read(nlohmann::json{{key, (*list)[i]}}, key, prefab);
                // Pushed whatever the read returned, so later templates keep their index, which
                // `OnEnterRecharge` uses as the level. A null entry simply spawns nothing.
                Recharges.push_back(std::move(prefab));
            }
        }
    }
    FieldReader::Read(fields, "BigDamageThreshold", BigDamageThreshold);
    FieldReader::Read(fields, "HitsAlive", HitsAlive);
    // A negative count from the data becomes 0, since `reserve` passes this number to the pool.
    HitsAlive = std::max(0, HitsAlive);
}

namespace {

constexpr float kLife = 3.0f;
// Also sizes the pool room for hurt effects: with a life of 3 s, floor(3 / 0.5) + 1 = 7 can be out
// at once.
constexpr float kHurtSpacing = 0.5f;
constexpr float kLandSpacing = 0.4f;

/// The rotation that turns the forward axis to the direction; none for a zero or non-finite direction.
glm::quat TurnedTo(glm::vec3 direction) {
    const float length = glm::length(direction);
    // The negated comparison catches NaN as well as tiny lengths, and the second test catches
    // infinity. Both give the identity rotation, so the division below never sees a zero length.
    if (!(length > 1e-6f) || !std::isfinite(length)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    return engine::Quat::FromToRotation(glm::vec3(0.0f, 0.0f, 1.0f), direction / length);
}

}  // namespace

void CharacterEffects::Awake() {
    // May stay null. Methods that ask `isAlive` then do nothing, while death, resurrection, block
    // and hit effects still spawn.
    _motor = GetComponent<CharacterMotor>();
}

namespace {

/// Seconds a spawned effect of the template stays out: its handler's life, else the spawner's.
float LifeOf(const engine::Template& prefab) {
    // Reads the life from the template's prototype, so the room can be worked out before an effect
    // exists.
    const auto* handler = prefab.Prototype().GetComponent<EffectHandler>();
    return handler && handler->Life > 0.0f ? handler->Life : kLife;
}

}  // namespace

// Holding and giving back compute the counts anew from the same fields, so the templates, their
// lives and HitsAlive must not change in between, or the amounts will differ.
void CharacterEffects::reserve(bool hold) {
    GamePoolManager& pools = GamePoolManager::Instance();
    auto apply = [&](const TemplateRef& prefab, int count) {
        if (hold)
            pools.Reserve(prefab, count);
        else
            pools.Unreserve(prefab, count);
    };
    // One hurt effect every spacing at most, each out for its life.
    if (Hurt) apply(Hurt, static_cast<int>(std::floor(LifeOf(*Hurt) / kHurtSpacing)) + 1);
    apply(Hit, HitsAlive);
    apply(BigHit, HitsAlive);
}

void CharacterEffects::Start() {
    const SpawnPool* pool = GamePoolManager::Instance().entityPool();
    // The id test prevents a second reservation. Without a pool nothing is held and the id stays
    // 0, so `OnDestroy` gives nothing back.
    if (_reservedIn != 0 || !pool) return;
    reserve(true);
    // An id is stored instead of a pointer, so `OnDestroy` can compare it with the current pool
    // even if the old one is gone.
    _reservedIn = pool->InstanceId();
}

// Only the pool that holds the room gives it back: a battle's pool made since starts without it.
void CharacterEffects::OnDestroy() {
    const SpawnPool* pool = GamePoolManager::Instance().entityPool();
    if (_reservedIn != 0 && pool && pool->InstanceId() == _reservedIn) reserve(false);
    _reservedIn = 0;
}

void CharacterEffects::LateUpdate() {
    const float dt = GameHelper::deltaTime();
    // Counting stops just below zero, so an idle timer does not keep falling. The gates test
    // against zero, so they are open by then.
    if (_hurtSoundTimer > -engine::Mathf::Epsilon) _hurtSoundTimer -= dt;
    if (_fallSoundTimer > -engine::Mathf::Epsilon) _fallSoundTimer -= dt;
}

bool CharacterEffects::isAlive() const {
    CharacterMotor* motor = _motor.Get();
    return motor != nullptr && motor->IsAlive;
}

engine::Node* CharacterEffects::instantiate(glm::vec3 position, float life, const TemplateRef& prefab) {
    return instantiate(position, GetNode()->Rotation(), life, prefab);
}

engine::Node* CharacterEffects::instantiate(glm::vec3 position, glm::quat rotation, float life,
                                            const TemplateRef& prefab) {
    // Without a template or a current battle nothing is spawned, so callers must accept null.
    BattleManager* hub = BattleManager::Current.get();
    if (!prefab || !hub) return nullptr;
    engine::Node* effect = hub->GameFxSpawner(prefab, position, rotation);
    if (!effect) return nullptr;
    // A handler's own life wins over the argument: with a Life of 5 the effect is removed after 5
    // s even if the caller passed 3 or -1. A handler without a positive Life gets no timed removal
    // here.
    if (auto* handler = effect->GetComponent<EffectHandler>()) {
        engine::Node* point = nullptr;
        CharacterMotor* motor = _motor.Get();
        if (Actor* actor = motor ? motor->Actor() : nullptr) {
            if (auto found = actor->EPDic.find(handler->EP); found != actor->EPDic.end())
                point = found->second.Get();
        }
        // Called in either case; the point is null when there is no motor or actor, or when the
        // actor has no entry for the handler's EP.
        handler->Init(point);
        if (handler->Life > 0.0f) hub->GameFxDespawner(effect, handler->Life);
    } else if (life > 0.0f) {
        hub->GameFxDespawner(effect, life);
    }
    return effect;
}

void CharacterEffects::OnFootstep(glm::vec3 position) {
    if (isAlive()) instantiate(position, kLife, Step);
}

void CharacterEffects::OnLand() {
    // Only an accepted landing restarts the timer. Landings at 0, 0.3 and 0.5 s spawn the first
    // and the third, because the refused one does not extend the wait.
    if (!isAlive() || _fallSoundTimer > 0.0f) return;
    _fallSoundTimer = kLandSpacing;
    instantiate(GetNode()->Position(), kLife, Land);
}

void CharacterEffects::OnJump() {
    if (isAlive()) instantiate(GetNode()->Position(), kLife, Jump);
}

void CharacterEffects::OnTeleport(glm::vec3 destination) {
    if (!isAlive() || !Teleport) return;
    // Marks the place being left, so this must run before the node is moved to the destination.
    instantiate(GetNode()->Position(), kLife, Teleport);
    // The arrival sits on the ground below the destination when there is some within 2 units.
    glm::vec3 arrival = destination;
    // For a destination at height 5 the line ends at 3: ground at 4.2 takes the arrival effect,
    // and without a hit it stays at 5.
    engine::RaycastHit ground;
    if (engine::Physics::Linecast(destination, destination - glm::vec3(0.0f, 2.0f, 0.0f), ground,
                                  static_cast<uint32_t>(Layers::Get().SceneLayerMasks)))
        arrival = ground.point;
    instantiate(arrival, kLife, Teleport);
}

// Unlike most events, this one does not ask `isAlive`, so the effect does not depend on whether
// the motor is already marked dead.
void CharacterEffects::OnDead() {
    instantiate(GetNode()->Position(), kLife, Death);
}

void CharacterEffects::OnResurrect() {
    instantiate(GetNode()->Position(), kLife, Resurrection);
}

void CharacterEffects::OnBlock(const game::Hit& hit) {
    instantiate(hit.Position, kLife, Block);
}

void CharacterEffects::OnEnterShutdown() {
    if (!isAlive() || !Shutdown) return;
    // Life -1 means no timed removal unless the effect's handler sets one; the handle lets
    // `OnLeaveShutdown` end it.
    ShutdownInst = instantiate(GetNode()->Position(), -1.0f, Shutdown);
}

void CharacterEffects::OnLeaveShutdown() {
    // The handle gives null if the effect has already gone, so only a living one is handed back,
    // with no delay. The handle is cleared even without a battle.
    if (engine::Node* effect = ShutdownInst.Get(); effect && BattleManager::Current)
        BattleManager::Current->GameFxDespawner(effect, 0.0f);
    ShutdownInst = nullptr;
}

void CharacterEffects::OnEnterMadness() {
    if (!isAlive() || !Madness) return;
    MadnessInst = instantiate(GetNode()->Position(), -1.0f, Madness);
}

void CharacterEffects::OnLeaveMadness() {
    if (engine::Node* effect = MadnessInst.Get(); effect && BattleManager::Current)
        BattleManager::Current->GameFxDespawner(effect, 0.0f);
    MadnessInst = nullptr;
}

void CharacterEffects::OnEnterRecharge(float fraction) {
    // Maps the fraction to half steps: 0.4 gives level 0, 0.5 gives 1 and 1.0 gives 2, so three
    // templates cover the range 0..1.
    const float level = std::floor(2.0f * fraction);
    // Checked before the cast to an index: NaN, negative levels and levels beyond the list leave
    // without spawning.
    if (!(level >= 0.0f) || level >= static_cast<float>(Recharges.size())) return;
    RechargeInst = instantiate(GetNode()->Position(), kLife, Recharges[static_cast<std::size_t>(level)]);
}

void CharacterEffects::OnExitRecharge() {
    if (engine::Node* effect = RechargeInst.Get(); effect && BattleManager::Current)
        BattleManager::Current->GameFxDespawner(effect, 0.0f);
    RechargeInst = nullptr;
}

void CharacterEffects::OnTakenHit(const game::Hit& hit) {
    // Spacing applies to the hurt effect alone; the impact effects below are spawned for each hit.
    if (_hurtSoundTimer <= 0.0f) {
        _hurtSoundTimer = kHurtSpacing;
        instantiate(hit.Position, kLife, Hurt);
    }
    const GunEffects* gunEffects = hit.Effects.Get();
    CharacterMotor* motor = _motor.Get();
    // A character without a motor counts as a normal body.
    const bool normalBody = !motor || motor->PhysicalMaterial == MotorPhysicalMaterial::Normal;
    if (normalBody) {
        TemplateRef impact;
        // Only with this switch on can the weapon choose the impact. A gun's HitActor comes first,
        // then the melee Hit; if neither is set, the character's own effects are used.
        if (StaticDatas::OpenGreenBlood) {
            if (gunEffects && gunEffects->HitActor)
                impact = gunEffects->HitActor;
            else if (const game::MeleeEffects* melee = hit.MeleeEffects.Get(); melee && melee->Hit)
                impact = melee->Hit;
        }
        // A weapon's impact faces along the hit normal, while the character's own effect takes the
        // character's rotation. With a threshold of 50, damage of 50 uses BigHit and 49 uses Hit;
        // without a BigHit template it is Hit for both.
        if (impact)
            instantiate(hit.Position, TurnedTo(hit.Normal), kLife, impact);
        else
            instantiate(hit.Position, kLife, BigHit && hit.Damage >= BigDamageThreshold ? BigHit : Hit);
    }
    // Outside the body test, so it is spawned for other materials too, in addition to the impact.
    if (gunEffects && gunEffects->HitAttach) instantiate(hit.Position, kLife, gunEffects->HitAttach);
}

}  // namespace game
