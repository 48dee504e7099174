// The wave spawner's batch rules, enemy draws and spawn queue with the shipped characters and tables: the
// weighted draw and its overrides, the old rule's per-group limits, the new rule's preset marks and
// reserve, the queue's alive limit (boss waves exempt), enemies that cannot be made, and the lose sequence.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Quat.h"
#include "engine/core/Random.h"
#include "engine/scene/Node.h"
#include "engine/scene/Object.h"
#include "engine/scene/Time.h"
#include "engine/template/TemplateLibrary.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterHealth.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/combat/Hit.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GamePoolManager.h"
#include "game/core/SpawnPool.h"
#include "game/core/audio/AudioManager.h"
#include "game/data/ActorInfo.h"
#include "game/data/BattleIntervene.h"
#include "game/data/BigMapInfo.h"
#include "game/data/EnemySpawnInfo.h"
#include "game/data/GameDataManager.h"
#include "game/data/StaticDatas.h"
#include "game/data/profile/UserData.h"
#include "game/menu/GameMenu.h"
#include "game/world/BattleManager.h"
#include "game/world/EnemySpawner.h"
#include "game/world/GameWorld.h"
#include "tests/game/BattleState.h"
#include "tests/game/ScratchApp.h"

namespace game::test {
namespace {

// Steps the enemy spawner's batch routines frame by frame in a live world and checks the queue,
// counters and log they leave behind. A test puts spawn points in the world, fills an
// EnemySpawnInfo, starts the old or new rule through StartBatch and calls Step until the
// placements have had time to run. An enemy passes through waitToSpawned before it appears in
// currentEnemies, so a test that holds the queue can count the draws themselves. World, spawner,
// menu and static tables are shared state: the tests write to them directly, and tests with
// several cases reset what one case leaves to the next.
constexpr int kRifleSoldier = 201;   // group "21"
constexpr int kZombie = 211;         // group "22"
constexpr int kBrute = 213;          // group "23"
// Shares group "23" with the brute, so both kinds draw on the same spawn points and the same
// limit.
constexpr int kRocketSoldier = 221;  // group "23"
constexpr int kGuard = 251;          // group "21", a guard
// An id with no row in the actor table, for the path where an enemy cannot even be looked up.
constexpr int kMissing = 9999;
const glm::quat kIdentity = engine::Quat::Identity();

// Holds one battle per test. The app is a member, so it exists before SetUp creates nodes. The
// hub, tables, templates and time scale outlive a test, which is why TearDown puts them back one
// by one.
class WaveBatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameplayComponentTypes::Register();
        GameDataManager::Clear();
        GameDataManager::LoadStaticDatas();
        UserData::LoadUserData();
        UserData::SelectedActorId = 101;
        UserData::CharacterInventorys.clear();
        UserData::CharacterInventorys[1] = 1021;
        // The hub is a global pointer, so the one found here is kept and restored in TearDown.
        previousHub = BattleManager::Current;
        BattleManager::Current = std::make_shared<BattleManager>();
        menu = SetBattleRunning(true);
        menu->CurrentSubLevel = 0;
        engine::Node::Create("AudioManager")->AddComponent<AudioManager>();
        map = std::make_shared<BigMapInfo>();
        world = engine::Node::Create("World")->AddComponent<GameWorld>();
        // The map is handed over before the first step, so the world already has it when its start
        // runs.
        world->BigMapInfo = map;
        Step();  // the world's start: the pools and the influence records
        spawner = engine::Node::Create("EnemySpawner")->AddComponent<EnemySpawner>();
        world->enemySpawner = spawner;
        // A fixed seed makes the weighted draws repeat from run to run.
        engine::Random::Seed(11);
    }
    // Undoes the global changes tests make, such as the relevance chance and a time scale left at
    // 0.4 by the lose sequence. The app goes while the templates and the hub are still in place;
    // only then are those cleared or swapped back.
    void TearDown() override {
        StaticDatas::ResetToDefaults();
        engine::Time::SetTimeScale(1.0f);
        AudioManager::CleanupAudioSources();
        capture.reset();
        scratch.app.reset();
        engine::TemplateLibrary::Clear();
        BattleManager::Current = previousHub;
        IBattleWorld::Current = nullptr;
        EventDispatcher::Cleanup();
        UserData::CharacterInventorys.clear();
        GameDataManager::Clear();
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) scratch.app->Step();
    }
    /// count spawn points of the group, named by number from first on, along +x.
    void Points(const std::string& head, int count, int first = 1) {
        // The x position comes from the group's current size, so a second call for the same head
        // continues the row: the third point stands at x = 6. Names are numbers because
        // PresetPoints parses them.
        auto& points = world->EnemySpawnPointsDic[head];
        for (int i = 0; i < count; ++i) {
            engine::Node* point = engine::Node::Create(std::to_string(first + i));
            point->SetPosition(glm::vec3(3.0f * static_cast<float>(points.size()), 0.0f, 10.0f));
            points.push_back(point);
        }
    }
    /// count preset points: in the preset table and the point group "8".
    void PresetPoints(int count) {
        // Names start at 11, so a count of 3 gives 11, 12 and 13. Calling this again without
        // clearing would add points with the same names, and the later ones would replace the
        // earlier in the preset table while the group kept both.
        Points("8", count, 11);
        for (const auto& point : world->EnemySpawnPointsDic["8"])
            world->PresetPointDic[std::stoi(point->Name())] = point;
    }
    /// Caps the template's pool at that many instances: at the cap the pool gives none.
    static void CapPool(const std::string& path, int cap) {
        // Preloading is off so that no instance exists before the cap applies. With a cap of 0
        // every spawn of this template fails, which is how the tests get an enemy that is in the
        // actor table but cannot be made.
        auto pool = std::make_unique<PrefabPool>(engine::TemplateLibrary::Load(path));
        pool->preloadAmount = 0;
        pool->limitInstances = true;
        pool->limitAmount = cap;
        pool->limitFIFO = false;
        GamePoolManager::Instance().entityPool()->CreatePrefabPool(std::move(pool));
    }
    // Sets the spawner's current wave and rule flag as well as starting the routine, because the
    // queue's release reads those two and not the routine's argument. The caller's wave stays in
    // scope for as long as the batch is stepped.
    engine::RoutineHandle StartBatch(EnemySpawnInfo& wave, bool newRule) {
        spawner->CurrentEnemySpawnInfo = wave;
        spawner->waveNewSpawn = newRule;
        return spawner->StartRoutine(newRule ? spawner->SpawnBatchEnemiesNewRule(wave)
                                             : spawner->SpawnBatchEnemies(wave));
    }
    /// The queued enemies by kind.
    std::map<int, int> QueuedKinds() const {
        // Counts only what still waits in the queue, so it gives the full draw only while the
        // queue is held. ActorName is the numeric kind id.
        std::map<int, int> kinds;
        for (const EnemySpawnQueueInfo& queued : spawner->waitToSpawned) ++kinds[queued.ActorName];
        return kinds;
    }
    /// An enemy dies as far as the registries go.
    void Kill(Actor* enemy) {
        // The registries hear of the death first, while the node is still out of the pool; then
        // the node goes back with no delay. No damage is dealt, so health and hit handling play no
        // part.
        world->OnActorDied(enemy);
        BattleManager::Current->GameFxDespawner(enemy->GetNode(), 0.0f);
    }
    Actor* FirstEnemy() const {
        // Null on an empty field, so callers check the count or the pointer before they read it.
        return world->currentEnemies.empty() ? nullptr : world->currentEnemies.begin()->second.Get();
    }

    ScratchApp scratch;
    // Starts capturing when the fixture is built, before SetUp. It is held by pointer so that
    // TearDown can end it before the app goes.
    std::unique_ptr<engine::LogCapture> capture = std::make_unique<engine::LogCapture>();
    std::shared_ptr<BattleManager> previousHub;
    GameMenu* menu = nullptr;
    std::shared_ptr<BigMapInfo> map;
    // Borrowed pointers: the nodes own these components, so they must not be used after the app is
    // reset.
    GameWorld* world = nullptr;
    EnemySpawner* spawner = nullptr;
};

