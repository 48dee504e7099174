// The actor's life cycle (creation, spawn, Init, despawn), its frame and physics-step updates, cover and
// zone bookkeeping, the threat memory, the route and lifetime operations and the queries. The combat
// figures are in ActorCombat.cpp, the looks, markers, death and change of side in ActorVisuals.cpp.

#include "game/actors/Actor.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/ai/GraphLibrary.h"
#include "engine/ai/GraphOwner.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Object.h"
#include "engine/scene/Time.h"
#include "engine/template/FieldReader.h"
#include "game/actors/Actors.h"
#include "game/actors/CharacterHealth.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/FlockEntity.h"
#include "game/actors/ThirdPersonInput.h"
#include "game/ai/AIMovement.h"
#include "game/ai/BaseBrain.h"
#include "game/ai/Cover.h"
#include "game/ai/DarkZone.h"
#include "game/ai/GrassZone.h"
#include "game/ai/LightZone.h"
#include "game/ai/Util.h"
#include "game/combat/ActorBuffManager.h"
#include "game/combat/CharacterActiveSkill.h"
#include "game/combat/CharacterGrenade.h"
#include "game/combat/CharacterInventory.h"
#include "game/combat/EffectHandler.h"
#include "game/combat/Grenade.h"
#include "game/combat/Hit.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameHelper.h"
#include "game/core/Layers.h"
#include "game/core/Texts.h"
#include "game/core/TimerDelay.h"
#include "game/data/AIConfig.h"
#include "game/data/ActorInfo.h"
#include "game/data/IBattleWorld.h"
#include "game/data/StaticDatas.h"
#include "game/data/profile/UserData.h"
#include "game/menu/GameMenu.h"
#include "game/menu/GuideManager.h"
#include "game/world/BattleManager.h"
#include "game/world/GameWorld.h"

