// What an actor shows and what happens around its death: the material sets and their refresh, the body
// effects of buffs, the markers above the head and the alarm of a death in sight, the level-up effect,
// the two death stages with the drops, relive and resurrection, the change of side and the buff triggers
// of hits and of the player's buff states.

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/template/TemplateLibrary.h"
#include "game/actors/Actor.h"
#include "game/actors/BodyPart.h"
#include "game/actors/CharacterHealth.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/ThirdPersonInput.h"
#include "game/ai/ActorUtils.h"
#include "game/combat/ActorBuffManager.h"
#include "game/combat/EffectHandler.h"
#include "game/combat/Hit.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameHelper.h"
#include "game/core/Layers.h"
#include "game/core/Texts.h"
#include "game/data/ActorInfo.h"
#include "game/data/BuffData.h"
#include "game/data/EquipLevelUpItem.h"
#include "game/data/GameDataManager.h"
#include "game/data/RoleEquipInfo.h"
#include "game/data/StaticDatas.h"
#include "game/menu/GameMenu.h"
#include "game/world/BattleManager.h"
#include "game/world/DropInfo.h"
#include "game/world/GameWorld.h"
#include "game/world/PropEquipHandler.h"
#include "game/world/PropHandler.h"
#include "game/world/PropItemHandler.h"