// --- the weighted draw --------------------------------------------------------------------------------

TEST_F(WaveBatchTest, OverridesCapReplaceOrAdjustAKindsWeight) {
    struct Case {
        const char* what;
        OverrideProbInfo rule;
        int expectedRifles;  // -1: some, not all
    };
    OverrideProbInfo capped;
    // The cap beats the weight. Rifles outweigh zombies 1000 to 1, yet after two rifle picks the
    // other 18 of the 20 draws must be zombies.
    capped.EnemyMaxCount = 2;
    OverrideProbInfo removed;
    removed.AssignFactor = 0.0f;
    OverrideProbInfo cancelled;
    cancelled.MultiplyFactor = -1.0f;  // AssignFactor -1: base x (1 - 1) + 0
    OverrideProbInfo favoured;
    favoured.MultiplyFactor = -1.0f;
    // The base is cancelled and the addend takes over: 1000 x (1 - 1) + 1000000. Against a zombie
    // weight of 1, twenty draws give twenty rifles.
    favoured.PlusFactor = 1e6f;
    OrderedMap<int, float> table;
    table[kRifleSoldier] = 1000.0f;
    table[kZombie] = 1.0f;
    for (const Case& c :
         {Case{"EnemyMaxCount 2", capped, 2}, Case{"AssignFactor 0", removed, 0},
          Case{"AssignFactor -1 cancels", cancelled, 0}, Case{"AssignFactor -1 adds", favoured, 20}}) {
        SCOPED_TRACE(c.what);
        // Each case starts with only its own rule and an empty pick count. The draw records its
        // picks there and the cap is measured against them, so a shared count would carry one
        // case's picks into the next.
        world->OverrideEnemySpawnProbInfoDic.clear();
        world->OverrideEnemySpawnProbInfoDic[kRifleSoldier] = c.rule;
        OrderedMap<int, int> picks;
        int rifles = 0;
        for (int i = 0; i < 20; ++i) rifles += spawner->GetRandomSpawnEnemyId(picks, table) == kRifleSoldier;
        EXPECT_EQ(rifles, c.expectedRifles);
        // Each draw counts exactly one pick, also when a rule takes the rifles out altogether.
        EXPECT_EQ(picks[kRifleSoldier] + picks[kZombie], 20);
    }
    // Nothing with a positive weight: nothing drawn, nothing counted.
    table[kRifleSoldier] = 0.0f;
    table[kZombie] = 0.0f;
    world->OverrideEnemySpawnProbInfoDic.clear();
    OrderedMap<int, int> picks;
    // Id 0 is the answer for no draw, and the pick table must not gain an entry for it.
    EXPECT_EQ(spawner->GetRandomSpawnEnemyId(picks, table), 0);
    EXPECT_TRUE(picks.empty());
}