namespace game {

using engine::Log;

namespace {

// Falls back to 0 when there is no menu, so the health and route code also runs without one. The
// number counts from 0: sublevel 1 is the second wave, as the guide events in updateNextAreaTarget
// show.
int CurrentSubLevel() {
    return GameMenu::Instance ? GameMenu::Instance->CurrentSubLevel : 0;
}

int Ceil(float value) {
    return GameHelper::CeilToInt(value);
}

// Keeps a zone in the list at most once, however often its enter message arrives, so a single
// leave message is enough to clear it. A null zone is ignored.
template <typename T>
void AddZone(std::vector<ComponentHandle<T>>& zones, T* zone) {
    if (!zone) return;
    if (std::find(zones.begin(), zones.end(), ComponentHandle<T>(zone)) == zones.end()) zones.push_back(zone);
}

// Erases one entry, which is enough because AddZone keeps the entries unique. A zone that was
// never entered is not found and the list stays as it is.
template <typename T>
void RemoveZone(std::vector<ComponentHandle<T>>& zones, T* zone) {
    auto found = std::find(zones.begin(), zones.end(), ComponentHandle<T>(zone));
    if (found != zones.end()) zones.erase(found);
}

}  // namespace

// Handlers are bound by message name, so each text here has to match the sender's spelling
// exactly; nothing in the compiler ties the two together.
Actor::Actor() {
    RegisterMessage("OnSpawned", &Actor::OnSpawned);
    RegisterMessage("OnDespawned", &Actor::OnDespawned);
    RegisterMessage("OnEnterGrass", &Actor::OnEnterGrass);
    RegisterMessage("OnLeaveGrass", &Actor::OnLeaveGrass);
    RegisterMessage("OnEnterLight", &Actor::OnEnterLight);
    RegisterMessage("OnLeaveLight", &Actor::OnLeaveLight);
    RegisterMessage("OnEnterDarkness", &Actor::OnEnterDarkness);
    RegisterMessage("OnLeaveDarkness", &Actor::OnLeaveDarkness);
    RegisterMessage("OnAlerted", &Actor::OnAlerted);
}

// ForceScale read here holds only until Init, which overwrites it with the record's value. Side
// has to be read before Awake, because Awake keeps it as the side each new life starts with.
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

// These components are looked up once and kept as handles, so one added to the node later is not
// noticed here. Movement, Inventory and the grenade and skill controllers are looked up again in
// each Init instead.
void Actor::Awake() {
    engine::Node* node = GetNode();
    _collider = node->GetComponent<engine::Collider>();
    _motor = node->GetComponent<CharacterMotor>();
    _health = node->GetComponent<game::CharacterHealth>();
    _brain = node->GetComponent<BaseBrain>();
    _body = node->GetComponent<engine::RigidBody>();
    Input = node->GetComponent<ThirdPersonInput>();
    // The copy is what OnSpawned restores, so a change of Side during one life does not carry over
    // into the next.
    _templateSide = Side;
}

void Actor::OnEnable() {
    Actors::Register(this);
}

void Actor::OnDisable() {
    Actors::Unregister(this);
}

// The listeners are tied to this object, so they have to go before it does. If OnDespawned has
// already removed them, the call does nothing.
void Actor::OnDestroy() {
    unsubscribe();
}

void Actor::OnSpawned() {
    // IsPlayer compares these numbers and not pointers, so the spawn gives the object a new
    // identity: a reused object does not answer to the number of its earlier life.
    UniqueId = _uniqueId++;
    // Measured at once, so that the top-position queries have a height before the first Update.
    // updateHeight follows the collider handle without a check, hence the condition.
    if (_collider) updateHeight();
    // A reused object starts its life afresh: no lifetime left over, the template's side (a turned enemy
    // is an enemy again), no forced-target mark.
    hasLife = false;
    lifeTimer = 0.0f;
    Side = _templateSide;
    IsForceEnemyTarget = false;
    if (FlockEntity* companion = GetNode()->GetComponent<FlockEntity>()) companion->OnSpawned();
    subscribe();
}

// The flag makes a repeated call harmless: without it, a second spawn message would register every
// handler twice. Each listener added here needs its matching removal, with the same event and
// method, in unsubscribe.
void Actor::subscribe() {
    if (_subscribed) return;
    _subscribed = true;
    EventDispatcher::AddEventListener(Texts::EventOnPlayerLevelUp, this, &Actor::ShowPlayerLevelUpEffect);
    EventDispatcher::AddEventListener(Texts::EventOnActorDead, this, &Actor::OnActorDead);
    EventDispatcher::AddEventListener(Texts::EventOnEnterPlayerClairvoyance, this, &Actor::OnEnterPlayerClairvoyance);
    EventDispatcher::AddEventListener(Texts::EventOnExitPlayerClairvoyance, this, &Actor::OnExitPlayerClairvoyance);
    EventDispatcher::AddEventListener(Texts::EventOnEnterPlayerBigHead, this, &Actor::OnEnterPlayerBigHead);
    EventDispatcher::AddEventListener(Texts::EventOnExitPlayerBigHead, this, &Actor::OnExitPlayerBigHead);
    EventDispatcher::AddEventListener(Texts::EventOnEnterPlayerActorScale, this, &Actor::OnEnterPlayerActorScale);
    EventDispatcher::AddEventListener(Texts::EventOnExitPlayerActorScale, this, &Actor::OnExitPlayerActorScale);
    EventDispatcher::AddEventListener(Texts::EventOnEnterPlayerActorChicken, this, &Actor::OnEnterPlayerActorChicken);
    EventDispatcher::AddEventListener(Texts::EventOnExitPlayerActorChicken, this, &Actor::OnExitPlayerActorChicken);
}

// Reached from both OnDespawned and OnDestroy; the flag lets whichever comes second return at
// once. The list has to mirror subscribe, or a despawned actor would go on hearing an event.
void Actor::unsubscribe() {
    if (!_subscribed) return;
    _subscribed = false;
    EventDispatcher::RemoveEventListener(Texts::EventOnPlayerLevelUp, this, &Actor::ShowPlayerLevelUpEffect);
    EventDispatcher::RemoveEventListener(Texts::EventOnActorDead, this, &Actor::OnActorDead);
    EventDispatcher::RemoveEventListener(Texts::EventOnEnterPlayerClairvoyance, this,
                                         &Actor::OnEnterPlayerClairvoyance);
    EventDispatcher::RemoveEventListener(Texts::EventOnExitPlayerClairvoyance, this,
                                         &Actor::OnExitPlayerClairvoyance);
    EventDispatcher::RemoveEventListener(Texts::EventOnEnterPlayerBigHead, this, &Actor::OnEnterPlayerBigHead);
    EventDispatcher::RemoveEventListener(Texts::EventOnExitPlayerBigHead, this, &Actor::OnExitPlayerBigHead);
    EventDispatcher::RemoveEventListener(Texts::EventOnEnterPlayerActorScale, this, &Actor::OnEnterPlayerActorScale);
    EventDispatcher::RemoveEventListener(Texts::EventOnExitPlayerActorScale, this, &Actor::OnExitPlayerActorScale);
    EventDispatcher::RemoveEventListener(Texts::EventOnEnterPlayerActorChicken, this,
                                         &Actor::OnEnterPlayerActorChicken);
    EventDispatcher::RemoveEventListener(Texts::EventOnExitPlayerActorChicken, this,
                                         &Actor::OnExitPlayerActorChicken);
}

void Actor::OnDespawned() {
    if (FlockEntity* companion = GetNode()->GetComponent<FlockEntity>()) companion->OnDespawned();
    // The player keeps its buffs through death; every other character lost them when it died.
    if (IsPlayer() && ActorBuffManager) ActorBuffManager->OnDestroy();
    // Every Init adds its own runners, so the old ones must go now; otherwise a reused object
    // would run the graphs of its last life beside the new ones.
    destroyGraphRunners();
    DespawnActorTypeTip();
    DespawnActorWarningTip();
    Actors::Unregister(this);
    unsubscribe();
}

// Extents are half sizes, so the height is twice the vertical one: an extent of 0.9 gives 1.8. The
// caller must have checked that there is a collider.
void Actor::updateHeight() {
    _height = static_cast<engine::Collider*>(_collider.Get())->GetBounds().extents.y * 2.0f;
}

// Sets the actor up for one life and is run again when the object is reused, so it resets state as
// well as filling it. GroupId, and for the player the world's CurrentPlayer, must be set before
// the call, since the health, HUD and grenade steps branch on them. The record comes first because
// nearly every later step reads it. An aiConfig that is given takes the place of the record's own.
void Actor::Init(std::shared_ptr<const ActorInfo> info, const AIConfig* aiConfig) {
    engine::Node* node = GetNode();
    CharacterMotor* motor = _motor.Get();
    game::CharacterHealth* health = _health.Get();
    const BattleInfluences& influences = GameWorld::CurrentInfluences();
    const TalentInfluenceData& talents = *influences.TalentProperty;
    const EquipInfluenceData& equips = *influences.EquipProperty;
    // 1. The record (a missing one reads as an empty record).
    Info = info ? std::move(info) : std::make_shared<const ActorInfo>();
    isDropped = false;
    // 2. Effect points (a missing one is kept as none) and the fire base.
    EPDic.clear();
    // A name without a node still gets an entry, which lets EffectPoint tell a point this model
    // lacks from a name that does not exist.
    for (const char* name : EffectPointNames) EPDic[name] = GameHelper::FindInChildren(node, name);
    engine::Node* fireBase = GameHelper::FindInChildren(node, "Fire_Base");
    // Falls back to the actor's own node, so FireBase is set even on a model without that child.
    FireBase = fireBase ? fireBase : node;
    // 3.
    SpawnOrigin = game::SpawnOrigin::Undefined;
    CurrentSpeedWithoutAnim = Info->SpeedWithoutAnim;
    // 4. Renderers and the four material sets.
    buildMaterialSets();
    // 5. A helicopter never falls.
    if (Info->IsHelicopter && motor) motor->SetIgnoreFallTimer(9999.0f);
    // 6. Maximum health: an enemy's grows with the map (and, but for a boss, with the wave); the player's
    // side gets the equipment and talent bonus, the player its default armour.
    float maxHealth = 0.0f;
    const float hp = static_cast<float>(Info->HP);
    if (GroupId == Layers::GroupEnemyId) {
        const int m = UserData::CalculateSelectedBigMapIndex();
        // The power is the index less one, so the first map leaves the health unchanged. With a
        // factor of 1.2, the third map gives 1.2 squared, or 1.44: a record of 100 becomes 144.
        const float mapGrowth = GameHelper::PowF(StaticDatas::EnemyHpGrowBigMapFactor, static_cast<float>(m - 1));
        if (Info->IsBoss) {
            maxHealth = hp * mapGrowth;
        } else {
            const int dan = StaticDatas::EnemyHpGrowWaveDan;
            // Integer division makes the growth go in steps. With a dan of 5, sublevels 0 to 3
            // give 0, 4 to 8 give 1 and 9 gives 2. A dan of 0 turns wave growth off and keeps the
            // division from being by zero.
            const int w = dan == 0 ? 0 : (CurrentSubLevel() + 1) / dan;
            maxHealth = hp * mapGrowth * GameHelper::PowF(StaticDatas::EnemyHpGrowWaveFactor, static_cast<float>(w));
        }
    } else {
        // The equipment factor scales only the record's health; the flat bonuses are added after
        // it. With a record of 100, a factor of 0.2, 10 from talents and 5 from equipment, the
        // result is 120 + 15 = 135.
        maxHealth = (1.0f + equips.HpFactor) * hp + static_cast<float>(talents.DefaultHp) +
                    static_cast<float>(equips.Hp);
        // Rounded up to whole points: 50 armour with a factor of 0.25 is 62.5 and becomes 63.
        if (IsPlayer()) InitDefaultArmor(Ceil((1.0f + equips.ArmorFactor) * static_cast<float>(equips.Armor)));
    }
    // Written as a negated comparison so that a NaN is caught along with zero and negative values.
    // HealthFraction divides by this maximum, so it has to be above zero.
    if (!(maxHealth > 0.0f)) {
        Log::Warning("Actor {0}: the record's health comes out at {1}; the character gets 1", Info->Id, maxHealth);
        maxHealth = 1.0f;
    }
    if (health) {
        health->MaxHealth = maxHealth;
        health->Health = maxHealth;
    }
    // 7.
    ChangedAttackByHealth = 0;
    // At zero, FixedUpdate sends the closing anger event until something raises the fraction
    // again.
    MadnessFraction = 0.0f;
    // 8. The HUD.
    if (IsPlayer()) {
        // Rounding up keeps a sliver of health visible: 0.4 is shown as 1, not as 0.
        EventDispatcher::TriggerEvent(Texts::EventUpdateHP, Ceil(Health()), Ceil(MaxHealth()));
        const float armor = health ? health->Armor : 0.0f;
        const float maxArmor = health ? health->MaxArmor : 0.0f;
        EventDispatcher::TriggerEvent(Texts::EventUpdateArmor, Ceil(armor), Ceil(maxArmor));
    }
    if (Info->IsBoss) {
        EventDispatcher::TriggerEvent(Texts::EventUpdateBossHpState, true);
        // The boss figures are cut down to whole numbers, unlike the player's: 99.6 goes out as
        // 99.
        EventDispatcher::TriggerEvent(Texts::EventUpdateBossHp, GameHelper::TruncToInt(Health()),
                                      GameHelper::TruncToInt(MaxHealth()));
    }
    // 9.
    ForceScale = Info->ForceScale;
    // 10. A new buff manager for this life.
    ActorBuffManager = std::make_shared<game::ActorBuffManager>();
    // Init runs after the assignment, so whatever it reaches through this actor already finds the
    // new manager and not the one from the last life.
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
            weaponId = StaticDatas::DefualtGrenadeWeaponId;
            // The two talent amounts add up: 2 and 1 start the player with 3 grenades.
            count = talents.DefaultGrenadeAmount + talents.DefaultThrowProp;
        } else if (motor) {
            // The right hand is tried first and the left only when the right holds no grenade.
            // Just the weapon id is taken from it; the count stays 0 for everyone but the player.
            engine::Node* hand = motor->Grenade.Right.Get();
            game::Grenade* grenade = hand ? hand->GetComponent<game::Grenade>() : nullptr;
            if (!grenade) {
                hand = motor->Grenade.Left.Get();
                grenade = hand ? hand->GetComponent<game::Grenade>() : nullptr;
            }
            if (grenade) weaponId = grenade->WeaponId;
        }
        // Called even when no grenade was found, with an id and a count of 0, so the slot does not
        // keep what the previous life had.
        grenades->Init(this, weaponId, count, false);
    }
    // 14.
    ActiveSkillController = node->GetComponent<CharacterActiveSkill>();
    if (ActiveSkillController) ActiveSkillController->Init(this);
    // 15. Route flags and tips.
    IsRunElevator = false;
    IsRunToExitPoint = false;
    IsTransparent = false;
    hasFoundPlayer = false;
    isShowingWarning = false;
    // Comes after hasFoundPlayer is cleared: Update takes the tip down the first time it sees the
    // player found, and then sets that flag so it is done once.
    spawnTypeTip();
    // 16. The companion.
    flock = node->GetComponent<FlockEntity>();
    if (flock) flock->Init(this);
    // 17. An enemy that appears during one of the player's buff states takes its effect too.
    if (GroupId == Layers::GroupEnemyId && GameWorld::Instance && GameWorld::Instance->CurrentPlayer) {
        // The enter events reach only actors subscribed when they were sent, so a newcomer calls
        // the handlers itself. All four are called without a test here; whether a state is active
        // is left to the handlers.
        OnEnterPlayerClairvoyance();
        OnEnterPlayerBigHead();
        OnEnterPlayerActorScale();
        OnEnterPlayerActorChicken();
    }
    // 18. AI graphs, as runners on the motor's blackboard in list order.
    const AIConfig* config = aiConfig ? aiConfig : (Info->AIConfig ? &*Info->AIConfig : nullptr);
    // The runners are added but not started here, as the false says; starting them is left to the
    // caller's side.
    if (config) addGraphRunners(*config, false);
    // 19.
    DropEquipInfo = nullptr;
    // Both drops are cleared so that a reused object does not carry the loot of its last life.
    DropItemInfo = nullptr;
    // 20.
    if (Info->Type == ActorType::Drone && GameWorld::Instance) ++GameWorld::Instance->DroneCount;
    // 21. Attached effects.
    if (BattleManager::Current) {
        for (const std::string& path : Info->AttachedEffectPaths) {
            if (path.empty()) continue;
            engine::Node* effect = BattleManager::Current->GameFxSpawner(path, node->Position(), node->Rotation());
            EffectHandler* handler = effect ? effect->GetComponent<EffectHandler>() : nullptr;
            if (!handler) continue;
            // Needs the effect points gathered in step 2. The effect is created at the actor's
            // position and then handed the point its handler names, which may be null.
            handler->Init(EffectPoint(handler->EP));
            // A life of zero or less sets no removal here, so such an effect is not timed out by
            // this code.
            if (handler->Life > 0.0f) BattleManager::Current->GameFxDespawner(effect, handler->Life);
        }
    }
}

