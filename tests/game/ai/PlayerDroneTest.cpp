// The player's drone of the actor table on its shipped graph, in a short scene on the movement fixture's
// flat ground with a navmesh.

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/ai/GraphLibrary.h"
#include "engine/core/Log.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterHealth.h"
#include "game/actors/CharacterMotor.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/core/GamePoolManager.h"
#include "game/core/Layers.h"
#include "game/data/ActorInfo.h"
#include "game/data/GameDataManager.h"
#include "game/world/GameWorld.h"
#include "tests/game/ai/AIMovementFixture.h"

namespace game::test {
namespace {

class PlayerDroneTest : public AIMovementFixture {
protected:
    void SetUp() override {
        AIMovementFixture::SetUp();
        GameplayComponentTypes::Register();
        GameDataManager::Clear();
        GameDataManager::LoadStaticDatas();
        ASSERT_TRUE(GameDataManager::ActorInfos);
        Navmesh();
    }
    void TearDown() override {
        engine::GraphLibrary::Clear();
        AIMovementFixture::TearDown();
    }

    /// The character of the record at the position, set up as the spawners do.
    CharacterMotor* Character(int id, glm::vec3 at, int group, const AIConfig* config = nullptr) {
        const auto found = GameDataManager::ActorInfos->find(id);
        if (found == GameDataManager::ActorInfos->end()) return nullptr;
        engine::Node* node = GamePoolManager::Instance().Spawn("Avatars/" + found->second->Prefab, at,
                                                               glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        if (!node) return nullptr;
        Actor* actor = node->GetComponent<Actor>();
        actor->GroupId = group;
        actor->Init(found->second, config);
        return node->GetComponent<CharacterMotor>();
    }
    static float Flat(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec3(a.x - b.x, 0.0f, a.z - b.z)); }
};

// A rifleman without a graph stands in for the player; a rifleman without a graph is the enemy, 12 ahead.
// The drone fires at the enemy while it follows the player, who moves off twice.
TEST_F(PlayerDroneTest, FollowsThePlayerAndFiresAtAnEnemy) {
    const AIConfig noAI;
    CharacterMotor* player = Character(201, glm::vec3(0.0f), Layers::GroupFriendId, &noAI);
    ASSERT_NE(player, nullptr);
    player->Actor()->Side = 1;
    world->CurrentPlayer = player->Actor();
    CharacterMotor* enemy = Character(201, glm::vec3(0.0f, 0.0f, 12.0f), Layers::GroupEnemyId, &noAI);
    ASSERT_NE(enemy, nullptr);
    CharacterHealth* health = enemy->Actor()->CharacterHealth();
    ASSERT_NE(health, nullptr);
    health->MaxHealth = health->Health = 1e5f;
    const float full = health->Health;

    engine::LogCapture capture;
    CharacterMotor* drone = Character(501, glm::vec3(1.5f, 0.0f, -1.0f), Layers::GroupFriendId);
    ASSERT_NE(drone, nullptr);
    drone->Actor()->Side = 1;
    ASSERT_FALSE(drone->BTOs.empty());
    ASSERT_TRUE(drone->Actor()->IsArmed()) << "the drone holds its record's gun";

    Step(180);
    EXPECT_GT(drone->FiredCount, 0) << "it fires at the enemy";
    EXPECT_LT(health->Health, full) << "and hits it";

    for (const glm::vec3 to : {glm::vec3(5.0f, 0.0f, 0.0f), glm::vec3(9.0f, 0.0f, 3.0f)}) {
        player->GetNode()->SetPosition(to);
        Step(180);
        EXPECT_LT(Flat(drone->GetNode()->Position(), to), 3.0f) << "it keeps near the player";
    }
    const int fired = drone->FiredCount;
    Step(180);
    EXPECT_GT(drone->FiredCount, fired) << "and fights on from there";
    EXPECT_EQ(capture.Count(engine::LogLevel::Error) + capture.Count(engine::LogLevel::Warning), 0u);
}

}  // namespace
}  // namespace game::test