// --- the old rule -------------------------------------------------------------------------------------

TEST_F(WaveBatchTest, OldRuleDrawsNoMoreBigKindsThanBigPointsAndHonoursTheCapOverride) {
    menu->state = GameState::LevelUp;  // the queue stays as placed
    Points("23", 2);
    // Eight points are more than the two rifles expected, so it is the pick cap and not the points
    // that holds rifles back. The zombies use all eight of theirs: 12 - 2 - 2 = 8.
    Points("21", 8, 10);
    Points("22", 8, 20);
    EnemySpawnInfo wave;
    wave.TotalEnemyCount = 12;
    // The weights fall steeply so that each limit is really met: big kinds come first until their
    // two points are used, then rifles until their cap, and zombies fill the rest.
    wave.EnemyProbDic[kBrute] = 1000.0f;
    wave.EnemyProbDic[kRocketSoldier] = 1000.0f;
    wave.EnemyProbDic[kRifleSoldier] = 100.0f;
    wave.EnemyProbDic[kZombie] = 1.0f;
    // The cap comes from the rule the batch's own evaluation runs (it needs a player to run rules).
    auto rule = std::make_shared<BattleIntervene>();
    rule->AcceptType = AcceptType::WaveEnemySpawn;
    // The final 2 is the cap on rifle picks.
    rule->InterveneRewards.push_back({RewardType::EnemySpawnProb, kRifleSoldier, 0.0f, 0.0f, -1.0f, 2});
    // Replaces the shipped rules, so no other rule can change the weights.
    GameDataManager::BattleInterveneDatas = DataTable<BattleIntervene>{rule};
    world->CurrentPlayer = engine::Node::Create("Player")->AddComponent<Actor>();
    StartBatch(wave, false);
    Step(400);  // twelve placements, a quarter of a second apart
    std::map<int, int> kinds = QueuedKinds();
    // Only the sum is checked, since how the two places split between the kinds is up to the draw.
    EXPECT_EQ(kinds[kBrute] + kinds[kRocketSoldier], 2) << "two points of group 23";
    EXPECT_EQ(kinds[kRifleSoldier], 2) << "capped at two picks";
    EXPECT_EQ(kinds[kZombie], 8);
    // Falls as enemies are queued, not as they appear: it is 0 here with all twelve still waiting.
    EXPECT_EQ(spawner->enemySpawnRemain, 0);
    for (const EnemySpawnQueueInfo& queued : spawner->waitToSpawned) {
        EXPECT_EQ(queued.SpawnOrigin, SpawnOrigin::Undefined);
        EXPECT_EQ(queued.PresetAnchorId, 0);
    }
    // The group is charged at queueing time, as neither of the two has been made yet. Using at()
    // makes a missing group throw instead of reading as 0.
    EXPECT_EQ(world->AliveEnemiesBySpawnPointHead.at("23"), 2);
    EXPECT_TRUE(world->HasFoundPlayer());
}