// Adds one runner per graph name and files it in the motor's lists, behaviour trees before state
// machines. The motor is required, since it owns both the lists and the blackboard the runners
// share; without one nothing is added.
void Actor::addGraphRunners(const AIConfig& config, bool startNow) {
    CharacterMotor* motor = _motor.Get();
    if (!motor) return;
    engine::Node* node = GetNode();
    auto add = [&](const std::vector<std::string>& names, std::vector<engine::Handle<engine::GraphOwner>>& list) {
        for (const std::string& name : names) {
            // Tested before the component is added, so a bad name leaves no empty runner on the
            // node and the remaining names are still handled.
            if (!engine::GraphLibrary::Load(name)) {
                Log::Error("Actor {0}: no AI graph \"{1}\"; the character goes without it", Info ? Info->Id : 0,
                           name);
                continue;
            }
            auto* runner = node->AddComponent<engine::GraphOwner>();
            // The blackboard and the graph are both in place before the start, so a graph started
            // at once already finds the shared values.
            runner->SetBlackboard(motor->CommonBlackboard.Get());
            runner->SetGraph(name);
            if (startNow) runner->StartBehaviour();
            list.push_back(runner);
        }
    };
    add(config.BTNames, motor->BTOs);
    add(config.FSMNames, motor->FSMOs);
}

