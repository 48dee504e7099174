/*
 * Runs a battle from reset to teardown. NewPlay clears the counters and modifier records, then
 * Play resolves the map's tables, makes the missing scene objects, picks the zone, and only after
 * that spawns the player and the wave spawner. LoadObstacles, OnNextWaveSpawn and the relive
 * methods work on the state Play left, and OnExitBattle gives the battle's objects back. The world
 * outlives its battles, so state left by one is visible to the next until a reset replaces it.
 * Awake publishes the world and its callbacks to other systems, and OnDestroy withdraws them.
 */
#include "game/world/GameWorld.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/nav/NavMesh.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/OcclusionCulling.h"
#include "engine/scene/Object.h"
#include "engine/scene/RoutineWaits.h"
#include "engine/scene/SceneManager.h"
#include "engine/template/FieldReader.h"
#include "engine/template/TemplateLibrary.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterHealth.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/ThirdPersonCamera.h"
#include "game/ai/Cover.h"
#include "game/boot/GameLoader.h"
#include "game/combat/ActorBuffManager.h"
#include "game/combat/Hit.h"
#include "game/combat/SuperFireHandler.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameHelper.h"
#include "game/core/GamePoolManager.h"
#include "game/core/Layers.h"
#include "game/core/Texts.h"
#include "game/core/TimerDelay.h"
#include "game/core/ads/AdSdk.h"
#include "game/core/audio/AudioManager.h"
#include "game/core/feedback/EasyCameraShaker.h"
#include "game/data/ActorInfo.h"
#include "game/data/BigMapInfo.h"
#include "game/data/BigMapUnlockReward.h"
#include "game/data/GameDataManager.h"
#include "game/data/IBattleWorld.h"
#include "game/data/RewardInfo.h"
#include "game/data/StaticDatas.h"
#include "game/data/SuperFireInfo.h"
#include "game/data/UnitInfo.h"
#include "game/data/profile/ModuleOpen.h"
#include "game/data/profile/QuestsManager.h"
#include "game/data/profile/UserData.h"
#include "game/hud/BattleHUDPanel.h"
#include "game/hud/BattleRandomEventManager.h"
#include "game/menu/GameMenu.h"
#include "game/menu/GuideManager.h"
#include "game/world/BattleManager.h"
#include "game/world/BossShowHandler.h"
#include "game/world/BossShowHideGameObjects.h"
#include "game/world/Door.h"
#include "game/world/EnemySpawner.h"
#include "game/world/SceneChangeController.h"
#include "game/world/Trigger.h"
#include "game/world/ZoneTemplateInfo.h"