TEST_F(WaveBatchTest, OldRuleWaitsForADeathInAFullGroupThenEndsWhenTheFieldIsClear) {
    Points("21", 1);
    EnemySpawnInfo wave;
    wave.TotalEnemyCount = 2;
    wave.EnemyProbDic[kRifleSoldier] = 1.0f;
    engine::RoutineHandle batch = StartBatch(wave, false);
    Step(60);
    ASSERT_EQ(world->currentEnemies.size(), 1u);
    // A drawn enemy stays in enemyIds until its group has a free point. It is not in the queue
    // yet, which the next check shows.
    EXPECT_EQ(spawner->enemyIds.size(), 1u) << "the second waits for the group's point";
    EXPECT_TRUE(spawner->waitToSpawned.empty());
    Actor* first = FirstEnemy();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GroupId, 2);
    EXPECT_EQ(first->Info->Id, kRifleSoldier);
    // The death frees the group's only point, which lets the second rifle be placed.
    Kill(first);
    Step(60);
    ASSERT_EQ(world->currentEnemies.size(), 1u);
    EXPECT_TRUE(spawner->enemyIds.empty());
    // Everything is placed, but one enemy is alive, and the batch ends only on a clear field.
    EXPECT_TRUE(batch.IsRunning());
    Kill(FirstEnemy());
    Step(20);
    EXPECT_FALSE(batch.IsRunning());
}

// Two enemies share one point. If the first failure kept that point, the second would wait for a
// death that can never come and the batch would not end.
TEST_F(WaveBatchTest, AFailedSpawnGivesItsPointBackSoTheGroupGoesOnAndTheWaveEnds) {
    CapPool("Avatars/Enemy_Soldier_Rifle", 0);
    Points("21", 1);
    EnemySpawnInfo wave;
    wave.TotalEnemyCount = 2;
    wave.EnemyProbDic[kRifleSoldier] = 1.0f;
    engine::RoutineHandle batch = StartBatch(wave, false);
    Step(120);
    EXPECT_FALSE(batch.IsRunning());
    // One warning per failed enemy, so the second one was tried as well.
    EXPECT_EQ(capture->Count(engine::LogLevel::Warning), 2u);
    EXPECT_TRUE(capture->Contains("for actor 201", engine::LogLevel::Warning));
    EXPECT_EQ(world->AliveEnemiesBySpawnPointHead.at("21"), 0);
    EXPECT_EQ(spawner->spawningEnemyCount, 0);
    EXPECT_EQ(spawner->enemySpawnRemain, 0);
    EXPECT_TRUE(world->currentEnemies.empty());
}