// Stops each runner before destroying it, then empties the lists, so the next Init fills them from
// nothing. A handle whose runner is already gone is passed over.
void Actor::destroyGraphRunners() {
    CharacterMotor* motor = _motor.Get();
    if (!motor) return;
    for (auto* list : {&motor->BTOs, &motor->FSMOs}) {
        for (const auto& owner : *list) {
            if (engine::GraphOwner* runner = owner.Get()) {
                runner->StopBehaviour();
                engine::Object::Destroy(runner);
            }
        }
        list->clear();
    }
}

// Ignores its arguments: damage passed to this method changes nothing on the actor.
void Actor::ApplyDamage(int, glm::vec3, glm::vec3, int, float, bool, bool, bool) {}

void Actor::OnLaunchBulletFx(BulletFX*) {}

// --- frame and physics step ----------------------------------------------------------------------------

void Actor::Update() {
    GameWorld* world = GameWorld::Instance;
    // While the world is suspended nothing below runs, so the lifetime, the armour mending and the
    // buffs all stand still.
    if (!world || world->IsSuspended) return;
    // 1.
    if (_collider) updateHeight();
    // 2. The cover always knows where its user stands.
    if (game::Cover* cover = _cover.Get()) cover->RegisterUser(this, FeetPosition());
    CharacterMotor* motor = _motor.Get();
    if (IsPlayer()) {
        // 3a, b.
        updateShield();
        updateNextAreaTarget();
        // c. The exit point.
        if (IsRunToExitPoint && glm::distance(FeetPosition(), cachedExitPointPos) < 0.5f) {
            // The flags are cleared before the callback, so arriving is reported once for each
            // OnRunToExitPoint, and the callback already sees the run as finished.
            IsRunElevator = false;
            IsRunToExitPoint = false;
            if (cachedExitPointCallback) cachedExitPointCallback(true, false);
        }
        // d. Resting in cover mends the armour and arms the hurt tip.
        if (motor && motor->IsInCover() && !motor->IsMovingToCoverOffset() && !motor->IsInAnySideOffset() &&
            !motor->IsAimingGun() && !motor->IsHoldAiming()) {
            if (game::CharacterHealth* health = _health.Get()) {
                // Mends a tenth of the maximum per second, so empty armour takes about ten seconds
                // to fill. With a maximum of 50, a frame of 0.1 s adds 0.5.
                if (health->MaxArmor > 0.0f && health->MaxArmor > health->Armor)
                    health->AddArmor(GameHelper::deltaTime() * health->MaxArmor / 10.0f);
            }
            IsHurtTips = true;
        }
    } else {
        // 4.
        if (!hasFoundPlayer && world->HasFoundPlayer()) {
            // The flag makes this happen once per life; Init lowers it again.
            hasFoundPlayer = true;
            DespawnActorTypeTip();
        }
        if (isShowingWarning && engine::Time::TimeSinceSceneLoad() - startShowWarningTime >= warningLifeTime)
            DespawnActorWarningTip();
    }
    // 5.
    if (ActorBuffManager) ActorBuffManager->OnUpdate();
    // 6. The timer keeps running after the death; later Die calls find the motor dead.
    if (hasLife) {
        lifeTimer -= GameHelper::deltaTime();
        if (lifeTimer <= 0.0f) Die();
    }
}

