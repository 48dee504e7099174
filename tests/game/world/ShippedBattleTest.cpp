/*
 * Runs whole battles on the shipped maps and checks the battle world before, during and after
 * them. One test starts each map in turn, plays about a second, leaves and looks for leftovers;
 * the other saves a battle's zone chain and resumes from it with a position out of range. The
 * fixture delegates to ShippedWorld, whose single world, menu and hub serve every battle of a
 * test, so state left by one battle can reach the next. Each Start must be paired with a Leave
 * before the next scene is loaded.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/resource/Resources.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/template/SceneLoader.h"
#include "engine/template/TemplateLibrary.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/ThirdPersonCamera.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/combat/SuperFireHandler.h"
#include "game/core/EventController.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GamePoolManager.h"
#include "game/core/SpawnPool.h"
#include "game/core/Texts.h"
#include "game/core/audio/AudioManager.h"
#include "game/data/BigMapInfo.h"
#include "game/data/GameDataManager.h"
#include "game/data/StaticDatas.h"
#include "game/data/profile/BattleSnapshot.h"
#include "game/data/profile/UserData.h"
#include "game/menu/GameMenu.h"
#include "game/world/BattleManager.h"
#include "game/world/EnemySpawner.h"
#include "game/world/GameWorld.h"
#include "tests/game/BattleState.h"
#include "tests/game/ScratchApp.h"
#include "tests/game/world/ShippedWorld.h"

namespace game::test {
namespace {

/// The shipped tables, templates and battle scenes, with the battle world of the boot scene and a menu:
/// a battle set up on a map as the menu does it (reset, scene loaded and made active, set-up, obstacles)
/// and torn down again.
class ShippedBattleTest : public ::testing::Test {
protected:
    void SetUp() override {
        shipped = std::make_unique<ShippedWorld>();
        // Done after ShippedWorld is made, because its constructor loads the profile. The loadout
        // is then a single gun in slot 1, whatever the profile held.
        UserData::CharacterInventorys.clear();
        UserData::CharacterInventorys[1] = 1021;
        // Borrowed pointers: both objects belong to the app inside shipped and are gone after
        // TearDown.
        menu = shipped->menu;
        world = shipped->world;
    }
    void TearDown() override { shipped.reset(); }
    void Step(int frames = 1) { shipped->Step(frames); }
    // Gives none when the map's scene does not load, so the tests assert on the result before they
    // use the world.
    engine::Scene* Start(const std::shared_ptr<BigMapInfo>& map) { return shipped->Start(map); }
    void Leave(engine::Scene* scene) { shipped->Leave(scene); }

    std::unique_ptr<ShippedWorld> shipped;
    GameMenu* menu = nullptr;
    GameWorld* world = nullptr;
};

// The same world goes through all the maps without being made anew, so the checks after Leave also
// guard the start of the next map.
TEST_F(ShippedBattleTest, EveryShippedMapSetsUpABattleAndLeavesNothingBehindWhenLeft) {
    const auto& maps = GameDataManager::BigMapInfos();
    ASSERT_TRUE(maps && !maps->empty());
    for (size_t index = 0; index < maps->size(); ++index) {
        // The trace names the scene in the output of a failed check, since the same lines run for
        // each map.
        const std::shared_ptr<BigMapInfo> map = (*maps)[index];
        SCOPED_TRACE(map->SceneName);
        // The index must match the map before the start, because the battle code also reads the
        // selection from the profile.
        UserData::SelectedBigMapIndex = static_cast<int>(index);
        // A capture for each map, so an error is reported under the map that caused it.
        engine::LogCapture log;
        engine::Scene* scene = Start(map);
        ASSERT_NE(scene, nullptr);
        EXPECT_FALSE(log.Contains("", engine::LogLevel::Error)) << "no error while setting up";

        // The set-up: a chain of one zone per wave, the first zone's points, the player in it, a spawner.
        int zones = 0;
        // zoneTemplateInfos is a list of areas that each hold zones; only the sum over the areas
        // is compared with the map's count.
        for (const ZoneList& area : world->zoneTemplateInfos) zones += static_cast<int>(area.size());
        EXPECT_EQ(zones, map->SubLayerCount);
        EXPECT_TRUE(world->playStarted);
        EXPECT_FALSE(world->Anchors.empty());
        EXPECT_FALSE(world->PlayerCovers.empty());
        Actor* player = world->CurrentPlayer.Get();
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->GetNode()->Tag(), "Player");
        ASSERT_NE(world->enemySpawner.Get(), nullptr);
        EXPECT_EQ(world->enemySpawner->EnemySpawnInfos.size() > 0, true);
        ASSERT_NE(world->CurrentCamera.Get(), nullptr);
        // The camera follows the player's motor and not its node.
        EXPECT_EQ(world->CurrentCamera->Target.Get(), player->Motor());
        EXPECT_NE(world->CrossHairRoot.Get(), nullptr);
        EXPECT_NE(world->Boundary.Get(), nullptr);
        EXPECT_NE(world->MainCamera(), nullptr);
        Step(30);
        EXPECT_EQ(world->CurrentPlayer.Get(), player) << "the player stands a second of battle";

        // Each call adds one portion of super-fire energy and one revival. The exact totals also
        // require both counters to start at 0 on each map, although the world is kept.
        world->ContinueGame();
        world->ContinueGame();
        EXPECT_EQ(world->SuperFireEnergy, 2 * StaticDatas::ShowSuperFireMinEnergy);
        EXPECT_EQ(world->ReliveTimes, 2);

        // A level-up wait under way when the battle is left never fires.
        int levelUps = 0;
        // The listener holds levelUps by reference, so both are local to the loop's body and the
        // token, declared later, goes first.
        EventToken token;
        EventDispatcher::AddEventListener<bool>(Texts::EventOnPlayerLevelUp, token,
                                                [&levelUps](bool) { ++levelUps; });
        // The wait is half a second and the battle is left at once. The 60 frames run after Leave
        // are about two seconds, long enough for a surviving routine to fire.
        world->StartRoutine(world->TriggerPlayerLevelUpDelay(0.5f, true));
        // A handle and not a raw pointer, because the object is expected to be destroyed and the
        // handle then reads as none.
        engine::Handle<engine::Node> playerNode = player->GetNode();
        const std::string playerPool = playerNode->Name();

        Leave(scene);
        Step(60);
        EXPECT_EQ(levelUps, 0);
        EXPECT_FALSE(world->playStarted);
        EXPECT_TRUE(world->currentEnemies.empty());
        EXPECT_TRUE(world->currentFriends.empty());
        EXPECT_TRUE(world->PlayerDrones.empty());
        EXPECT_EQ(world->enemySpawner.Get(), nullptr);
        EXPECT_EQ(world->enemySpawnerGameObject.Get(), nullptr);
        EXPECT_TRUE(BattleManager::Current->FXItems.empty());
        EXPECT_TRUE(BattleManager::Current->BulletItems.empty());
        EXPECT_TRUE(BattleManager::Current->DestroyItems.empty());
        EXPECT_EQ(playerNode.Get(), nullptr) << "the pool keeps no despawned player";
        SpawnPool* pool = GamePoolManager::Instance().entityPool();
        ASSERT_NE(pool, nullptr);
        // A despawn still waiting here would run in the next battle.
        EXPECT_EQ(pool->PendingDespawnCount(), 0u);
        EXPECT_EQ(world->CurrentPlayer.Get(), nullptr)
            << "the kept player reads as none once its object is gone";
    }
}

TEST_F(ShippedBattleTest, AResumedBattleRebuildsItsSavedChainAndClampsAPositionBeyondIt) {
    const std::shared_ptr<BigMapInfo> map = (*GameDataManager::BigMapInfos())[0];
    UserData::SelectedBigMapIndex = 1;  // the tutorial map's index would keep the snapshot from saving
    engine::Scene* scene = Start(map);
    ASSERT_NE(scene, nullptr);
    // Copied, because the world's own chain does not outlast the battle unchanged, and the copy is
    // both the snapshot's content and the expected result.
    const std::vector<ZoneLinkInfo> chain = world->ZoneChain();
    // With two areas or more the last index is above 0, so clamping to the end can be told from
    // falling back to the start.
    ASSERT_GE(chain.size(), 2u);
    Leave(scene);

    auto snapshot = std::make_shared<BattleSnapshot>();
    snapshot->ZoneLinkNames = chain;
    // Both positions are meant to lie beyond the chain, so each has to be clamped and reported by
    // itself.
    snapshot->CurrentAreaIndex = 7;
    snapshot->StartZone = 5;
    UserData::battleSnapshot = snapshot;
    engine::LogCapture log;
    // The steps of Start are repeated by hand because Start always begins a new battle; the true
    // passed to Play is what makes this one resume. The snapshot must be in the profile before
    // that call.
    menu->CurrentBigMapInfo = map;
    world->NewPlay();
    scene = engine::SceneLoader::LoadScene("Scenes/" + map->SceneName, true);
    ASSERT_NE(scene, nullptr);
    engine::SceneLoader::SetActiveScene(scene);
    world->Play(map, true);
    const int areas = static_cast<int>(chain.size());
    // The zone is clamped after the area, so its limit is the zone count of the last area and not
    // that of the area first asked for.
    const int zones = static_cast<int>(chain.back().Zones.size());
    // The message gives the bad index and then the count: a chain of 3 areas would end in "7:3".
    EXPECT_TRUE(log.Contains("CurrentAreaIndex 0->? => Index was out of range,7:" + std::to_string(areas),
                             engine::LogLevel::Error));
    EXPECT_TRUE(log.Contains("StartZone 0->? => Index was out of range,5:" + std::to_string(zones),
                             engine::LogLevel::Error));
    EXPECT_EQ(world->CurrentAreaIndex, areas - 1);
    EXPECT_EQ(world->StartZone, zones - 1);
    EXPECT_EQ(snapshot->CurrentAreaIndex, areas - 1) << "the clamped position is written back";
    EXPECT_EQ(snapshot->StartZone, zones - 1);
    // The chain must be the saved one, area by area, and not a newly built one.
    for (size_t i = 0; i < chain.size(); ++i) {
        EXPECT_EQ(world->ZoneChain()[i].AFName, chain[i].AFName);
        EXPECT_EQ(world->ZoneChain()[i].Zones, chain[i].Zones);
    }
    ASSERT_NE(world->CurrentPlayer.Get(), nullptr);
    EXPECT_TRUE(world->PlayerDrones.empty()) << "a resumed battle brings its drones back from the snapshot";
    Leave(scene);
    // The snapshot is static and the teardown of ShippedWorld does not touch it, so it is dropped
    // here.
    UserData::battleSnapshot.reset();
}

}  // namespace
}  // namespace game::test
