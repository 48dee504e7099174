// The wave spawner's wave list (template waves, fixed placements, the boss group) and its wave loop on a
// headless battle world of bare zones: triggers, zone changes, diamonds, the boss chest and supply drone,
// the scene change, doors, the end phase and the listeners' lifetime. Every wave here is empty, so the
// batch ends as soon as it starts.

#include <gtest/gtest.h>

#include <filesystem>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/resource/Resources.h"
#include "engine/scene/Node.h"
#include "engine/scene/Object.h"
#include "engine/scene/Time.h"
#include "engine/template/TemplateLibrary.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Texts.h"
#include "game/data/AssignEnemyAnchor.h"
#include "game/data/BigMapInfo.h"
#include "game/data/EnemySpawnInfo.h"
#include "game/data/EquipInfluenceData.h"
#include "game/data/GameDataManager.h"
#include "game/data/StaticDatas.h"
#include "game/data/TalentInfluenceData.h"
#include "game/data/profile/UserData.h"
#include "game/menu/GameMenu.h"
#include "game/world/BattleManager.h"
#include "game/world/BossChest.h"
#include "game/world/BossShowHandler.h"
#include "game/world/EnemySpawner.h"
#include "game/world/GameWorld.h"
#include "game/world/SupportDrone.h"
#include "game/world/ZoneTemplateInfo.h"
#include "tests/game/BattleState.h"
#include "tests/game/ScratchApp.h"