// Grants the shield while the buff is active and takes it away when the buff or the life ends. The
// material is refreshed only when the state changes, not in every frame.
void Actor::updateShield() {
    CharacterMotor* motor = _motor.Get();
    const bool protect = GameWorld::CurrentInfluences().BuffProperty->Protect;
    if (motor && motor->IsAlive && protect) {
        const float now = GameHelper::GameTime();
        // The interval runs from the last grant, not from the loss. With an interval of 10, a
        // shield granted at 100 s and lost at 103 s returns at 110 s; lost at 115 s, it returns in
        // the next update. Losing the buff does not reset the time, so regaining it quickly still
        // waits.
        if (!Protected && now - lastProtectedTime >= StaticDatas::ProtectInterval) {
            Protected = true;
            UpdateMat();
            lastProtectedTime = now;
        }
    } else if (Protected) {
        Protected = false;
        UpdateMat();
    }
}

// Runs for the player only, from Update, which has already made sure that the world exists.
// NextAreaTargetUsed makes the arrival count once, until it is lowered elsewhere for a new target.
void Actor::updateNextAreaTarget() {
    GameWorld* world = GameWorld::Instance;
    if (world->NextAreaTargetUsed) return;
    CharacterMotor* motor = _motor.Get();
    // A target without a cover is reached only by standing at its point.
    game::Cover* target = world->NextAreaTargetCover.Get();
    const bool inTargetCover = target && motor && motor->Cover() == target;
    // Being in the target cover is enough at any distance from the point; otherwise the feet have
    // to be within half a unit of it.
    if (!inTargetCover && glm::distance(FeetPosition(), world->NextAreaTargetPos) >= 0.5f) return;
    // Read once before the event goes out, so the trigger number and the guide step refer to the
    // same wave even if a listener moves the sublevel on.
    const int subLevel = CurrentSubLevel();
    if (world->IsWaitingEnemySpawn) EventDispatcher::TriggerEvent(Texts::EventOnTrigger, subLevel + 1);
    world->NextAreaTargetUsed = true;
    // Sublevels count from 0, so 1, 3 and 5 are the second, fourth and sixth waves; the others
    // have no guide step.
    switch (subLevel) {
        case 1:
            GuideManager::Instance().OnGuideEvent(GuideEvent::OnEnterWave2Cover);
            break;
        case 3:
            // By the time the delay ends the menu may be gone or the game no longer playing, so
            // both are tested then. The lambda captures nothing of this actor, so it does not
            // depend on the actor still being there.
            TimerDelay::Schedule(0.5f, [] {
                if (GameMenu::Instance && GameMenu::Instance->state == GameState::Playing)
                    GuideManager::Instance().OnGuideEvent(GuideEvent::OnEnterWave4Cover);
            });
            break;
        case 5:
            GuideManager::Instance().OnGuideEvent(GuideEvent::OnEnterWave6Cover);
            break;
        default:
            break;
    }
}

