// The AI locomotion, senses and weapons the shipped character templates carry.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/template/TemplateLibrary.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/AIAlertReceiver.h"
#include "game/ai/AIMovement.h"
#include "game/ai/AISight.h"
#include "game/ai/AIWalkDirection.h"
#include "game/ai/CloseToCover.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/combat/AIListener.h"
#include "game/combat/BaseGun.h"
#include "game/combat/BaseMelee.h"
#include "game/combat/CharacterInventory.h"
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

// Every AI kind sees and hears: an AISight, and an alert receiver its AIListener hands the noises to.
// The mech, the enemy drones and the zombie bomber hold their record's gun (the mech's and the drones'
// on the turning fire base), equipped, as their only weapon.
TEST(AIContentTest, EveryAIKindSeesAndHearsAndTheFireBaseKindsAndTheBomberHoldTheirRecordsGun) {
    ScratchApp app;
    GameplayComponentTypes::Register();
    CharacterMotor::RegisterComponentType();
    engine::NavMesh::RegisterComponentTypes();
    GameDataManager::Clear();
    GameDataManager::LoadStaticDatas();
    ASSERT_TRUE(GameDataManager::ActorInfos);
    int kinds = 0;
    for (const auto& [id, info] : *GameDataManager::ActorInfos) {
        SCOPED_TRACE(info->Prefab);
        auto prefab = engine::TemplateLibrary::Load(std::string(Texts::AvatarPath) + info->Prefab);
        ASSERT_NE(prefab, nullptr);
        const engine::Node& root = prefab->Prototype();
        const bool ai =
            info->AIConfig && (!info->AIConfig->BTNames.empty() || !info->AIConfig->FSMNames.empty());
        if (!ai) {
            EXPECT_EQ(root.GetComponent<AIAlertReceiver>(), nullptr);
            continue;
        }
        ++kinds;
        const auto* sight = root.GetComponent<AISight>();
        ASSERT_NE(sight, nullptr);
        EXPECT_GT(sight->Distance, 0.0f);
        const auto* receiver = root.GetComponent<AIAlertReceiver>();
        const auto* listener = root.GetComponent<AIListener>();
        ASSERT_NE(receiver, nullptr);
        ASSERT_NE(listener, nullptr);
        EXPECT_GT(listener->Hearing, 0.0f);
        // The listener finds its alert listeners when it wakes: the receiver comes first.
        int receiverAt = -1, listenerAt = -1;
        for (int i = 0; i < root.ComponentCount(); ++i) {
            if (root.ComponentAtIndex(i) == receiver) receiverAt = i;
            if (root.ComponentAtIndex(i) == listener) listenerAt = i;
        }
        EXPECT_LT(receiverAt, listenerAt);
    }
    EXPECT_GE(kinds, 17);

    struct Holder {
        int actor;
        int weapon;
        const char* node;
    };
    for (const Holder& h : {Holder{401, 2401, "Fire_Base"}, Holder{231, 2031, "Fire_Base"},
                            Holder{232, 2032, "Fire_Base"}, Holder{212, 2012, "Weapon_R"}}) {
        SCOPED_TRACE(h.actor);
        auto found = GameDataManager::ActorInfos->find(h.actor);
        ASSERT_NE(found, GameDataManager::ActorInfos->end());
        const ActorInfo& info = *found->second;
        EXPECT_EQ(info.WeaponId, h.weapon);
        auto prefab = engine::TemplateLibrary::Load(std::string(Texts::AvatarPath) + info.Prefab);
        ASSERT_NE(prefab, nullptr);
        const engine::Node& root = prefab->Prototype();
        const auto* motor = root.GetComponent<CharacterMotor>();
        ASSERT_NE(motor, nullptr);
        EXPECT_TRUE(motor->IsEquipped);
        const BaseGun* gun = motor->Weapon.Gun();
        ASSERT_NE(gun, nullptr);
        EXPECT_EQ(gun->WeaponId, h.weapon);
        ASSERT_NE(gun->GetNode()->Parent(), nullptr);
        EXPECT_EQ(gun->GetNode()->Parent()->Name(), h.node);
        // No claw beside it: the gun is the only weapon.
        EXPECT_EQ(root.GetComponentInChildren<BaseMelee>(true), nullptr);
        const auto* inventory = root.GetComponent<CharacterInventory>();
        ASSERT_NE(inventory, nullptr);
        ASSERT_EQ(inventory->Weapons.size(), 1u);
        EXPECT_EQ(inventory->Weapons[0].RightItem.Get(), gun->GetNode());
    }
    GameDataManager::Clear();
}

}  // namespace
}  // namespace game::test