namespace game::test {
namespace {

// Both the map's EnemiesId and the key under which SpawnList stores its records. A test that does
// not call SpawnList therefore has a map whose list is not in the table.
constexpr int kSpawnList = 9;

// A plain placement needs just the actor and the anchor; the area and the show are given for boss
// entries.
AssignEnemyAnchor Entry(int actorId, int anchorId, const std::string& area = "",
                        const std::string& show = "") {
    AssignEnemyAnchor entry;
    entry.ActorId = actorId;
    entry.AnchorId = anchorId;
    entry.BossAreaName = area;
    entry.BossShowPrefabPath = show;
    return entry;
}

class EnemySpawnerTest : public ::testing::Test {
protected:
    std::filesystem::path savedRoot;
    void SetUp() override {
        // A bare world: no shipped unit template (drone, chest) answers the wave clear.
        savedRoot = engine::Resources::Root();
        // Templates are now looked up in the test's own folder. A test that wants a drone or a
        // chest has to register the template itself.
        engine::Resources::SetRoot(scratch.dir);
        GameplayComponentTypes::Register();
        // Both tables are static. They are kept here, replaced by empty ones below and put back in
        // TearDown.
        savedSpawnInfos = GameDataManager::EnemySpawnInfos;
        savedBossGroups = GameDataManager::BossGroupInfos;
        // emplace drops the held table and leaves an empty one in place, so SpawnList can
        // dereference the optional without a check.
        GameDataManager::EnemySpawnInfos.emplace();
        GameDataManager::BossGroupInfos.emplace();
        previousHub = BattleManager::Current;
        BattleManager::Current = std::make_shared<BattleManager>();
        menu = SetBattleRunning(true);
        // The sub-level counts the waves already fought, so 0 means that the loop stands before
        // wave 1.
        menu->CurrentSubLevel = 0;
        map = std::make_shared<BigMapInfo>();
        map->Id = 77;
        map->SceneName = "TestScene";
        map->EnemiesId = kSpawnList;
        menu->CurrentBigMapInfo = map;
        world = engine::Node::Create("World")->AddComponent<GameWorld>();
        world->BigMapInfo = map;
        Step();  // the world's start: its pools
        // Loaded before the profile fields below are set, because loading afterwards could
        // overwrite them.
        UserData::LoadUserData();
        // No wave drops diamonds unless a test raises this chance, so the other tests are free of
        // that random part.
        StaticDatas::LevelDiamondDropProb = 0.0f;
        UserData::SelectedBigMapIndex = 0;
        // Starts above 0 so that the reset on a win can be seen.
        UserData::ContinuousDeathTimes = 3;
    }
    void TearDown() override {
        GameDataManager::EnemySpawnInfos = savedSpawnInfos;
        GameDataManager::BossGroupInfos = savedBossGroups;
        StaticDatas::ResetToDefaults();
        UserData::ContinuousDeathTimes = 0;
        // The time scale is global to the engine, so a test that ends while it is changed would
        // otherwise slow or speed up the next one.
        engine::Time::SetTimeScale(1.0f);
        capture.reset();
        scratch.app.reset();
        engine::TemplateLibrary::Clear();
        BattleManager::Current = previousHub;
        EventDispatcher::Cleanup();
        engine::Resources::SetRoot(savedRoot);
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) scratch.app->Step();
    }
    /// One area of count bare zones, the first being fought.
    void Templates(int count) {
        // Replaces the world's zones completely. The count must be at least 1, since the first
        // zone is taken from the list below.
        ZoneList zones;
        for (int i = 0; i < count; ++i) {
            auto zone = std::make_shared<ZoneTemplateInfo>();
            zone->AFName = "A1F1_" + std::to_string(i + 1);
            zones.push_back(zone);
        }
        // The world holds a list of areas, each a list of zones; this makes a single area.
        world->zoneTemplateInfos = {zones};
        world->CurrentTemplateInfos = zones;
        world->CurrentTemplateInfo = zones.front();
    }
    void SpawnList(const std::vector<EnemySpawnInfo>& records) {
        DataTable<EnemySpawnInfo> table;
        // Stores copies, so a test may change its own records afterwards without touching the
        // table. A later call replaces the list of the earlier one.
        for (const EnemySpawnInfo& record : records)
            table.push_back(std::make_shared<EnemySpawnInfo>(record));
        (*GameDataManager::EnemySpawnInfos)[kSpawnList] = table;
    }
    /// A spawner on its own node, registered with the world and set up.
    EnemySpawner* MakeSpawner() {
        engine::Node* node = engine::Node::Create("EnemySpawner");
        EnemySpawner* spawner = node->AddComponent<EnemySpawner>();
        // The world must know the spawner and its node before Init runs.
        world->enemySpawnerGameObject = node;
        world->enemySpawner = spawner;
        // Init builds the waves and starts the loop at once, so the tests can read the waves
        // without a frame. The map, the zones and the spawn list have to be set up before.
        spawner->Init();
        return spawner;
    }
    /// Steps frames; while the loop waits for a trigger, the player "arrives" and the world raises it.
    template <typename EachFrame>
    void Run(int frames, EachFrame&& eachFrame, bool raiseTriggers = true) {
        // Ends early as soon as the state leaves Playing, so the frame count is an upper bound. A
        // test running a second case must set the state back first or no frame is stepped.
        for (int i = 0; i < frames && menu->state == GameState::Playing; ++i) {
            if (raiseTriggers && world->IsWaitingEnemySpawn) {
                // A wave waits for either a preset trigger or a plain one, so both are raised.
                // Trigger ids start at 1: at sub-level 0 the first wave is opened with 1.
                EventDispatcher::TriggerEvent(Texts::EventOnPresetTrigger, menu->CurrentSubLevel + 1);
                EventDispatcher::TriggerEvent(Texts::EventOnTrigger, menu->CurrentSubLevel + 1);
            }
            Step();
            eachFrame();
        }
    }
    void Run(int frames, bool raiseTriggers = true) {
        // For tests with nothing to check per frame. Passing false leaves the triggers to the
        // test.
        Run(
            frames, [] {}, raiseTriggers);
    }