// The anger events go out in every physics step of every character on purpose: the HUD reads the stream.
void Actor::FixedUpdate() {
    GameWorld* world = GameWorld::Instance;
    if (!world || world->IsSuspended) return;
    if (!IsSupportMadness || MadnessFraction <= 0.0f) {
        EventDispatcher::TriggerEvent(Texts::EventCloseGroupAnger);
        return;
    }
    EventDispatcher::TriggerEvent(Texts::EventOpenGroupAnger);
    // Madness drains evenly and stops at zero. With a damp of 0.1 per second and a step of 0.02 s,
    // 0.5 falls to 0.498. The step that reaches zero still sends the open event and the value 0;
    // the closing event follows in the next step.
    MadnessFraction = engine::Mathf::Clamp01(MadnessFraction - MadnessDampPerSeconds * engine::Time::DeltaTime());
    EventDispatcher::TriggerEvent(Texts::EventUpdateGroupBossAnger, MadnessFraction);
}

// --- listeners, zones, threat ----------------------------------------------------------------------------

void Actor::OnStandingHeight(float value) {
    // From now on the standing top uses this value; until then RelativeStandingTopPosition falls
    // back to the measured collider height.
    _hasStandingHeight = true;
    _standingHeight = value;
}

// Ignored, because the current height is measured from the collider in each Update.
void Actor::OnCurrentHeight(float) {}

