// The battle world's actor spawning and registries, the summon queue, the effect shortcut and the
// player's armour-break reaction.

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Quat.h"
#include "engine/core/Random.h"
#include "engine/nav/NavMesh.h"
#include "engine/scene/Node.h"
#include "engine/scene/Object.h"
#include "engine/scene/Time.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/combat/ActorBuffManager.h"
#include "game/combat/BaseGun.h"
#include "game/combat/CharacterInventory.h"
#include "game/combat/EffectHandler.h"
#include "game/combat/Gun.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GamePoolManager.h"
#include "game/core/Layers.h"
#include "game/core/Texts.h"
#include "game/data/ActorInfo.h"
#include "game/data/GameDataManager.h"
#include "game/data/GuideEnums.h"
#include "game/data/StaticDatas.h"
#include "game/data/WeaponInfo.h"
#include "game/data/profile/UserData.h"
#include "game/hud/ActiveSkillBar.h"
#include "game/hud/AmmoBar.h"
#include "game/hud/BattleHUDPanel.h"
#include "game/hud/GrenadeBar.h"
#include "game/menu/GameMenu.h"
#include "game/menu/GuideManager.h"
#include "game/world/BattleManager.h"
#include "game/world/EnemySpawner.h"
#include "game/world/GameWorld.h"

