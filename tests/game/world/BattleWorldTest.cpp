/*
 * Checks the hub's effect spawning through the object pool and the answers GameWorld gives about a
 * running battle and its modifiers. The fixture makes a world and steps one frame so that the pool
 * exists before a test spawns from it, then registers an empty template as the effect.
 */
#include <gtest/gtest.h>

#include "tests/game/BattleState.h"
#include "engine/scene/Node.h"
#include "engine/template/TemplateLibrary.h"
#include "game/core/GamePoolManager.h"
#include "game/data/IBattleWorld.h"
#include "game/world/BattleManager.h"
#include "game/world/GameWorld.h"
#include "tests/game/ScratchApp.h"
#include "tests/game/data/FakeBattleWorld.h"

namespace game::test {
namespace {

class BattleWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        world = engine::Node::Create("World")->AddComponent<GameWorld>();
        scratch.app->Step();  // the pool is made on the world's first frame
        engine::TemplateLibrary::RegisterTemplate("Test/Spark", [](engine::Node&) {});
    }
    void TearDown() override { engine::TemplateLibrary::Clear(); }

    ScratchApp scratch;
    GameWorld* world = nullptr;
    BattleManager hub;
};

TEST_F(BattleWorldTest, ASpawnWithALifeGoesBackToItsPoolAfterIt) {
    engine::Node* timed =
        hub.GameFxSpawner("Test/Spark", glm::vec3(1.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), 0.5f);
    // No life is given here, so this one stays out until it is despawned.
    engine::Node* kept = hub.GameFxSpawner(engine::TemplateLibrary::Load("Test/Spark"), glm::vec3(2.0f),
                                           glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    ASSERT_NE(timed, nullptr);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(timed->Position(), glm::vec3(1.0f));
    EXPECT_TRUE(timed->ActiveSelf());
    // Forty frames have to cover the half second of life, which holds for frames of 1/80 second or
    // longer.
    for (int i = 0; i < 40; ++i) scratch.app->Step();
    EXPECT_FALSE(GamePoolManager::Instance().IsSpawned(timed));
    EXPECT_TRUE(GamePoolManager::Instance().IsSpawned(kept));
    // A delay of zero returns the node at once: no frame is stepped before the check.
    hub.GameFxDespawner(kept, 0.0f);
    hub.GameFxDespawner(nullptr, 0.0f);
    EXPECT_FALSE(GamePoolManager::Instance().IsSpawned(kept));
    EXPECT_EQ(hub.GameFxSpawner(std::shared_ptr<const engine::Template>(), glm::vec3(0.0f),
                                glm::quat(1.0f, 0.0f, 0.0f, 0.0f)),
              nullptr);
}

TEST_F(BattleWorldTest, RunningNeedsAWorldAndModifiersFallBackToDefaults) {
    EXPECT_FALSE(GameWorld::IsRunning());
    game::test::SetBattleRunning(true);
    EXPECT_TRUE(GameWorld::IsRunning());

    EXPECT_FALSE(GameWorld::CurrentInfluences().BuffProperty->ImmuneDead);
    FakeBattleWorld battle;
    battle.influences.BuffProperty->ImmuneDead = true;
    // Current holds a plain pointer to a local object, so it is set back to null before the test
    // ends.
    IBattleWorld::Current = &battle;
    EXPECT_TRUE(GameWorld::CurrentInfluences().BuffProperty->ImmuneDead);
    IBattleWorld::Current = nullptr;

    engine::Object::Destroy(world->GetNode());
    // IsRunning was true before this, so losing the world alone must turn it off.
    scratch.app->Step();
    EXPECT_EQ(GameWorld::Instance, nullptr);
    EXPECT_FALSE(GameWorld::IsRunning());
}

}  // namespace
}  // namespace game::test