// The previous cover is released first, so this actor is registered as a user of one cover at a
// time. Entering the same cover again releases and registers it anew, and a null cover just leaves
// the old one. Arriving also ends a move to the next cover.
void Actor::OnEnterCover(game::Cover* cover) {
    if (game::Cover* previous = _cover.Get()) previous->UnregisterUser(this);
    _cover = cover;
    if (cover) cover->RegisterUser(this, FeetPosition());
    IsMoveToNextCover = false;
}

// Without a cover this changes nothing, so it can be called more than once.
void Actor::OnLeaveCover() {
    if (game::Cover* cover = _cover.Get()) cover->UnregisterUser(this);
    _cover.Reset();
}

// Grass zones are tracked in any stance, but GetViewDistance counts them only while the actor
// crouches.
void Actor::OnEnterGrass(GrassZone* zone) {
    AddZone(_grassZones, zone);
}

void Actor::OnLeaveGrass(GrassZone* zone) {
    RemoveZone(_grassZones, zone);
}

void Actor::OnEnterLight(LightZone* zone) {
    AddZone(_lightZones, zone);
}

void Actor::OnLeaveLight(LightZone* zone) {
    RemoveZone(_lightZones, zone);
}

void Actor::OnEnterDarkness(DarkZone* zone) {
    AddZone(_darkZones, zone);
}

void Actor::OnLeaveDarkness(DarkZone* zone) {
    RemoveZone(_darkZones, zone);
}

void Actor::OnAlerted() {
    _isAlerted = true;
}

// Remembers the last actor of another side that was hit, with the time; Threat falls back on it
// for an actor without a brain. Hits on the same side, or on nodes without an Actor, leave the
// memory unchanged.
void Actor::OnSuccessfulHit(const Hit& hit) {
    engine::Node* target = hit.Target.Get();
    Actor* other = target ? target->GetComponent<Actor>() : nullptr;
    if (other && other->Side != Side) {
        _possibleThreat = other;
        _possibleThreatTime = GameHelper::GameTime();
    }
}

// Grass hides only a crouching actor, so a standing one passes an empty list even with grass zones
// around it. The alert state comes from the caller's argument, not from this actor's own flag.
float Actor::GetViewDistance(float viewDistance, bool isAlerted) const {
    CharacterMotor* motor = _motor.Get();
    const bool crouching = motor && motor->IsCrouching();
    return Util::GetViewDistance(viewDistance, _darkZones, _lightZones,
                                 crouching ? std::span<const ComponentHandle<GrassZone>>(_grassZones)
                                           : std::span<const ComponentHandle<GrassZone>>(),
                                 isAlerted);
}

// A listed name whose node is missing gives null quietly, and so does any listed name before Init
// has filled the map. Only a name outside the list is logged, since that points to wrong data and
// not to a simpler model.
engine::Node* Actor::EffectPoint(std::string_view name) const {
    auto found = EPDic.find(name);
    if (found != EPDic.end()) return found->second.Get();
    if (std::find(std::begin(EffectPointNames), std::end(EffectPointNames), name) == std::end(EffectPointNames))
        Log::Warning("Effect point \"{0}\" is none of a character's effect points; the effect has no point", name);
    return nullptr;
}

// --- route operations ------------------------------------------------------------------------------------

void Actor::OnSwitchCover(int coverIdx, bool isNextZoneCover) {
    CurrentCoverIndex = coverIdx;
    // Stays set until OnEnterCover reports the arrival.
    IsMoveToNextCover = isNextZoneCover;
    if (ThirdPersonInput* input = Input.Get()) input->SwitchCover(coverIdx);
}

// Only starts the run. Update calls the callback once the feet are within half a unit of the
// point, and does so in its player branch, so for any other character the callback is not called
// from there. A second call replaces both the point and the callback.
void Actor::OnRunToExitPoint(glm::vec3 pos, std::function<void(bool, bool)> callback) {
    cachedExitPointPos = pos;
    cachedExitPointCallback = std::move(callback);
    IsRunElevator = true;
    IsRunToExitPoint = true;
    if (AIMovement* movement = Movement.Get()) movement->ToRunTo(pos);
    if (CharacterMotor* motor = _motor.Get()) motor->SetBodyTarget(pos, 8.0f);
}

