// The super fire: the bombardment's cut-scene and its blast points, the summon, and what stops them.

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/OcclusionCulling.h"
#include "game/combat/SuperFireHandler.h"
#include "game/data/SuperFireInfo.h"
#include "tests/game/combat/ThrowFixture.h"

namespace game::test {
namespace {

// Drives a super fire handler frame by frame against hand-built enemies and checks what the player
// sees, where the blasts land and what is left registered afterwards. Setup supplies an inactive
// scene object with its own camera, a HUD node, a five-blast record and its weapon. The scene
// object is not handed to the world there, so a test that wants a cut-scene must assign it before
// starting the super fire. Enemies count as bombardment targets through the world's current
// enemies, which each test fills itself.
class SuperFireTest : public ThrowFixture {
protected:
    void SetUp() override {
        ThrowFixture::SetUp();
        handler = engine::Node::Create("SuperFire")->AddComponent<SuperFireHandler>();
        world->SuperFireHandler = handler;
        scene = engine::Node::Create("Airstrike");
        engine::Node::Create("Camera", scene)->AddComponent<engine::Camera>();
        // Starts hidden, so a test that later finds it active knows the handler switched it on.
        scene->SetActive(false);
        hud = engine::Node::Create("HUD");
        info = std::make_shared<SuperFireInfo>();
        info->WeaponId = 3001;
        info->AttackCount = 5;
        info->Type = SuperFireType::Bomb;
        world->SuperFireInfo = info;
        // The record is looked up by the id in the super fire info, so erasing 3001 from the
        // weapon table is enough to leave the bombardment without a weapon.
        auto record = Weapon(3001);
        record->ExplodeRadius = 3.0f;
        record->Attack = 100;
        player = Thrower();
        Step();
    }

    void TearDown() override {
        // The camera registry is static and would otherwise carry registrations into the next
        // test.
        engine::OcclusionCulling::Clear();
        ThrowFixture::TearDown();
    }

