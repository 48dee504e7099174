#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/resource/Resources.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/template/SceneLoader.h"
#include "engine/template/TemplateLibrary.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/ThirdPersonInput.h"
#include "game/ai/AIMovement.h"
#include "game/boot/BattleDriver.h"
#include "game/boot/GameLauncher.h"
#include "game/boot/GameLoader.h"
#include "game/combat/Grenade.h"
#include "game/combat/PropForceFieldEmitter.h"
#include "game/core/GamePoolManager.h"
#include "game/core/SpawnPool.h"
#include "game/data/BigMapInfo.h"
#include "game/data/GameDataManager.h"
#include "game/menu/GameMenu.h"
#include "game/world/BattleManager.h"
#include "game/world/EnemySpawner.h"
#include "game/world/GameWorld.h"
#include "tests/game/ScratchApp.h"

namespace game::test {
namespace {

using Autoplay = BattleDriver::Autoplay;
using Outcome = BattleDriver::Outcome;

/// The game booted from its boot scene on the shipped assets, with a battle driver beside it: what
/// `redoubt --battle` runs, in the test's process.
class BattleDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameLauncher::ResetForTests();
        scratch = std::make_unique<ScratchApp>();
        engine::Resources::SetRoot(std::filesystem::path(REDOUBT_SOURCE_DIR) / "assets");
        GameLoader::RegisterComponents();
        engine::SceneLoader::LoadSceneAsync("Scenes/Boot", false);
        for (int frame = 0; frame < 600 && !GameLauncher::IsStarted; ++frame) Step();
        ASSERT_TRUE(GameLauncher::IsStarted);
        driver = engine::Node::Create("BattleDriver")->AddComponent<BattleDriver>();
        Step();
    }
    void TearDown() override {
        scratch.reset();
        engine::TemplateLibrary::Clear();
        GameLauncher::ResetForTests();
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) scratch->app->Step();
    }
    int NodeCount() { return scratch->app->Loop().Scenes().NodeCount(); }

    /// Plays the battle to its decision (at most an hour of game time), then leaves it.
    Outcome Play(int mapId, Autoplay mode) {
        driver->Mode = mode;
        std::string error;
        EXPECT_TRUE(driver->StartBattle(mapId, error)) << error;
        for (int frame = 0; frame < 216000 && driver->Result() == Outcome::Undecided; ++frame) Step();
        const Outcome outcome = driver->Result();
        driver->LeaveBattle();
        Step();
        Step();
        return outcome;
    }

    /// Nothing of the battle is left: registries, routines, hub items, pooled objects, nodes.
    void ExpectNothingLeft(int nodesBefore) {
        GameWorld* world = GameWorld::Instance;
        ASSERT_NE(world, nullptr);
        EXPECT_FALSE(world->playStarted);
        EXPECT_FALSE(GameWorld::IsRunning());
        EXPECT_TRUE(world->currentEnemies.empty());
        EXPECT_TRUE(world->currentFriends.empty());
        EXPECT_TRUE(world->PlayerDrones.empty());
        EXPECT_TRUE(world->WaitToSummoned.empty());
        EXPECT_EQ(world->enemySpawner.Get(), nullptr);
        EXPECT_EQ(world->CurrentPlayer.Get(), nullptr) << "the pool keeps no despawned player";
        EXPECT_TRUE(BattleManager::Current->FXItems.empty());
        EXPECT_TRUE(BattleManager::Current->BulletItems.empty());
        EXPECT_TRUE(BattleManager::Current->DestroyItems.empty());
        SpawnPool* pool = GamePoolManager::Instance().entityPool();
        ASSERT_NE(pool, nullptr);
        EXPECT_EQ(pool->PendingDespawnCount(), 0u);
        EXPECT_EQ(NodeCount(), nodesBefore);
    }

    std::unique_ptr<ScratchApp> scratch;
    BattleDriver* driver = nullptr;
};

/// Every shipped map, each way the player can play it.
class ShippedMapBattle : public BattleDriverTest,
                         public ::testing::WithParamInterface<std::tuple<int, Autoplay>> {};

