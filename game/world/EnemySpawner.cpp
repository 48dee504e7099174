// The wave spawner: the battle's wave list, the wave loop with its wave clear and end phase, the spawn
// queue released each frame and the making of queued enemies. The batch rules that fill the queue are in
// EnemySpawnerBatch.cpp.

#include "game/world/EnemySpawner.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Quat.h"
#include "engine/core/Random.h"
#include "engine/scene/Object.h"
#include "engine/scene/RoutineWaits.h"
#include "engine/scene/Time.h"
#include "engine/template/TemplateLibrary.h"
#include "game/actors/CharacterMotor.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameHelper.h"
#include "game/core/Layers.h"
#include "game/core/Texts.h"
#include "game/data/ActorInfo.h"
#include "game/data/BigMapInfo.h"
#include "game/data/EquipInfluenceData.h"
#include "game/data/GameDataManager.h"
#include "game/data/GuideEnums.h"
#include "game/data/StaticDatas.h"
#include "game/data/TalentInfluenceData.h"
#include "game/data/profile/UserData.h"
#include "game/hud/BattleRandomEventManager.h"
#include "game/menu/GameMenu.h"
#include "game/menu/GuideManager.h"
#include "game/world/BattleManager.h"
#include "game/world/BossChest.h"
#include "game/world/BossShowHandler.h"
#include "game/world/GameWorld.h"
#include "game/world/SupportDrone.h"
#include "game/world/ZoneTemplateInfo.h"

