// The AI locomotion, senses and weapons the shipped character templates carry.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/render/Light.h"
#include "engine/scene/SceneManager.h"
#include "engine/template/SceneLoader.h"
#include "engine/template/TemplateLibrary.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/AIAlertReceiver.h"
#include "game/ai/AIFlashlight.h"
#include "game/ai/AIMovement.h"
#include "game/ai/AISight.h"
#include "game/ai/AIWalkDirection.h"
#include "game/ai/CloseToCover.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/combat/AIListener.h"
#include "game/combat/BaseGun.h"
#include "game/combat/BaseMelee.h"
#include "game/combat/CharacterInventory.h"
#include "game/combat/Flashlight.h"
#include "game/core/Layers.h"
#include "game/core/Texts.h"
#include "game/data/ActorInfo.h"
#include "game/data/GameDataManager.h"
#include "game/world/BattleManager.h"
#include "game/world/GameWorld.h"
#include "tests/game/BattleState.h"
#include "tests/game/ScratchApp.h"
#include "tests/game/data/FakeBattleWorld.h"

namespace game::test {
namespace {

// Reads each actor record's template and inspects its prototype without spawning it. The prefab
// name decides which set of rules a template is held to, and the counters make sure that the
// groups were really met.
TEST(AIContentTest, EveryAICharacterWalksByItsMovementSoldiersSeekCoverAndThePlayerStandsInTheCrowd) {
    ScratchApp app;
    GameplayComponentTypes::Register();
    CharacterMotor::RegisterComponentType();
    engine::NavMesh::RegisterComponentTypes();
    GameDataManager::Clear();
    GameDataManager::LoadStaticDatas();
    // The loop below dereferences the table, so a failed load has to end the test here.
    ASSERT_TRUE(GameDataManager::ActorInfos);
    int players = 0;
    int others = 0;
    int coverTakers = 0;
    for (const auto& [id, info] : *GameDataManager::ActorInfos) {
        SCOPED_TRACE(info->Prefab);
        // The capture has to exist before the load to count what the load logs. A new one for each
        // record keeps one template's warnings from being charged to the next.
        engine::LogCapture capture;
        auto prefab = engine::TemplateLibrary::Load(std::string(Texts::AvatarPath) + info->Prefab);
        ASSERT_NE(prefab, nullptr);
        EXPECT_EQ(capture.Count(engine::LogLevel::Warning) + capture.Count(engine::LogLevel::Error), 0u);
        const engine::Node& root = prefab->Prototype();
        EXPECT_NE(root.GetComponent<AIMovement>(), nullptr);
        // A template is expected to carry exactly one of these two: the obstacle for the player,
        // the walk direction for the others.
        const auto* walk = root.GetComponent<AIWalkDirection>();
        const auto* obstacle = root.GetComponent<engine::NavMeshObstacle>();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test: "Player_X" gives 0, while "Enemy_Player" gives npos.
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
            // With its centre at half its height the obstacle stands on the node's origin: a
            // capsule 1.8 high needs a centre at 0.9 and then reaches from 0 to 1.8.
            EXPECT_FLOAT_EQ(obstacle->Center().y, capsule->Height() / 2.0f);
        } else {
            ++others;
            ASSERT_NE(walk, nullptr);
            EXPECT_FLOAT_EQ(walk->Speed, 6.0f);
            EXPECT_EQ(obstacle, nullptr);
            // Soldiers seek cover; zombies, drones and the helicopter fight in the open.
            const bool fightsFromCover = info->Prefab.rfind("Enemy_Soldier_", 0) == 0;
            // The two groups do not cover every name. A prefab such as "Enemy_Guard" is in
            // neither, so it may seek cover or not, and is still counted in coverTakers if it
            // does.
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
    // The totals catch data that would make the checks above hold for want of cases: without a
    // single soldier record, for example, the cover rule would not be tested at all.
    EXPECT_EQ(players, 1);
    EXPECT_GT(others, 0);
    EXPECT_GT(coverTakers, 0);
    GameDataManager::Clear();
}

// Every AI kind sees and hears: an AISight, and an alert receiver its AIListener hands the noises to.
// The mech, the enemy drones and the zombie bomber hold their record's gun (the mech's and the drones'
// on the turning fire base), equipped, as their only weapon.
TEST(AIContentTest, EveryAIKindSeesAndHearsAndTheFireBaseKindsAndTheBomberHoldTheirRecordsGun) {
    // Works in two passes: the first goes over all records for the senses, the second looks up
    // four actors by id for their guns.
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
        // The record decides what counts as AI, not the prefab name: one behaviour tree or state
        // machine name is enough. A record without an AIConfig is not AI, and the null test comes
        // first so that the names are not read through it.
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
        // The position in the component list stands for the waking order. Both components were
        // found on this root, so both indices get set: a receiver at 3 and a listener at 4 pass,
        // the reverse fails.
        for (int i = 0; i < root.ComponentCount(); ++i) {
            if (root.ComponentAtIndex(i) == receiver) receiverAt = i;
            if (root.ComponentAtIndex(i) == listener) listenerAt = i;
        }
        EXPECT_LT(receiverAt, listenerAt);
    }
    // A lower bound lets new AI records be added without touching the test, while losing some can
    // still fail it.
    EXPECT_GE(kinds, 17);

    // The actor's id, the weapon id its record and its gun must both show, and the name of the
    // node the gun hangs under.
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
        // The gun is read from the prototype, before any Init, so the template itself has to come
        // with the weapon set.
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
        // The slot must point at the very node the motor's weapon uses. A second gun with the same
        // weapon id would not do.
        EXPECT_EQ(inventory->Weapons[0].RightItem.Get(), gun->GetNode());
    }
    GameDataManager::Clear();
}

// The record's gun of the mech, the enemy drones and the zombie bomber fires: taken in hand by the
// controller's weapon states and fired at a point ahead, on the motor test scene.
class RecordGunFireTest : public ::testing::TestWithParam<int> {
protected:
    // Builds a running battle around the test scene. Component types and records come first, then
    // the world and the battle manager that the static pointers hand out, then the scene and its
    // GameWorld. The step at the end lets a frame pass before a test spawns its character.
    void SetUp() override {
        GameplayComponentTypes::Register();
        CharacterMotor::RegisterComponentType();
        engine::NavMesh::RegisterComponentTypes();
        GameDataManager::Clear();
        GameDataManager::LoadStaticDatas();
        ASSERT_TRUE(GameDataManager::ActorInfos);
        IBattleWorld::Current = &battle;
        BattleManager::Current = std::make_shared<BattleManager>();
        ASSERT_NE(engine::SceneLoader::LoadScene("Scenes/ActorTest"), nullptr);
        engine::Node::Create("World")->AddComponent<GameWorld>();
        game::test::SetBattleRunning(true);
        app.app->Step();
    }
    // The app goes first, while the battle manager and the fake world are still there for whatever
    // its teardown reaches. IBattleWorld::Current points at a member of this fixture, so it has to
    // be cleared before the fixture is gone.
    void TearDown() override {
        app.app.reset();
        BattleManager::Current.reset();
        IBattleWorld::Current = nullptr;
        GameDataManager::Clear();
    }

