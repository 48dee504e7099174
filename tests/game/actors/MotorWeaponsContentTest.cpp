// The shipped weapon content: the controllers' "Gun" layer and the hand grenades, played by the motor on
// the motor test scene. Weapon templates come with the combat work, so the test gives each character a
// gun of its own.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "tests/game/BattleState.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneManager.h"
#include "engine/template/SceneLoader.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/combat/CharacterGrenade.h"
#include "game/combat/Grenade.h"
#include "game/combat/Gun.h"
#include "game/core/GamePoolManager.h"
#include "game/core/Texts.h"
#include "game/data/ActorInfo.h"
#include "game/world/BattleManager.h"
#include "game/world/GameWorld.h"
#include "tests/game/ScratchApp.h"
#include "tests/game/actors/PlainRecord.h"
#include "tests/game/data/FakeBattleWorld.h"

namespace game::test {
namespace {

class ShippedWeaponsTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        GameplayComponentTypes::Register();
        CharacterMotor::RegisterComponentType();
        engine::NavMesh::RegisterComponentTypes();
        IBattleWorld::Current = &battle;
        BattleManager::Current = std::make_shared<BattleManager>();
        capture = std::make_unique<engine::LogCapture>();
        ASSERT_NE(engine::SceneLoader::LoadScene("Scenes/ActorTest"), nullptr);
        world = engine::Node::Create("World")->AddComponent<GameWorld>();
        game::test::SetBattleRunning(true);
        app.app->Step();
        engine::Node* at = engine::SceneManager::Current()->FindNode("Spawns/Flat");
        ASSERT_NE(at, nullptr);
        engine::Node* node = BattleManager::Current->GameFxSpawner(
            std::string(Texts::AvatarPath) + GetParam(), at->Position(), at->Rotation());
        ASSERT_NE(node, nullptr);
        auto* actor = node->GetComponent<Actor>();
        actor->GroupId = GetParam().rfind("Player", 0) == 0 ? 0 : 2;
        const AIConfig noAI;
        actor->Init(PlainRecord(), &noAI);
        motor = node->GetComponent<CharacterMotor>();
        animator = node->GetComponent<engine::Animator>();
        // The gun, at the shoulder with its muzzle ahead (a weapon template would sit in the hand, aimed by
        // the arm IK).
        engine::Node* item = engine::Node::Create("TestRifle", node);
        item->SetLocalPosition(glm::vec3(0.2f, 1.4f, 0.3f));
        gun = item->AddComponent<Gun>();
        gun->MagazineSize = 6;
        gun->LoadedBullets = 6;
        gun->BulletInventory = 30;
        gun->Type = WeaponType::Rifle;
        engine::Node* muzzle = engine::Node::Create("Aim", item);
        muzzle->SetLocalPosition(glm::vec3(0.0f, 0.0f, 0.4f));
        gun->Aim = muzzle;
        Frames(10);
    }
    void TearDown() override {
        capture.reset();
        app.app.reset();
        BattleManager::Current.reset();
        IBattleWorld::Current = nullptr;
    }

    void Frames(int count, const std::function<void()>& wishes = {}) {
        for (int i = 0; i < count; ++i) {
            if (wishes) wishes();
            app.app->Step();
        }
    }
    bool FramesUntil(const std::function<bool()>& done, int count, const std::function<void()>& wishes = {}) {
        for (int i = 0; i < count; ++i) {
            if (done()) return true;
            Frames(1, wishes);
        }
        return done();
    }
    bool GunLayerIn(const char* state) const {
        return animator->GetCurrentAnimatorStateInfo(motor->gunLayer).IsName(state);
    }
    glm::vec3 Ahead(float distance) const {
        const engine::Node* node = motor->GetNode();
        return node->Position() + node->Forward() * distance + glm::vec3(0.0f, 1.4f, 0.0f);
    }