namespace game {

using engine::Log;

namespace {

// Brings the player, its drones and other allies into the battle and keeps the tables through
// which the rest of the world finds them. SpawnPlayer comes first: it gives the player the group
// that SpawnActor later reads from a master to tell allies from enemies. Allies are created at
// once and entered under their UniqueId, while enemies are handed to the wave spawner. OnActorDied
// takes an actor out of those tables, and the distance searches read them. Effects and drone
// copies run through the same pools and spawn calls, so a null result is an ordinary outcome that
// each caller checks.
std::shared_ptr<const ActorInfo> FindActorInfo(int id) {
    if (!GameDataManager::ActorInfos) return nullptr;
    auto found = GameDataManager::ActorInfos->find(id);
    return found == GameDataManager::ActorInfos->end() ? nullptr : found->second;
}

// Looked up on each use, so a caller gets null while no menu exists and skips its HUD work.
BattleHUDPanel* Hud() {
    return GameMenu::Instance ? GameMenu::Instance->BattleHUDPanel.Get() : nullptr;
}

// The limit shrinks to the best squared distance so far, which avoids square roots. With a maximum
// of 10 the limit starts at 100; an actor 6 away lowers it to 36, and one 8 away (64) is then
// passed over. The comparison is strict, so an actor exactly at the maximum is not found, and of
// two equally near actors the earlier in the table wins.
Actor* ClosestAlive(const OrderedMap<int, ComponentHandle<Actor>>& table, const engine::Node* origin,
                    bool withoutOrigin, float maxSqrtDist) {
    if (!origin) return nullptr;
    float limit = maxSqrtDist * maxSqrtDist;
    Actor* closest = nullptr;
    const glm::vec3 from = origin->Position();
    for (const auto& [id, handle] : table) {
        Actor* actor = handle.Get();
        if (!actor || !actor->IsAliving()) continue;
        if (withoutOrigin && actor->GetNode() == origin) continue;
        const glm::vec3 d = actor->GetNode()->Position() - from;
        const float squared = glm::dot(d, d);
        if (squared < limit) {
            limit = squared;
            closest = actor;
        }
    }
    return closest;
}

}  // namespace

// Returns false before CurrentPlayer is touched when the record, the battle hub or the character
// is lacking. Once the character exists the result is true: a missing HUD, motor, animator or buff
// manager just leaves its own step out.
bool GameWorld::SpawnPlayer(bool isRestore) {
    // 1. The player's object from its record.
    const std::shared_ptr<const ActorInfo> info = FindActorInfo(UserData::SelectedActorId);
    if (!info) {
        Log::Error("SpawnPlayer: actor {0} is not in the actor table", UserData::SelectedActorId);
        return false;
    }
    if (!BattleManager::Current) {
        Log::Error("SpawnPlayer: no battle hub to spawn actor {0} with", info->Id);
        return false;
    }
    const engine::Node* anchor = PlayerSpawnAnchor.Get();
    const glm::quat rotation = anchor ? anchor->Rotation() : engine::Quat::Identity();
    const std::string path = std::string(Texts::AvatarPath) + info->Prefab;
    // The place comes from PlayerDeadPos, which the zone code sets from the entry anchor; the
    // anchor itself gives just the rotation here.
    engine::Node* node = BattleManager::Current->GameFxSpawner(path, PlayerDeadPos, rotation);
    Actor* player = node ? node->GetComponent<Actor>() : nullptr;
    if (!player) {
        Log::Error("SpawnPlayer: \"{0}\" gives no character for actor {1}", path, info->Id);
        // A node without an Actor was still taken from the spawner, so it is handed back before
        // giving up.
        if (node) BattleManager::Current->GameFxDespawner(node, 0.0f);
        return false;
    }
    CurrentPlayer = player;
    node->SetTag(Texts::TagPlayer);
    // The group has to be set before step 5: SpawnActor compares the master's group with this id,
    // and without it the default drones would be queued as enemies.
    player->GroupId = Layers::GroupPlayerId;
    player->Init(info, nullptr);
    engine::Animator* animator = node->GetComponent<engine::Animator>();
    if (!animator) animator = node->GetComponentInChildren<engine::Animator>(true);
    if (animator) animator->SetCullingMode(engine::AnimatorCullingMode::AlwaysAnimate);
    CharacterMotor* motor = player->Motor();

    // 2. The HUD's bars: the loadout's slots get their guns, the other ammo bars are cleared.
    if (BattleHUDPanel* hud = Hud()) {
        CharacterInventory* inventory = player->Inventory.Get();
        for (const auto& [slot, weaponId] : UserData::CharacterInventorys) {
            AmmoBar* bar = hud->WeaponAmmoBar(slot);
            if (!bar) continue;
            Gun* gun = nullptr;
            if (inventory) {
                auto found = inventory->WeaponDic.find(slot);
                // The cast gives null for a weapon that is not a Gun, so such a slot's bar gets no
                // target, just like a slot whose weapon is not in WeaponDic.
                if (found != inventory->WeaponDic.end()) gun = dynamic_cast<Gun*>(found->second.Gun());
            }
            bar->Motor = motor;
            bar->Target = gun;
            bar->Init();
        }
        if (GrenadeBar* grenades = hud->GrenadeBar.Get()) {
            grenades->Motor = motor;
            grenades->Init();
        }
        if (ActiveSkillBar* skill = hud->SkillBar.Get()) {
            skill->Motor = motor;
            skill->Init();
        }
        // Slots outside the loadout may still show values from an earlier player, so their bars
        // are reset.
        for (size_t slot = 0; slot < hud->WeaponAmmoBars.size(); ++slot) {
            AmmoBar* bar = hud->WeaponAmmoBars[slot].Get();
            if (bar && !UserData::CharacterInventorys.contains(static_cast<int>(slot))) bar->Reset();
        }
    }

    // 3. A weapon change sets the crosshair and the zoom button (one handler per motor, also when the
    // pool hands the same player object out again).
    if (CharacterMotor* previous = weaponChangedMotor.Get())
        previous->WeaponChanged.Remove(weaponChangedHandler);
    // Both fields are cleared even when the new player has no motor; otherwise the next spawn
    // would try to remove a handler that is already gone.
    weaponChangedMotor.Reset();
    weaponChangedHandler = 0;
    if (motor) {
        // The callback holds handles, not raw pointers, because the event can fire after the world
        // or the motor has gone; it then does nothing.
        ComponentHandle<GameWorld> self(this);
        ComponentHandle<CharacterMotor> owner(motor);
        weaponChangedHandler = motor->WeaponChanged.Add([self, owner] {
            GameWorld* world = self.Get();
            CharacterMotor* changed = owner.Get();
            if (!world || !changed) return;
            // The weapon is read when the event fires, so the handler needs no update on later
            // changes. With no gun equipped the crosshair id is empty and the zoom button is
            // hidden.
            BaseGun* gun = changed->EquippedWeapon().Gun();
            const std::shared_ptr<const WeaponInfo> weapon = gun ? gun->WeaponInfo() : nullptr;
            world->ChangeCrossHair(weapon ? weapon->CrossHair : std::string());
            const bool hasScope = gun && gun->ScopeId > 0;
            if (BattleHUDPanel* hud = Hud())
                if (engine::Node* zoom = hud->BtnZoom.Get()) zoom->SetActive(hasScope);
            if (hasScope) GuideManager::Instance().OnGuideEvent(GuideEvent::OnBattleZoomBtnShow);
        });
        weaponChangedMotor = motor;
    }

    // 4. The armour of the equipment.
    const EquipInfluenceData& equips = *influences.EquipProperty;
    // The factor is added on top of the full value and the result is rounded up: an Armor of 50
    // with a factor of 0.25 gives 1.25 * 50 = 62.5, so 63.
    player->InitDefaultArmor(
        static_cast<int>(std::ceil((equips.ArmorFactor + 1.0f) * static_cast<float>(equips.Armor))));

    // 5. The default drones of the equipment and the talents; a restored battle brings its own back.
    if (!isRestore) {
        const TalentInfluenceData& talents = *influences.TalentProperty;
        const std::pair<int, int> sources[] = {{equips.DefaultDroneId, equips.DefaultDroneCount},
                                               {talents.DefaultDroneId, talents.DefaultDroneCount}};
        for (const auto& [droneId, count] : sources) {
            // An id or count of zero or less means that this source grants no drone. The two
            // sources add up, even when both name the same drone.
            if (droneId <= 0 || count <= 0) continue;
            for (int i = 0; i < count; ++i) {
                // The last argument puts the drone into the player's SlaveActors, from which
                // OnActorDied later removes it.
                Actor* drone = SpawnActor(player, droneId, node->Position(), engine::Quat::Identity(), true);
                if (drone) PlayerDrones[drone->UniqueId] = drone;
            }
        }
    }

    // 6. The talents' buffs.
    if (player->ActorBuffManager)
        for (int buffId : influences.SpawnAttachedBuffIds)
            player->ActorBuffManager->AttachBuffToActor(buffId, GetNode());
    return true;
}

// Returns the new actor for allies alone. For an enemy null is the normal result, since it is
// queued and appears later, so a caller cannot read null as a failure. Only a master in the
// player's own group makes the new actor an ally; a null master means an enemy.
Actor* GameWorld::SpawnActor(Actor* master, int id, glm::vec3 position, glm::quat rotation,
                             bool deadWithMaster) {
    const bool isFriend = master && master->GroupId == Layers::GroupPlayerId;
    const std::shared_ptr<const ActorInfo> info = FindActorInfo(id);
    if (!info) {
        Log::Warning("SpawnActor: actor {0} is not in the actor table", id);
        return nullptr;
    }
    // The point is moved onto the navigation mesh if one lies within 2 units; otherwise it is used
    // as given. Actors marked SpawnIgnoreNav keep their exact point. This comes before the split
    // below, so queued enemies get the corrected position too.
    if (!info->SpawnIgnoreNav) {
        engine::NavMeshHit onMesh;
        if (engine::NavMesh::SamplePosition(position, onMesh, 2.0f, engine::NavMesh::AllAreas))
            position = onMesh.position;
    }

    if (!isFriend) {
        // Enemies join the wave spawner's queue and are placed, without a master, when it releases them.
        EnemySpawner* spawner = enemySpawner.Get();
        if (!spawner) {
            Log::Warning("SpawnActor: no wave spawner to queue enemy {0} with", id);
            return nullptr;
        }
        spawner->AddEnemyToWorldQueue(id, nullptr, 0, false, SpawnOrigin::Undefined, position, rotation,
                                      rotation);
        return nullptr;
    }

    if (!BattleManager::Current) {
        Log::Warning("SpawnActor: no battle hub to spawn actor {0} with", id);
        return nullptr;
    }
    const std::string path = std::string(Texts::AvatarPath) + info->Prefab;
    engine::Node* node = BattleManager::Current->GameFxSpawner(path, position, rotation);
    Actor* actor = node ? node->GetComponent<Actor>() : nullptr;
    if (!actor) {
        // A missing template, or its pool at its cap.
        Log::Warning("SpawnActor: \"{0}\" gives no character for actor {1}", path, id);
        if (node) BattleManager::Current->GameFxDespawner(node, 0.0f);
        return nullptr;
    }
    actor->GroupId = Layers::GroupFriendId;
    actor->Init(info, nullptr);
    // The key must stay the same for the actor's life, because OnActorDied erases by UniqueId.
    currentFriends[actor->UniqueId] = actor;
    actor->Master = master;
    // Master is set for each ally, but the master's list takes just those meant to go with it. The
    // master is known to be non-null here, because isFriend required it.
    if (deadWithMaster) master->SlaveActors.push_back(actor);
    return actor;
}

// Stores a request and spawns nothing. Neither the id nor the master is checked at this point,
// requests keep their call order, and two equal ones stay two entries.
void GameWorld::AppendSummonQueue(Actor* master, int id, glm::vec3 position, glm::quat rotation) {
    SummonInfo summon;
    summon.Id = id;
    summon.Master = master;
    summon.Pos = position;
    summon.Rot = rotation;
    WaitToSummoned.push_back(summon);
}

// Undoes the bookkeeping of a spawn: the tables, the enemy counters, the forced-target list and
// the link to the master. It changes EnemyForceTargets and the master's SlaveActors, so a loop
// over either that leads here must walk a copy, as ZoneComplete does.
void GameWorld::OnActorDied(Actor* actor) {
    if (!actor) return;
    if (actor->GroupId == Layers::GroupEnemyId) {
        currentEnemies.erase(actor->UniqueId);
        if (actor->Info) {
            // An absent group is written with 0.
            int& alive = AliveEnemiesBySpawnPointHead[actor->Info->SpawnPointGroup];
            // The count stops at 0, so a death that was not counted on spawning cannot push it
            // below and upset later waves.
            if (alive > 0) --alive;
        }
        if (actor->SpawnOrigin == SpawnOrigin::FromEnemySpawnerReserve)
            AliveEnemyCountFromEnemySpawnerReserve = std::max(0, AliveEnemyCountFromEnemySpawnerReserve - 1);
        else if (actor->SpawnOrigin == SpawnOrigin::FromPreset)
            AliveEnemyCountFromPreset = std::max(0, AliveEnemyCountFromPreset - 1);
    } else {
        // Everything outside the enemy group lands here, the player included; erasing a key that
        // is not in the table has no effect.
        currentFriends.erase(actor->UniqueId);
        PlayerDrones.erase(actor->UniqueId);
    }
    if (actor->IsForceEnemyTarget) {
        auto found =
            std::find(EnemyForceTargets.begin(), EnemyForceTargets.end(), ComponentHandle<Actor>(actor));
        if (found != EnemyForceTargets.end()) EnemyForceTargets.erase(found);
    }
    if (Actor* master = actor->Master.Get()) {
        auto& slaves = master->SlaveActors;
        auto found = std::find(slaves.begin(), slaves.end(), ComponentHandle<Actor>(actor));
        if (found != slaves.end()) slaves.erase(found);
    }
    // The link is cut last, since the block above needs it to find the master's list.
    actor->Master.Reset();
}

// Despite its name, maxSqrtDist is a plain distance in world units; ClosestAlive squares it.
Actor* GameWorld::FindDistanceClosestEnemy(const engine::Node* origin, bool withoutOrigin,
                                           float maxSqrtDist) const {
    return ClosestAlive(currentEnemies, origin, withoutOrigin, maxSqrtDist);
}

// Searches the allies that SpawnActor registered. SpawnPlayer does not put the player into this
// table.
Actor* GameWorld::FindDistanceClosestFriend(const engine::Node* origin, bool withoutOrigin,
                                            float maxSqrtDist) const {
    return ClosestAlive(currentFriends, origin, withoutOrigin, maxSqrtDist);
}

// Without a player it gives a random point in a square reaching 5 units each way around the
// origin, at the origin's height, so callers get a usable goal even then. A null origin counts as
// the world's zero point.
glm::vec3 GameWorld::GetTargetPosition(const engine::Node* origin) const {
    if (const Actor* player = CurrentPlayer.Get()) return player->GetNode()->Position();
    const glm::vec3 from = origin ? origin->Position() : glm::vec3(0.0f);
    return from + glm::vec3(engine::Random::Range(-5.0f, 5.0f), 0.0f, engine::Random::Range(-5.0f, 5.0f));
}

// Grenades that have already gone leave empty handles, which are skipped; the list is emptied
// afterwards in either case.
void GameWorld::DestroyFlyingGrenades() {
    for (engine::Handle<engine::Node>& grenade : FlyingGrenade)
        if (engine::Node* node = grenade.Get()) engine::Object::Destroy(node);
    FlyingGrenade.clear();
}

// Returns the instance for callers that want to adjust it, but its return to the pool is already
// arranged, so they must not despawn it or keep it beyond its life.
engine::Node* GameWorld::SpawnEffect(const std::string& prefabName, glm::vec3 position, glm::quat rotation,
                                     float life) {
    if (prefabName.empty()) return nullptr;
    GamePoolManager& pools = GamePoolManager::Instance();
    const std::string name = std::filesystem::path(prefabName).stem().string();
    // Pools may be registered under the bare file name: "Effects/Spark.prefab" becomes "Spark". If
    // that name is unknown, the full path is tried.
    engine::Node* instance = pools.IsPrefabExists(name) ? pools.Spawn(name, position, rotation, true)
                                                        : pools.Spawn(prefabName, position, rotation, true);
    if (!instance) return nullptr;
    pools.Despawn(instance, life, true);
    return instance;
}

// Hits that leave the armour whole end here. On a break the event goes out even without a player,
// while the slow motion and the effects need one.
void GameWorld::OnPlayerHurt(bool isAromrBroken) {
    if (!isAromrBroken) return;
    Actor* player = CurrentPlayer.Get();
    // The slow motion comes once, then again only after the player has rested in cover without aiming.
    if (player && player->IsHurtTips) {
        const CharacterMotor* motor = player->Motor();
        if (motor && (motor->IsAiming() || motor->IsHoldAiming())) {
            // Sets the slow-motion time and clears IsHurtTips in one go, so further breaks do not
            // restart it until the flag is set again. OnPlayerHurtEnd puts the time back to 0.
            startHurtEffect = StaticDatas::ArmorBreakTime;
            player->IsHurtTips = false;
        }
    }
    EventDispatcher::TriggerEvent(Texts::EventOnArmorBreak);
    // Each effect shows at the player's point and goes back after its life; one the pool cannot give is
    // skipped.
    if (player)
        for (const char* path : Texts::ArmorBreakEffectPath) EffectHandler::Spawn(path, player);
}

// Resets the timer together with the time scale; leaving either one behind would keep part of the
// slow motion.
void GameWorld::OnPlayerHurtEnd() {
    startHurtEffect = 0.0f;
    engine::Time::SetTimeScale(1.0f);
}

// Adds one copy for each living entry in PlayerDrones: 2 drones become 4, and a second call makes
// 8. A copy that fails to spawn is left out.
void GameWorld::DroneDouble() {
    Actor* player = CurrentPlayer.Get();
    // Without a player the copies would join the enemies' queue.
    if (!player) return;
    // The ids are gathered first because the second loop inserts into PlayerDrones; spawning while
    // walking the table would change it underfoot and could copy the copies.
    std::vector<int> droneIds;
    droneIds.reserve(PlayerDrones.size());
    for (const auto& [uniqueId, handle] : PlayerDrones)
        if (const Actor* drone = handle.Get(); drone && drone->Info) droneIds.push_back(drone->Info->Id);
    for (int droneId : droneIds) {
        Actor* drone =
            SpawnActor(player, droneId, player->GetNode()->Position(), engine::Quat::Identity(), true);
        if (drone) PlayerDrones[drone->UniqueId] = drone;
    }
}

}  // namespace game