    ScratchApp app;
    FakeBattleWorld battle;
};

TEST_P(RecordGunFireTest, TheRecordsGunIsTakenInHandAndFires) {
    auto found = GameDataManager::ActorInfos->find(GetParam());
    ASSERT_NE(found, GameDataManager::ActorInfos->end());
    const std::shared_ptr<ActorInfo>& info = found->second;
    engine::Node* at = engine::SceneManager::Current()->FindNode("Spawns/Flat");
    ASSERT_NE(at, nullptr);
    engine::Node* node = BattleManager::Current->GameFxSpawner(std::string(Texts::AvatarPath) + info->Prefab,
                                                               at->Position(), at->Rotation());
    ASSERT_NE(node, nullptr);
    auto* actor = node->GetComponent<Actor>();
    actor->GroupId = Layers::GroupEnemyId;
    // Passed to Init in place of the record's own config. It names no graphs, so the inputs of the
    // loop below are what drives the motor.
    const AIConfig noAI;
    actor->Init(info, &noAI);
    CharacterMotor* motor = node->GetComponent<CharacterMotor>();
    ASSERT_NE(motor, nullptr);
    // Remembered before the loop, to check at the end that this same gun came into the hands.
    BaseGun* gun = motor->Weapon.Gun();
    ASSERT_NE(gun, nullptr);
    // A point 15 units ahead and 1 up: from the origin, facing +z, that is (0, 1, 15).
    const glm::vec3 target = node->Position() + node->Forward() * 15.0f + glm::vec3(0.0f, 1.0f, 0.0f);
    int frames = 0;
    // Aim and fire are given again before each step, as held buttons would be, until the first
    // shot. Taking the gun in hand uses up some of the frames, so no exact number is expected; the
    // limit of 600 turns a gun that does not fire into a failure instead of an endless loop.
    while (frames < 600 && motor->FiredCount == 0) {
        motor->SetAimTarget(target);
        motor->SetBodyTarget(target);
        motor->InputAim();
        motor->InputFire();
        app.app->Step();
        ++frames;
    }
    EXPECT_EQ(motor->EquippedWeapon().Gun(), gun);
    EXPECT_GT(motor->FiredCount, 0) << "after " << frames << " frames";
}

// The same four actors as in the holder table above. The id becomes the case name, so a failing
// case ends in "/401", for example.
INSTANTIATE_TEST_SUITE_P(Holders, RecordGunFireTest, ::testing::Values(401, 231, 232, 212),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return std::to_string(param.param);
                         });