    ScratchApp scratch;
    // Held by pointer so that TearDown can end the capture before the app goes.
    std::unique_ptr<engine::LogCapture> capture = std::make_unique<engine::LogCapture>();
    std::shared_ptr<BattleManager> previousHub;
    GameMenu* menu = nullptr;
    std::shared_ptr<BigMapInfo> map;
    GameWorld* world = nullptr;
    std::optional<OrderedMap<int, DataTable<EnemySpawnInfo>>> savedSpawnInfos;
    std::optional<OrderedMap<int, DataTable<AssignEnemyAnchor>>> savedBossGroups;
};

// --- the wave list ------------------------------------------------------------------------------------

TEST_F(EnemySpawnerTest, TemplateWavesGrowEveryThreeTemplatesUpToSubLayerCountPlusOne) {
    // The number of waves is the smaller of the template count and the sub-layer count plus one: 9
    // templates and 5 sub-layers give 6. The wave at index i has 3 + i / 3 enemies, so index 3 has
    // 4 and index 6 has 5.
    struct Case {
        int templates;
        int subLayers;
        std::vector<int> counts;
    };
    EnemySpawner* spawner = nullptr;
    for (const Case& c :
         {Case{3, 1, {3, 3}}, Case{7, 7, {3, 3, 3, 4, 4, 4, 5}}, Case{9, 5, {3, 3, 3, 4, 4, 4}}}) {
        SCOPED_TRACE(testing::Message() << c.templates << " templates, " << c.subLayers << " sub-layers");
        map->SubLayerCount = c.subLayers;
        Templates(c.templates);
        SpawnList({EnemySpawnInfo{}});
        // The later cases call Init again on the same spawner, so the list must be rebuilt and not
        // appended to.
        if (!spawner)
            spawner = MakeSpawner();
        else
            spawner->Init();
        std::vector<int> counts;
        for (size_t i = 0; i < spawner->EnemySpawnInfos.size(); ++i) {
            const EnemySpawnInfo& wave = spawner->EnemySpawnInfos[i];
            counts.push_back(wave.TotalEnemyCount);
            // The triggers follow the order of the waves and start at 1, while the index starts at
            // 0.
            EXPECT_EQ(wave.WaitTriggerId, static_cast<int>(i) + 1);
            EXPECT_EQ(wave.PresetTriggerId, 0);
        }
        EXPECT_EQ(counts, c.counts);
        EXPECT_TRUE(world->SmallBossWaves.empty());
    }
}

TEST_F(EnemySpawnerTest, TheLastRecordServesLaterTemplatesAndBossRecordsMakeSmallBossWaves) {
    EnemySpawnInfo preset;
    preset.PresetEnemyProbDic[201] = 1.0f;
    preset.EnemyProbDic[201] = 1.0f;
    EnemySpawnInfo boss;
    // This is the last of two records, so it serves the second, third and fourth wave. As a boss
    // record it makes one enemy instead of a count that grows.
    boss.IsBossWave = true;
    SpawnList({preset, boss});
    map->UseNewSpawnRule =
        true;  // keeps the first wave's preset trigger (the old rule turns it into a trigger)
    map->SubLayerCount = 3;
    Templates(4);
    EnemySpawner* spawner = MakeSpawner();
    ASSERT_EQ(spawner->EnemySpawnInfos.size(), 4u);
    // The first record has preset enemies, so its wave waits for preset trigger 1 and has no plain
    // trigger.
    EXPECT_EQ(spawner->EnemySpawnInfos[0].PresetTriggerId, 1);
    EXPECT_EQ(spawner->EnemySpawnInfos[0].WaitTriggerId, 0);
    for (int i = 1; i < 4; ++i) {
        EXPECT_TRUE(spawner->EnemySpawnInfos[static_cast<size_t>(i)].IsBossWave);
        EXPECT_EQ(spawner->EnemySpawnInfos[static_cast<size_t>(i)].TotalEnemyCount, 1);
        EXPECT_EQ(spawner->EnemySpawnInfos[static_cast<size_t>(i)].WaitTriggerId, i + 1);
    }
    // Small boss waves are listed by their number from 1, so the indices 1 to 3 appear as 2, 3 and
    // 4.
    EXPECT_EQ(world->SmallBossWaves, (std::vector<int>{2, 3, 4}));
    // The waves are copies: the table keeps its own.
    spawner->EnemySpawnInfos[0].EnemyProbDic[211] = 5.0f;
    // The new key went into the spawner's wave; if the two shared a record, it would turn up in
    // the table too.
    EXPECT_FALSE(GameDataManager::EnemySpawnInfos->at(kSpawnList)[0]->EnemyProbDic.contains(211));
}

TEST_F(EnemySpawnerTest, FixedPlacementWavesCountTheirEntriesAndOpenByTheirOwnTrigger) {
    EnemySpawnInfo presets;
    // The record's own count of 1 lets the test see whether the placements are added to it or
    // ignored.
    presets.TotalEnemyCount = 1;
    presets.FixedPresetEnemys = {Entry(201, 1), Entry(201, 2)};
    presets.FixedReserveEnemys = {Entry(211, 3)};
    EnemySpawnInfo groups;
    groups.AssignEnemyAnchors = {{Entry(201, 1), Entry(201, 2)}, {Entry(211, 3)}};
    SpawnList({presets, groups});
    map->UseAssignEnemy = true;
    map->BossGroupIds = {5};  // never used on such maps
    // Five templates but two waves: on such a map the records decide the number of waves.
    Templates(5);
    struct Case {
        bool newRule;
        std::vector<int> totals;
    };
    // The new rule adds the two presets and the reserve to the count, 1 + 2 + 1 = 4, and gives the
    // second record 0. The old rule leaves the first at 1 and counts the anchors of the second, 2
    // + 1 = 3.
    for (const Case& c : {Case{true, {4, 0}}, Case{false, {1, 3}}}) {
        SCOPED_TRACE(c.newRule);
        map->UseNewSpawnRule = c.newRule;
        EnemySpawner* spawner = MakeSpawner();
        ASSERT_EQ(spawner->EnemySpawnInfos.size(), 2u);
        EXPECT_EQ(spawner->BossGroupId, 0);
        const EnemySpawnInfo& first = spawner->EnemySpawnInfos[0];
        const EnemySpawnInfo& second = spawner->EnemySpawnInfos[1];
        EXPECT_EQ(std::vector<int>({first.TotalEnemyCount, second.TotalEnemyCount}), c.totals);
        EXPECT_EQ(first.Delay, 1.0f);
        EXPECT_EQ(second.Delay, 1.0f);
        // Under the old rule the running first wave waits for a plain trigger instead.
        EXPECT_EQ(first.PresetTriggerId, c.newRule ? 1 : 0);
        EXPECT_EQ(first.WaitTriggerId, c.newRule ? 0 : 1);
        EXPECT_EQ(second.PresetTriggerId, 0);
        EXPECT_EQ(second.WaitTriggerId, 2);
        // The spawner is destroyed and a frame stepped before the next case, so two spawners do
        // not listen to the same triggers.
        engine::Object::Destroy(spawner->GetNode());
        Step();
    }
}

TEST_F(EnemySpawnerTest, ADrawnBossGroupReplacesTheLastWaveWithItsShow) {
    // Registered for group 5 alone. The show named by group 6 has no template, so that group must
    // go on without one.
    engine::TemplateLibrary::RegisterTemplate(
        "Test/BossShow", [](engine::Node& root) { root.AddComponent<BossShowHandler>(); });
    (*GameDataManager::BossGroupInfos)[5] = {
        std::make_shared<AssignEnemyAnchor>(Entry(401, 7, "B1F1", "Test/BossShow")),
        std::make_shared<AssignEnemyAnchor>(Entry(213, 8))};
    (*GameDataManager::BossGroupInfos)[6] = {
        std::make_shared<AssignEnemyAnchor>(Entry(402, 7, "B2F1", "Test/NoShow"))};
    SpawnList({EnemySpawnInfo{}});
    map->SubLayerCount = 2;
    Templates(3);
    // What is expected of the last wave: its enemy count, the boss area and whether the show was
    // created.
    struct Case {
        int group;
        int total;
        const char* area;
        bool show;
    };
    // The drawn group, a group whose show template is missing, a group the table lacks.
    for (const Case& c : {Case{5, 2, "B1F1", true}, Case{6, 1, "B2F1", false}, Case{8, 0, "", false}}) {
        SCOPED_TRACE(c.group);
        capture->Clear();
        // Cleared for each case; otherwise the show made for group 5 would still be there when
        // group 6 expects none.
        world->BossShowHandler.Reset();
        // With a single id in the list the draw has one possible result.
        map->BossGroupIds = {c.group};
        EnemySpawner* spawner = MakeSpawner();
        // The boss wave takes the place of the third wave instead of becoming a fourth, and so it
        // keeps trigger 3.
        ASSERT_EQ(spawner->EnemySpawnInfos.size(), 3u);
        const EnemySpawnInfo& boss = spawner->EnemySpawnInfos.back();
        EXPECT_TRUE(boss.IsBossWave);
        EXPECT_EQ(boss.Delay, 1.0f);
        EXPECT_EQ(boss.WaitTriggerId, 3);
        EXPECT_EQ(boss.TotalEnemyCount, c.total);
        // The whole group fills one inner list, so its two enemies belong to one batch. A group
        // the table lacks leaves no list but still makes a boss wave.
        EXPECT_EQ(boss.AssignEnemyAnchors.size(), c.total > 0 ? 1u : 0u);
        EXPECT_EQ(spawner->BossGroupId, c.group);
        // Group 5 has its area on the first entry and none on the second, and the first is the one
        // that counts.
        EXPECT_EQ(spawner->BossAreaName, c.area);
        EXPECT_EQ(world->BossShowHandler.Get() != nullptr, c.show);
        EXPECT_EQ(capture->Contains("Test/NoShow", engine::LogLevel::Warning), c.group == 6);
        EXPECT_FALSE(capture->Contains("", engine::LogLevel::Error));
        engine::Object::Destroy(spawner->GetNode());
        Step();
    }
}

TEST_F(EnemySpawnerTest, AMapWithoutASpawnListNamesItAndRunsNoWaves) {
    map->SubLayerCount = 2;
    Templates(3);
    // No spawn list was written, so the lookup of id 9 fails. Init must log this and return
    // without starting the loop.
    EnemySpawner* spawner = MakeSpawner();
    EXPECT_TRUE(spawner->EnemySpawnInfos.empty());
    EXPECT_FALSE(spawner->enemySpawner.IsRunning());
    EXPECT_TRUE(capture->Contains("map 77 (TestScene) names EnemiesId 9", engine::LogLevel::Error));
    Run(60);
    // Having no waves must not count as having won them: after 60 frames the sub-level and the
    // state are unchanged.
    EXPECT_EQ(menu->CurrentSubLevel, 0);
    EXPECT_EQ(menu->state, GameState::Playing);
}

// --- the wave loop ------------------------------------------------------------------------------------

TEST_F(EnemySpawnerTest, TheZoneChangesEveryChangeAreaWaveCountWavesAndTheLastWaveWins) {
    EnemySpawnInfo record;
    // The record serves all seven waves, so a door event is due for each of them.
    record.OpenDoorIds = {4};
    SpawnList({record});
    map->SubLayerCount = 7;
    Templates(7);
    std::vector<int> changes;
    int clears = 0;
    int doors = 0;
    // One token holds all three listeners. They stay registered across both cases, which is why
    // the counters are cleared per case.
    EventToken token;
    EventDispatcher::AddEventListener<int>(Texts::EventOnLevelChanged, token,
                                           [&changes](int level) { changes.push_back(level); });
    EventDispatcher::AddEventListener(Texts::EventOnWaveClear, token, [&clears] { ++clears; });
    EventDispatcher::AddEventListener<int>(Texts::EventOpenDoor, token, [&doors](int id) {
        EXPECT_EQ(id, 4);
        ++doors;
    });
    struct Case {
        // A change comes when the sub-level is a multiple of this number: 2 gives 2, 4 and 6 of
        // seven waves. With 0 there is no change, and the loop must not divide by it.
        int every;
        std::vector<int> changes;
    };
    for (const Case& c : {Case{2, {2, 4, 6}}, Case{0, {}}}) {
        SCOPED_TRACE(c.every);
        // The previous case ended in LevelUp, and Run would return at once without this.
        menu->state = GameState::Playing;
        menu->CurrentSubLevel = 0;
        UserData::ContinuousDeathTimes = 3;
        // Zone changes move the world on to other zones, so the second case starts again from a
        // full list.
        Templates(7);
        world->StartZone = 0;
        map->ChangeAreaWaveCount = c.every;
        changes.clear();
        clears = 0;
        doors = 0;
        EnemySpawner* spawner = MakeSpawner();
        ASSERT_EQ(spawner->EnemySpawnInfos.size(), 7u);
        Run(1200);
        EXPECT_EQ(changes, c.changes);
        EXPECT_EQ(clears, 6) << "no zone completion after the last wave";
        // The doors of the last wave open too, so there is one door event more than there are
        // clears.
        EXPECT_EQ(doors, 7);
        EXPECT_EQ(menu->CurrentSubLevel, 7);
        EXPECT_EQ(menu->state, GameState::LevelUp);
        EXPECT_EQ(UserData::ContinuousDeathTimes, 0);
        EXPECT_FALSE(spawner->enemySpawner.IsRunning());
        EXPECT_FALSE(capture->Contains("", engine::LogLevel::Error));
        engine::Object::Destroy(spawner->GetNode());
        Step();
    }
}

TEST_F(EnemySpawnerTest, TheDroneComesOnItsWavesTheChestAfterABossWaveAndNeitherAfterTheLast) {
    // Bare roots with the component are enough; the loop needs the unit to spawn and the world's
    // flags to be raised.
    engine::TemplateLibrary::RegisterTemplate("Units/SupportDrone",
                                              [](engine::Node& root) { root.AddComponent<SupportDrone>(); });
    engine::TemplateLibrary::RegisterTemplate("Units/BossChest",
                                              [](engine::Node& root) { root.AddComponent<BossChest>(); });
    SpawnList({EnemySpawnInfo{}});
    struct Case {
        int waves;
        int dan;
        int remainder;
        int bossWave;  // 0-based, -1 for none
        std::vector<int> drones;
        std::vector<int> chests;
    };
    for (const Case& c :
         {Case{26, 10, 5, 14, {5, 25}, {15}}, Case{3, 0, 3, -1, {}, {}}, Case{3, 0, 2, 2, {2}, {}}}) {
        SCOPED_TRACE(testing::Message() << c.waves << " waves, " << c.dan << "/" << c.remainder);
        menu->state = GameState::Playing;
        menu->CurrentSubLevel = 0;
        StaticDatas::SpecialWaveDan = c.dan;
        StaticDatas::BattleShopRemainder = c.remainder;
        map->SubLayerCount = c.waves - 1;
        Templates(c.waves);
        EnemySpawner* spawner = MakeSpawner();
        ASSERT_EQ(static_cast<int>(spawner->EnemySpawnInfos.size()), c.waves);
        // Set on the spawner's own wave after Init, before the loop has got that far. Index 14 is
        // the fifteenth wave, so the chest is expected at sub-level 15.
        if (c.bossWave >= 0) spawner->EnemySpawnInfos[static_cast<size_t>(c.bossWave)].IsBossWave = true;
        std::vector<int> drones;
        std::vector<int> chests;
        bool heldWhileOpen = true;
        int openFrames = 0;
        Run(60 * c.waves, [&] {
            // The panels close a few frames after the unit came; the loop holds meanwhile.
            if (world->IsSupporting || world->IsBossChesting) {
                // Noted on the first frame a unit is open, because the flag stays up for many
                // frames and would be counted each time.
                if (openFrames == 0) (world->IsSupporting ? drones : chests).push_back(menu->CurrentSubLevel);
                // If the loop already waited for the next trigger while a panel is open, Run would
                // raise it and the next wave would start behind the panel.
                if (world->IsWaitingEnemySpawn) heldWhileOpen = false;
                // Plays the closing of the panel by lowering both flags after 20 frames. The
                // counter goes back to 0 so that the next unit is noted again.
                if (++openFrames == 20) {
                    world->IsSupporting = false;
                    world->IsBossChesting = false;
                    openFrames = 0;
                }
            }
        });
        EXPECT_EQ(drones, c.drones);
        EXPECT_EQ(chests, c.chests);
        EXPECT_TRUE(heldWhileOpen);
        EXPECT_EQ(menu->state, GameState::LevelUp);
        engine::Object::Destroy(spawner->GetNode());
        Step();
    }
}

TEST_F(EnemySpawnerTest, ADroneThatCannotBeSpawnedIsSkippedWithAWarning) {
    SpawnList({EnemySpawnInfo{}});
    StaticDatas::SpecialWaveDan = 10;
    // Sub-level 1 leaves 1 when divided by 10, so the drone is due after the first of the two
    // waves. No template is registered here.
    StaticDatas::BattleShopRemainder = 1;
    map->SubLayerCount = 1;
    Templates(2);
    EnemySpawner* spawner = MakeSpawner();
    Run(200);
    EXPECT_TRUE(capture->Contains("\"Units/SupportDrone\" cannot be spawned", engine::LogLevel::Warning));
    // The flag must not stay up without a drone: nothing would lower it, and the loop would hold
    // instead of reaching the win.
    EXPECT_FALSE(world->IsSupporting);
    EXPECT_EQ(menu->state, GameState::LevelUp);
    EXPECT_FALSE(spawner->enemySpawner.IsRunning());
}

TEST_F(EnemySpawnerTest, ATriggerRaisedBeforeItsWaveIsRemembered) {
    SpawnList({EnemySpawnInfo{}});
    map->SubLayerCount = 1;
    Templates(2);
    for (bool early : {true, false}) {
        SCOPED_TRACE(early);
        menu->state = GameState::Playing;
        menu->CurrentSubLevel = 0;
        EnemySpawner* spawner = MakeSpawner();
        // No frame has been stepped yet, so Init itself runs the loop up to its first wait.
        EXPECT_TRUE(world->IsWaitingEnemySpawn);
        EventDispatcher::TriggerEvent(Texts::EventOnTrigger, 1);
        // Wave 2 is not waiting yet at this point, so the spawner has to keep the trigger until
        // that wave asks for it.
        if (early) EventDispatcher::TriggerEvent(Texts::EventOnTrigger, 2);
        Run(200, false);
        // With both triggers the two waves run through and win. In the second case the loop stops
        // at sub-level 1, which also shows that the trigger kept by the earlier spawner is not
        // carried over.
        EXPECT_EQ(menu->CurrentSubLevel, early ? 2 : 1);
        EXPECT_EQ(menu->state, early ? GameState::LevelUp : GameState::Playing);
        EXPECT_EQ(world->IsWaitingEnemySpawn, !early);
        engine::Object::Destroy(spawner->GetNode());
        Step();
    }
}

TEST_F(EnemySpawnerTest, TheLoopWaitsForASceneChangeOnlyWhileItsControllerIsThere) {
    SpawnList({EnemySpawnInfo{}});
    map->SubLayerCount = 1;
    Templates(2);
    int shows = 0;
    EventToken token;
    EventDispatcher::AddEventListener(Texts::EventShowSceneChange, token, [&shows] { ++shows; });
    // The scene change is due once the first of the two waves is over.
    world->SceneChangeWaves = {1};

    // No controller: the listed sub-level is passed.
    EnemySpawner* spawner = MakeSpawner();
    Run(300);
    EXPECT_EQ(shows, 0);
    EXPECT_FALSE(world->IsSceneChanging);
    EXPECT_EQ(menu->state, GameState::LevelUp);
    engine::Object::Destroy(spawner->GetNode());
    Step();

    // A controller: the loop holds until the change is over, or its object is gone.
    for (bool controllerEnds : {true, false}) {
        SCOPED_TRACE(controllerEnds);
        menu->state = GameState::Playing;
        menu->CurrentSubLevel = 0;
        shows = 0;
        engine::Node* controller = engine::Node::Create("SceneChange");
        // The loop looks at this object and not just at the list of waves, so setting it is what
        // turns the wait on.
        world->SceneChangeGO = controller;
        spawner = MakeSpawner();
        Run(120);
        EXPECT_EQ(shows, 1);
        EXPECT_TRUE(world->IsSceneChanging);
        EXPECT_EQ(menu->CurrentSubLevel, 1);
        EXPECT_FALSE(world->IsWaitingEnemySpawn) << "the next wave waits for the change";
        // In one case the flag is lowered before the object goes. In the other the object goes
        // with the flag still up, and the loop must notice that and lower it itself.
        if (controllerEnds) world->IsSceneChanging = false;
        engine::Object::Destroy(controller);
        Run(300);
        EXPECT_FALSE(world->IsSceneChanging);
        EXPECT_EQ(menu->state, GameState::LevelUp);
        engine::Object::Destroy(spawner->GetNode());
        Step();
    }
}

TEST_F(EnemySpawnerTest, AClearedWaveDropsDiamondsScaledByTheMapAndTheDiamondFactors) {
    SpawnList({EnemySpawnInfo{}});
    map->SubLayerCount = 0;
    Templates(1);
    StaticDatas::LevelDiamondDropProb = 1.0f;
    // The upper bound is not drawn, so the first map gives exactly 10 and the test needs no seed.
    StaticDatas::DiamondDropCountPerLevel = {10, 11};
    // The two factors are added to 1 before multiplying: 10 * (1 + 0.5 + 0.25) = 17.5, cut to 17.
    // Multiplying them one after the other would give 18.
    world->influences.EquipProperty->BattleDiamondFactor = 0.5f;
    world->influences.TalentProperty->BattleDiamondFactor = 0.25f;
    struct Case {
        int mapIndex;
        int diamonds;
    };
    // Map indices 0 and 1 both count as the first map.
    for (const Case& c : {Case{0, 17}, Case{1, 17}}) {
        SCOPED_TRACE(c.mapIndex);
        menu->state = GameState::Playing;
        menu->CurrentSubLevel = 0;
        // The cache adds up over waves, so it starts from 0 in each case.
        menu->WaveCacheDiamond = 0;
        UserData::SelectedBigMapIndex = c.mapIndex;
        EnemySpawner* spawner = MakeSpawner();
        Run(200);
        EXPECT_EQ(menu->WaveCacheDiamond, c.diamonds);
        engine::Object::Destroy(spawner->GetNode());
        Step();
    }
    menu->state = GameState::Playing;
    menu->CurrentSubLevel = 0;
    menu->WaveCacheDiamond = 0;
    // The third map grows by 1.2 squared: 14.4 and 15.84 round to 14 and 16, so 14 or 15 diamonds before
    // the factors.
    UserData::SelectedBigMapIndex = 3;
    EnemySpawner* spawner = MakeSpawner();
    Run(200);
    // The draw is 14 or 15: 14 * 1.75 = 24.5 gives 24 and 15 * 1.75 = 26.25 gives 26. A value of
    // 25 would mean that the factors were applied to something else.
    EXPECT_TRUE(menu->WaveCacheDiamond == 24 || menu->WaveCacheDiamond == 26) << menu->WaveCacheDiamond;
    engine::Object::Destroy(spawner->GetNode());
    Step();
    UserData::SelectedBigMapIndex = 0;
}

TEST_F(EnemySpawnerTest, LeavingTheBattleStopsTheLoopAndTheListenersGoWithTheSpawner) {
    SpawnList({EnemySpawnInfo{}});
    map->SubLayerCount = 1;
    Templates(2);
    EnemySpawner* spawner = MakeSpawner();
    // Init registers one listener per event; a second one would handle each trigger twice.
    EXPECT_EQ(EventDispatcher::Controller().ListenerCount(Texts::EventOnTrigger), 1u);
    EXPECT_EQ(EventDispatcher::Controller().ListenerCount(Texts::EventOnPresetTrigger), 1u);
    // Queued and not stepped, so the request is still waiting when the battle is left.
    spawner->AddEnemyToWorldQueue(201, nullptr, 0, false, SpawnOrigin::Undefined, glm::vec3(0.0f),
                                  glm::quat(1.0f, 0.0f, 0.0f, 0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    // Set by hand, to show that leaving the battle clears the count of enemies still being spawned
    // as well as the queue.
    spawner->spawningEnemyCount = 2;
    spawner->ExitBattle();
    EXPECT_FALSE(spawner->enemySpawner.IsRunning());
    EXPECT_TRUE(spawner->waitToSpawned.empty());
    EXPECT_EQ(spawner->spawningEnemyCount, 0);
    // Wave 1 waits for exactly this trigger. After ExitBattle it must not start the loop again, so
    // the sub-level stays at 0.
    EventDispatcher::TriggerEvent(Texts::EventOnTrigger, 1);
    Run(60, false);
    EXPECT_EQ(menu->CurrentSubLevel, 0);

    engine::Object::Destroy(spawner->GetNode());
    // The listeners are counted after a frame, when the destroyed spawner is gone. One left behind
    // would be called with a spawner that no longer exists.
    Step();
    EXPECT_EQ(EventDispatcher::Controller().ListenerCount(Texts::EventOnTrigger), 0u);
    EXPECT_EQ(EventDispatcher::Controller().ListenerCount(Texts::EventOnPresetTrigger), 0u);
    EventDispatcher::TriggerEvent(Texts::EventOnTrigger, 2);  // nobody hears it
}

}  // namespace
}  // namespace game::test
