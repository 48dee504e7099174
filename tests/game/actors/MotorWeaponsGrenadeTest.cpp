/*
 * Tests how a gunner's motor takes, holds, throws, cancels and drops grenades, by giving it inputs
 * and stepping the world frame by frame. A throw goes from the input, through a wait for the body
 * to face the target, to an animation whose release frees the grenade's node from the hand and
 * spends one from the character's slot. Tests that follow a grenade keep its node's pointer
 * beforehand, since the hand's own pointer is null afterwards. The last test reads a motor from
 * JSON instead and checks its fallback for a bad grenade step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneManager.h"
#include "engine/template/NodeReader.h"
#include "game/actors/CharacterMotor.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/combat/CharacterGrenade.h"
#include "game/combat/Grenade.h"
#include "game/combat/Hit.h"
#include "tests/game/actors/MotorWeaponsFixture.h"

namespace game::test {
namespace {

class MotorWeaponsGrenadeTest : public MotorWeaponsFixture {
protected:
    // Checks the condition before each frame and once more after the last, so one that already
    // holds costs no step. False means the frames ran out, which callers turn into a failure with
    // ASSERT_TRUE.
    bool StepUntil(const std::function<bool()>& done, int frames = 240) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }

    /// The "Gun" layer plays the throw (or blends into it).
    static bool InThrow(CharacterMotor* motor) {
        // During the blend the throw is still the next state and the current one is the old, so
        // both are compared on layer 1.
        const int hash = engine::Animator::StringToHash("ThrowGrenade");
        engine::Animator* animator = motor->Animator();
        return animator->GetCurrentAnimatorStateInfo(1).shortNameHash == hash ||
               animator->GetNextAnimatorStateInfo(1).shortNameHash == hash;
    }
};

const glm::vec3 kTarget{0.0f, 0.0f, 12.0f};

TEST_F(MotorWeaponsGrenadeTest, AGrenadeIsNotTakenWhileMovingAndASecondThrowWaitsForTheRelease) {
    CharacterMotor* motor = SpawnGunner();
    CharacterGrenade* slot = motor->Actor()->GrenadeController.Get();
    ASSERT_NE(slot, nullptr);
    slot->RemainCount = 3;
    Step(2);

    const CharacterMovement forward(glm::vec3(0.0f, 0.0f, 1.0f), 1.0f);
    Frames(5, [&] { motor->InputMovement(forward); });
    // The movement is input again with no step before the take, so the motor is asked for a
    // grenade while moving. The five steps after that carry no movement, which lets the next take
    // succeed.
    motor->InputMovement(forward);
    motor->InputTakeGrenade();
    EXPECT_FALSE(motor->IsGrenadeTakenOut());
    Step(5);

    motor->InputTakeGrenade();
    ASSERT_TRUE(motor->IsGrenadeTakenOut());
    EXPECT_TRUE(motor->HasGrenadeInHand());
    Step(2);
    ASSERT_NE(motor->RightHandGrenade(), nullptr);
    EXPECT_TRUE(motor->RightHandGrenade()->ActiveSelf());  // the throwing hand's
    EXPECT_FALSE(motor->LeftHandGrenade()->ActiveSelf());
    EXPECT_TRUE(motor->Animator()->GetBool("HasGrenade"));

    motor->InputThrowGrenade(kTarget);
    ASSERT_TRUE(motor->IsThrowingGrenade());
    EXPECT_FALSE(motor->IsGrenadeTakenOut());
    engine::Node* thrown = motor->RightHandGrenade();
    ASSERT_NE(thrown, nullptr);
    // Before the release a second throw is refused: the hands keep the grenades of the first.
    Step();
    motor->InputThrowGrenade(glm::vec3(0.0f, 0.0f, 6.0f));
    EXPECT_EQ(motor->RightHandGrenade(), thrown);

    // IsThrowingGrenade turns false at the release, not at the end of the animation, so the checks
    // below see the grenade just let go: without a parent, armed, and no longer kinematic.
    ASSERT_TRUE(StepUntil([&] { return !motor->IsThrowingGrenade(); }));
    EXPECT_EQ(motor->RightHandGrenade(), nullptr);  // the hand let go of it
    EXPECT_EQ(thrown->Parent(), nullptr);
    EXPECT_TRUE(thrown->ActiveSelf());
    auto* grenade = thrown->GetComponent<game::Grenade>();
    EXPECT_TRUE(grenade->IsActivated());
    EXPECT_TRUE(grenade->IsFlying());
    EXPECT_EQ(grenade->Attacker(), motor->Actor());
    EXPECT_GT(grenade->Velocity().z, 0.0f);
    EXPECT_FALSE(thrown->GetComponent<engine::RigidBody>()->IsKinematic());
    EXPECT_EQ(slot->RemainCount, 2);

    // Once released (its animation still playing) the throw is over: the next one may start.
    EXPECT_TRUE(motor->HasGrenadeInHand());
    motor->InputThrowGrenade(kTarget);
    EXPECT_TRUE(motor->IsThrowingGrenade());
    // HasGrenadeInHand outlasts the release, as the check above shows with a null right hand, so
    // waiting for it to clear runs past the second release and the count is 1.
    ASSERT_TRUE(StepUntil([&] { return !motor->HasGrenadeInHand(); }));
    EXPECT_EQ(slot->RemainCount, 1);
}

struct FacingCase {
    const char* name;
    float degrees;  // of the target from the character's forward
    bool throws;
};

class MotorWeaponsThrowFacingTest : public MotorWeaponsGrenadeTest,
                                    public ::testing::WithParamInterface<FacingCase> {};

// The throw animation waits until the body faces within 30 degrees of the throw (here a body that cannot
// turn).
TEST_P(MotorWeaponsThrowFacingTest, TheThrowStartsOnceTheBodyFacesItWithin30Degrees) {
    const FacingCase& c = GetParam();
    CharacterMotor* motor = SpawnGunner();
    motor->IsIgnoreBodyRotation = true;
    Step(2);
    const float radians = c.degrees * engine::Mathf::Deg2Rad;
    // With forward along +z, 25 degrees gives about (4.2, 0, 9.1) and 180 degrees (0, 0, -10): the
    // distance stays 10 and just the direction changes.
    motor->InputThrowGrenade(glm::vec3(std::sin(radians), 0.0f, std::cos(radians)) * 10.0f);
    ASSERT_TRUE(motor->IsThrowingGrenade());
    Step(30);
    // A grenade released within the 30 frames also counts as a started throw: IsThrowingGrenade
    // was true above, so false here means the throw is already over.
    EXPECT_EQ(InThrow(motor) || !motor->IsThrowingGrenade(), c.throws);
}

// 25 and 40 lie on either side of the limit. The lambda makes each name a test suffix, so names
// must be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(Cases, MotorWeaponsThrowFacingTest,
                         ::testing::Values(FacingCase{"Ahead", 0.0f, true},
                                           FacingCase{"Within30", 25.0f, true},
                                           FacingCase{"Past30", 40.0f, false},
                                           FacingCase{"Behind", 180.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MotorWeaponsGrenadeTest, TakingAndCancellingAThousandTimesLeavesTheObjectsAsTheyWere) {
    CharacterMotor* motor = SpawnGunner();
    Step(2);
    auto cycle = [&] {
        motor->InputTakeGrenade();
        Step();
        motor->InputCancelGrenade();
        Step();
    };
    // One cycle runs before the count, so nodes made by a first take belong to the baseline. After
    // that, a cycle that left one node behind would end 1000 over it.
    cycle();
    const int nodes = engine::SceneManager::Current()->NodeCount();

    // The capsule lets the grenade in the hand through.
    motor->InputTakeGrenade();
    Step();
    // Kept to look at the node after the cancel, which switches it off and leaves it in place for
    // the next take.
    engine::Node* inHand = motor->RightHandGrenade();
    ASSERT_NE(inHand, nullptr);
    EXPECT_TRUE(engine::Physics::GetIgnoreCollision(*motor->Collider(),
                                                    *inHand->GetComponent<engine::SphereCollider>()));
    motor->InputCancelGrenade();
    Step();
    EXPECT_FALSE(motor->HasGrenadeInHand());
    EXPECT_FALSE(inHand->ActiveSelf());

    for (int i = 0; i < 1000; ++i) cycle();
    EXPECT_EQ(engine::SceneManager::Current()->NodeCount(), nodes);
}

// A hit during a throw: without DropOnHit the thrower holds on and only the attacker hears of it; with
// it the grenade falls armed from the hand, the throw ends, one grenade is spent and the hit goes on.
TEST_F(MotorWeaponsGrenadeTest, AHitDuringAThrowDropsTheGrenadeOnlyWithDropOnHit) {
    for (const bool drop : {false, true}) {
        SCOPED_TRACE(drop ? "drops" : "holds on");
        CharacterMotor* motor = SpawnGunner();
        CharacterMotor* attacker = SpawnGunner(false, glm::vec3(0.0f, 0.0f, 10.0f));
        motor->Grenade.DropOnHit = drop;
        CharacterGrenade* slot = motor->Actor()->GrenadeController.Get();
        ASSERT_NE(slot, nullptr);
        slot->RemainCount = 3;
        int landed = 0;
        attacker->SuccessfullyHit.Add([&landed](const Hit&) { ++landed; });
        Step(2);
        motor->InputThrowGrenade(kTarget);
        ASSERT_TRUE(motor->IsThrowingGrenade());
        engine::Node* grenade = motor->RightHandGrenade();
        ASSERT_NE(grenade, nullptr);

        Hit hit;
        hit.Damage = 10.0f;
        hit.Attacker = attacker->GetNode();
        hit.Position = glm::vec3(0.0f, 1.0f, 0.0f);
        hit.Normal = glm::vec3(0.0f, 0.0f, -1.0f);
        // Read just before the hit, so the check needs the 10 points lost and not the template's
        // health. Without the drop the hit costs nothing.
        const float before = motor->Actor()->Health();
        // No step follows: the drop, the damage and the attacker's event must all be done when
        // OnHit returns.
        motor->OnHit(hit);
        EXPECT_EQ(landed, 1);
        EXPECT_EQ(motor->IsThrowingGrenade(), !drop);
        EXPECT_FLOAT_EQ(motor->Actor()->Health(), drop ? before - 10.0f : before);
        EXPECT_EQ(slot->RemainCount, drop ? 2 : 3);
        if (drop) {
            EXPECT_EQ(motor->RightHandGrenade(), nullptr);
            EXPECT_EQ(grenade->Parent(), nullptr);
            EXPECT_TRUE(grenade->GetComponent<game::Grenade>()->IsActivated());
            // Zero speed tells a dropped grenade from a thrown one, which leaves the hand moving
            // towards its target.
            EXPECT_FLOAT_EQ(glm::length(grenade->GetComponent<game::Grenade>()->Velocity()), 0.0f);
        } else {
            EXPECT_EQ(motor->RightHandGrenade(), grenade);
        }
    }
}

TEST_F(MotorWeaponsGrenadeTest, AGrenadeStepOfZeroOrLessIsReportedAndTakesTheDefault) {
    GameplayComponentTypes::Register();
    for (const char* step : {"0", "-0.1"}) {
        // A fresh capture for each step value, so the warning for 0 cannot satisfy the check for
        // -0.1.
        engine::LogCapture log;
        const auto description = nlohmann::json::parse(std::string(R"({"name": "Thrower", "components": [
            {"type": "CharacterMotor", "Grenade": {"Step": )") +
                                                       step + "}}]}");
        std::unique_ptr<engine::Node> prototype = engine::NodeReader::Read(description, "Thrower");
        ASSERT_TRUE(prototype);
        EXPECT_FLOAT_EQ(prototype->GetComponent<CharacterMotor>()->Grenade.Step, 0.05f) << step;
        EXPECT_TRUE(log.Contains("CharacterMotor field 'Grenade.Step'", engine::LogLevel::Warning)) << step;
    }
}

}  // namespace
}  // namespace game::test