// The guard (251) carries a flashlight as its second slot beside its gun, its light off, and an
// AIFlashlight that finds it: ordered to light, it takes the flashlight in hand and shines; ordered to
// hide it, the gun comes back.
using GuardFlashlightTest = RecordGunFireTest;

// Borrows the scene set-up of the parameterised fixture but runs as a plain test, so GetParam has
// no value here and must not be called. The template is checked first, then a spawned guard is
// given the two orders.
TEST_F(GuardFlashlightTest, TheGuardCarriesAFlashlightItLightsOnOrderAndPutsAwayForItsGun) {
    auto found = GameDataManager::ActorInfos->find(251);
    ASSERT_NE(found, GameDataManager::ActorInfos->end());
    const std::shared_ptr<ActorInfo>& info = found->second;
    ASSERT_EQ(info->Prefab, "Enemy_Guard");
    {
        // These pointers lead into the prototype. The block ends their scope, so that the same
        // names can be used below for the spawned guard's own parts.
        auto prefab = engine::TemplateLibrary::Load(std::string(Texts::AvatarPath) + info->Prefab);
        ASSERT_NE(prefab, nullptr);
        const engine::Node& root = prefab->Prototype();
        const auto* flashlight = root.GetComponent<AIFlashlight>();
        ASSERT_NE(flashlight, nullptr);
        // Without the index setting the component searches the inventory for its first flashlight,
        // so the guard does not depend on a slot number in its settings.
        EXPECT_FALSE(flashlight->UseInventoryIndex);
        const auto* inventory = root.GetComponent<CharacterInventory>();
        ASSERT_NE(inventory, nullptr);
        ASSERT_EQ(inventory->Weapons.size(), 2u);
        EXPECT_NE(inventory->Weapons[0].Gun(), nullptr);
        const Flashlight* torch = inventory->Weapons[1].Flashlight();
        ASSERT_NE(torch, nullptr);
        EXPECT_EQ(inventory->Weapons[1].ToolType(), ToolType::Flashlight);
        EXPECT_EQ(inventory->Weapons[1].Gun(), nullptr);
        const auto* light = torch->GetNode()->GetComponent<engine::Light>();
        ASSERT_NE(light, nullptr);
        // The light has to start switched off, or finding it on later would not show that the
        // order did it.
        EXPECT_FALSE(light->Enabled());
        EXPECT_EQ(light->type, engine::LightType::Spot);
        ASSERT_NE(torch->GetNode()->Parent(), nullptr);
        EXPECT_EQ(torch->GetNode()->Parent()->Name(), "Weapon_R");
    }

    engine::Node* at = engine::SceneManager::Current()->FindNode("Spawns/Flat");
    ASSERT_NE(at, nullptr);
    engine::Node* node = BattleManager::Current->GameFxSpawner(std::string(Texts::AvatarPath) + info->Prefab,
                                                               at->Position(), at->Rotation());
    ASSERT_NE(node, nullptr);
    auto* actor = node->GetComponent<Actor>();
    actor->GroupId = Layers::GroupEnemyId;
    const AIConfig noAI;
    actor->Init(info, &noAI);
    CharacterMotor* motor = node->GetComponent<CharacterMotor>();
    ASSERT_NE(motor, nullptr);
    BaseGun* gun = motor->Weapon.Gun();
    ASSERT_NE(gun, nullptr);
    // Looked up again on the spawned node, since the orders act on this copy and not on the
    // prototype.
    const Flashlight* torch = node->GetComponentInChildren<Flashlight>(true);
    ASSERT_NE(torch, nullptr);
    const auto* light = torch->GetNode()->GetComponent<engine::Light>();
    // Steps until the condition holds, at most count times. It is tested before each step and once
    // more at the end, so a condition already true costs no step, and one that turns true on the
    // 120th step of 120 still passes.
    auto frames = [&](int count, const std::function<bool()>& done) {
        for (int i = 0; i < count && !done(); ++i) app.app->Step();
        return done();
    };
    // The gun must be in hand before the first order, because hiding the flashlight brings back
    // what was held before it.
    ASSERT_TRUE(frames(120, [&] { return motor->EquippedWeapon().Gun() == gun; }));
    EXPECT_FALSE(torch->GetNode()->ActiveSelf());

    node->SendMessage("ToLight");
    // Both conditions must hold in the same frame: a light that shines before the flashlight is in
    // hand does not end the wait.
    EXPECT_TRUE(
        frames(120, [&] { return light->Enabled() && motor->EquippedWeapon().Flashlight() == torch; }));
    node->SendMessage("ToHideFlashlight");
    // Waiting for the end of the weapon change as well means the light is checked on a settled
    // guard, not halfway through the swap.
    EXPECT_TRUE(
        frames(120, [&] { return motor->EquippedWeapon().Gun() == gun && !motor->IsChangingWeapon(); }));
    EXPECT_FALSE(light->Enabled());
}

}  // namespace
}  // namespace game::test