TEST_P(ShippedMapBattle, IsDecidedAsPlayedAndLeavesNothingBehind) {
    const auto [mapId, mode] = GetParam();
    const int nodesBefore = NodeCount();
    const Outcome outcome = Play(mapId, mode);
    // The tutorial map's player cannot die: every way of playing it wins.
    const bool wins = mode != Autoplay::Lose || mapId == 1000;
    EXPECT_EQ(outcome, wins ? Outcome::Won : Outcome::Lost) << driver->Summary(0, 0.0);
    if (wins) {
        EXPECT_EQ(driver->WinCount, 1);
        EXPECT_EQ(driver->WavesCleared, driver->WavesTotal);
        EXPECT_GT(driver->Kills, 0);
        // Every level reached while the battle was played was offered and rewarded; one reached with the
        // last wave's clear is announced after the win, when no panel opens.
        const GameWorld* world = GameWorld::Instance;
        EXPECT_GT(driver->LevelUps, 0);
        EXPECT_EQ(world->RewardedExpLevel, driver->LevelUps);
        EXPECT_GE(world->RewardedExpLevel, world->ExpLevel - 1);
        // The player fought: it aimed, fired and its shots killed; the enemies fired back, and the line
        // ends with their shots.
        EXPECT_GT(driver->PlayerAimFrames, 0);
        EXPECT_GT(driver->PlayerShots, 0);
        EXPECT_GT(driver->EnemyShotsFired, 0);
        EXPECT_LE(driver->EnemyShotsHit, driver->EnemyShotsFired);
        const std::string line = driver->Summary(10, 1.5);
        const std::string tail = " wall 1.50 s shots " + std::to_string(driver->EnemyShotsHit) + "/" +
                                 std::to_string(driver->EnemyShotsFired);
        EXPECT_EQ(line.substr(line.size() - std::min(line.size(), tail.size())), tail) << line;
    } else {
        EXPECT_EQ(driver->WinCount, 0);
        EXPECT_EQ(driver->LostCount, 1);
        EXPECT_EQ(driver->LosePanelCount, 1);
        EXPECT_EQ(driver->WavesCleared, 0);
    }
    if (mode == Autoplay::Relive && mapId != 1000) {
        EXPECT_EQ(driver->Relives, 1);
        EXPECT_EQ(driver->LostCount, 1);
    }
    // Enemies moved through their movement by their graphs' orders within the second they lived, and every
    // cover switch of the player ran through its movement.
    EXPECT_GT(driver->EnemiesMoved, 0);
    EXPECT_GT(driver->PlayerCoverSwitches, 0);
    EXPECT_EQ(driver->PlayerCoverRuns, driver->PlayerCoverSwitches);
    ExpectNothingLeft(nodesBefore);
}

std::string BattleName(const ::testing::TestParamInfo<std::tuple<int, Autoplay>>& info) {
    const auto [mapId, mode] = info.param;
    const char* how = mode == Autoplay::Win ? "Win" : mode == Autoplay::Lose ? "Lose" : "Relive";
    return "Map" + std::to_string(mapId) + how;
}

INSTANTIATE_TEST_SUITE_P(EveryMap, ShippedMapBattle,
                         ::testing::Combine(::testing::Values(1000, 1001, 1002, 1003, 1004, 1005),
                                            ::testing::Values(Autoplay::Win, Autoplay::Lose,
                                                              Autoplay::Relive)),
                         BattleName);

TEST_F(BattleDriverTest, ASecondBattleRunsInTheSameProcess) {
    const int nodesBefore = NodeCount();
    EXPECT_EQ(Play(1001, Autoplay::Lose), Outcome::Lost);
    ExpectNothingLeft(nodesBefore);
    EXPECT_EQ(Play(1001, Autoplay::Win), Outcome::Won);
    EXPECT_EQ(driver->WinCount, 1);
    ExpectNothingLeft(nodesBefore);
}

TEST_F(BattleDriverTest, EnemiesAndThePlayersCoverSwitchRunAlongTheirPaths) {
    std::string error;
    ASSERT_TRUE(driver->StartBattle(1001, error)) << error;
    GameWorld* world = GameWorld::Instance;
    Actor* player = world->CurrentPlayer.Get();
    ASSERT_NE(player, nullptr);
    CharacterMotor* playerMotor = player->Motor();
    ThirdPersonInput* input = player->Input.Get();
    ASSERT_NE(input, nullptr);

    // The battle starts with the player's switch to the zone's first cover, which its movement runs: the
    // motor steers along the path's corners until the player is in the cover, without a teleport.
    const glm::vec3 start = player->GetNode()->Position();
    EXPECT_TRUE(input->IsCoverSwitching);
    bool steered = false;
    for (int frame = 0; frame < 600 && input->IsCoverSwitching; ++frame) {
        Step();
        steered |= playerMotor->NavPoints.size() >= 2;
    }
    EXPECT_FALSE(input->IsCoverSwitching);
    EXPECT_TRUE(steered);
    EXPECT_TRUE(playerMotor->IsInCover());
    EXPECT_GT(glm::distance(start, player->GetNode()->Position()), 0.5f);
    EXPECT_EQ(driver->Teleports, 0);
    EXPECT_EQ(driver->PlayerCoverRuns, 1);

    // The first enemy its graph sets moving covers ground (the driver holds its killing hits back
    // meanwhile).
    driver->EnemyLife = 0.0f;
    Actor* enemy = nullptr;
    for (int frame = 0; frame < 1800 && !enemy; ++frame) {
        Step();
        for (const auto& [id, handle] : world->currentEnemies)
            if (Actor* candidate = handle.Get(); candidate && candidate->IsAlive())
                if (const AIMovement* movement = AIMovement::GetMovement(candidate);
                    movement && movement->IsMoving() &&
                    glm::distance(candidate->GetNode()->Position(), movement->Destination()) > 1.0f)
                    enemy = candidate;
    }
    ASSERT_NE(enemy, nullptr);
    const glm::vec3 from = enemy->GetNode()->Position();
    Step(30);
    ASSERT_TRUE(enemy->IsAlive());
    EXPECT_GT(driver->EnemiesMoved, 0);
    EXPECT_GT(glm::distance(enemy->GetNode()->Position(), from), 0.3f);
    driver->LeaveBattle();
    Step();
}