TEST_F(WaveBatchTest, AQueuedEnemyThatCannotBeMadeReleasesWhatWasCountedForIt) {
    CapPool("Avatars/Enemy_Soldier_Rifle", 0);
    spawner->CurrentEnemySpawnInfo.IsBossWave = true;  // no limit on the release
    struct Case {
        int id;
        SpawnOrigin origin;
        const char* named;
    };
    // The first case fails at the actor lookup, the other two at the empty pool. Between them they
    // cover each origin, to show that only the matching counter is released.
    for (const Case& c : {Case{kMissing, SpawnOrigin::FromPreset, "actor 9999 is not in the actor table"},
                          Case{kRifleSoldier, SpawnOrigin::FromEnemySpawnerReserve, "for actor 201"},
                          Case{kRifleSoldier, SpawnOrigin::Undefined, "for actor 201"}}) {
        SCOPED_TRACE(c.named);
        // The last two cases look for the same text, so without this the third could pass on the
        // second's warning.
        capture->Clear();
        // Stands in for what a batch would have counted. All three start at 1, so a wrong release
        // shows up as well as a missed one.
        world->AliveEnemiesBySpawnPointHead["21"] = 1;
        world->AliveEnemyCountFromPreset = 1;
        world->AliveEnemyCountFromEnemySpawnerReserve = 1;
        spawner->AddEnemyToWorldQueue(c.id, nullptr, 0, false, c.origin, glm::vec3(0.0f), kIdentity,
                                      kIdentity);
        Step(15);  // the release interval
        EXPECT_TRUE(spawner->waitToSpawned.empty());
        EXPECT_EQ(spawner->spawningEnemyCount, 0);
        // True although some of the counters above are still 1, so the field check does not depend
        // on them.
        EXPECT_TRUE(spawner->IsFieldClear());
        EXPECT_TRUE(capture->Contains(c.named, engine::LogLevel::Warning));
        // Without an actor row the group cannot be told, so the missing id leaves the count at 1.
        // A known rifle takes it from 1 to 0.
        EXPECT_EQ(world->AliveEnemiesBySpawnPointHead.at("21"), c.id == kMissing ? 1 : 0);
        EXPECT_EQ(world->AliveEnemyCountFromPreset, c.origin == SpawnOrigin::FromPreset ? 0 : 1);
        EXPECT_EQ(world->AliveEnemyCountFromEnemySpawnerReserve,
                  c.origin == SpawnOrigin::FromEnemySpawnerReserve ? 0 : 1);
    }
}

// --- the queue ----------------------------------------------------------------------------------------

TEST_F(WaveBatchTest, TheQueueStopsAtTheAliveLimitExceptInABossWave) {
    Points("21", 1);
    spawner->AddEnemyToWorldQueue(kRifleSoldier, nullptr, 0, false, SpawnOrigin::Undefined, glm::vec3(0.0f),
                                  kIdentity, kIdentity);
    Step(15);  // the release interval
    ASSERT_EQ(world->currentEnemies.size(), 1u);
    Actor* placed = FirstEnemy();
    EXPECT_EQ(placed->GroupId, 2);
    EXPECT_EQ(placed->SpawnOrigin, SpawnOrigin::Undefined);

    spawner->AddEnemyToWorldQueue(kZombie, nullptr, 7, true, SpawnOrigin::FromPreset,
                                  glm::vec3(5.0f, 0.0f, 0.0f), kIdentity, kIdentity);
    // Twice the release interval, so the enemy is held by the limit and not by the timer.
    Step(30);
    EXPECT_EQ(world->currentEnemies.size(), 1u) << "one point, one enemy alive";
    EXPECT_EQ(spawner->waitToSpawned.size(), 1u);

    // The queue reads this flag live: the waiting zombie comes out within two frames, since its
    // interval has already passed.
    spawner->CurrentEnemySpawnInfo.IsBossWave = true;
    Step(2);
    ASSERT_EQ(world->currentEnemies.size(), 2u);
    // The last entry of the registry is the enemy just made. Its anchor, mark and origin must
    // match what was queued with it.
    Actor* boss = std::prev(world->currentEnemies.end())->second.Get();
    EXPECT_EQ(boss->Info->Id, kZombie);
    EXPECT_EQ(boss->SpawnPresetPointId, 7);
    EXPECT_TRUE(boss->IsRelevanced);
    EXPECT_EQ(boss->SpawnOrigin, SpawnOrigin::FromPreset);

    // The new rule's limit: the barracks and the preset points.
    spawner->CurrentEnemySpawnInfo.IsBossWave = false;
    spawner->waveNewSpawn = true;
    spawner->AddEnemyToWorldQueue(kZombie, nullptr, 0, false, SpawnOrigin::Undefined, glm::vec3(0.0f),
                                  kIdentity, kIdentity);
    // Two preset points give a limit of 2, already met by the two alive. The older "21" point does
    // not count under the new rule; if it did, the limit would be 3 and the zombie would come out
    // here.
    PresetPoints(2);
    Step(30);
    EXPECT_EQ(world->currentEnemies.size(), 2u);
    // The barracks adds one place: 2 + 1 = 3, and the waiting zombie follows.
    world->BarracksPoint = engine::Node::Create("1000");
    Step(3);
    EXPECT_EQ(world->currentEnemies.size(), 3u);
    EXPECT_EQ(spawner->spawnPointCount, 3);
}