namespace game {

using engine::Log;

namespace {

// Null both when the actor table is not loaded and when it lacks the id, so callers have one case
// to test.
std::shared_ptr<const ActorInfo> FindActorInfo(int id) {
    if (!GameDataManager::ActorInfos) return nullptr;
    auto found = GameDataManager::ActorInfos->find(id);
    return found == GameDataManager::ActorInfos->end() ? nullptr : found->second;
}

// Without a menu the state reads `Ready`: the waits on `Lost` pass at once, while `Update`
// releases nothing and the end phase declares no win, as both ask for `Playing`.
GameState MenuState() {
    return GameMenu::Instance ? GameMenu::Instance->state : GameState::Ready;
}

/// The running map as the menu knows it (its wave counts), else the world's.
const BigMapInfo* MenuMap() {
    if (GameMenu::Instance && GameMenu::Instance->CurrentBigMapInfo)
        return GameMenu::Instance->CurrentBigMapInfo.get();
    GameWorld* world = GameWorld::Instance;
    return world ? world->BigMapInfo.get() : nullptr;
}

int CurrentSubLevel() {
    return GameMenu::Instance ? GameMenu::Instance->CurrentSubLevel : 0;
}

CharacterMotor* PlayerMotor() {
    GameWorld* world = GameWorld::Instance;
    Actor* player = world ? world->CurrentPlayer.Get() : nullptr;
    return player ? player->Motor() : nullptr;
}

bool Contains(const std::vector<int>& values, int value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

}  // namespace

EnemySpawner::EnemySpawner() = default;

// --- component callbacks and listeners --------------------------------------------------------------

void EnemySpawner::Awake() {
    AddTriggerListeners();
}

void EnemySpawner::AddTriggerListeners() {
    // `Awake` and `Init` both come through here; the flag keeps the handlers from being registered
    // twice, whichever runs first.
    if (addedEventOnTrigger) return;
    EventDispatcher::AddEventListener(Texts::EventOnTrigger, this, &EnemySpawner::OnStartSpawn);
    EventDispatcher::AddEventListener(Texts::EventOnPresetTrigger, this, &EnemySpawner::OnStartSpawnPreset);
    addedEventOnTrigger = true;
}

void EnemySpawner::OnDestroy() {
    // The time scale is global and would outlive this component, so a slow motion still in force
    // is undone here.
    if (loseSlowMotion) {
        engine::Time::SetTimeScale(1.0f);
        loseSlowMotion = false;
    }
    if (!addedEventOnTrigger) return;
    EventDispatcher::RemoveEventListener(Texts::EventOnTrigger, this, &EnemySpawner::OnStartSpawn);
    EventDispatcher::RemoveEventListener(Texts::EventOnPresetTrigger, this,
                                         &EnemySpawner::OnStartSpawnPreset);
    addedEventOnTrigger = false;
}

void EnemySpawner::OnStartSpawn(int triggerId) {
    // The wave loop tests only whether the key is present. Entries stay until the next `Init`, so
    // the event may arrive long before the wave that waits for it.
    triggerDic[triggerId] = true;
}

void EnemySpawner::OnStartSpawnPreset(int triggerId) {
    presetTriggerDic[triggerId] = true;
}

// --- the wave list ----------------------------------------------------------------------------------

void EnemySpawner::Init() {
    AddTriggerListeners();
    // The old loop has to stop before `BuildWaves` clears the list, because it holds references
    // into `EnemySpawnInfos`.
    if (enemySpawner.IsRunning()) StopRoutine(enemySpawner);
    spawningEnemyCount = 0;
    waitToSpawned.clear();
    triggerDic.clear();
    presetTriggerDic.clear();
    BossGroupId = 0;
    BossAreaName.clear();
    if (!BuildWaves()) return;
    enemySpawner = StartRoutine(SpawnEnemies(EnemySpawnInfos));
}

// Fills `EnemySpawnInfos` in one of two ways: a copy of each listed record for maps with fixed
// placements, or one wave per zone template otherwise. False means there is no map or no spawn
// list, and `Init` then starts no loop.
bool EnemySpawner::BuildWaves() {
    EnemySpawnInfos.clear();
    GameWorld* world = GameWorld::Instance;
    if (!world || !world->BigMapInfo) {
        Log::Error("EnemySpawner.Init: no battle map to build the waves of");
        return false;
    }
    world->SmallBossWaves.clear();
    const BigMapInfo& map = *world->BigMapInfo;
    const DataTable<EnemySpawnInfo>* source = nullptr;
    if (GameDataManager::EnemySpawnInfos) {
        auto found = GameDataManager::EnemySpawnInfos->find(map.EnemiesId);
        if (found != GameDataManager::EnemySpawnInfos->end()) source = &found->second;
    }
    if (!source || source->empty()) {
        Log::Error("EnemySpawner.Init: map {0} ({1}) names EnemiesId {2}, which has no spawn list: no waves",
                   map.Id, map.SceneName, map.EnemiesId);
        return false;
    }

    if (map.UseAssignEnemy) {
        // Fixed placements: each wave as listed, opened by its own trigger.
        for (size_t j = 0; j < source->size(); ++j) {
            const auto& record = (*source)[j];
            EnemySpawnInfo wave = record ? GameDataManager::Clone(*record) : EnemySpawnInfo{};
            wave.Delay = 1.0f;
            if (map.UseNewSpawnRule) {
                // Added to the count the record already carries: with 0 there, 3 preset and 2
                // reserve entries give 5.
                wave.TotalEnemyCount += static_cast<int>(wave.FixedPresetEnemys.size()) +
                                        static_cast<int>(wave.FixedReserveEnemys.size());
            } else {
                for (const auto& group : wave.AssignEnemyAnchors)
                    wave.TotalEnemyCount += static_cast<int>(group.size());
            }
            // Trigger ids count from 1, so the wave at index 0 waits for trigger 1; the wave loop
            // reads 0 as no trigger. A wave with preset enemies listens for the preset event
            // instead of the ordinary one.
            if (!wave.FixedPresetEnemys.empty())
                wave.PresetTriggerId = static_cast<int>(j) + 1;
            else
                wave.WaitTriggerId = static_cast<int>(j) + 1;
            EnemySpawnInfos.push_back(std::move(wave));
        }
        return true;
    }

    // One wave per zone template; the last record serves every template beyond the list. The limit
    // lets SubLayerCount + 1 waves in: the boss group, when there is one, takes the last place.
    const BigMapInfo* menuMap = MenuMap();
    const int subLayerCount = menuMap ? menuMap->SubLayerCount : map.SubLayerCount;
    int b = 0;
    for (const ZoneList& area : world->zoneTemplateInfos) {
        for (size_t t = 0; t < area.size(); ++t, ++b) {
            // Skips instead of leaving the loops, so that `b` goes on counting templates for the
            // boss wave's trigger. With a `SubLayerCount` of 5 and 8 templates, six waves are
            // stored and `b` still ends at 8.
            if (static_cast<int>(EnemySpawnInfos.size()) > subLayerCount) continue;
            const size_t index = std::min(static_cast<size_t>(b), source->size() - 1);
            const auto& record = (*source)[index];
            EnemySpawnInfo wave = record ? GameDataManager::Clone(*record) : EnemySpawnInfo{};
            if (wave.IsBossWave) {
                wave.TotalEnemyCount = 1;
                // Stored as the template's number from 1, matching the trigger ids below.
                world->SmallBossWaves.push_back(b + 1);
            } else {
                // The count grows by one for every `BaseEnemyGrowLength` templates. With a base of
                // 10 and a length of 3, templates 0 to 2 get 10 enemies, 3 to 5 get 11, and
                // template 7 gets 12, as 7 / 3 is floored to 2.
                wave.TotalEnemyCount =
                    StaticDatas::BaseEnemySpawnAmount +
                    static_cast<int>(std::floor(static_cast<float>(b) /
                                                static_cast<float>(StaticDatas::BaseEnemyGrowLength)));
            }
            if (!wave.PresetEnemyProbDic.empty())
                wave.PresetTriggerId = b + 1;
            else
                wave.WaitTriggerId = b + 1;
            EnemySpawnInfos.push_back(std::move(wave));
        }
    }
    if (!map.BossGroupIds.empty()) AddBossGroupWave(map, b);
    return true;
}

// Builds one wave from a randomly picked boss group, prepares its boss show and puts the wave at
// the end of the list. `templatesWalked` equals the trigger number of the last template, so the
// boss wave opens there even when the wave limit left earlier templates without a wave.
void EnemySpawner::AddBossGroupWave(const BigMapInfo& map, int templatesWalked) {
    EnemySpawnInfo wave;
    wave.Delay = 1.0f;
    wave.WaitTriggerId = templatesWalked;
    wave.IsBossWave = true;
    BossGroupId = map.BossGroupIds[static_cast<size_t>(
        engine::Random::Range(0, static_cast<int>(map.BossGroupIds.size())))];
    const DataTable<AssignEnemyAnchor>* group = nullptr;
    if (GameDataManager::BossGroupInfos) {
        auto found = GameDataManager::BossGroupInfos->find(BossGroupId);
        if (found != GameDataManager::BossGroupInfos->end()) group = &found->second;
    }
    // A group missing from the table leaves an empty boss wave: it ends as soon as the field is clear.
    if (group && !group->empty()) {
        std::vector<AssignEnemyAnchor> entries;
        for (const auto& entry : *group)
            if (entry) entries.push_back(*entry);
        wave.TotalEnemyCount = static_cast<int>(entries.size());
        // The area name and the boss show are taken from the first entry alone; they stand for the
        // whole group.
        const AssignEnemyAnchor& first = entries.front();
        BossAreaName = first.BossAreaName;
        if (!first.BossShowPrefabPath.empty()) {
            engine::Node* show = engine::TemplateLibrary::Instantiate(
                first.BossShowPrefabPath, glm::vec3(0.0f), engine::Quat::Identity());
            BossShowHandler* handler = show ? show->GetComponent<BossShowHandler>() : nullptr;
            if (!handler && show) handler = show->GetComponentInChildren<BossShowHandler>(true);
            if (handler) {
                if (GameWorld* world = GameWorld::Instance) world->BossShowHandler = handler;
            } else {
                Log::Warning(
                    "EnemySpawner.Init: boss show \"{0}\" of boss group {1} gives no BossShowHandler",
                    first.BossShowPrefabPath, BossGroupId);
                // An instance without a handler could not be reached through the world later, so
                // it is removed at once.
                if (show) engine::Object::Destroy(show);
            }
        }
        // `first` refers into `entries`, so the move has to stay after its last use.
        wave.AssignEnemyAnchors.push_back(std::move(entries));
    }
    // Replacing the last wave keeps the list's length: six waves stay six, with the boss at index
    // 5. That also holds when the templates ran out before the limit. Only an empty list grows.
    if (EnemySpawnInfos.empty())
        EnemySpawnInfos.push_back(std::move(wave));
    else
        EnemySpawnInfos.back() = std::move(wave);
}

// --- the wave loop ----------------------------------------------------------------------------------

template <typename Unit>
void EnemySpawner::SpawnWaveClearUnit(const char* path, bool& flag) {
    // `flag` is a member of the world that the wave loop polls after this call. It is raised
    // before `Init`, so a unit that clears it during `Init` is not overruled.
    flag = true;
    const std::shared_ptr<BattleManager> hub = BattleManager::Current;
    engine::Node* node =
        hub ? hub->GameFxSpawner(std::string(path), glm::vec3(0.0f), engine::Quat::Identity()) : nullptr;
    Unit* unit = node ? node->GetComponent<Unit>() : nullptr;
    if (!unit) {
        // Nobody would clear the flag: the loop must not wait for it.
        Log::Warning("EnemySpawner: \"{0}\" cannot be spawned after the wave: skipped", path);
        // The object was spawned but lacks the expected component, so it goes back to the hub
        // instead of staying in the scene.
        if (node && hub) hub->GameFxDespawner(node, 0.0f);
        flag = false;
        return;
    }
    unit->Init();
}

// Runs the battle from the current sub level to the win, one pass of the loop per wave. `waves` is
// taken by reference and has to stay alive and unresized while the routine runs. The world can
// disappear during any wait, which is why `GameWorld::Instance` is read again after waiting and a
// null ends the routine.
engine::Routine EnemySpawner::SpawnEnemies(std::vector<EnemySpawnInfo>& waves) {
    while (MenuState() == GameState::Lost) co_await engine::WaitSeconds(0.1f);
    // Starts at the menu's progress: with a sub level of 3 the first wave played is `waves[3]`.
    int i = CurrentSubLevel();
    while (true) {
        GameWorld* world = GameWorld::Instance;
        if (!world) co_return;
        const int n = static_cast<int>(waves.size());
        // Also true at the outset when the sub level already lies past the list; control then goes
        // straight to the end phase.
        if (i >= n) break;

        // 2-3. The wave's head.
        spawningEnemyCount = 0;
        waitToSpawned.clear();
        if (world->BREManager) world->BREManager->CurrentWaveLostHp = false;
        EnemySpawnInfo& wave = waves[static_cast<size_t>(i)];
        world->SubLevelKillEnemyCount = 0;
        world->SetHasFoundPlayer(wave.IsBossWave);
        const bool mapNewRule = world->BigMapInfo && world->BigMapInfo->UseNewSpawnRule;
        const bool zoneNewRule = world->CurrentTemplateInfo && world->CurrentTemplateInfo->NewSpawnMode;
        // When neither the map nor the zone uses the new rule, the preset trigger is turned into
        // an ordinary one, so the wave waits on `triggerDic` instead of `presetTriggerDic`. The
        // stored wave itself is changed.
        if (!mapNewRule && !zoneNewRule && wave.PresetTriggerId > 0) {
            wave.WaitTriggerId = wave.PresetTriggerId;
            wave.PresetTriggerId = 0;
        }
        // Copied after the trigger change so both agree; `Update` reads the boss flag from this
        // copy.
        CurrentEnemySpawnInfo = wave;

        // 4-6. The triggers (a trigger received before its wave is remembered), then the delay.
        if (wave.PresetTriggerId > 0) {
            world->IsWaitingEnemySpawn = true;
            // The wait comes before the test, so even a trigger that is already recorded costs one
            // tenth of a second.
            do {
                co_await engine::WaitSeconds(0.1f);
            } while (!presetTriggerDic.contains(wave.PresetTriggerId));
            if ((world = GameWorld::Instance) == nullptr) co_return;
            world->IsWaitingEnemySpawn = false;
        }
        // A wave that has both ids set passes the preset trigger first and this one after it.
        if (wave.WaitTriggerId > 0) {
            world->IsWaitingEnemySpawn = true;
            do {
                co_await engine::WaitSeconds(0.1f);
            } while (!triggerDic.contains(wave.WaitTriggerId));
            if ((world = GameWorld::Instance) == nullptr) co_return;
            world->IsWaitingEnemySpawn = false;
        }
        co_await engine::WaitSeconds(wave.Delay);
        if ((world = GameWorld::Instance) == nullptr) co_return;

        // 7-9. The batch; one abandoned on the way out of the battle counts as cleared.
        world->WaveStandardDuration =
            StaticDatas::TimeIsCoinFactor * static_cast<float>(wave.TotalEnemyCount);
        // Taken after the triggers and the delay, so the clear duration measures only the fight.
        world->WaveStartTime = GameHelper::GameTime();
        // Evaluated again because `CurrentTemplateInfo` may have changed during the waits above.
        // `waveNewSpawn` passes the result to `Update`, which counts spawn points differently
        // under each rule.
        const bool newRule = (world->BigMapInfo && world->BigMapInfo->UseNewSpawnRule) ||
                             (world->CurrentTemplateInfo && world->CurrentTemplateInfo->NewSpawnMode);
        waveNewSpawn = newRule;
        if (!BatchAbandoned()) {
            if (newRule)
                co_await SpawnBatchEnemiesNewRule(wave);
            else
                co_await SpawnBatchEnemies(wave);
        }
        if ((world = GameWorld::Instance) == nullptr) co_return;

        // 10. The wave clear.
        world->WaveClearTime = GameHelper::GameTime();
        world->WaveClearDuration = world->WaveClearTime - world->WaveStartTime;
        world->PlayerAddExp(0, false);
        // From here the menu's sub level counts the wave just cleared, while `i` still indexes it.
        // The level event, the tutorial and the scenery check below all read the raised number.
        if (GameMenu* menu = GameMenu::Instance) menu->CurrentSubLevel += 1;

        // 11. What comes next.
        bool finished = true;
        bool nextIsBoss = false;
        bool changeZone = false;
        const bool bossGroups = world->BigMapInfo && !world->BigMapInfo->BossGroupIds.empty();
        // With boss groups and n = 6 this is 4: waves 0 to 3 lead to a regular wave, 4 leads to
        // the boss and 5 finishes. Without them it is 5, so waves 0 to 4 continue and 5 finishes.
        const int regularUntil = bossGroups ? n - 2 : n - 1;
        if (i < regularUntil) {
            finished = false;
            const BigMapInfo* menuMap = MenuMap();
            const int c = menuMap ? menuMap->ChangeAreaWaveCount : 0;
            // With c = 3 the zone changes after indexes 2 and 5, the third and sixth waves.
            // Testing for 0 first turns zone changes off and avoids a division by zero.
            changeZone = c != 0 && (i + 1) % c == 0;
        } else if (bossGroups && i == n - 2) {
            finished = false;
            nextIsBoss = true;
            changeZone = true;
        }

        // 12. The wave's diamonds.
        if (engine::Random::Value() < StaticDatas::LevelDiamondDropProb &&
            StaticDatas::DiamondDropCountPerLevel.size() >= 2) {
            const int k = UserData::CalculateSelectedBigMapIndex();
            // The range scales with the map index, and index 1 leaves it unchanged. With a factor
            // of 1.5 and k = 3, p is 2.25, so a table range of 2 to 4 becomes 4 to 9; 4.5 goes to
            // the even 4 under the default rounding mode.
            const float p = std::pow(StaticDatas::DiamondDropGrowFactor, static_cast<float>(k - 1));
            const int lo = static_cast<int>(
                std::nearbyint(p * static_cast<float>(StaticDatas::DiamondDropCountPerLevel[0])));
            const int hi = static_cast<int>(
                std::nearbyint(p * static_cast<float>(StaticDatas::DiamondDropCountPerLevel[1])));
            const int m = engine::Random::Range(lo, hi);
            const float factor = 1.0f + world->influences.EquipProperty->BattleDiamondFactor +
                                 world->influences.TalentProperty->BattleDiamondFactor;
            // Bonuses from equipment and talents add up before multiplying: 0.2 and 0.1 give 1.3,
            // so a draw of 5 yields 6.5, floored to 6 diamonds.
            const int diamonds = static_cast<int>(std::floor(factor * static_cast<float>(m)));
            if (GameMenu* menu = GameMenu::Instance) menu->AddWaveCacheDiamond(diamonds);
        }

        // 13-15.
        if (changeZone) EventDispatcher::TriggerEvent(Texts::EventOnLevelChanged, CurrentSubLevel());
        while (MenuState() == GameState::Lost) co_await engine::WaitSeconds(0.1f);
        if ((world = GameWorld::Instance) == nullptr) co_return;
        EventDispatcher::TriggerEvent(Texts::EventUpdateExp);
        EventDispatcher::TriggerEvent(Texts::EventUpdateResult);

        // 16-17. The boss chest after a boss wave, the supply drone on its waves; never after the last.
        if (i + 1 != n) {
            // The boss branch comes first, so a boss wave brings the chest even if its number
            // would also suit the drone.
            if (wave.IsBossWave) {
                SpawnWaveClearUnit<BossChest>(Texts::BossChestPath, world->IsBossChesting);
            } else {
                // With a `SpecialWaveDan` of 5 and a `BattleShopRemainder` of 3 the drone comes
                // after waves 3, 8 and 13. A divisor of 0 compares the wave number itself, so a
                // single wave can match.
                const int r =
                    StaticDatas::SpecialWaveDan == 0 ? i + 1 : (i + 1) % StaticDatas::SpecialWaveDan;
                if (StaticDatas::BattleShopRemainder == r)
                    SpawnWaveClearUnit<SupportDrone>(Texts::SupportDronePath, world->IsSupporting);
            }
        }
        // Holds the loop until both units' flags are down. When nothing was spawned, or spawning
        // failed, both are normally clear and it passes without waiting.
        while (true) {
            world = GameWorld::Instance;
            if (!world) co_return;
            if (!world->IsSupporting && !world->IsBossChesting) break;
            co_await engine::WaitSeconds(0.2f);
        }

        // 18-19. The tutorial.
        if (CurrentSubLevel() == 1)
            GuideManager::Instance().OnGuideEvent(GuideEvent::OnBattleGuideWave1Clear);
        while (GuideManager::Instance().IsGuiding) co_await engine::WaitSeconds(0.1f);
        if ((world = GameWorld::Instance) == nullptr) co_return;

        // 20. The scenery change, only while a controller is there to play it and clear the flag.
        if (Contains(world->SceneChangeWaves, CurrentSubLevel()) && world->SceneChangeGO.Get()) {
            // Raised before the event, so a listener that finishes at once and clears it is not
            // overruled.
            world->IsSceneChanging = true;
            EventDispatcher::TriggerEvent(Texts::EventShowSceneChange);
            while (true) {
                world = GameWorld::Instance;
                if (!world) co_return;
                if (!world->IsSceneChanging) break;
                // If the controller vanishes in the middle of the change, nobody is left to clear
                // the flag, so the loop clears it and moves on.
                if (!world->SceneChangeGO.Get()) {
                    world->IsSceneChanging = false;
                    break;
                }
                co_await engine::WaitSeconds(0.1f);
            }
        }

        // 21-22. The zone's completion.
        if (finished) {
            // After the last wave there is no next zone to prepare, so the completion steps are
            // skipped.
            co_await engine::WaitEndOfFrame{};
        } else {
            if (CharacterMotor* motor = PlayerMotor()) motor->InputZoneClean();
            // False after a wave that stays in the same zone, so the flag marks zone changes and
            // not every cleared wave.
            world->IsZoneCompleted = changeZone;
            world->ZoneCompleteTime = GameHelper::GameTime();
            co_await engine::WaitRealSeconds(0.5f);
            if ((world = GameWorld::Instance) == nullptr) co_return;
            if (nextIsBoss || changeZone)
                if (CharacterMotor* motor = PlayerMotor()) motor->InputZoneLeave();
            world->ZoneComplete(nextIsBoss, changeZone);
            EventDispatcher::TriggerEvent(Texts::EventOnWaveClear);
            // The weapon trial is tried only when no random event was triggered, so the two do not
            // start together.
            if (!world->TriggerRandomEvent()) world->TriggerWeaponTrial();
            co_await engine::WaitEndOfFrame{};
        }

        // 23-24. The doors, then the next wave.
        for (int door : wave.OpenDoorIds) EventDispatcher::TriggerEvent(Texts::EventOpenDoor, door);
        // The index moves on by itself and is not read back from the menu. Everything above can
        // therefore use `i` for the wave just played and `i + 1` for its number.
        i += 1;
    }

    // The end phase: a battle still played once the field is decided is won.
    co_await engine::WaitFrame{};
    // Any other state, such as `Lost`, holds the routine here until the battle goes on.
    while (MenuState() != GameState::Ready && MenuState() != GameState::Playing)
        co_await engine::WaitSeconds(0.1f);
    co_await engine::WaitSeconds(1.0f);
    // Checked again because the state may have changed during the last second; otherwise the
    // routine ends without a win. `Playing` can only come from an existing menu, so
    // `GameMenu::Instance` is not null here.
    if (MenuState() == GameState::Playing) {
        GameMenu::Instance->ToWin();
        UserData::ContinuousDeathTimes = 0;
    }
}

// Stops the two routines before emptying the queue, so they cannot refill it afterwards. Enemies
// that `Update` has already taken from the queue run in routines of their own, which are not
// stopped here.
void EnemySpawner::ExitBattle() {
    if (enemySpawner.IsRunning()) StopRoutine(enemySpawner);
    if (placeEnemiesSpawner.IsRunning()) StopRoutine(placeEnemiesSpawner);
    if (loseSlowMotion) {
        engine::Time::SetTimeScale(1.0f);
        loseSlowMotion = false;
    }
    spawningEnemyCount = 0;
    waitToSpawned.clear();
}

// --- the spawn queue --------------------------------------------------------------------------------

void EnemySpawner::AddEnemyToWorldQueue(int actorName, std::shared_ptr<const AIConfig> aiConfig,
                                        int presetAnchorId, bool isRelevanced, game::SpawnOrigin spawnOrigin,
                                        glm::vec3 position, glm::quat pointRot, glm::quat rotation) {
    EnemySpawnQueueInfo info;
    info.ActorName = actorName;
    info.AiConfig = std::move(aiConfig);
    info.PresetAnchorId = presetAnchorId;
    info.IsRelevanced = isRelevanced;
    info.SpawnOrigin = spawnOrigin;
    info.Position = position;
    info.PointRot = pointRot;
    info.Rotation = rotation;
    // Entries join at the back and `Update` takes them from the front, so enemies appear in the
    // order they were queued.
    waitToSpawned.push_back(std::move(info));
}

// Under the new rule this is the limit on living enemies in `Update`: a barracks and 4 preset
// points allow 5. Without a world it is 0.
int EnemySpawner::NewRulePointCount() {
    GameWorld* world = GameWorld::Instance;
    if (!world) return 0;
    return (world->BarracksPoint.Get() ? 1 : 0) + static_cast<int>(world->PresetPointDic.size());
}

// Releases at most one queued enemy per call, and only while the battle is being played. Enemies
// held back by the interval or by the limit stay queued for a later frame.
void EnemySpawner::Update() {
    if (MenuState() != GameState::Playing || waitToSpawned.empty()) return;
    GameWorld* world = GameWorld::Instance;
    if (!world) return;
    const float now = GameHelper::GameTime();
    if (now - lastSpawnTime < StaticDatas::EnemySpawnIntervalMin) return;
    // The limit is recounted each time because the world's points can differ from zone to zone.
    // With three points and three living enemies the queue waits until one of them is gone.
    if (waveNewSpawn) {
        spawnPointCount = NewRulePointCount();
    } else {
        spawnPointCount = 0;
        for (const auto& [head, points] : world->EnemySpawnPointsDic)
            spawnPointCount += static_cast<int>(points.size());
    }
    // Boss waves bring their whole group whatever lives.
    if (static_cast<int>(world->currentEnemies.size()) >= spawnPointCount &&
        !CurrentEnemySpawnInfo.IsBossWave)
        return;
    // Moved out before the erase, which would otherwise destroy the entry that the routine still
    // needs.
    EnemySpawnQueueInfo head = std::move(waitToSpawned.front());
    waitToSpawned.erase(waitToSpawned.begin());
    StartRoutine(AddEnemyToWorldWithEffect(std::move(head)));
    lastSpawnTime = now;
}

// Plays the spawn effects, waits out the record's hidden time and then makes the enemy. The entry
// is taken by value because the routine outlives the `Update` call that started it.
engine::Routine EnemySpawner::AddEnemyToWorldWithEffect(EnemySpawnQueueInfo spawnQueueInfo) {
    // The enemy has left the queue but is not in the world yet; this count keeps `IsFieldClear`
    // from reporting an empty field in between.
    spawningEnemyCount += 1;
    if (const std::shared_ptr<const ActorInfo> record = FindActorInfo(spawnQueueInfo.ActorName)) {
        if (const std::shared_ptr<BattleManager> hub = BattleManager::Current)
            for (const EffectInfo& effect : record->SpawnEffects)
                if (!effect.Path.empty())
                    hub->GameFxSpawner(effect.Path, spawnQueueInfo.Position, spawnQueueInfo.PointRot,
                                       effect.Life);
        // Only a positive time suspends the routine. Otherwise, or when the actor is unknown, it
        // goes straight on to `AddEnemyToWorld`, which reports an unknown id.
        if (record->SpawnDisableMeshTime > 0.0f) co_await engine::WaitSeconds(record->SpawnDisableMeshTime);
    }
    AddEnemyToWorld(spawnQueueInfo.ActorName, spawnQueueInfo.AiConfig, spawnQueueInfo.PresetAnchorId,
                    spawnQueueInfo.IsRelevanced, spawnQueueInfo.SpawnOrigin, spawnQueueInfo.Position,
                    spawnQueueInfo.PointRot, spawnQueueInfo.Rotation);
    // A new wave or the battle's end may have reset the count meanwhile.
    spawningEnemyCount = std::max(0, spawningEnemyCount - 1);
}

// Takes an enemy that could not be made out of the alive counts, so it does not hold a place
// there. The spawn point group is known only through the record; the origin count is lowered
// without one too. All of them stop at 0.
void EnemySpawner::ReleaseUnmadeEnemy(const ActorInfo* record, game::SpawnOrigin spawnOrigin) {
    GameWorld* world = GameWorld::Instance;
    if (!world) return;
    if (record) {
        int& alive = world->AliveEnemiesBySpawnPointHead[record->SpawnPointGroup];
        if (alive > 0) --alive;
    }
    if (spawnOrigin == SpawnOrigin::FromEnemySpawnerReserve)
        world->AliveEnemyCountFromEnemySpawnerReserve =
            std::max(0, world->AliveEnemyCountFromEnemySpawnerReserve - 1);
    else if (spawnOrigin == SpawnOrigin::FromPreset)
        world->AliveEnemyCountFromPreset = std::max(0, world->AliveEnemyCountFromPreset - 1);
}

// Makes one enemy at once and enters it in the world. On failure it logs a warning, gives back the
// enemy's place through `ReleaseUnmadeEnemy` and returns null.
Actor* EnemySpawner::AddEnemyToWorld(int actorName, std::shared_ptr<const AIConfig> aiConfig,
                                     int presetAnchorId, bool isRelevanced, game::SpawnOrigin spawnOrigin,
                                     glm::vec3 position, glm::quat pointRot, glm::quat rotation) {
    GameWorld* world = GameWorld::Instance;
    const std::shared_ptr<const ActorInfo> record = FindActorInfo(actorName);
    if (!record) {
        Log::Warning("AddEnemyToWorld: actor {0} is not in the actor table: not spawned", actorName);
        ReleaseUnmadeEnemy(nullptr, spawnOrigin);
        return nullptr;
    }
    position += record->FlightHeight * glm::vec3(0.0f, 1.0f, 0.0f);
    const glm::quat facing = record->UsePointAngle ? pointRot : rotation;
    GameHelper::FreeActorSpawnRadius(position, facing, 0.5f);
    const std::string path = std::string(Texts::AvatarPath) + record->Prefab;
    const std::shared_ptr<BattleManager> hub = BattleManager::Current;
    // A null world gives no node either, so the check below returns before the world is used.
    engine::Node* node = hub && world ? hub->GameFxSpawner(path, position, facing) : nullptr;
    Actor* actor = node ? node->GetComponent<Actor>() : nullptr;
    if (!actor) {
        // A missing template or its pool at its cap.
        Log::Warning("AddEnemyToWorld: \"{0}\" gives no character for actor {1}: not spawned", path,
                     actorName);
        if (node && hub) hub->GameFxDespawner(node, 0.0f);
        ReleaseUnmadeEnemy(record.get(), spawnOrigin);
        return nullptr;
    }
    actor->GroupId = Layers::GroupEnemyId;
    actor->SpawnPresetPointId = presetAnchorId;
    actor->IsRelevanced = isRelevanced;
    actor->Init(record, aiConfig.get());
    // Random battle loot, while the battle's quotas last: a rolled piece rides on the enemy and falls
    // where it dies. A roll spends the quota even when its quality draw gives nothing.
    if (world->BattleEquipDropCount > 0 && StaticDatas::BattleEquipDropInfo &&
        GameHelper::HaveBattleDrop(*StaticDatas::BattleEquipDropInfo, CurrentSubLevel())) {
        actor->DropEquipInfo = GameHelper::GetDropEquip(world->BattleEquipQualityRates);
        --world->BattleEquipDropCount;
    }
    if (world->BattleItemDropCount > 0 && StaticDatas::BattleItemDropInfo &&
        GameHelper::HaveBattleDrop(*StaticDatas::BattleItemDropInfo, CurrentSubLevel())) {
        actor->DropItemInfo = GameHelper::GetDropItem();
        --world->BattleItemDropCount;
    }
    // Happens before the calling routine lowers `spawningEnemyCount`, so there is no moment when
    // `IsFieldClear` misses this enemy. From here it also counts toward the limit in `Update`.
    world->currentEnemies[actor->UniqueId] = actor;
    actor->SpawnOrigin = spawnOrigin;
    return actor;
}

// An enemy can be alive, waiting to be summoned, queued or in its spawn effect, and the field is
// clear only when none is in any of these stages. Without a world only the spawner's own queue and
// count decide.
bool EnemySpawner::IsFieldClear() const {
    const GameWorld* world = GameWorld::Instance;
    if (world && (!world->currentEnemies.empty() || !world->WaitToSummoned.empty())) return false;
    return waitToSpawned.empty() && spawningEnemyCount < 1;
}

}  // namespace game
