// The battle world's actor spawning and registries, the summon queue, the effect shortcut and the
// player's armour-break reaction.

#include <filesystem>

#include "engine/resource/Resources.h"
#include "engine/scene/Node.h"
#include "game/core/GamePoolManager.h"
#include "engine/nav/NavMesh.h"
#include "game/actors/Actor.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Layers.h"
#include "game/core/Texts.h"
#include "game/data/ActorInfo.h"
#include "game/data/GameDataManager.h"
#include "game/world/BattleManager.h"
#include "game/world/GameWorld.h"
#include "engine/scene/Object.h"

namespace game {


engine::Node* GameWorld::SpawnEffect(const std::string& prefabName, glm::vec3 position, glm::quat rotation,
                                     float life) {
    if (prefabName.empty()) return nullptr;
    GamePoolManager& pools = GamePoolManager::Instance();
    const std::string name = std::filesystem::path(prefabName).stem().string();
    engine::Node* instance = pools.IsPrefabExists(name) ? pools.Spawn(name, position, rotation, true)
                                                        : pools.Spawn(prefabName, position, rotation, true);
    if (!instance) return nullptr;
    pools.Despawn(instance, life, true);
    return instance;
}

Actor* GameWorld::FindDistanceClosestEnemy(const engine::Node* origin, bool withoutOrigin,
                                           float maxSqrtDist) const {
    if (!origin) return nullptr;
    float limit = maxSqrtDist * maxSqrtDist;
    Actor* closest = nullptr;
    const glm::vec3 from = origin->Position();
    for (const auto& [id, handle] : currentEnemies) {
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

void GameWorld::OnActorDied(Actor* actor) {
    if (!actor) return;
    if (actor->GroupId == Layers::GroupEnemyId) {
        currentEnemies.erase(actor->UniqueId);
        if (actor->Info) {
            // An absent group is written with 0.
            int& alive = AliveEnemiesBySpawnPointHead[actor->Info->SpawnPointGroup];
            if (alive > 0) --alive;
        }
        if (actor->SpawnOrigin == SpawnOrigin::FromEnemySpawnerReserve)
            AliveEnemyCountFromEnemySpawnerReserve = std::max(0, AliveEnemyCountFromEnemySpawnerReserve - 1);
        else if (actor->SpawnOrigin == SpawnOrigin::FromPreset)
            AliveEnemyCountFromPreset = std::max(0, AliveEnemyCountFromPreset - 1);
    } else {
        currentFriends.erase(actor->UniqueId);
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
    actor->Master.Reset();
}

void GameWorld::DestroyFlyingGrenades() {
    for (engine::Handle<engine::Node>& grenade : FlyingGrenade)
        if (engine::Node* node = grenade.Get()) engine::Object::Destroy(node);
    FlyingGrenade.clear();
}

Actor* GameWorld::SpawnActor(Actor* master, int id, glm::vec3 position, glm::quat rotation,
                             bool deadWithMaster) {
    if (!master || master->GroupId != Layers::GroupPlayerId) return nullptr;
    if (!GameDataManager::ActorInfos) return nullptr;
    auto found = GameDataManager::ActorInfos->find(id);
    if (found == GameDataManager::ActorInfos->end() || !found->second || !BattleManager::Current)
        return nullptr;
    const std::shared_ptr<ActorInfo> info = found->second;
    if (!info->SpawnIgnoreNav) {
        engine::NavMeshHit onMesh;
        if (engine::NavMesh::SamplePosition(position, onMesh, 2.0f, engine::NavMesh::AllAreas))
            position = onMesh.position;
    }
    engine::Node* node = BattleManager::Current->GameFxSpawner(std::string(Texts::AvatarPath) + info->Prefab,
                                                               position, rotation);
    Actor* actor = node ? node->GetComponent<Actor>() : nullptr;
    if (!actor) return nullptr;
    actor->GroupId = Layers::GroupFriendId;
    actor->Init(info, nullptr);
    currentFriends[actor->UniqueId] = actor;
    actor->Master = master;
    if (deadWithMaster) master->SlaveActors.push_back(actor);
    return actor;
}

void GameWorld::OnPlayerHurt(bool armorWasUp) {
    if (!armorWasUp) return;
    EventDispatcher::TriggerEvent(Texts::EventOnArmorBreak);
}

}  // namespace game