namespace game {

// Lost counts as running because a relive can still turn that state back to Playing. The check
// needs both singletons, so it is false before the world awakes and after it is destroyed.
bool GameWorld::IsRunning() {
    if (!Instance || !GameMenu::Instance) return false;
    const GameState state = GameMenu::Instance->state;
    return state == GameState::Playing || state == GameState::LevelUp || state == GameState::Lost;
}

// Returns a reference and never a copy, so callers see later changes to the records. The
// function-local defaults live until the program ends, which keeps the reference valid when no
// battle world is installed.
const BattleInfluences& GameWorld::CurrentInfluences() {
    static const BattleInfluences defaults;
    return IBattleWorld::Current ? IBattleWorld::Current->Influences() : defaults;
}

// The event manager exists from construction, so BREManager is not null before the first Play
// swaps in a new one.
GameWorld::GameWorld() : BREManager(std::make_shared<BattleRandomEventManager>()) {}

GameWorld::~GameWorld() = default;

engine::Camera* GameWorld::MainCamera() {
    // A failed lookup is not remembered: while the rig is missing or has no camera, each call
    // searches again. Once found, the camera is reused until its handle reads null or Play resets
    // it for a new rig.
    if (!_mainCamera.Get()) {
        if (engine::Node* rig = CameraBase.Get()) {
            auto cameras = rig->GetComponentsInChildren<engine::Camera>(true);
            if (!cameras.empty()) _mainCamera = cameras.front();
        }
    }
    return _mainCamera.Get();
}

// CurrentSubLevel counts from zero, hence the plus one. With a SubLayerCount of 10, sub-level 8
// gives 9 and is an ordinary wave, while sub-level 9 gives 10 and is the boss wave. A missing menu
// counts as sub-level 0.
bool GameWorld::IsBossWave() const {
    if (!BigMapInfo) return true;
    const int wave = GameMenu::Instance ? GameMenu::Instance->CurrentSubLevel : 0;
    return wave + 1 >= BigMapInfo->SubLayerCount;
}

void GameWorld::SetHasFoundPlayer(bool value) {
    // Repeated calls with the same value stop here, so the buffs fire once per change and not once
    // per call.
    if (value == _hasFoundPlayer) return;
    if (Actor* player = CurrentPlayer.Get(); player && player->ActorBuffManager) {
        if (value) {
            // The player's found buffs start a second later, if the player is still there.
            ComponentHandle<Actor> later(player);
            // The timer captures a handle and not the actor pointer, because the actor can be
            // destroyed during the second of waiting. The handle then reads null and the callback
            // does nothing.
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
    // Stored last, so code reached from the exit buffs above still reads the old value from
    // HasFoundPlayer. It is stored without a player too, in which case no buff fires for the
    // change.
    _hasFoundPlayer = value;
}

// --- the battle's reset, set-up and teardown -----------------------------------------------------------

void GameWorld::NewPlay() {
    // A new record replaces the old one, which drops every buff effect of the last battle at once,
    // including the death immunity Play may have set. Code that kept the old shared pointer would
    // go on reading the old record.
    influences.BuffProperty = std::make_shared<EffectInfluenceData>();
    InitTalentInfluenceData();
    InitEquipInfluenceData();
    RewardedExpLevel = 0;
    ExpLevel = 0;
    SurplusExp = 0;
    SceneLevelExp = 0;
    GameMenu* menu = GameMenu::Instance;
    if (menu) {
        menu->Coin = 0;
        menu->IsUpdateUserLevel = false;
    }
    // Raised after the experience fields and the menu's coins are zeroed, so listeners that read
    // them now see the reset values.
    EventDispatcher::TriggerEvent(Texts::EventUpdateExp);
    AreaClearShopItemTotalBuyTimes = 0;
    RefreshBattleShopTimes = 0;
    SelectedRewards.clear();
    SelectedRewardCountDic.clear();
    SkillPanelShowTimes = 0;
    SkillAppearWeapon = false;
    IsWaitingEnemySpawn = true;

    // Both drop quotas hang on the equipment module, item drops included.
    const bool equipment = CheckModuleOpen(ModuleType::Equipment);
    // A missing drop table gives a quota of 0, the same as a closed equipment module.
    BattleEquipDropCount =
        equipment && StaticDatas::BattleEquipDropInfo ? StaticDatas::BattleEquipDropInfo->MaxCount : 0;
    BattleItemDropCount =
        equipment && StaticDatas::BattleItemDropInfo ? StaticDatas::BattleItemDropInfo->MaxCount : 0;
    BattleEquipQualityRates.clear();
    // The map index is the exponent of the growth: with a BaseRate of 0.2, a GrowRate of 1.5 and
    // map index 2, the odds are 0.2 * 2.25 = 0.45. On map index 0 the power is 1 and the base rate
    // stands. A null table entry adds nothing, so the odds after it move up one place.
    const float mapIndex = static_cast<float>(UserData::CalculateSelectedBigMapIndex());
    for (const auto& quality : StaticDatas::BattleQualityInfos)
        if (quality)
            BattleEquipQualityRates.push_back(quality->BaseRate * std::pow(quality->GrowRate, mapIndex));

    // The map is taken from the menu because the world's own BigMapInfo still names the previous
    // battle's map until Play assigns it.
    const int key = menu && menu->CurrentBigMapInfo ? menu->CurrentBigMapInfo->Id : 0;
    auto best = [key](const OrderedMap<int, int>& table) {
        auto found = table.find(key);
        return found == table.end() ? 0 : found->second;
    };
    // Levels and waves are stored from zero and reported from one. A map without a stored best
    // gives 0 from the lookup and is reported as 1.
    GameHelper::TTSetCustomHeader(
        UserData::UserLevel, key, ExpLevel + 1, (menu ? menu->CurrentSubLevel : 0) + 1,
        best(UserData::LevelPassLevelDic) + 1, best(UserData::LevelPassWaveDic) + 1);
    GameDataManager::WaveInterstitialTimes = 0;
}

namespace {

// Hands out a pointer into the table itself, so it is valid only while the table and that entry
// stay in place. Null means either that the table is not loaded or that it has no such id, and
// callers treat both as no scripted data. The return type is worked out without running begin(),
// so an empty optional does no harm there.
template <typename Table>
auto InnerTable(const std::optional<Table>& tables, int id) -> decltype(&tables->begin()->second) {
    if (!tables) return nullptr;
    auto found = tables->find(id);
    return found == tables->end() ? nullptr : &found->second;
}

/// The trial level: the next star threshold above the best weapon level (the best level itself once
/// the last star is reached).
int TrialLevel() {
    int best = 0;
    for (const auto& [id, level] : UserData::WeaponLevelDic) best = std::max(best, level);
    const std::vector<int>& stars = StaticDatas::WeaponLevelStarLibrary;
    const int star = GameDataManager::CalculateStarByLevel(best);
    // Stars count from one and the vector from zero, so star 2 reads entry 1. A star of 0, or one
    // equal to or above the table's size, falls through to the best level, which is 0 when no
    // weapon has a level.
    if (star < static_cast<int>(stars.size()) && star >= 1) return stars[static_cast<size_t>(star - 1)];
    return best;
}

/// The first node of that name among node and its active descendants, depth first.
engine::Node* FindActiveDescendant(engine::Node* node, const std::string& name) {
    // An inactive node ends the search of its whole branch, so a matching name below it is not
    // found. The start node itself can be the match.
    if (!node || !node->ActiveInHierarchy()) return nullptr;
    if (node->Name() == name) return node;
    for (int i = 0; i < node->ChildCount(); ++i)
        if (engine::Node* found = FindActiveDescendant(node->GetChild(i), name)) return found;
    return nullptr;
}

}  // namespace

// The parameter type is written game::BigMapInfo because the member of the same name hides the
// class inside the world's scope. The early returns leave playStarted untouched, while the map and
// whatever was reset before them keep their new values.
void GameWorld::Play(std::shared_ptr<const game::BigMapInfo> bigMapInfo, bool isRestore) {
    BigMapInfo = std::move(bigMapInfo);
    if (!BigMapInfo) {
        engine::Log::Error("Play without a map");
        return;
    }
    // Scripted level-up offers belong to the first entry of a map: no record or a count of 0 gives
    // them, a count of 1 or more leaves the pointer null. The shop and wave experience tables
    // below apply on later entries too.
    const bool entered = [this] {
        auto found = UserData::EnterLevelTimes.find(BigMapInfo->Id);
        return found != UserData::EnterLevelTimes.end() && found->second > 0;
    }();
    AssignLevelUpRewardDic =
        entered ? nullptr
                : InnerTable(GameDataManager::AssignLevelupRewardInfoDic, BigMapInfo->AssignLevelUpRewardId);
    AssignBattleShopRewardDic =
        InnerTable(GameDataManager::AssignBattleShopRewardInfoDic, BigMapInfo->AssignBattleShopRewardId);
    AssignBattleWaveExpDic =
        InnerTable(GameDataManager::AssignBattleWaveExpInfoDic, BigMapInfo->AssignBattleWaveExpId);

    if (BattleManager::Current) BattleManager::Current->OnStart();
    BREManager = std::make_shared<BattleRandomEventManager>();

    CurrentAreaIndex = 0;
    StartZone = 0;
    SuperFireEnergy = 0;
    FreeRefreshBattleShopTimes = 0;
    ReliveTimes = 0;
    SelectedWeaponTimes = 0;
    BattleShopBuyTimes = 0;
    BattleShopVideoBuyTimes = 0;
    HitByExplosiveEnemyTimes = 0;
    HitByEnemyGunTimes = 0;
    SuperFireVideoTimes = 0;
    SuperFireId = BigMapInfo->SuperFireId;
    IsSupporting = false;
    IsInReplacedSmallBossArea = false;
    IsZoneCompleted = false;
    DroneCount = 0;
    LevelUpRewardStatisticsInfoDic.clear();
    AreaClearRewardStatisticsInfoDic.clear();
    AllGunRewardStatisticsInfoDic.clear();
    InterveneTimesDic.clear();
    WaitToSummoned.clear();
    EnemyForceTargets.clear();
    DespawnOnWaveClearProps.clear();
    FlyingGrenade.clear();
    DisableCoverTip = false;
    UsedSuperFire = false;
    // Minus one stands for not yet full, since 0 is a valid sub-level.
    FirstSuperFireEnergyFullSubLevel = -1;
    IsBossShowing = false;
    // Goes through the setter and not the field, so if the last battle ended with the flag up and
    // its player still exists, that player's exit buffs fire before the new battle starts.
    SetHasFoundPlayer(false);
    HasTrialWeapon = false;
    BattleWeaponTrialLevel = TrialLevel();
    BattleTrialingWeaponIds.clear();

    engine::SceneManager* scenes = engine::SceneManager::Current();
    if (engine::Node* tagged = scenes ? scenes->FindNodeWithTag("BossShowHideGameObjects") : nullptr)
        BossShowHideGameObjects = tagged->GetComponent<game::BossShowHideGameObjects>();

    // A rig that survived the last battle is used again. Only a new one clears the cached camera,
    // so that MainCamera searches the new rig.
    if (!CameraBase) {
        CameraBase = engine::TemplateLibrary::Instantiate("ScenePrefabs/SceneCamera");
        _mainCamera.Reset();
    }
    if (engine::Node* rig = CameraBase.Get()) {
        ThirdPersonCamera* camera = rig->GetComponent<ThirdPersonCamera>();
        CurrentCamera = camera ? camera : rig->AddComponent<ThirdPersonCamera>();
    }
    if (!Boundary) Boundary = engine::TemplateLibrary::Instantiate("ScenePrefabs/Boundary");
    // The canvas, group and holder are looked up only when the crosshair is made, and a kept
    // crosshair keeps its handles. A root that is inactive at this moment yields no group and no
    // holder, because the search skips inactive nodes.
    if (!CrossHairRoot) {
        CrossHairRoot = engine::TemplateLibrary::Instantiate("ScenePrefabs/CrossHair");
        if (engine::Node* root = CrossHairRoot.Get()) {
            engine::Canvas* canvas = root->GetComponent<engine::Canvas>();
            CrossHairCanvas = canvas;
            if (canvas && GameMenu::Instance) canvas->worldCamera = GameMenu::Instance->UICamera.Get();
            engine::Node* group = FindActiveDescendant(root, "CrossHairGroup");
            CrossHairInst = group ? FindActiveDescendant(group, "CrossHair") : nullptr;
            CrossHairGroup = group ? group->GetComponent<engine::CanvasGroup>() : nullptr;
        }
    }
    if (!AnchorInfo)
        AnchorInfo = engine::TemplateLibrary::Instantiate(BigMapInfo->SceneAnchorPath, glm::vec3(0.0f),
                                                          glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    // Done for kept objects as well as new ones, so both stand at the origin before positions are
    // read from the anchors.
    if (engine::Node* anchors = AnchorInfo.Get()) anchors->SetPosition(glm::vec3(0.0f));
    if (engine::Node* boundary = Boundary.Get()) boundary->SetPosition(glm::vec3(0.0f));

    // The zone chain: the snapshot's when restoring, clamped to what the scene has.
    bool chained = false;
    BattleSnapshot* snapshot = UserData::battleSnapshot.get();
    if (isRestore && snapshot) {
        chained = GetTemplateInfos(&snapshot->ZoneLinkNames);
        CurrentAreaIndex = snapshot->CurrentAreaIndex;
        StartZone = snapshot->StartZone;
        const int areas = static_cast<int>(zoneTemplateInfos.size());
        // The area is clamped before the zone because the number of zones depends on the area.
        // With 3 areas, a saved index of 3 becomes 2, and the snapshot is corrected too so that it
        // agrees with the battle.
        if (chained && CurrentAreaIndex >= areas) {
            engine::Log::Error("CurrentAreaIndex 0->? => Index was out of range,{}:{}", CurrentAreaIndex,
                               areas);
            CurrentAreaIndex = areas - 1;
            snapshot->CurrentAreaIndex = CurrentAreaIndex;
        }
        if (chained) {
            const int zones =
                static_cast<int>(zoneTemplateInfos[static_cast<size_t>(CurrentAreaIndex)].size());
            // An area without zones turns StartZone into -1 here. The max below raises it to 0,
            // and the empty check after the branches then stops the set-up before the list is
            // indexed.
            if (StartZone >= zones) {
                engine::Log::Error("StartZone 0->? => Index was out of range,{}:{}", StartZone, zones);
                StartZone = zones - 1;
                snapshot->StartZone = StartZone;
            }
        }
        CurrentAreaIndex = std::max(0, CurrentAreaIndex);
        StartZone = std::max(0, StartZone);
    } else {
        chained = GetTemplateInfos(nullptr);
    }
    // The order of the tests matters: the chain is known to have areas before the current one is
    // indexed.
    if (!chained || zoneTemplateInfos.empty() ||
        zoneTemplateInfos[static_cast<size_t>(CurrentAreaIndex)].empty()) {
        engine::Log::Error("Play {}: no zone chain, nothing spawns", BigMapInfo->SceneAnchorPath);
        return;
    }

    CurrentTemplateInfos = zoneTemplateInfos[static_cast<size_t>(CurrentAreaIndex)];
    // This copy of the shared pointer keeps the zone alive while InitPoints rebuilds the tables
    // from it.
    const std::shared_ptr<ZoneTemplateInfo> levelInfo = CurrentTemplateInfos[static_cast<size_t>(StartZone)];
    if (!levelInfo) {
        engine::Log::Error("Play {}: no zone at {}:{}, nothing spawns", BigMapInfo->SceneAnchorPath,
                           CurrentAreaIndex, StartZone);
        return;
    }
    // SpawnPlayer places the player at PlayerDeadPos, so the entry anchor has to be resolved
    // before it runs. Without an anchor the player enters at the origin.
    PlayerSpawnAnchor = ZoneEntryAnchor(*levelInfo);
    PlayerDeadPos = PlayerSpawnAnchor ? PlayerSpawnAnchor->Position() : glm::vec3(0.0f);
    InitPoints(levelInfo, true, false);

    auto fire = GameDataManager::SuperFireInfoDic.find(SuperFireId);
    if (fire != GameDataManager::SuperFireInfoDic.end() && fire->second) {
        SuperFireInfo = fire->second;
        if (!SuperFireInfo->Path.empty())
            SceneSuperFire = engine::TemplateLibrary::Instantiate(SuperFireInfo->Path, glm::vec3(0.0f),
                                                                  glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    }

    IsSceneChanging = false;
    SceneChangeWaves.clear();
    if (!BigMapInfo->ChangeScenePath.empty()) {
        SceneChangeGO = engine::TemplateLibrary::Instantiate(BigMapInfo->ChangeScenePath, glm::vec3(0.0f),
                                                             glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        if (engine::Node* change = SceneChangeGO.Get())
            if (auto* controller = change->GetComponent<SceneChangeController>()) controller->Init();
    }

    HasScopeWeapon = false;
    if (UserData::NeverScopeBattle) {
        std::vector<int> scoped;
        // Collects the unlocked weapons that carry a sight, meaning a sight skin id above 0. The
        // first one is the default choice, but one listed in NewWeaponNoBattleIds wins: with
        // sights on 3 and 7 and only 7 in that list, the guide uses 7.
        for (int id : UserData::UnlockedWeaponIds) {
            auto widgets = UserData::WeaponWidgetDynamicDataDic.find(id);
            if (widgets == UserData::WeaponWidgetDynamicDataDic.end()) continue;
            auto sight = widgets->second.WidgetSkinIds.find(WepaonWidgetType::Sight);
            if (sight != widgets->second.WidgetSkinIds.end() && sight->second > 0) scoped.push_back(id);
        }
        HasScopeWeapon = !scoped.empty();
        if (HasScopeWeapon) {
            GuideScopeWeaponId = scoped.front();
            for (int id : scoped)
                if (std::find(UserData::NewWeaponNoBattleIds.begin(), UserData::NewWeaponNoBattleIds.end(),
                              id) != UserData::NewWeaponNoBattleIds.end()) {
                    GuideScopeWeaponId = id;
                    break;
                }
            // The loop does not stop at a match, so if several weapon rewards name this weapon the
            // last one is kept.
            if (const auto& rewards = GameDataManager::LevelUpRewards())
                for (const auto& reward : *rewards)
                    if (reward && reward->Type == RewardType::Weapon &&
                        reward->WeaponId == GuideScopeWeaponId)
                        GuideScopeWeaponReward = reward;
        }
    }

    // Without a player the set-up stops here, before the camera, the spawner and the rewards, and
    // playStarted is not raised.
    if (!SpawnPlayer(isRestore)) return;
    // The flag sits on the record NewPlay made, so it lasts until the next NewPlay replaces that
    // record.
    if (UserData::SelectedBigMapIndex == 0 && StaticDatas::OpenGuideBattleImmuneDead)
        influences.BuffProperty->ImmuneDead = true;

    Actor* player = CurrentPlayer.Get();
    if (ThirdPersonCamera* camera = CurrentCamera.Get()) {
        camera->Target = player ? player->Motor() : nullptr;
        camera->Viewer.Reset();
        const float yaw = PlayerSpawnAnchor ? PlayerSpawnAnchor->EulerAngles().y : 0.0f;
        // Both the current yaw and its target get the anchor's angle, so no difference is left
        // between them when the battle opens.
        camera->Horizontal = yaw;
        camera->HorizontalTarget = yaw;
        if (engine::Camera* scene = camera->SceneCamera()) engine::OcclusionCulling::AddCamera(scene);
    }

    // Each battle gets its own spawner object. One left from an earlier Play is destroyed first,
    // so two never feed the same battle.
    if (engine::Node* old = enemySpawnerGameObject.Get()) engine::Object::Destroy(old);
    enemySpawner.Reset();
    enemySpawnerGameObject = engine::Node::Create("EnemySpawner");
    enemySpawner = enemySpawnerGameObject->AddComponent<EnemySpawner>();
    enemySpawner->Init();

    // The cover index refers to the point tables filled by InitPoints above, so this call cannot
    // move ahead of it.
    if (player) player->OnSwitchCover(FirstCoverIndex(), true);
    // Called with the spawner already in place, since it may raise the preset trigger for the
    // first wave. As a start call it saves no snapshot.
    OnNextWaveSpawn(true);

    // The pool of offers is rebuilt from three sources: the default rewards, the skills of opened
    // maps and the unlocked weapons. The map index is inclusive, so an OpenBigMapIndex of 2 takes
    // entries 0, 1 and 2, cut short by the table's length. A reward named by two sources is listed
    // twice.
    OpenRewards.clear();
    for (const auto& reward : GameDataManager::DefaultLevelUpRewards) OpenRewards.push_back(reward);
    if (const auto& unlocks = GameDataManager::BigMapUnlockRewards) {
        for (int i = 0; i <= UserData::OpenBigMapIndex && i < static_cast<int>(unlocks->size()); ++i) {
            const auto& unlock = (*unlocks)[static_cast<size_t>(i)];
            if (!unlock) continue;
            for (int skill : unlock->Skills) {
                auto found = GameDataManager::LevelUpRewardDic.find(skill);
                if (found != GameDataManager::LevelUpRewardDic.end() && found->second)
                    OpenRewards.push_back(found->second);
            }
        }
    }
    if (const auto& rewards = GameDataManager::LevelUpRewards())
        for (const auto& reward : *rewards)
            if (reward && reward->Type == RewardType::Weapon &&
                std::find(UserData::UnlockedWeaponIds.begin(), UserData::UnlockedWeaponIds.end(),
                          reward->WeaponId) != UserData::UnlockedWeaponIds.end())
                OpenRewards.push_back(reward);

    // The offer granted by the talent is for new battles only. A resumed battle skips it, so
    // leaving and returning does not grant it again.
    if (!isRestore && influences.TalentProperty->Superiority)
        StartRoutine(TriggerPlayerLevelUpDelay(1.0f, false));
    // Runs after SpawnPlayer because the intervention rules apply only when there is a player.
    RefreshBattleShopRewardProb(AcceptType::OnStartPlay);
    UserData::EnterBigMap();
    playStarted = true;
}

// Needs the zone's anchors, so it runs after Play. A unit without a path is skipped; one without
// an anchor is placed at the origin with no rotation. Units other than doors and triggers are
// placed and get no further set-up.
void GameWorld::LoadObstacles(const std::vector<UnitInfo>& unitInfos) {
    for (const UnitInfo& unit : unitInfos) {
        if (unit.ObstaclePath.empty()) continue;
        engine::Node* anchor = GetAnchorById(std::to_string(unit.AnchorId));
        engine::Node* obstacle = engine::TemplateLibrary::Instantiate(
            unit.ObstaclePath, anchor ? anchor->Position() : glm::vec3(0.0f),
            anchor ? anchor->Rotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        if (!obstacle) continue;
        if (unit.Type == UnitType::Door) {
            if (auto* door = obstacle->GetComponent<Door>()) door->Init(unit);
        } else if (unit.Type == UnitType::Trigger) {
            if (auto* trigger = obstacle->GetComponent<Trigger>()) trigger->Init(unit);
        }
        // Only these obstacles are remembered for removal when the zone is done; the others are
        // not tracked here.
        if (unit.CloseByAreaClear) AreaObstacles.push_back(obstacle);
    }
}

// The relive is counted before the intervention rules run, so rules that look at ReliveTimes
// already see this one.
void GameWorld::ContinueGame() {
    ++ReliveTimes;
    SuperFireEnergy += StaticDatas::ShowSuperFireMinEnergy;
    EventDispatcher::TriggerEvent(Texts::EventUpdateBattleShopBtn);
    if (Actor* player = CurrentPlayer.Get()) player->Relive();
    RefreshBattleShopRewardProb(AcceptType::OnRelive);
    EventDispatcher::TriggerEvent(Texts::EventTouchJoystickRecenter);
}

void GameWorld::OnBuffRelive(float health) {
    StartRoutine(DelayBuffRelive(health));
}

// Unlike ContinueGame, this path leaves ReliveTimes, the super-fire energy and the intervention
// rules alone. It runs as a routine of the world, so leaving the battle before the frame ends
// cancels it through StopAllRoutines.
engine::Routine GameWorld::DelayBuffRelive(float health) {
    co_await engine::WaitEndOfFrame{};
    EventDispatcher::TriggerEvent(Texts::EventClosePlayerRelivePanel);
    if (GameMenu* menu = GameMenu::Instance) {
        if (engine::Node* lose = menu->losePanel.Get()) lose->SetActive(false);
        if (engine::Node* hud = menu->hudPanel.Get()) hud->SetActive(true);
        if (BattleHUDPanel* panel = menu->BattleHUDPanel.Get()) panel->InitImage();
        menu->state = GameState::Playing;
    }
    Actor* player = CurrentPlayer.Get();
    if (!player) co_return;
    player->Relive();
    if (CharacterHealth* life = player->CharacterHealth()) {
        // Written after Relive, so the buff's amount stands whatever health Relive gives. The heal
        // of 0 adds nothing to that amount.
        life->Health = health;
        life->Heal(0.0f);
    }
    EventDispatcher::TriggerEvent(Texts::EventTouchJoystickRecenter);
}

// The order matters: actors go back through BattleManager::Current, so the player and the
// registries are despawned before the manager's own OnDestroy, and the pool is emptied after both.
void GameWorld::OnExitBattle() {
    playStarted = false;
    Renderers.clear();
    BattleTrialingWeaponIds.clear();
    if (auto* show = BossShowHideGameObjects.Get()) engine::Object::Destroy(show->GetNode());
    BossShowHideGameObjects.Reset();
    if (auto* handler = BossShowHandler.Get()) engine::Object::Destroy(handler->GetNode());
    BossShowHandler.Reset();
    if (GameLoader* loader = GameLoader::Instance()) {
        loader->isGamePaused = false;
        loader->CheckPaused();
    }
    EventDispatcher::TriggerEvent(Texts::EventOnExitBattle);
    if (engine::Node* spawnerNode = enemySpawnerGameObject.Get()) {
        // The spawner is told to leave the battle while its object still exists; destroying the
        // node comes second.
        if (EnemySpawner* spawner = enemySpawner.Get()) spawner->ExitBattle();
        engine::Object::Destroy(spawnerNode);
    }
    enemySpawner.Reset();
    if (Actor* player = CurrentPlayer.Get(); player && BattleManager::Current)
        BattleManager::Current->GameFxDespawner(player->GetNode(), 0.0f);
    // Ends the world's waiting routines, such as a delayed level-up event or a buff relive, so
    // none of them acts on the menu after the battle.
    StopAllRoutines();
    DespawnRegistries();
    // Grenades still in flight go with the battle, as they do when a zone is completed.
    DestroyFlyingGrenades();
    if (engine::Node* fire = SceneSuperFire.Get()) engine::Object::Destroy(fire);
    SceneSuperFire.Reset();
    SuperFireId = 0;
    SuperFireInfo.reset();
    if (engine::Node* change = SceneChangeGO.Get()) {
        engine::Object::Destroy(change);
        SceneChangeWaves.clear();
    }
    SceneChangeGO.Reset();
    if (BattleManager::Current) BattleManager::Current->OnDestroy();
    // What the pool still has out belongs to the battle: effects counting down (footsteps, impacts),
    // damage numbers, bodies of the dead waiting to fade. It goes with the battle, so the recycle below
    // leaves no instance of the battle in the pool.
    GamePoolManager::Instance().DespawnAllNow();
    GamePoolManager::Instance().RecyleDespawnedObjects();
    AudioManager::CleanupAudioSources();

    if (GameMenu* menu = GameMenu::Instance) {
        QuestsManager& quests = QuestsManager::Instance();
        // Head kills also count as normal kills: with 3 head kills and 5 others, the first check
        // gets 3 and the second gets 8.
        quests.Check(CompleteType::HeadKill, 0, 0, menu->LevelCacheHeadKillCount);
        quests.Check(CompleteType::NormalKill, 0, 0,
                     menu->LevelCacheHeadKillCount + menu->LevelCacheNormalKillCount);
    }
    if (UserData::SelectedBigMapIndex == 0) {
        // On the first map, an active guide is finished when the guide named by its
        // ClosedByIdOnInit is finished. States are read live, so a guide closed earlier in this
        // pass can close a later one in the same pass.
        for (auto& [id, guide] : UserData::GuideInfoDic) {
            if (guide.GuideState != GuideState::Active || !guide.StaticData) continue;
            auto closer = UserData::GuideInfoDic.find(guide.StaticData->ClosedByIdOnInit);
            if (closer != UserData::GuideInfoDic.end() && closer->second.GuideState == GuideState::Finished)
                guide.GuideState = GuideState::Finished;
        }
    }
}

// --- the waves' small flow
// ----------------------------------------------------------------------------------

void GameWorld::OnNextWaveSpawn(bool isStart) {
    engine::Log::Debug("OnNextWaveSpawn");
    const int wave = GameMenu::Instance ? GameMenu::Instance->CurrentSubLevel : 0;
    // The opening call and wave 0 save nothing, so the first snapshot comes when the player moves
    // on to a later wave.
    if (!isStart && wave > 0) UserData::SaveBattleSnapshot();
    // The event carries the wave counted from one, so sub-level 0 announces wave 1.
    if (IsWaitingEnemySpawn) EventDispatcher::TriggerEvent(Texts::EventOnPresetTrigger, wave + 1);
    if (isStart) {
        GameDataManager::WaveInterstitialTimes = 0;
        return;
    }
    ++GameDataManager::WaveInterstitialTimes;
    // The remote count: a text that is not a whole number keeps the current count.
    {
        const std::string current = std::to_string(StaticDatas::WaveInsterstialCount);
        // The current count goes in as the default value, so the setting is compared with what is
        // in use now.
        const std::string text = AdSdk::Agent().getConfigVersion("ads_interstitial_interval", current);
        int value = 0;
        const char* end = text.data() + text.size();
        auto [at, error] = std::from_chars(text.data(), end, value);
        // Parsing must succeed and also use up the whole text: "5" is accepted, while "5s" stops
        // at the s and is refused. An accepted value overwrites the static setting and so carries
        // over into later battles.
        if (error == std::errc() && at == end && !text.empty())
            StaticDatas::WaveInsterstialCount = value;
        else
            engine::Log::Warning("ads_interstitial_interval '{}' is not a whole number: keeping {}", text,
                                 current);
    }
    // With a count of 3, the first two calls return here and the third plays the ad and starts
    // again from 0. A count of 1 or less plays one on every call.
    if (GameDataManager::WaveInterstitialTimes < StaticDatas::WaveInsterstialCount) return;
    GameHelper::PlayInterstitialAd([] {}, Texts::VideoParameterNextWave, UserData::UserLevel);
    GameDataManager::WaveInterstitialTimes = 0;
}

// Both arguments are taken by value, so they live in the routine's own frame during the wait and
// the caller's variables may go away.
engine::Routine GameWorld::TriggerPlayerLevelUpDelay(float delay, bool isLevelUp) {
    co_await engine::WaitSeconds(delay);
    EventDispatcher::TriggerEvent(Texts::EventOnPlayerLevelUp, isLevelUp);
}

bool GameWorld::TriggerRandomEvent() {
    if (UserData::SelectedBigMapIndex <= 0) return false;
    return BREManager && BREManager->TriggerRandomEvent();
}

void GameWorld::TriggerWeaponTrial() {
    const int wave = GameMenu::Instance ? GameMenu::Instance->CurrentSubLevel : 0;
    // The sub-level counts from zero, so above 3 means the fifth wave or later. The random number
    // is drawn last, only when the other conditions hold, and the flag is set before the event so
    // that a listener cannot cause a second offer.
    if (UserData::SelectedBigMapIndex > 0 && wave > 3 && !HasTrialWeapon && engine::Random::Value() <= 0.1f) {
        HasTrialWeapon = true;
        EventDispatcher::TriggerEvent(Texts::EventOnShowWeaponTrialPanel);
    }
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
    // The explicit reference return type hands out the world's own vector, so the shaker's writes
    // reach the member. Without it the lambda would return a copy. This callback and the two below
    // capture the world, which is why OnDestroy has to clear them.
    EasyCameraShaker::CurrentShakeAngles = [this]() -> glm::vec3& { return CurrentShakeAngles; };
    // A battle world a test or tool installed before this one stays in use.
    if (!IBattleWorld::Current) IBattleWorld::Current = this;
    GameHelper::PlayerPosition = [this] {
        const Actor* player = CurrentPlayer.Get();
        return player ? player->GetNode()->Position() : glm::vec3(0.0f);
    };
    // An empty result means the weapon is not on trial in this battle. Weapons on trial share one
    // level, which Play worked out at the start.
    UserData::BattleWeaponTrialLevel = [this](int weaponId) -> std::optional<int> {
        if (std::find(BattleTrialingWeaponIds.begin(), BattleTrialingWeaponIds.end(), weaponId) ==
            BattleTrialingWeaponIds.end())
            return std::nullopt;
        return BattleWeaponTrialLevel;
    };
}

void GameWorld::Start() {
    // A second try for the handler, in case the component was not there to be found during Awake.
    if (!SuperFireHandler) SuperFireHandler = GetComponent<game::SuperFireHandler>();
    GamePoolManager::Instance().Initial();
    // Fills the talent and equipment records once at start-up, so they can be read before the
    // first battle. NewPlay builds them anew for each battle.
    InitTalentInfluenceData();
    InitEquipInfluenceData();
}

void GameWorld::DespawnActors(OrderedMap<int, ComponentHandle<Actor>>& table) {
    for (auto& [id, handle] : table) {
        // The handle reads null for an actor whose object is already gone, and such entries are
        // skipped. The table is emptied even when there is no battle manager to take the actors
        // back.
        Actor* actor = handle.Get();
        if (actor && BattleManager::Current) BattleManager::Current->GameFxDespawner(actor->GetNode(), 0.0f);
    }
    table.clear();
}

void GameWorld::DespawnRegistries() {
    DespawnActors(currentEnemies);
    DespawnActors(currentFriends);
    DespawnActors(PlayerDrones);
    // These counts describe the enemies just removed. Left as they were, they would report living
    // enemies with an empty registry.
    AliveEnemiesBySpawnPointHead.clear();
    AliveEnemyCountFromPreset = 0;
    AliveEnemyCountFromEnemySpawnerReserve = 0;
}

void GameWorld::OnDestroy() {
    // Comes before the manager's OnDestroy and the pool's release, because despawning an actor
    // goes through the manager.
    DespawnRegistries();
    if (BattleManager::Current) BattleManager::Current->OnDestroy();
    GamePoolManager::Instance().Release();
    if (IBattleWorld::Current == this) IBattleWorld::Current = nullptr;
    // The callbacks are cleared only by the world that is still the current one. If another world
    // has awoken since, the installed callbacks are that world's and must stay.
    if (Instance == this) {
        Instance = nullptr;
        EasyCameraShaker::CurrentShakeAngles = nullptr;
        GameHelper::PlayerPosition = nullptr;
        UserData::BattleWeaponTrialLevel = nullptr;
    }
}

}  // namespace game
