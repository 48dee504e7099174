// The AI locomotion the shipped character templates carry.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/template/TemplateLibrary.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/AIMovement.h"
#include "game/ai/AIWalkDirection.h"
#include "game/ai/CloseToCover.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/core/Texts.h"
#include "game/data/ActorInfo.h"
#include "game/data/GameDataManager.h"
#include "tests/game/ScratchApp.h"

namespace game::test {
namespace {

TEST(AIContentTest, EveryAICharacterWalksByItsMovementSoldiersSeekCoverAndThePlayerStandsInTheCrowd) {
    ScratchApp app;
    GameplayComponentTypes::Register();
    CharacterMotor::RegisterComponentType();
    engine::NavMesh::RegisterComponentTypes();
    GameDataManager::Clear();
    GameDataManager::LoadStaticDatas();
    ASSERT_TRUE(GameDataManager::ActorInfos);
    int players = 0;
    int others = 0;
    int coverTakers = 0;
    for (const auto& [id, info] : *GameDataManager::ActorInfos) {
        SCOPED_TRACE(info->Prefab);
        engine::LogCapture capture;
        auto prefab = engine::TemplateLibrary::Load(std::string(Texts::AvatarPath) + info->Prefab);
        ASSERT_NE(prefab, nullptr);
        EXPECT_EQ(capture.Count(engine::LogLevel::Warning) + capture.Count(engine::LogLevel::Error), 0u);
        const engine::Node& root = prefab->Prototype();
        EXPECT_NE(root.GetComponent<AIMovement>(), nullptr);
        const auto* walk = root.GetComponent<AIWalkDirection>();
        const auto* obstacle = root.GetComponent<engine::NavMeshObstacle>();
        if (info->Prefab.rfind("Player", 0) == 0) {
            ++players;
            // The player turns by its own controls.
            EXPECT_EQ(walk, nullptr);
            EXPECT_EQ(root.GetComponent<CloseToCover>(), nullptr);
            ASSERT_NE(obstacle, nullptr);
            const auto* capsule = root.GetComponent<engine::CapsuleCollider>();
            ASSERT_NE(capsule, nullptr);
            EXPECT_EQ(obstacle->GetShape(), engine::NavMeshObstacle::Shape::Capsule);
            EXPECT_FALSE(obstacle->Carving());
            EXPECT_FLOAT_EQ(obstacle->Radius(), capsule->Radius());
            EXPECT_FLOAT_EQ(obstacle->Height(), capsule->Height());
            EXPECT_FLOAT_EQ(obstacle->Center().y, capsule->Height() / 2.0f);
        } else {
            ++others;
            ASSERT_NE(walk, nullptr);
            EXPECT_FLOAT_EQ(walk->Speed, 6.0f);
            EXPECT_EQ(obstacle, nullptr);
            // Soldiers seek cover; zombies, drones and the helicopter fight in the open.
            const bool fightsFromCover = info->Prefab.rfind("Enemy_Soldier_", 0) == 0;
            const bool fightsInOpen = info->Prefab.rfind("Enemy_Zombie", 0) == 0 ||
                                      info->Prefab.rfind("Enemy_Drone", 0) == 0 ||
                                      info->Prefab.rfind("Enemy_Helicopter", 0) == 0;
            const bool seeksCover = root.GetComponent<CloseToCover>() != nullptr;
            if (fightsFromCover) {
                EXPECT_TRUE(seeksCover);
            }
            if (fightsInOpen) {
                EXPECT_FALSE(seeksCover);
            }
            coverTakers += seeksCover ? 1 : 0;
        }
    }
    EXPECT_EQ(players, 1);
    EXPECT_GT(others, 0);
    EXPECT_GT(coverTakers, 0);
    GameDataManager::Clear();
}

}  // namespace
}  // namespace game::test