namespace game {

namespace {

// Markers hang at this effect point; spawnTip falls back to the actor's own node when the model
// lacks it.
constexpr const char* kHeadPoint = "ef_02";
// UpdateMat writes this float as 1 or 0, and buildMaterialSets copies a material only if it has
// the property.
constexpr const char* kGlow = "_Glow";

// Null before the world exists or while it has no current player, so callers test the result.
Actor* CurrentPlayer() {
    return GameWorld::Instance ? GameWorld::Instance->CurrentPlayer.Get() : nullptr;
}

engine::Node* PlayerNode() {
    Actor* player = CurrentPlayer();
    return player ? player->GetNode() : nullptr;
}

/// The path of an equipment pick-up: the part's name in lower case and the quality + 1 in two digits.
std::string EquipPickUpPath(const RoleEquipInfo& equip) {
    // Type 1 with Quality 2 gives "Effects/RawArts/common/effects_prop_armor_03". The array order
    // must match the numeric values of the equipment type; a value outside 0 to 3 is written as
    // its number instead of indexing past the array.
    static constexpr const char* kParts[] = {"helmet", "armor", "accessory", "dna"};
    const int part = static_cast<int>(equip.Type);
    const std::string name = part >= 0 && part < 4 ? kParts[part] : std::to_string(part);
    char quality[16];
    std::snprintf(quality, sizeof quality, "%02d", equip.Quality + 1);
    return "Effects/RawArts/common/effects_prop_" + name + "_" + quality;
}

}  // namespace

// --- material sets ---------------------------------------------------------------------------------------

void Actor::buildMaterialSets() {
    // Renderers and the four sets are parallel lists: entry i of each belongs to the same
    // renderer. They are therefore cleared and refilled together, and setMaterialSet relies on the
    // matching order.
    Renderers.clear();
    defaultMaterials.clear();
    transparentMaterials.clear();
    frozenMaterials.clear();
    hologramMaterials.clear();
    GameWorld* world = GameWorld::Instance;
    std::shared_ptr<engine::Material> transparent, frozen, hologram;
    // Without a world the three effect materials stay null, yet the sets are still built with
    // their normal sizes.
    if (world) {
        transparent = IsPlayer() ? world->PlayerOpticalCamouflageMaterial : world->TransparentMaterial;
        frozen = world->FrozenMaterial;
        hologram = world->HologramMaterial;
    }
    for (engine::Renderer* renderer : GetNode()->GetComponentsInChildren<engine::Renderer>(true)) {
        Renderers.push_back(renderer);
        std::vector<std::shared_ptr<engine::Material>> own = renderer->SharedMaterials();
        // The glow slots get copies of this character's own, so characters sharing a material do not light
        // together.
        for (int index : {StaticDatas::ProtectMaterialIndex, StaticDatas::ReliveInvincibleMaterialIndex}) {
            // Renderers differ in their number of slots, so an index beyond this one's list is
            // skipped.
            if (index < 0 || index >= static_cast<int>(own.size())) continue;
            std::shared_ptr<engine::Material>& slot = own[static_cast<size_t>(index)];
            // The copy replaces the shared material before the sets are filled. The default and
            // frozen sets then point to the same copy, so a glow value written through one of them
            // holds in the other as well.
            if (slot && slot->HasProperty(kGlow)) slot = std::make_shared<engine::Material>(*slot);
        }
        // For a renderer with 2 slots, the transparent set has 2 entries of the one material, the
        // hologram set has 3, and the frozen set keeps the renderer's own 2 and adds the frozen
        // material as a third.
        transparentMaterials.emplace_back(own.size(), transparent);
        hologramMaterials.emplace_back(own.size() + 1, hologram);
        frozenMaterials.push_back(own);
        frozenMaterials.back().push_back(frozen);
        // The move comes last because it empties the list, whose size and contents the other sets
        // needed first.
        defaultMaterials.push_back(std::move(own));
    }
}

// Stops at the shorter of the two lists and passes over renderers that are gone, so a set can be
// applied after parts of the model were removed.
void Actor::setMaterialSet(const MaterialSet& set) {
    for (size_t i = 0; i < Renderers.size() && i < set.size(); ++i) {
        if (engine::Renderer* renderer = Renderers[i].Get()) renderer->SetSharedMaterials(set[i]);
    }
}

// Picks the set by priority: frozen beats transparent, and transparent beats default. Call it
// after any change to the states it reads, since the materials do not follow by themselves. It
// does nothing once the motor is no longer alive, which leaves the default set from OnDead in
// place.
void Actor::UpdateMat() {
    CharacterMotor* motor = _motor.Get();
    if (!motor || !motor->IsAlive) return;
    const MaterialSet& set = IsFrozen()      ? frozenMaterials
                             : IsTransparent ? transparentMaterials
                                             : defaultMaterials;
    setMaterialSet(set);
    const bool invincible = ActorBuffManager && ActorBuffManager->IsInvincible();
    // Both glows are written on every refresh, 0 as well as 1, so a state that has ended is
    // switched off here too. The lambda skips slots that are absent, null or without the glow
    // property.
    for (const auto& materials : set) {
        auto glow = [&](int index, bool lit) {
            if (index < 0 || index >= static_cast<int>(materials.size())) return;
            engine::Material* material = materials[static_cast<size_t>(index)].get();
            if (material && material->HasProperty(kGlow)) material->SetFloat(kGlow, lit ? 1.0f : 0.0f);
        };
        glow(StaticDatas::ProtectMaterialIndex, Protected);
        glow(StaticDatas::ReliveInvincibleMaterialIndex, invincible);
    }
}

void Actor::EnterTransparentMat() {
    // The flag must change before UpdateMat, which reads it. On a frozen actor the frozen set
    // stays on, and the kept flag takes effect at the first refresh after the freeze ends.
    IsTransparent = true;
    UpdateMat();
}

void Actor::ExitTransparentMat() {
    IsTransparent = false;
    UpdateMat();
}

void Actor::EnterHologramMat() {
    // No flag records the hologram, so the next UpdateMat on a living actor replaces it with the
    // set its states call for.
    setMaterialSet(hologramMaterials);
}

void Actor::ExitHologramMat() {
    setMaterialSet(defaultMaterials);
}

// Asks the node for its renderers instead of using the Renderers list, so it also reaches those
// added since buildMaterialSets ran.
void Actor::ShowMesh(bool show) {
    for (engine::Renderer* renderer : GetNode()->GetComponentsInChildren<engine::Renderer>(true))
        renderer->SetEnabled(show);
}

// --- body effects of buffs -------------------------------------------------------------------------------

void Actor::OnEnterBeBigHead() {
    CharacterMotor* motor = _motor.Get();
    engine::Animator* animator = motor ? motor->Animator() : nullptr;
    engine::Node* head = animator ? animator->GetBoneTransform(engine::HumanBodyBones::Head) : nullptr;
    if (!head) return;
    // The factor multiplies the present scale, so each enter needs exactly one exit: two enters in
    // a row would give 16 times the size. Without a head bone neither the scale nor the motor's
    // height changes.
    head->SetLocalScale(head->LocalScale() * 4.0f);
    motor->EnterBigHeadChangeHeight();
}

void Actor::OnExitBeBigHead() {
    CharacterMotor* motor = _motor.Get();
    engine::Animator* animator = motor ? motor->Animator() : nullptr;
    engine::Node* head = animator ? animator->GetBoneTransform(engine::HumanBodyBones::Head) : nullptr;
    if (!head) return;
    // Undoes the enlargement, as 4 * 0.25 is exactly 1 and leaves no rounding drift however often
    // the effect comes and goes.
    head->SetLocalScale(head->LocalScale() * 0.25f);
    motor->ExitBigHeadChangeHeight();
}

void Actor::OnEnterBeActorScale() {
    Actor* player = CurrentPlayer();
    if (!player) return;
    const float factor = player->ActorScaleFactor();
    // The scale is set, not multiplied as for the big head, so entering twice does not add up. A
    // factor of 1 means the player has no scaling in force and the node is left alone.
    if (factor != 1.0f) GetNode()->SetLocalScale(glm::vec3(factor));
}

void Actor::OnExitBeActorScale() {
    GetNode()->SetLocalScale(glm::vec3(1.0f));
}

// --- markers ---------------------------------------------------------------------------------------------

engine::Node* Actor::spawnTip(const char* path) {
    // Returns null when no battle runs or the spawner yields nothing; the callers store the result
    // as it is, so their handle is then empty.
    if (!BattleManager::Current) return nullptr;
    engine::Node* anchor = EffectPoint(kHeadPoint);
    if (!anchor) anchor = GetNode();
    engine::Node* tip =
        BattleManager::Current->GameFxSpawner(std::string(path), anchor->Position(), anchor->Rotation());
    if (!tip) return nullptr;
    // The marker was spawned at the anchor's world position. Once it is a child, its local values
    // are reset so that it sits exactly on the anchor and follows it.
    tip->SetParent(anchor, false);
    tip->SetLocalPosition(glm::vec3(0.0f));
    tip->SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    tip->SetLocalScale(glm::vec3(1.0f));
    return tip;
}

void Actor::spawnTypeTip() {
    // Both markers are removed first, so a type marker never stands beside a warning. A guard's
    // marker wins over the relevanced one, and an actor that is neither ends up with no marker.
    DespawnActorTypeTip();
    DespawnActorWarningTip();
    if (Info && Info->IsGuard)
        ActorTypeTip = spawnTip(Texts::ActorGuardTipsPath);
    else if (IsRelevanced)
        ActorTypeTip = spawnTip(Texts::ActorRelevancedTipsPath);
}

void Actor::DespawnActorTypeTip() {
    if (engine::Node* tip = ActorTypeTip.Get(); tip && BattleManager::Current)
        BattleManager::Current->GameFxDespawner(tip, 0.0f);
    // The handle is emptied even when there is no battle to take the marker back.
    ActorTypeTip = engine::Handle<engine::Node>();
}

void Actor::DespawnActorWarningTip() {
    isShowingWarning = false;
    if (engine::Node* tip = ActorWarningTip.Get(); tip && BattleManager::Current)
        BattleManager::Current->GameFxDespawner(tip, 0.0f);
    ActorWarningTip = engine::Handle<engine::Node>();
}

// Replaces whatever marker is showing. A life of 0 or less leaves the start time and lifetime of
// an earlier warning as they were.
void Actor::SpawnActorWarningTip(float life) {
    DespawnActorTypeTip();
    DespawnActorWarningTip();
    if (life > 0.0f) {
        startShowWarningTime = engine::Time::TimeSinceSceneLoad();
        warningLifeTime = life;
    }
    // Must follow DespawnActorWarningTip, which clears this flag.
    isShowingWarning = true;
    ActorWarningTip = spawnTip(Texts::ActorWarningTipsPath);
}

void Actor::ShowPlayerLevelUpEffect(bool isLevelUp) {
    if (!isLevelUp || !IsPlayer() || !BattleManager::Current) return;
    engine::Node* effect = BattleManager::Current->GameFxSpawner(
        std::string(Texts::PlayerLevelUpEffectPath), glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    if (!effect) return;
    EffectHandler* handler = effect->GetComponent<EffectHandler>();
    // An effect without a handler gets one with default values, since both the attachment point
    // and the lifetime are read from it below.
    if (!handler) handler = effect->AddComponent<EffectHandler>();
    handler->Init(EffectPoint(handler->EP));
    BattleManager::Current->GameFxDespawner(effect, handler->Life);
}

void Actor::OnActorDead(Actor* deadActor) {
    GameWorld* world = GameWorld::Instance;
    CharacterMotor* motor = _motor.Get();
    // Only a living witness of the dead actor's own group can raise the alarm, and only while the
    // player has not been found yet. The dead actor itself is ruled out too.
    if (!deadActor || !world || world->HasFoundPlayer() || deadActor->GroupId != GroupId ||
        deadActor == this || !motor || !motor->IsAlive || motor->IsShutdown())
        return;
    // Two relevanced actors are linked: the survivor reacts without seeing the death and even if
    // its data says to ignore other deaths. Anyone else must pass the sight check and must not
    // have IgnoreOtherDead set. The angle is required by the check and not used afterwards.
    if (!(deadActor->IsRelevanced && IsRelevanced)) {
        float angle = 0.0f;
        if (!ActorUtils::CheckTargetInAngleDistance(deadActor, motor->HeadPosition(), motor->BodyForward(),
                                                    100.0f, 80.0f, true, angle) ||
            (Info && Info->IgnoreOtherDead))
            return;
    }
    // Marks the player as found for the whole world, which the test at the top looks at, so later
    // witnesses do not show a warning of their own.
    world->SetHasFoundPlayer(true);
    SpawnActorWarningTip(1.0f);
}

// --- death -----------------------------------------------------------------------------------------------

void Actor::OnDead() {
    DespawnActorTypeTip();
    DespawnActorWarningTip();
    if (ActorBuffManager) {
        // The trigger must come before the manager is torn down, so that buffs still attached can
        // react to the death.
        ActorBuffManager->TriggerBuff(BuffTriggerEvent::OnDead, {}, GetNode(), Hit{}, false);
        // The player keeps its buffs through death.
        if (!IsPlayer()) ActorBuffManager->OnDestroy();
    }
    // Set directly rather than through UpdateMat, which returns early for a motor that is not
    // alive. This takes a frozen or transparent look off the body.
    setMaterialSet(defaultMaterials);
}

void Actor::OnDead(bool isHeadKill, bool isAssassinate) {
    if (CharacterMotor* motor = _motor.Get()) motor->InputCancelGrenade();
    // The group is read at the moment of death, so an enemy turned by ChangeGroup drops nothing.
    // With no body part given, the drops start at the motor's virtual head.
    if (!IsPlayer() && GroupId != Layers::GroupFriendId) DoDrop(isHeadKill, isAssassinate, nullptr);
    DespawnActorTypeTip();
    DespawnActorWarningTip();
    // Each summon's death takes it out of the list, so the list is walked from a copy.
    const std::vector<ComponentHandle<Actor>> slaves = SlaveActors;
    for (auto it = slaves.rbegin(); it != slaves.rend(); ++it) {
        if (Actor* slave = it->Get()) slave->Die();
    }
    if (Info && Info->IsBoss) EventDispatcher::TriggerEvent(Texts::EventUpdateBossHpState, false);
    // Sent for the enemy group alone; an actor that has changed sides no longer reports its death
    // this way.
    if (GroupId == Layers::GroupEnemyId) EventDispatcher::TriggerEvent(Texts::EventOnActorDead, this);
}

void Actor::throwPickUp(engine::Node* pickUp) {
    // The added up vector keeps pick-ups from being thrown downwards: the vertical speed lies
    // between 0 and 10 and the sideways speed is at most 5. A pick-up without a rigid body stays
    // where it appeared.
    if (engine::RigidBody* body = pickUp->GetComponent<engine::RigidBody>())
        body->SetVelocity((engine::Random::InsideUnitSphere() + glm::vec3(0.0f, 1.0f, 0.0f)) * 5.0f);
}

// Works at most once until isDropped is cleared, so several calls for one death pay out once. The
// drop point is the given part, else the motor's virtual head, else the feet.
void Actor::DoDrop(bool isHeadKill, bool isAssassinate, BodyPart* part) {
    if (isDropped) return;
    CharacterMotor* motor = _motor.Get();
    const glm::vec3 at = part ? part->GetNode()->Position() : motor ? motor->VirtualHead() : FeetPosition();
    const glm::quat none(1.0f, 0.0f, 0.0f, 0.0f);
    // 1, 2. The base coin, with the player's coin factor, times the boss ratio.
    int coin = GameDataManager::GetBaseEnemyDropCoinCount();
    // Rounded up, so a fraction counts in the player's favour: a base of 10 with a coin factor of
    // 0.25 gives 12.5 and pays 13.
    if (Actor* player = CurrentPlayer())
        coin = GameHelper::CeilToInt((1.0f + player->CoinFactor()) * static_cast<float>(coin));
    // The product is capped instead of overflowing, because a high base times the ratio could
    // leave the int range.
    if (Info && Info->IsBoss) coin = GameHelper::SaturatingMul(coin, StaticDatas::BossCoinRatio);
    // 3. To the wave's cache, not to a pick-up.
    GameMenu* menu = GameMenu::Instance;
    if (menu) menu->AddWaveCacheCoin(coin);
    // 4. A head kill or an assassination throws the bonus as 3 to 5 coin pick-ups.
    if (isHeadKill || isAssassinate) {
        float f = isHeadKill ? StaticDatas::HeadShotCoinAdditionalFactor : 1.0f;
        if (isAssassinate) f *= StaticDatas::AssassinateCoinAdditionalFactor;
        // The coins counted so far are already in the wave cache, so only the part above factor 1
        // is thrown. When both kinds of kill apply, their factors are multiplied first.
        const int extra = GameHelper::FloorToInt((f - 1.0f) * static_cast<float>(coin));
        const int n = engine::Random::Range(3, 6);
        // Integer division drops the remainder: with 13 extra coins and 4 pick-ups each carries 3
        // and 1 coin is not paid. With fewer extra coins than pick-ups each carries 0.
        const int per = extra / n;
        // The menu is told the sum the pick-ups really carry, 12 in a case of 13 split by 4, not
        // the undivided bonus.
        if (menu) menu->HeadKillExtraCoin = per * n;
        for (int i = 0; i < n; ++i) {
            DropInfo drop;
            drop.Type = DropType::Coin;
            drop.PrefabPath = "Props/Prop_01";
            drop.RewardCount = per;
            drop.IsHeadKill = isHeadKill;
            drop.Life = 3.0f;
            if (engine::Node* pickUp = engine::TemplateLibrary::Instantiate(drop.PrefabPath, at, none)) {
                if (PropHandler* handler = pickUp->GetComponent<PropHandler>()) handler->Init(drop);
                throwPickUp(pickUp);
            }
            // Counted for each planned pick-up, even if its template could not be instantiated.
            if (menu) menu->WaveCacheExtraCoin += per;
        }
    }
    // 5, 6. The equipment and material drops of this life.
    if (DropEquipInfo) {
        if (engine::Node* pickUp =
                engine::TemplateLibrary::Instantiate(EquipPickUpPath(*DropEquipInfo), at, none)) {
            if (PropEquipHandler* handler = pickUp->GetComponent<PropEquipHandler>())
                handler->Init(DropEquipInfo);
            throwPickUp(pickUp);
        }
    }
    if (DropItemInfo) {
        if (engine::Node* pickUp = engine::TemplateLibrary::Instantiate(
                "Effects/RawArts/common/effects_prop_material_02", at, none)) {
            if (PropItemHandler* handler = pickUp->GetComponent<PropItemHandler>())
                handler->Init(DropItemInfo);
            throwPickUp(pickUp);
        }
    }
    // Set at the end, after the coins, equipment and material have been handled, and tested on
    // entry.
    isDropped = true;
}

void Actor::Relive() {
    // Health is already full when the motor's Relive runs.
    if (game::CharacterHealth* health = _health.Get()) health->Health = health->MaxHealth;
    CharacterMotor* motor = _motor.Get();
    if (motor) motor->Relive();
    if (IsPlayer()) {
        // The player's armour is rebuilt from the equipment and rounded up: 50 armour with a
        // factor of 0.25 gives 62.5 and becomes 63. EquipProperty must be set, as it is
        // dereferenced without a test.
        const EquipInfluenceData& equips = *GameWorld::CurrentInfluences().EquipProperty;
        InitDefaultArmor(
            GameHelper::CeilToInt((1.0f + equips.ArmorFactor) * static_cast<float>(equips.Armor)));
        game::CharacterHealth* health = _health.Get();
        // The display values are rounded up, so a remaining fraction of a point never shows as 0.
        // Armour is read after InitDefaultArmor, so the event carries the new amount.
        EventDispatcher::TriggerEvent(Texts::EventUpdateHP, GameHelper::CeilToInt(Health()),
                                      GameHelper::CeilToInt(MaxHealth()));
        EventDispatcher::TriggerEvent(Texts::EventUpdateArmor,
                                      GameHelper::CeilToInt(health ? health->Armor : 0.0f),
                                      GameHelper::CeilToInt(health ? health->MaxArmor : 0.0f));
        reliveGuns();
    }
    // Triggered last, so buffs that react to the return find health, armour and guns already
    // restored.
    if (ActorBuffManager)
        ActorBuffManager->TriggerBuff(BuffTriggerEvent::OnRelive, {}, GetNode(), Hit{}, false);
}

void Actor::OnResurrect() {
    CancelFire();
    if (ThirdPersonInput* input = Input.Get()) input->OnResurrect();
}

// --- change of side --------------------------------------------------------------------------------------

void Actor::ChangeGroup(bool forceEnemyTarget) {
    if (!Info || Info->CantChangeGroup) return;
    // The old behaviour graphs go before the friendly ones are added, so both never run together.
    // If the data has no friendly configuration, the actor is left without a graph runner.
    destroyGraphRunners();
    if (Info->ChangeGroupFriendAIConfig) addGraphRunners(*Info->ChangeGroupFriendAIConfig, true);
    if (forceEnemyTarget) SetForceEnemyTarget();
    GroupId = Layers::GroupFriendId;
    Side = Layers::SideFriend;
    if (GameWorld* world = GameWorld::Instance) {
        // The actor moves from the enemy map to the friend map under the same UniqueId, and the
        // enemy counts below are lowered as if it had died, since it no longer counts as an enemy
        // to beat.
        world->currentFriends[UniqueId] = this;
        world->currentEnemies.erase(UniqueId);
        int& alive = world->AliveEnemiesBySpawnPointHead[Info->SpawnPointGroup];
        if (alive > 0) --alive;
        // Only the total matching the actor's origin goes down, never below 0; an actor of another
        // origin touches neither.
        if (SpawnOrigin == game::SpawnOrigin::FromEnemySpawnerReserve)
            world->AliveEnemyCountFromEnemySpawnerReserve =
                std::max(0, world->AliveEnemyCountFromEnemySpawnerReserve - 1);
        else if (SpawnOrigin == game::SpawnOrigin::FromPreset)
            world->AliveEnemyCountFromPreset = std::max(0, world->AliveEnemyCountFromPreset - 1);
    }
    // The enter methods for these player states accept the enemy group only, so an actor leaving
    // that group has to give up the effects it took on there.
    if (ActorBuffManager) {
        // Without a current player the exits come with no attacker.
        engine::Node* player = PlayerNode();
        ActorBuffManager->TriggerBuff(BuffTriggerEvent::OnExitPlayerClairvoyance, {}, player, Hit{}, false);
        ActorBuffManager->TriggerBuff(BuffTriggerEvent::OnExitPlayerBigHead, {}, player, Hit{}, false);
    }
}

void Actor::SetForceEnemyTarget() {
    IsForceEnemyTarget = true;
    if (GameWorld* world = GameWorld::Instance) {
        auto& targets = world->EnemyForceTargets;
        // Calling this twice, or forcing an actor that is already a target, must not list it a
        // second time.
        if (std::find(targets.begin(), targets.end(), ComponentHandle<Actor>(this)) == targets.end())
            targets.push_back(this);
    }
    // An actor without a master is still marked and listed; only the handing down of buffs needs
    // both managers.
    Actor* master = Master.Get();
    if (!master || !master->ActorBuffManager || !ActorBuffManager) return;
    // The master's list may be this manager's own when a character is its own master: walk a copy.
    const std::vector<int> ids = master->ActorBuffManager->GetAttachedBuffIds();
    for (int id : ids) {
        // Ids without buff data are passed over. Of the rest, only buffs of this one type are
        // handed on from the master.
        auto found = GameDataManager::BuffDataDic.find(id);
        if (found == GameDataManager::BuffDataDic.end() || !found->second) continue;
        if (found->second->AffectType == BuffType::AddCanAddToOtherBuffIncludeMirroe)
            ActorBuffManager->AddCanAddToOtherBuff(id);
    }
}

// --- buff triggers ---------------------------------------------------------------------------------------

void Actor::OnBuffHit(std::span<const int> buffDatas, engine::Node* attacker, const Hit& hit) {
    // The struck actor's buffs react first, and a first bullet raises a second event on top of
    // OnHit. The attacker's side follows, with this actor's node passed as the other party.
    if (ActorBuffManager) {
        ActorBuffManager->TriggerBuff(BuffTriggerEvent::OnHit, buffDatas, attacker, hit, false);
        if (hit.IsFirstBullet)
            ActorBuffManager->TriggerBuff(BuffTriggerEvent::OnFirstBulletHit, buffDatas, attacker, hit,
                                          false);
    }
    Actor* a = attacker ? attacker->GetComponent<Actor>() : nullptr;
    if (!a) return;
    engine::Node* self = GetNode();
    // A hit by a summon is credited to its master as a hit without weapon, even if the summon used
    // a gun. An attacker without a master gets that event only for hits that are not gun hits.
    if (Actor* master = a->Master.Get()) {
        if (master->ActorBuffManager)
            master->ActorBuffManager->TriggerBuff(BuffTriggerEvent::OnHitOtherWithoutWeapon, {}, self, hit,
                                                  false);
    } else if (!hit.IsGunHit() && a->ActorBuffManager) {
        a->ActorBuffManager->TriggerBuff(BuffTriggerEvent::OnHitOtherWithoutWeapon, {}, self, hit, false);
    }
    // Raised for the direct attacker whatever the kind of hit, in addition to the event above.
    if (a->ActorBuffManager)
        a->ActorBuffManager->TriggerBuff(BuffTriggerEvent::OnHitOther, {}, self, hit, false);
}

// Brings an enemy in line with a state the player already has; it does nothing if the player lacks
// the state. The player's node is passed as the source of the buff.
void Actor::OnEnterPlayerClairvoyance() {
    Actor* player = CurrentPlayer();
    if (GroupId != Layers::GroupEnemyId || !player || !player->IsClairvoyance() || !ActorBuffManager) return;
    ActorBuffManager->TriggerBuff(BuffTriggerEvent::BeClairvoyanceOnSpawn, {}, player->GetNode(), Hit{},
                                  false);
}

// Unlike the enter method it tests neither group nor player state, so the effect can still be
// removed after either has changed. It passes no source node.
void Actor::OnExitPlayerClairvoyance() {
    if (ActorBuffManager)
        ActorBuffManager->TriggerBuff(BuffTriggerEvent::OnExitPlayerClairvoyance, {}, nullptr, Hit{}, false);
}

void Actor::OnEnterPlayerBigHead() {
    Actor* player = CurrentPlayer();
    if (GroupId != Layers::GroupEnemyId || !player || !player->IsBigHead() || !ActorBuffManager) return;
    ActorBuffManager->TriggerBuff(BuffTriggerEvent::BeBigHeadOnSpawn, {}, player->GetNode(), Hit{}, false);
}

// The source is the current player's node, which is null when there is no player; the trigger is
// sent all the same.
void Actor::OnExitPlayerBigHead() {
    if (ActorBuffManager)
        ActorBuffManager->TriggerBuff(BuffTriggerEvent::OnExitPlayerBigHead, {}, PlayerNode(), Hit{}, false);
}

void Actor::OnEnterPlayerActorScale() {
    Actor* player = CurrentPlayer();
    // A factor of exactly 1 stands for no scaling, the same test as in OnEnterBeActorScale.
    if (GroupId != Layers::GroupEnemyId || !player || player->ActorScaleFactor() == 1.0f || !ActorBuffManager)
        return;
    ActorBuffManager->TriggerBuff(BuffTriggerEvent::BeActorScaleOnSpawn, {}, player->GetNode(), Hit{}, false);
}

void Actor::OnExitPlayerActorScale() {
    if (ActorBuffManager)
        ActorBuffManager->TriggerBuff(BuffTriggerEvent::OnExitPlayerActorScale, {}, PlayerNode(), Hit{},
                                      false);
}

// Follows the same pattern as the other enter methods: enemy group, a current player in that
// state, and a buff manager are all required.
void Actor::OnEnterPlayerActorChicken() {
    Actor* player = CurrentPlayer();
    if (GroupId != Layers::GroupEnemyId || !player || !player->IsPlayerChicken() || !ActorBuffManager) return;
    ActorBuffManager->TriggerBuff(BuffTriggerEvent::BeActorChickenOnSpawn, {}, player->GetNode(), Hit{},
                                  false);
}

// Needs only the buff manager, so it also works after the player has left the state or the actor
// its group.
void Actor::OnExitPlayerActorChicken() {
    if (ActorBuffManager)
        ActorBuffManager->TriggerBuff(BuffTriggerEvent::OnExitPlayerActorChicken, {}, PlayerNode(), Hit{},
                                      false);
}

}  // namespace game