void Actor::OnManualWeaponReload() {
    if (ThirdPersonInput* input = Input.Get()) input->InputReload();
}

void Actor::OnSwitchWeapon() {
    if (ThirdPersonInput* input = Input.Get()) input->SwitchWeapon();
}

// An actor with an input component cancels through it alone; one without has fire and grenade
// cancelled directly on the motor.
void Actor::CancelFire() {
    if (ThirdPersonInput* input = Input.Get()) {
        input->CancelFire();
        return;
    }
    if (CharacterMotor* motor = _motor.Get()) {
        motor->InputCanceFire();
        motor->InputCancelGrenade();
    }
}

void Actor::ToFaint() {
    IsFaint = true;
}

// Leaves IsFaint set, so both flags are up while the actor rises; ToAction clears the two
// together.
void Actor::ToGetUp() {
    IsGetUp = true;
}

void Actor::ToAction() {
    IsFaint = false;
    IsGetUp = false;
}

// --- lifetime ------------------------------------------------------------------------------------------

void Actor::SetLife(float life) {
    // The negated test also turns away NaN. A refused value leaves a lifetime that is already
    // running untouched, while an accepted one restarts the countdown: 3 means Die after three
    // seconds of updates that are not suspended.
    if (!(life > engine::Mathf::Epsilon)) return;
    lifeTimer = life;
    hasLife = true;
}

// Kills through the motor and takes down the tips. It does not despawn the object or clear the
// lifetime, so it has to bear being called again by Update.
void Actor::Die() {
    if (CharacterMotor* motor = _motor.Get()) motor->ForceDead();
    DespawnActorTypeTip();
    DespawnActorWarningTip();
}

// --- queries -------------------------------------------------------------------------------------------

bool Actor::IsAlive() const {
    // An actor without a motor counts as dead.
    CharacterMotor* motor = _motor.Get();
    return motor != nullptr && motor->IsAlive;
}

// Compares spawn numbers, so the answer depends on the world's CurrentPlayer at the time of the
// call. With no world or no player set, nobody is the player.
bool Actor::IsPlayer() const {
    GameWorld* world = GameWorld::Instance;
    Actor* player = world ? world->CurrentPlayer.Get() : nullptr;
    return player != nullptr && player->UniqueId == UniqueId;
}

// Goes by the group and not by Side, so changing Side alone does not alter the answer.
bool Actor::IsFriend() const {
    return GroupId == Layers::GroupPlayerId;
}

// A weapon in hand that has no gun part does not count as armed.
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

// Without a rigid body the feet stand in for the centre of mass, so the position then lies at
// ground level.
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

// Measured along the world's up axis, so a tilted node does not tilt the offset.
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

// An actor without a health component counts as unhurt. The division relies on Init keeping the
// maximum above zero.
float Actor::HealthFraction() const {
    game::CharacterHealth* health = _health.Get();
    return health ? health->Health / health->MaxHealth : 1.0f;
}

// Without a health component a very large figure stands in, and MaxHealth returns the same one, so
// the two still compare as full health.
float Actor::Health() const {
    game::CharacterHealth* health = _health.Get();
    return health ? health->Health : 1000000000.0f;
}

float Actor::MaxHealth() const {
    game::CharacterHealth* health = _health.Get();
    return health ? health->MaxHealth : 1000000000.0f;
}

// A brain has the last word even when it has no threat: the remembered hit is then not consulted,
// and the result is null.
Actor* Actor::Threat() const {
    if (BaseBrain* brain = _brain.Get()) return brain->_threat.Get();
    return _possibleThreat.Get();
}

// Counts from the time OnSuccessfulHit stores, even when Threat takes its answer from the brain.
float Actor::ThreatSeconds() const {
    return GameHelper::GameTime() - _possibleThreatTime;
}

// --- buff-factor queries ---------------------------------------------------------------------------------

bool Actor::IsFear() const {
    // The buff manager does not exist before the first Init, so each query below has its own
    // answer for that case: false for the states, a fixed number for the factors.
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

// Blindness is a flag of the actor itself, while the other three states come from the buff
// manager, so a blind actor is covered even without a manager.
bool Actor::IsCantFindTarget() const {
    return IsFear() || IsLoseControl() || IsBlind || IsBeChicken();
}

// The fallback here is 0, while others, such as SlaveLifeFactor, fall back to 1. The two are not
// interchangeable: a caller that multiplies by the result would get zero from the wrong one.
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
    // The larger of the two bonuses counts, not their sum: 2 and 3 give 3.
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