    ScratchApp app;
    FakeBattleWorld battle;
    GameWorld* world = nullptr;
    std::unique_ptr<engine::LogCapture> capture;
    CharacterMotor* motor = nullptr;
    engine::Animator* animator = nullptr;
    Gun* gun = nullptr;
};

TEST_P(ShippedWeaponsTest, TakesAGunOutFiresReloadsAndThrowsUnderItsController) {
    ASSERT_GE(motor->gunLayer, 0);
    // Taken out by the equip state's callbacks.
    WeaponDescription rifle;
    rifle.RightItem = gun->GetNode();
    motor->SetEquipWeapon(rifle);
    // (A gunman's template holds its own gun already: the change puts that one away first.)
    ASSERT_TRUE(FramesUntil(
        [&] {
            return motor->GetWeaponEquipState() == WeaponEquipState::Equipped &&
                   motor->EquippedWeapon().RightItem.Get() == gun->GetNode();
        },
        240));
    EXPECT_EQ(motor->EquippedWeapon().RightItem.Get(), gun->GetNode());

    // Aimed and fired: the upper body aims, the gun fires through the fire state.
    motor->SetAimTarget(Ahead(20.0f));
    EXPECT_TRUE(FramesUntil([&] { return motor->FiredCount >= 3; }, 120, [&] { motor->InputFire(); }));
    EXPECT_TRUE(GunLayerIn("Aim") || GunLayerIn("Fire"));

    // A magazine: the reload state ends the load.
    motor->InputReload();
    EXPECT_TRUE(motor->IsLoadingMagazine());
    ASSERT_TRUE(FramesUntil([&] { return !motor->IsReloading(); }, 240));
    EXPECT_EQ(gun->LoadedBullets, 6);

    // Bullet by bullet, then a pump.
    gun->ReloadWithMagazines = false;
    gun->PumpAfterFinalLoad = true;
    gun->LoadedBullets = 4;
    int bullets = 0, pumps = 0;
    motor->BulletLoaded.Add([&] { ++bullets; });
    motor->Pumped.Add([&] { ++pumps; });
    motor->InputReload();
    ASSERT_TRUE(FramesUntil([&] { return !motor->IsReloading(); }, 360));
    EXPECT_EQ(gun->LoadedBullets, 6);
    EXPECT_EQ(bullets, 2);
    EXPECT_EQ(pumps, 1);

    // A grenade from the hidden hand grenades: taken out, thrown, released by the throw state's event.
    ASSERT_NE(motor->PotentialGrenade(), nullptr);
    motor->InputTakeGrenade();
    Frames(20);
    EXPECT_TRUE(GunLayerIn("TakeGrenade") || GunLayerIn("HoldGrenade"));
    engine::Node* thrown = motor->RightHandGrenade();
    motor->InputThrowGrenade(Ahead(10.0f) - glm::vec3(0.0f, 1.4f, 0.0f));
    thrown = motor->RightHandGrenade();
    ASSERT_NE(thrown, nullptr);
    ASSERT_TRUE(FramesUntil([&] { return !motor->HasGrenadeInHand(); }, 240));
    EXPECT_EQ(thrown->Parent(), nullptr);
    EXPECT_TRUE(thrown->GetComponent<game::Grenade>()->IsFlying());

    // Put away again: nothing in hand.
    motor->IsEquipped = false;
    ASSERT_TRUE(
        FramesUntil([&] { return motor->GetWeaponEquipState() == WeaponEquipState::Unequipped; }, 120));
    EXPECT_FALSE(gun->GetNode()->ActiveSelf());
    int problems = 0;
    for (const auto& line : capture->Lines()) problems += line.level != engine::LogLevel::Debug;
    EXPECT_EQ(problems, 0);
}

INSTANTIATE_TEST_SUITE_P(Throwers, ShippedWeaponsTest,
                         ::testing::Values("Player_101", "Enemy_Soldier_Rifle", "Boss_Commander"),
                         [](const ::testing::TestParamInfo<std::string>& param) { return param.param; });

}  // namespace
}  // namespace game::test
