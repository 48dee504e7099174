// The motor's melee strike with the shipped zombie and its claw: a fire wish asks the claw for a strike,
// the strike opens the claw's hit window in its middle, and the claw's cooldown spaces the strikes.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/nav/NavMesh.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Time.h"
#include "engine/template/SceneLoader.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterHealth.h"
#include "game/actors/CharacterMotor.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/combat/Melee.h"
#include "game/core/Texts.h"
#include "game/data/ActorInfo.h"
#include "game/world/BattleManager.h"
#include "game/world/GameWorld.h"
#include "tests/game/BattleState.h"
#include "tests/game/ScratchApp.h"
#include "tests/game/actors/PlainRecord.h"
#include "tests/game/data/FakeBattleWorld.h"

namespace game::test {
namespace {

class MeleeStrikeTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameplayComponentTypes::Register();
        CharacterMotor::RegisterComponentType();
        engine::NavMesh::RegisterComponentTypes();
        IBattleWorld::Current = &battle;
        BattleManager::Current = std::make_shared<BattleManager>();
        ASSERT_NE(engine::SceneLoader::LoadScene("Scenes/ActorTest"), nullptr);
        world = engine::Node::Create("World")->AddComponent<GameWorld>();
        game::test::SetBattleRunning(true);
        app.app->Step();
        engine::Node* at = engine::SceneManager::Current()->FindNode("Spawns/Flat");
        ASSERT_NE(at, nullptr);
        zombie = SpawnAt("Enemy_Zombie", at->Position(), at->Rotation(), 2, 3);
        ASSERT_NE(zombie, nullptr);
        claw = zombie->GetNode()->GetComponentInChildren<Melee>();
        ASSERT_NE(claw, nullptr);
        ASSERT_TRUE(
            FramesUntil([&] { return zombie->GetWeaponEquipState() == WeaponEquipState::Equipped; }, 120));
        ASSERT_EQ(zombie->EquippedWeapon().RightMelee(), claw);
    }
    void TearDown() override {
        app.app.reset();
        BattleManager::Current.reset();
        IBattleWorld::Current = nullptr;
    }

    CharacterMotor* SpawnAt(const std::string& prefab, glm::vec3 position, glm::quat rotation, int group,
                            int side) {
        engine::Node* node = BattleManager::Current->GameFxSpawner(std::string(Texts::AvatarPath) + prefab,
                                                                   position, rotation);
        if (!node) return nullptr;
        auto* actor = node->GetComponent<Actor>();
        actor->GroupId = group;
        const AIConfig noAI;
        actor->Init(PlainRecord(1000), &noAI);
        actor->Side = side;
        return node->GetComponent<CharacterMotor>();
    }

    /// The world's player, standing where the claw reaches, facing the zombie.
    CharacterMotor* VictimInReach() {
        const engine::Node* node = zombie->GetNode();
        const glm::vec3 ahead = node->Forward();
        glm::vec3 at = claw->GetNode()->Position() + ahead * 0.25f;
        at.y = node->Position().y;
        CharacterMotor* victim = SpawnAt(
            "Player_101", at, node->Rotation() * glm::angleAxis(3.14159265f, glm::vec3(0, 1, 0)), 1, 1);
        if (victim) world->CurrentPlayer = victim->Actor();
        return victim;
    }

    void Frames(int count, const std::function<void()>& each = {}) {
        for (int i = 0; i < count; ++i) {
            if (each) each();
            app.app->Step();
        }
    }
    bool FramesUntil(const std::function<bool()>& done, int count) {
        for (int i = 0; i < count; ++i) {
            if (done()) return true;
            app.app->Step();
        }
        return done();
    }

    ScratchApp app;
    FakeBattleWorld battle;
    GameWorld* world = nullptr;
    CharacterMotor* zombie = nullptr;
    Melee* claw = nullptr;
};

