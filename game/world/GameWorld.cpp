#include "game/world/GameWorld.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/nav/NavMesh.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/scene/RoutineWaits.h"
#include "engine/template/FieldReader.h"
#include "engine/ui/CanvasGroup.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterHealth.h"
#include "game/ai/Cover.h"
#include "game/combat/ActorBuffManager.h"
#include "game/combat/Hit.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GamePoolManager.h"
#include "game/core/Layers.h"
#include "game/core/Texts.h"
#include "game/core/TimerDelay.h"
#include "game/core/feedback/EasyCameraShaker.h"
#include "game/data/ActorInfo.h"
#include "game/data/GameDataManager.h"
#include "game/data/IBattleWorld.h"
#include "game/hud/BattleRandomEventManager.h"
#include "game/menu/GameMenu.h"
#include "game/menu/GuideManager.h"
#include "game/world/BattleManager.h"

namespace game {

bool GameWorld::IsRunning() {
    return Instance != nullptr && Instance->BattleRunning;
}

const BattleInfluences& GameWorld::CurrentInfluences() {
    static const BattleInfluences defaults;
    return IBattleWorld::Current ? IBattleWorld::Current->Influences() : defaults;
}

GameWorld::GameWorld() : BREManager(std::make_shared<BattleRandomEventManager>()) {}

void GameWorld::SetHasFoundPlayer(bool value) {
    if (value == hasFoundPlayer_) return;
    if (Actor* player = CurrentPlayer.Get(); player && player->ActorBuffManager) {
        if (value) {
            // The player's found buffs start a second later, if the player is still there.
            ComponentHandle<Actor> later(player);
            TimerDelay::Schedule(1.0f, *this, [later] {
                Actor* still = later.Get();
                if (!still || !still->ActorBuffManager) return;
                still->ActorBuffManager->TriggerBuff(BuffTriggerEvent::OnEnterFoundTarget, {},
                                                     still->GetNode(), Hit{}, false);
                if (GameMenu::Instance && GameMenu::Instance->CurrentSubLevel == 7)
                    GuideManager::Instance().OnGuideEvent(GuideEvent::OnEnterFoundTargetOnWave7);
            });
        } else {
            player->ActorBuffManager->TriggerBuff(BuffTriggerEvent::OnExitFoundTarget, {}, player->GetNode(),
                                                  Hit{}, false);
        }
    }
    hasFoundPlayer_ = value;
}

void GameWorld::StatisticsAllGunReward(StatisticsParmType parmType, int weaponId) {
    if (parmType == StatisticsParmType::ADSelectedTimes) return;
    StatisticsBattleRewardSelectedInfo& info = AllGunRewardStatisticsInfoDic[weaponId];
    if (parmType == StatisticsParmType::ShowTimes) ++info.ShowTimes;
    if (parmType == StatisticsParmType::SelectedTimes) ++info.ChooseTimes;
    if (parmType == StatisticsParmType::ReplaceTimes) ++info.ReplacedTimes;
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

void GameWorld::PlayerAddExp(int exp, bool isEnemyDeadExp) {
    (void)exp;
    (void)isEnemyDeadExp;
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

void GameWorld::OnBuffRelive(float health) {
    StartRoutine(DelayBuffRelive(health));
}

engine::Routine GameWorld::DelayBuffRelive(float health) {
    co_await engine::WaitEndOfFrame{};
    EventDispatcher::TriggerEvent(Texts::EventClosePlayerRelivePanel);
    if (GameMenu* menu = GameMenu::Instance) menu->state = GameState::Playing;
    Actor* player = CurrentPlayer.Get();
    if (!player) co_return;
    player->Relive();
    if (CharacterHealth* life = player->CharacterHealth()) {
        life->Health = health;
        life->Heal(0.0f);
    }
    EventDispatcher::TriggerEvent(Texts::EventTouchJoystickRecenter);
}

void GameWorld::OnPlayerHurt(bool armorWasUp) {
    if (!armorWasUp) return;
    EventDispatcher::TriggerEvent(Texts::EventOnArmorBreak);
}

void GameWorld::UpdateCrossHair(glm::vec3 aimPosition, float alpha) {
    _crossHairAlpha = alpha;
    engine::Node* root = CrossHairRoot.Get();
    if (!_hasCrossHairAimPosition || aimPosition != _crossHairAimPosition) {
        _hasCrossHairAimPosition = true;
        _crossHairAimPosition = aimPosition;
        engine::Camera* camera = engine::Camera::Main();
        if (root && camera) {
            const glm::vec3 screen = camera->WorldToScreenPoint(aimPosition);
            root->SetPosition(glm::vec3(screen.x, screen.y, root->Position().z));
        }
    }
    if (root)
        if (auto* group = root->GetComponent<engine::CanvasGroup>()) group->SetAlpha(alpha);
}

Cover* GameWorld::GetPlayerCover(int coverIdx) const {
    if (coverIdx < 0 || coverIdx >= static_cast<int>(PlayerCovers.size())) return nullptr;
    const engine::Node* point = PlayerCovers[static_cast<size_t>(coverIdx)].Get();
    if (!point) return nullptr;
    auto it = PlayerCoversDict.find(point->InstanceId());
    return it == PlayerCoversDict.end() ? nullptr : it->second.Get();
}

void GameWorld::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "HitEnemyNumberPrefab", HitEnemyNumberPrefab);
}

void GameWorld::Awake() {
    Instance = this;
    TransparentMaterial = engine::Material::LoadShared("Avatars/TransparentMat");
    PlayerOpticalCamouflageMaterial =
        engine::Material::LoadShared("Effects/RawArts/Textures/wuti/Materials/101_camouflage");
    FrozenMaterial = engine::Material::LoadShared("Effects/RawArts/Textures/wenli/Materials/Skill_1087");
    HologramMaterial = engine::Material::LoadShared("Effects/RawArts/Textures/wenli/Materials/Hologram");
    EasyCameraShaker::CurrentShakeAngles = [this]() -> glm::vec3& { return CurrentShakeAngles; };
}

void GameWorld::Start() {
    GamePoolManager::Instance().Initial();
}

void GameWorld::OnDestroy() {
    GamePoolManager::Instance().Release();
    if (Instance == this) {
        Instance = nullptr;
        EasyCameraShaker::CurrentShakeAngles = nullptr;
    }
}

}  // namespace game