TEST_F(BattleDriverTest, AShieldedBossFallsOnceItsForceFieldIsShotDown) {
    std::string error;
    ASSERT_TRUE(driver->StartBattle(1001, error)) << error;
    GameWorld* world = GameWorld::Instance;
    EnemySpawner* spawner = world->enemySpawner.Get();
    ASSERT_NE(spawner, nullptr);
    const glm::vec3 at = world->CurrentPlayer->GetNode()->Position() + glm::vec3(0.0f, 0.0f, 8.0f);
    Actor* boss =
        spawner->AddEnemyToWorld(403, nullptr, 0, false, SpawnOrigin::Undefined, at,
                                 glm::quat(1.0f, 0.0f, 0.0f, 0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    ASSERT_NE(boss, nullptr);
    const int id = boss->UniqueId;
    auto* field = boss->GetNode()->GetComponentInChildren<PropForceFieldEmitter>();
    ASSERT_NE(field, nullptr);
    // The driver's timed hit, not the player's fire: the hit goes to the emitter first.
    driver->PlayerFights = false;
    driver->EnemyLife = 1.0f;
    // The driver looks away until the field is up.
    driver->SetEnabled(false);
    for (int frame = 0; frame < 600 && !boss->Motor()->IsInvincible; ++frame) Step();
    ASSERT_TRUE(boss->Motor()->IsInvincible) << "the commander stands behind its field";
    driver->SetEnabled(true);
    for (int frame = 0; frame < 900 && world->currentEnemies.contains(id); ++frame) Step();
    EXPECT_FALSE(world->currentEnemies.contains(id));
    EXPECT_FALSE(field->IsAlive());
    driver->LeaveBattle();
    Step();
}

// A grenade still in the air when the battle is left goes with the battle (it would otherwise outlive it
// beside the pooled characters and blow up in the menu).
TEST_F(BattleDriverTest, LeavingABattleTakesItsGrenadesInFlight) {
    const int nodesBefore = NodeCount();
    std::string error;
    ASSERT_TRUE(driver->StartBattle(1001, error)) << error;
    Step(30);
    GameWorld* world = GameWorld::Instance;
    Actor* player = world->CurrentPlayer.Get();
    ASSERT_NE(player, nullptr);
    engine::Node* node = engine::TemplateLibrary::Instantiate("Weapons/Weapon_1091");
    ASSERT_NE(node, nullptr);
    auto* grenade = node->GetComponent<Grenade>();
    ASSERT_NE(grenade, nullptr);
    grenade->Timer = 100.0f;
    const engine::Handle<engine::Node> flying = node;
    Step();
    grenade->Activate(0.0f, player);
    grenade->Fly(player->GetNode()->Position() + glm::vec3(0.0f, 30.0f, 0.0f), glm::vec3(0.0f), 0.0f);
    ASSERT_EQ(world->FlyingGrenade.size(), 1u);
    driver->LeaveBattle();
    Step(2);
    EXPECT_FALSE(flying);
    EXPECT_TRUE(world->FlyingGrenade.empty());
    ExpectNothingLeft(nodesBefore);
}

TEST_F(BattleDriverTest, AnUnknownMapStartsNoBattle) {
    const int nodesBefore = NodeCount();
    std::string error;
    EXPECT_FALSE(driver->StartBattle(4242, error));
    EXPECT_EQ(error, "map 4242 is not in the map table");
    EXPECT_FALSE(driver->InBattle());
    EXPECT_EQ(NodeCount(), nodesBefore);
}

TEST(BattleDriverAutoplay, ReadsTheThreeModesOnly) {
    EXPECT_EQ(BattleDriver::ParseAutoplay("win"), Autoplay::Win);
    EXPECT_EQ(BattleDriver::ParseAutoplay("lose"), Autoplay::Lose);
    EXPECT_EQ(BattleDriver::ParseAutoplay("relive"), Autoplay::Relive);
    EXPECT_FALSE(BattleDriver::ParseAutoplay("Win"));
    EXPECT_FALSE(BattleDriver::ParseAutoplay(""));
}

}  // namespace
}  // namespace game::test