// --- the new rule -------------------------------------------------------------------------------------

TEST_F(WaveBatchTest, NewRuleMarksTwoNonGuardPresetEnemiesOnlyWithAtLeastTwoSuchSlots) {
    menu->state = GameState::LevelUp;  // the queue stays as placed
    // At 1 the marking does not hang on chance, so exact numbers can be expected.
    StaticDatas::RelevancedProbBase = 1.0f;
    struct Case {
        int points;
        int kind;
        int marked;
    };
    // One slot is below the minimum of two, so nothing is marked. Three rifle slots give two marks
    // and leave one plain, and three guards give none because guards do not qualify.
    for (const Case& c : {Case{1, kRifleSoldier, 0}, Case{3, kRifleSoldier, 2}, Case{3, kGuard, 0}}) {
        SCOPED_TRACE(testing::Message() << c.points << " points of " << c.kind);
        // The spawner and world live on between cases. Without clearing, the second case would
        // find 1 + 3 points and a preset count that starts at 1.
        spawner->waitToSpawned.clear();
        world->EnemySpawnPointsDic.clear();
        world->RandomEnemySpawnPointIndexsDic.clear();
        world->PresetPointDic.clear();
        world->AliveEnemyCountFromPreset = 0;
        PresetPoints(c.points);
        EnemySpawnInfo wave;
        // As many enemies as preset points, so nothing is left over for the reserve.
        wave.TotalEnemyCount = c.points;
        wave.PresetEnemyProbDic[c.kind] = 1.0f;
        wave.EnemyProbDic[c.kind] = 1.0f;
        engine::RoutineHandle batch = StartBatch(wave, true);
        Step(60);
        ASSERT_EQ(static_cast<int>(spawner->waitToSpawned.size()), c.points);
        int marked = 0;
        std::vector<int> anchors;
        for (const EnemySpawnQueueInfo& queued : spawner->waitToSpawned) {
            marked += queued.IsRelevanced;
            EXPECT_EQ(queued.SpawnOrigin, SpawnOrigin::FromPreset);
            anchors.push_back(queued.PresetAnchorId);
        }
        EXPECT_EQ(marked, c.marked);
        std::sort(anchors.begin(), anchors.end());
        EXPECT_EQ(anchors.front(), 11) << "the point's name is its anchor id";
        EXPECT_EQ(world->AliveEnemyCountFromPreset, c.points);
        // The batch still waits for a clear field. It is stopped before its wave goes out of scope
        // and before the next case starts another.
        spawner->StopRoutine(batch);
    }
}

