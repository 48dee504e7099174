#include "game/world/GameWorld.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/render/Material.h"
#include "engine/scene/Object.h"
#include "engine/template/FieldReader.h"
#include "game/actors/Actor.h"
#include "engine/nav/NavMesh.h"
#include "engine/render/Camera.h"
#include "engine/scene/RoutineWaits.h"
#include "engine/ui/CanvasGroup.h"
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
#include "game/combat/SuperFireHandler.h"
#include "game/core/GameHelper.h"
#include "game/data/profile/UserData.h"
#include "game/data/BigMapInfo.h"

namespace game {

bool GameWorld::IsRunning() {
    if (!Instance || !GameMenu::Instance) return false;
    const GameState state = GameMenu::Instance->state;
    return state == GameState::Playing || state == GameState::LevelUp || state == GameState::Lost;
}

const BattleInfluences& GameWorld::CurrentInfluences() {
    static const BattleInfluences defaults;
    return IBattleWorld::Current ? IBattleWorld::Current->Influences() : defaults;
}

GameWorld::GameWorld() : BREManager(std::make_shared<BattleRandomEventManager>()) {}

GameWorld::~GameWorld() = default;

engine::Camera* GameWorld::MainCamera() {
    if (!_mainCamera.Get()) {
        if (engine::Node* rig = CameraBase.Get()) {
            auto cameras = rig->GetComponentsInChildren<engine::Camera>(true);
            if (!cameras.empty()) _mainCamera = cameras.front();
        }
    }
    return _mainCamera.Get();
}

bool GameWorld::IsBossWave() const {
    if (!BigMapInfo) return true;
    const int wave = GameMenu::Instance ? GameMenu::Instance->CurrentSubLevel : 0;
    return wave + 1 >= BigMapInfo->SubLayerCount;
}

void GameWorld::SetHasFoundPlayer(bool value) {
    if (value == _hasFoundPlayer) return;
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
    _hasFoundPlayer = value;
}

void GameWorld::StatisticsAllGunReward(StatisticsParmType parmType, int weaponId) {
    if (parmType == StatisticsParmType::ADSelectedTimes) return;
    StatisticsBattleRewardSelectedInfo& info = AllGunRewardStatisticsInfoDic[weaponId];
    if (parmType == StatisticsParmType::ShowTimes) ++info.ShowTimes;
    if (parmType == StatisticsParmType::SelectedTimes) ++info.ChooseTimes;
    if (parmType == StatisticsParmType::ReplaceTimes) ++info.ReplacedTimes;
}




void GameWorld::PlayerAddExp(int exp, bool isEnemyDeadExp) {
    (void)exp;
    (void)isEnemyDeadExp;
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




void GameWorld::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "HitEnemyNumberPrefab", HitEnemyNumberPrefab);
}

void GameWorld::Awake() {
    Instance = this;
    if (BattleManager::Current) BattleManager::Current->OnAwake();
    TransparentMaterial = engine::Material::LoadShared("Avatars/TransparentMat");
    PlayerOpticalCamouflageMaterial =
        engine::Material::LoadShared("Effects/RawArts/Textures/wuti/Materials/101_camouflage");
    FrozenMaterial = engine::Material::LoadShared("Effects/RawArts/Textures/wenli/Materials/Skill_1087");
    HologramMaterial = engine::Material::LoadShared("Effects/RawArts/Textures/wenli/Materials/Hologram");
    SuperFireHandler = GetComponent<game::SuperFireHandler>();
    EasyCameraShaker::CurrentShakeAngles = [this]() -> glm::vec3& { return CurrentShakeAngles; };
    // A battle world a test or tool installed before this one stays in use.
    if (!IBattleWorld::Current) IBattleWorld::Current = this;
    GameHelper::PlayerPosition = [this] {
        const Actor* player = CurrentPlayer.Get();
        return player ? player->GetNode()->Position() : glm::vec3(0.0f);
    };
    UserData::BattleWeaponTrialLevel = [this](int weaponId) -> std::optional<int> {
        if (std::find(BattleTrialingWeaponIds.begin(), BattleTrialingWeaponIds.end(), weaponId) ==
            BattleTrialingWeaponIds.end())
            return std::nullopt;
        return BattleWeaponTrialLevel;
    };
}

void GameWorld::Start() {
    GamePoolManager::Instance().Initial();
    InitTalentInfluenceData();
    InitEquipInfluenceData();
}

void GameWorld::DespawnActors(OrderedMap<int, ComponentHandle<Actor>>& table) {
    for (auto& [id, handle] : table) {
        Actor* actor = handle.Get();
        if (actor && BattleManager::Current) BattleManager::Current->GameFxDespawner(actor->GetNode(), 0.0f);
    }
    table.clear();
}

void GameWorld::OnDestroy() {
    DespawnActors(currentEnemies);
    DespawnActors(currentFriends);
    DespawnActors(PlayerDrones);
    AliveEnemiesBySpawnPointHead.clear();
    AliveEnemyCountFromPreset = 0;
    AliveEnemyCountFromEnemySpawnerReserve = 0;
    if (BattleManager::Current) BattleManager::Current->OnDestroy();
    GamePoolManager::Instance().Release();
    if (IBattleWorld::Current == this) IBattleWorld::Current = nullptr;
    if (Instance == this) {
        Instance = nullptr;
        EasyCameraShaker::CurrentShakeAngles = nullptr;
        GameHelper::PlayerPosition = nullptr;
        UserData::BattleWeaponTrialLevel = nullptr;
    }
}

}  // namespace game