    SuperFireHandler* handler = nullptr;
    engine::Node* scene = nullptr;
    engine::Node* hud = nullptr;
    // Shared with the world, so a test changes the running super fire's type or blast count by
    // editing it here.
    std::shared_ptr<SuperFireInfo> info;
    Actor* player = nullptr;
};

TEST_F(SuperFireTest, WithoutASceneObjectNothingHappensEvenForASummon) {
    for (SuperFireType type : {SuperFireType::Bomb, SuperFireType::Summon}) {
        info->Type = type;
        Actor* enemy = Target(2, glm::vec3(0.0f, 0.0f, 20.0f));
        world->currentEnemies[enemy->UniqueId] = enemy;
        handler->StartSuperFire(hud);
        // 400 frames at 60 a second is over 6 s, well past the 3.5 s cut-scene, so a late start
        // would show too.
        Step(400);
        EXPECT_TRUE(hud->ActiveSelf());
        EXPECT_TRUE(HitsOf(enemy).empty());
        EXPECT_EQ(world->currentFriends.size(), 0u);
    }
}

TEST_F(SuperFireTest, ABombardmentShowsItsCutSceneThenBlastsNearTheEnemiesInTurn) {
    world->SceneSuperFire = scene;
    // The two stand 20 apart and the blast radius is 3, so a blast beside one cannot reach the
    // other. The large health lets both outlast every blast.
    Actor* first = Target(2, glm::vec3(-10.0f, 0.0f, 30.0f), 100000);
    Actor* second = Target(2, glm::vec3(10.0f, 0.0f, 30.0f), 100000);
    world->currentEnemies[first->UniqueId] = first;
    world->currentEnemies[second->UniqueId] = second;
    handler->StartSuperFire(hud);
    Step(2);
    EXPECT_FALSE(hud->ActiveSelf());
    EXPECT_TRUE(scene->ActiveSelf());
    ASSERT_TRUE(world->SuperFireCamera);
    EXPECT_TRUE(engine::OcclusionCulling::IsRegistered(world->SuperFireCamera.Get()));
    // 2 + 200 = 202 frames, just short of the 210 that 3.5 s takes; the 20 frames after it cross
    // that mark.
    Step(200);  // 3.5 s of cut-scene
    EXPECT_FALSE(hud->ActiveSelf());
    Step(20);
    EXPECT_TRUE(hud->ActiveSelf());
    EXPECT_FALSE(scene->ActiveSelf());
    EXPECT_FALSE(world->SuperFireCamera);
    const std::vector<glm::vec3> points = handler->LastPoints();
    ASSERT_EQ(points.size(), 5u);
    for (size_t i = 0; i < points.size(); ++i) {
        const glm::vec3 near = (i % 2 == 0 ? first : second)->GetNode()->Position();
        EXPECT_FLOAT_EQ(std::abs(points[i].x - near.x), 1.0f) << i;
        EXPECT_FLOAT_EQ(std::abs(points[i].z - near.z), 1.0f) << i;
    }
    Step(120);
    // Five points taken in turn: indices 0, 2 and 4 fall by the first enemy, 1 and 3 by the
    // second.
    EXPECT_EQ(HitsOf(first).size(), 3u);
    EXPECT_EQ(HitsOf(second).size(), 2u);
    EXPECT_FLOAT_EQ(HitsOf(first)[0].Damage, SuperFireHandler::BombDamage(100, 1, 0));
    EXPECT_EQ(HitsOf(first)[0].Attacker.Get(), player->GetNode());
}

TEST_F(SuperFireTest, AMissingWeaponEndsTheBombardmentAfterTheCutScene) {
    world->SceneSuperFire = scene;
    GameDataManager::WeaponInfoDic.erase(3001);
    Actor* enemy = Target(2, glm::vec3(0.0f, 0.0f, 30.0f));
    world->currentEnemies[enemy->UniqueId] = enemy;
    handler->StartSuperFire(hud);
    Step(400);
    EXPECT_TRUE(hud->ActiveSelf());
    EXPECT_TRUE(HitsOf(enemy).empty());
    EXPECT_EQ(engine::OcclusionCulling::CameraCount(), 0);
}

TEST_F(SuperFireTest, LeavingTheBattleStopsTheBlastsAndUnregistersTheCamera) {
    world->SceneSuperFire = scene;
    scene->SetActive(true);  // its camera is registered for the whole super fire
    info->AttackCount = 10;
    Actor* enemy = Target(2, glm::vec3(0.0f, 0.0f, 30.0f), 100000);
    world->currentEnemies[enemy->UniqueId] = enemy;
    handler->StartSuperFire(hud);
    // Checked before any frame runs: the handler takes hold of the camera within the start call
    // itself.
    ASSERT_TRUE(handler->cacheCamera);
    Step(222);  // the cut-scene and the first blast or so
    const size_t blasts = HitsOf(enemy).size();
    // Blasts must still be outstanding here, or the unchanged count at the end would prove
    // nothing.
    EXPECT_LT(blasts, 10u);
    EventDispatcher::TriggerEvent(Texts::EventOnExitBattle);
    EXPECT_FALSE(handler->cacheCamera);
    EXPECT_EQ(engine::OcclusionCulling::CameraCount(), 0);
    Step(200);
    EXPECT_EQ(HitsOf(enemy).size(), blasts);
}

TEST_F(SuperFireTest, EachShippedSceneObjectRunsItsCutSceneThroughItsCamera) {
    for (const char* path : {"SuperFire/Airstrike", "SuperFire/Artillery"}) {
        engine::LogCapture log;
        engine::Node* shipped = engine::TemplateLibrary::Instantiate(path);
        ASSERT_NE(shipped, nullptr) << path;
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u) << path;
        EXPECT_FALSE(shipped->ActiveSelf());
        world->SceneSuperFire = shipped;
        Actor* enemy = Target(2, glm::vec3(0.0f, 0.0f, 30.0f), 100000);
        world->currentEnemies[enemy->UniqueId] = enemy;
        handler->StartSuperFire(hud);
        Step(2);
        ASSERT_TRUE(world->SuperFireCamera) << path;
        EXPECT_TRUE(world->SuperFireCamera->GetNode()->IsChildOf(*shipped));
        Step(400);
        EXPECT_FALSE(shipped->ActiveSelf());
        EXPECT_EQ(HitsOf(enemy).size(), 5u) << path;
        // Drops this round's enemy from the targets; otherwise the next bombardment would split
        // its five blasts between two.
        world->currentEnemies.clear();
    }
}

TEST(SuperFireDamageTest, AWaveDivisorOfZeroGivesAnExponentOfZero) {
    StaticDatas::EnemyAttackGrowBigMapFactor = 2.0f;
    StaticDatas::EnemyAttackGrowWaveFactor = 3.0f;
    StaticDatas::EnemyAttackGrowWaveDan = 2;
    // The map factor gives 2 squared = 4 and the wave factor 3^(4/2) = 9, so 4 * 10 * 9 * 0.5 =
    // 180. With a divisor of 0 the wave part becomes 3^0 = 1, leaving 20.
    EXPECT_FLOAT_EQ(SuperFireHandler::BombDamage(10, 3, 4), 4.0f * 10.0f * 9.0f * 0.5f);
    StaticDatas::EnemyAttackGrowWaveDan = 0;
    EXPECT_FLOAT_EQ(SuperFireHandler::BombDamage(10, 3, 4), 4.0f * 10.0f * 0.5f);
    // These settings are static and outlive the test, so they are put back for whatever runs next.
    StaticDatas::ResetToDefaults();
}

}  // namespace
}  // namespace game::test