TEST_F(WaveBatchTest, NewRuleReleasesTheReserveOnlyOnceThePlayerIsFoundAndUnderTheLimit) {
    menu->state = GameState::LevelUp;  // the queue stays as placed
    PresetPoints(1);
    EnemySpawnInfo wave;
    // One enemy takes the preset point and the other two form the reserve.
    wave.TotalEnemyCount = 3;
    wave.PresetEnemyProbDic[kRifleSoldier] = 1.0f;
    wave.EnemyProbDic[kZombie] = 1.0f;
    engine::RoutineHandle batch = StartBatch(wave, true);
    Step(120);
    ASSERT_EQ(spawner->waitToSpawned.size(), 1u) << "the preset only, while the player is not found";
    EXPECT_EQ(spawner->waitToSpawned[0].ActorName, kRifleSoldier);
    EXPECT_EQ(world->AliveEnemyCountFromEnemySpawnerReserve, 0);

    world->SetHasFoundPlayer(true);
    Step(60);
    ASSERT_EQ(spawner->waitToSpawned.size(), 2u) << "one reserve enemy at a time for one point";
    EXPECT_EQ(spawner->waitToSpawned[1].ActorName, kZombie);
    EXPECT_EQ(spawner->waitToSpawned[1].SpawnOrigin, SpawnOrigin::FromEnemySpawnerReserve);
    EXPECT_EQ(world->AliveEnemyCountFromEnemySpawnerReserve, 1);

    // The queued zombie was never made, so it cannot be killed; resetting the counter is what its
    // death would do.
    world->AliveEnemyCountFromEnemySpawnerReserve = 0;  // the reserve enemy died
    Step(60);
    EXPECT_EQ(spawner->waitToSpawned.size(), 3u);
    EXPECT_EQ(spawner->enemySpawnRemain, 0);
    // Nothing is left to draw, but the queue still holds three enemies.
    EXPECT_TRUE(batch.IsRunning()) << "the field is not clear";
}

TEST_F(WaveBatchTest, FixedReserveEnemiesComeOneByOneEvenWithoutPresetPointsOrBarracks) {
    menu->state = GameState::LevelUp;  // the queue stays as placed
    // The world shares this map object, so the change reaches it after SetUp. The wave then takes
    // its kinds and places from its fixed list, and no weights are set at all.
    map->UseAssignEnemy = true;
    engine::Node* anchors = engine::Node::Create("Anchors");
    // Both anchors stand at the same place, so the checks tell them apart by anchor id.
    for (const char* name : {"31", "32"})
        engine::Node::Create(name, anchors)->SetPosition(glm::vec3(4.0f, 0.0f, 0.0f));
    world->Anchors["31"] = anchors->Find("31");
    world->Anchors["32"] = anchors->Find("32");
    EnemySpawnInfo wave;
    wave.TotalEnemyCount = 2;
    wave.FixedReserveEnemys = {AssignEnemyAnchor{}, AssignEnemyAnchor{}};
    wave.FixedReserveEnemys[0].ActorId = kRifleSoldier;
    wave.FixedReserveEnemys[0].AnchorId = 31;
    wave.FixedReserveEnemys[1].ActorId = kZombie;
    wave.FixedReserveEnemys[1].AnchorId = 32;
    engine::RoutineHandle batch = StartBatch(wave, true);
    Step(60);
    EXPECT_TRUE(world->HasFoundPlayer()) << "no presets: the player counts as found";
    ASSERT_EQ(spawner->waitToSpawned.size(), 1u) << "one reserve enemy alive at a time";
    EXPECT_EQ(spawner->waitToSpawned[0].ActorName, kRifleSoldier);
    EXPECT_EQ(spawner->waitToSpawned[0].PresetAnchorId, 31);
    EXPECT_EQ(spawner->waitToSpawned[0].SpawnOrigin, SpawnOrigin::FromEnemySpawnerReserve);
    EXPECT_EQ(spawner->waitToSpawned[0].Position, glm::vec3(4.0f, 0.0f, 0.0f));
    world->AliveEnemyCountFromEnemySpawnerReserve = 0;
    Step(30);
    ASSERT_EQ(spawner->waitToSpawned.size(), 2u);
    EXPECT_EQ(spawner->waitToSpawned[1].PresetAnchorId, 32);
    EXPECT_EQ(spawner->enemySpawnRemain, 0);
    EXPECT_TRUE(batch.IsRunning());
}