TEST_F(MeleeStrikeTest, AHeldFireWishHurtsTheVictimOncePerScanAndNotAgainWithinTheCooldown) {
    CharacterMotor* victim = VictimInReach();
    ASSERT_NE(victim, nullptr);
    auto* health = victim->GetNode()->GetComponent<CharacterHealth>();
    ASSERT_NE(health, nullptr);
    Frames(5);
    // A hit staggers the victim back out of reach: it is put back where the claw reaches before each frame.
    const glm::vec3 spot = victim->GetNode()->Position();
    auto left = [&] { return health->Health + health->Armor; };
    const float full = left();
    EXPECT_TRUE(zombie->IsMeleeReady());

    // Hold fire for three and a half seconds and note when the victim loses health or armour, and when
    // each strike begins.
    std::vector<float> hurts;
    std::vector<float> begins;
    float last = full;
    bool wasAttacking = false;
    int readyWhileStriking = 0;
    const int frames = static_cast<int>(3.5f / engine::Time::DeltaTime());
    Frames(frames, [&] {
        const float now = engine::Time::TimeSinceSceneLoad();
        if (left() < last) hurts.push_back(now);
        last = left();
        if (claw->IsAttacking() && !wasAttacking) begins.push_back(now);
        wasAttacking = claw->IsAttacking();
        if (claw->IsAttacking() && zombie->IsMeleeReady()) ++readyWhileStriking;
        victim->GetNode()->SetPosition(spot);
        zombie->InputFire();
    });

    // The claw's cooldown (1 s) spaces the strikes: 3.5 s of holding make four, each hurting once.
    ASSERT_EQ(begins.size(), 4u);
    for (size_t i = 1; i < begins.size(); ++i) EXPECT_GE(begins[i] - begins[i - 1], claw->Cooldown - 0.05f);
    ASSERT_EQ(hurts.size(), begins.size());
    for (size_t i = 0; i < hurts.size(); ++i) {
        // Each hurt falls inside its strike's window (a frame of slack for the physics step).
        const float into = hurts[i] - begins[i];
        EXPECT_GE(into, CharacterMotor::MeleeStrikeSeconds * CharacterMotor::MeleeScanOpenAt - 0.01f) << i;
        EXPECT_LE(into, CharacterMotor::MeleeStrikeSeconds * CharacterMotor::MeleeScanCloseAt + 0.05f) << i;
    }
    EXPECT_NEAR(full - left(), claw->Damage * 4.0f, 1e-3f);
    EXPECT_EQ(readyWhileStriking, 0);
}

TEST_F(MeleeStrikeTest, ReadinessFollowsTheStrikeAndTheCooldown) {
    EXPECT_TRUE(zombie->IsMeleeReady());
    zombie->InputFire();
    Frames(1);
    EXPECT_TRUE(zombie->IsMeleeStriking());
    EXPECT_TRUE(claw->IsAttacking());
    EXPECT_FALSE(zombie->IsMeleeReady());
    // Over after its length, but the cooldown still holds the next.
    ASSERT_TRUE(FramesUntil([&] { return !zombie->IsMeleeStriking(); }, 120));
    EXPECT_FALSE(claw->IsAttacking());
    EXPECT_FALSE(claw->IsScanning());
    EXPECT_FALSE(zombie->IsMeleeReady());
    zombie->InputFire();
    Frames(1);
    EXPECT_FALSE(zombie->IsMeleeStriking());
    ASSERT_TRUE(FramesUntil([&] { return zombie->IsMeleeReady(); }, 120));
    // Without a wish nothing strikes.
    Frames(30);
    EXPECT_FALSE(zombie->IsMeleeStriking());
}

TEST_F(MeleeStrikeTest, AConditionedFireWishStrikesToo) {
    zombie->InputFireOnCondition(3);
    Frames(1);
    EXPECT_TRUE(zombie->IsMeleeStriking());
    EXPECT_TRUE(claw->IsAttacking());
}

struct CutCase {
    const char* name;
    std::function<void(CharacterMotor*)> cut;
    int frames;  // stepped after the cut before looking
};

class MeleeStrikeCutTest : public MeleeStrikeTest, public ::testing::WithParamInterface<CutCase> {};

// Whatever cuts a strike short in its hit window closes the window and ends the strike, so the claw never
// stays armed.
TEST_P(MeleeStrikeCutTest, ACutInTheHitWindowClosesItAndEndsTheStrike) {
    zombie->InputFire();
    ASSERT_TRUE(FramesUntil([&] { return claw->IsScanning(); }, 120));
    engine::Collider* box = claw->GetNode()->GetComponent<engine::Collider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->Enabled());
    GetParam().cut(zombie);
    Frames(GetParam().frames);
    EXPECT_FALSE(claw->IsScanning());
    EXPECT_FALSE(claw->IsAttacking());
    EXPECT_FALSE(box->Enabled());
    EXPECT_FALSE(zombie->IsMeleeStriking());
    EXPECT_FALSE(zombie->IsMeleeReady());
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, MeleeStrikeCutTest,
    ::testing::Values(CutCase{"Death", [](CharacterMotor* m) { m->ForceDead(); }, 0},
                      CutCase{"HitReaction", [](CharacterMotor* m) { m->InputGetHit(); }, 1},
                      CutCase{"PutAway", [](CharacterMotor* m) { m->IsEquipped = false; }, 2},
                      CutCase{"Disabled", [](CharacterMotor* m) { m->SetEnabled(false); }, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game::test