TEST_F(WaveBatchTest, NewRuleDrawOfNothingQueuesNothingAndTheWaveEnds) {
    PresetPoints(2);
    EnemySpawnInfo wave;
    wave.TotalEnemyCount = 2;
    wave.PresetEnemyProbDic[kRifleSoldier] = 0.0f;
    wave.EnemyProbDic[kRifleSoldier] = 0.0f;
    engine::RoutineHandle batch = StartBatch(wave, true);
    Step(60);
    EXPECT_FALSE(batch.IsRunning());
    EXPECT_TRUE(spawner->waitToSpawned.empty());
    EXPECT_TRUE(world->currentEnemies.empty());
    // The two enemies are written off although none was placed; otherwise the batch would wait for
    // them forever.
    EXPECT_EQ(spawner->enemySpawnRemain, 0);
    EXPECT_EQ(world->AliveEnemyCountFromPreset, 0);
    // Id 0 must be dropped before queueing, or the release would warn about an unknown actor 0.
    EXPECT_FALSE(capture->Contains("actor 0", engine::LogLevel::Warning));
}

// --- the lose sequence --------------------------------------------------------------------------------

TEST_F(WaveBatchTest, ThePlayersDeathSlowsTimeForTwoRealSecondsThenOffersTheReliveAndTheWaveGoesOn) {
    ASSERT_TRUE(world->SpawnPlayer(false));
    Actor* player = world->CurrentPlayer.Get();
    // One fixed enemy that is never released (no spawn points): the batch waits for the field.
    EnemySpawnInfo wave;
    wave.TotalEnemyCount = 1;
    wave.AssignEnemyAnchors = {{AssignEnemyAnchor{}}};
    wave.AssignEnemyAnchors[0][0].ActorId = kRifleSoldier;
    engine::RoutineHandle batch = StartBatch(wave, false);
    Step(30);
    ASSERT_EQ(spawner->waitToSpawned.size(), 1u);
    EXPECT_EQ(menu->ShowLosePanelCount, 0);

    Hit hit;
    hit.Damage = 1e7f;
    player->GetNode()->GetComponent<CharacterHealth>()->Deal(hit);
    ASSERT_FALSE(player->IsAliving());
    // Checks fall on both sides of the two-second mark: 20 + 90 frames are about 1.8 real seconds,
    // and 20 more make about 2.2. Measured in game time at scale 0.4, two seconds would take 5
    // real ones, so the last check also proves which clock is used.
    Step(20);
    EXPECT_EQ(menu->state, GameState::Lost);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.4f);
    Step(90);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.4f) << "two seconds of real time";
    EXPECT_EQ(menu->ShowLosePanelCount, 0);
    Step(20);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1.0f);
    EXPECT_EQ(menu->ShowLosePanelCount, 1);
    EXPECT_TRUE(batch.IsRunning());

    // The relive: the same wave goes on, its enemy still waiting.
    world->ContinueGame();
    menu->state = GameState::Playing;
    ASSERT_TRUE(player->IsAliving());
    // A second in which the lose sequence must not start again: the panel count stays at 1.
    Step(60);
    EXPECT_TRUE(batch.IsRunning());
    EXPECT_EQ(menu->ShowLosePanelCount, 1);
    EXPECT_EQ(spawner->waitToSpawned.size(), 1u);
    EXPECT_EQ(menu->state, GameState::Playing);
}

TEST_F(WaveBatchTest, LeavingTheBattleDuringTheSlowMotionPutsTheTimeScaleBack) {
    ASSERT_TRUE(world->SpawnPlayer(false));
    EnemySpawnInfo wave;
    wave.TotalEnemyCount = 1;
    wave.AssignEnemyAnchors = {{AssignEnemyAnchor{}}};
    wave.AssignEnemyAnchors[0][0].ActorId = kRifleSoldier;
    StartBatch(wave, false);
    Step(10);
    Hit hit;
    hit.Damage = 1e7f;
    world->CurrentPlayer->GetNode()->GetComponent<CharacterHealth>()->Deal(hit);
    Step(20);
    ASSERT_FLOAT_EQ(engine::Time::TimeScale(), 0.4f);
    // The scale must be restored on leaving, because destroying the spawner's node takes away the
    // one that would have ended the slow motion.
    spawner->ExitBattle();
    engine::Object::Destroy(spawner->GetNode());
    // Runs well past the two seconds, so a sequence that had survived would have shown its panel
    // by now.
    Step(150);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1.0f);
    EXPECT_EQ(menu->ShowLosePanelCount, 0);
}

}  // namespace
}  // namespace game::test
