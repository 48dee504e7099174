/*
 * Checks a character motor through death, resurrection, hit reactions, pooling and faulty set-ups.
 * Each test registers a template or uses the default one, spawns a motor from it, drives it by
 * direct calls or per-frame input, and steps the simulation before reading results that take time,
 * such as animator states. Death and revival are followed on several paths at once: the listener
 * components on the node, the motor's own signals, the character registry and the animator. The
 * last two tests capture the log to show that a faulty template or controller is reported once and
 * not every frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/scene/Node.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterHealth.h"
#include "game/actors/CharacterListeners.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/Characters.h"
#include "game/combat/Hit.h"
#include "tests/game/actors/MotorFixture.h"

namespace game::test {
namespace {

using CharacterMotorLifeTest = MotorFixture;

/// Counts the motor's health and action listener calls.
class LifeRecorder : public engine::ComponentOf<LifeRecorder>,
                     public ICharacterHealthListener,
                     public ICharacterActionListener {
public:
    std::vector<std::string> calls;
    void OnDead() override { calls.push_back("dead"); }
    void OnResurrect() override { calls.push_back("resurrect"); }
    void OnEnterShutdown() override { calls.push_back("shutdown"); }
    void OnLeaveShutdown() override { calls.push_back("wake"); }
    void OnEnterMadness() override { calls.push_back("madness"); }
    void OnLeaveMadness() override { calls.push_back("calm"); }
};

TEST_F(CharacterMotorLifeTest, DeathAndResurrectionTellTheListenersAndTheRegistry) {
    // The recorder is added while the template is built, so it is already on the node when the
    // motor is spawned.
    RegisterMover("Test/Mortal", controller, [](engine::Node& root) { root.AddComponent<LifeRecorder>(); });
    CharacterMotor* motor = Spawn(glm::vec3(0.0f), "Test/Mortal");
    auto* recorder = motor->GetNode()->GetComponent<LifeRecorder>();
    int died = 0, resurrected = 0;
    motor->Died.Add([&] { ++died; });
    motor->Resurrected.Add([&] { ++resurrected; });
    Step();
    EXPECT_EQ(Characters::Count(), 1);

    motor->Die(Hit{});
    motor->ForceDead();  // already dead: nothing more
    EXPECT_FALSE(motor->IsAlive);
    // The listener and the signal are counted after further steps, so a repeated death call in a
    // later frame would be caught too; the steps also give the animator time to reach its Dead
    // state.
    Step(20);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"dead"}));
    EXPECT_EQ(died, 1);
    EXPECT_EQ(Characters::Count(), 0);
    EXPECT_TRUE(motor->Animator()->GetBool("IsDead"));
    EXPECT_TRUE(motor->Animator()->GetCurrentAnimatorStateInfo(0).IsName("Dead"));

    motor->InputResurrect();
    // The input only begins the resurrection; the character is alive again after the Resurrect
    // call that follows.
    EXPECT_TRUE(motor->IsResurrecting());
    motor->Resurrect();
    Step();
    EXPECT_TRUE(motor->IsAlive);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"dead", "resurrect"}));
    EXPECT_EQ(resurrected, 1);
    EXPECT_EQ(Characters::Count(), 1);
    motor->Resurrect();  // alive: nothing
    EXPECT_EQ(recorder->calls.size(), 2u);

    // Shutdown and madness tell the listeners on changes only.
    motor->SetIsShutdown(true);
    motor->SetIsShutdown(true);
    motor->SetIsShutdown(false);
    motor->SetIsMadness(true);
    motor->SetIsMadness(false);
    EXPECT_EQ(recorder->calls,
              (std::vector<std::string>{"dead", "resurrect", "shutdown", "wake", "madness", "calm"}));
}

TEST_F(CharacterMotorLifeTest, ResurrectionGoesToThePlayerCoverPointOrStaysWithoutOne) {
    engine::Node* point = engine::Node::Create("Cover0");
    point->SetPosition(glm::vec3(4.0f, 0.0f, 2.0f));
    CharacterMotor* motor = Spawn(glm::vec3(-3.0f, 0.0f, 0.0f));
    Step();

    motor->Actor()->CurrentCoverIndex = 3;  // no point at that index
    // Resurrect does nothing to a living character, so each half of this test has to kill the
    // motor first.
    motor->ForceDead();
    motor->Resurrect();
    // The tolerance is wider than for the cover point below, because the character has been
    // simulated for a step and may have settled slightly.
    EXPECT_NEAR(glm::distance(motor->GetNode()->Position(), glm::vec3(-3.0f, 0.0f, 0.0f)), 0.0f, 0.05f);

    world->PlayerCovers = {point};
    motor->Actor()->CurrentCoverIndex = 0;
    motor->ForceDead();
    motor->Relive();
    EXPECT_NEAR(glm::distance(motor->GetNode()->Position(), point->Position()), 0.0f, 1e-4f);
}

TEST_F(CharacterMotorLifeTest, TheHitReactionStateRunsTheReactionAndHeadShotsAreHigh) {
    CharacterMotor* motor = Spawn();
    Step(3);
    // The trigger is set on the animator and not through the motor, so it is the animation state
    // that must start the motor's reaction.
    motor->Animator()->SetTrigger("GetHit");
    Step(2);
    EXPECT_TRUE(motor->IsGettingHit());
    Step(40);  // the 0.4 s reaction ends on its own
    EXPECT_FALSE(motor->IsGettingHit());

    // A cancel with the animation flag fires the trigger and ends the reaction at once.
    motor->InputGetHit();
    motor->CancelGetHit(0.3f, true);
    // There is no step between the cancel and this check, so the reaction has to end inside the
    // call.
    EXPECT_FALSE(motor->IsGettingHit());

    const glm::vec3 feet = motor->GetNode()->Position();
    EXPECT_TRUE(motor->IsHeadShot(feet + glm::vec3(0.0f, 1.4f, 0.0f)));  // 0.7 x 2
    EXPECT_FALSE(motor->IsHeadShot(feet + glm::vec3(0.0f, 1.39f, 0.0f)));
    // The limit follows the current height: crouched it is 0.7 x 1.5 = 1.05, so a point at 1.1
    // counts as a head shot, though standing it would be below 1.4.
    Frames(60, [&] { motor->InputCrouch(); });  // 1.5 high: 1.05
    EXPECT_TRUE(motor->IsHeadShot(feet + glm::vec3(0.0f, 1.1f, 0.0f)));
}

TEST_F(CharacterMotorLifeTest, DespawnRestoresOnlyWhatABigHeadRemembered) {
    // The sizes differ from the 2.0, 1.0 and 1.3 that the big head sets below, so a despawn that
    // wrote back anything but the template's own values would show.
    RegisterMover("Test/Small", controller, [](engine::Node& root) {
        root.GetComponent<engine::CapsuleCollider>()->SetHeight(1.6f);
        root.GetComponent<engine::CapsuleCollider>()->SetCenter(glm::vec3(0.0f, 0.8f, 0.0f));
        root.GetComponent<CharacterMotor>()->CrouchHeight = 1.1f;
    });
    CharacterMotor* motor = Spawn(glm::vec3(0.0f), "Test/Small");
    engine::Node* node = motor->GetNode();
    Step();
    // This despawn comes without a big head, so nothing has been remembered; writing back unset
    // values here would spoil the capsule for the next spawn.
    GamePoolManager::Instance().Despawn(node);
    Step();
    motor = Spawn(glm::vec3(0.0f), "Test/Small");
    ASSERT_EQ(motor->GetNode(), node) << "the pool reuses the object";
    EXPECT_FLOAT_EQ(motor->Collider()->Height(), 1.6f);
    EXPECT_FLOAT_EQ(motor->Collider()->Center().y, 0.8f);
    EXPECT_FLOAT_EQ(motor->CrouchHeight, 1.1f);

    motor->EnterBigHeadChangeHeight();
    EXPECT_FLOAT_EQ(motor->Collider()->Height(), 2.0f);
    EXPECT_FLOAT_EQ(motor->Collider()->Center().y, 1.0f);
    EXPECT_FLOAT_EQ(motor->CrouchHeight, 1.3f);
    Step();
    GamePoolManager::Instance().Despawn(node);
    Step();
    // The motor can still be read after its despawn because the pool keeps the object. The sizes
    // are back before any new spawn, so the restoring belongs to the despawn.
    EXPECT_FLOAT_EQ(motor->Collider()->Height(), 1.6f);
    EXPECT_FLOAT_EQ(motor->Collider()->Center().y, 0.8f);
    EXPECT_FLOAT_EQ(motor->CrouchHeight, 1.1f);
}

TEST_F(CharacterMotorLifeTest, ATemplateLackingAPartIsReportedOnceAndStaysStillWhileOthersRun) {
    struct Case {
        const char* path;
        const char* component;
    };
    const Case cases[] = {
        {"Test/NoCapsule", "CapsuleCollider"}, {"Test/NoBody", "RigidBody"}, {"Test/NoAnimator", "Animator"}};
    CharacterMotor* good = Spawn(glm::vec3(-5.0f, 0.0f, 0.0f));
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The broken characters stand at x 4, 8 and 12 and the good one at -5, so they do not get
        // in each other's way while walking along z.
        x += 4.0f;
        const std::string component = c.component;
        RegisterMover(c.path, controller, {}, component);
        // A new capture for each template makes the expected count of one error apply to that
        // template alone, and it has to exist before the spawn that logs it.
        engine::LogCapture capture;
        CharacterMotor* broken = Spawn(glm::vec3(x, 0.0f, 0.0f), c.path);
        ASSERT_NE(broken, nullptr);
        // Dropping the five characters of "Test/" leaves the name used in the message, for example
        // "NoCapsule".
        const std::string name = std::string(c.path).substr(5);
        EXPECT_EQ(capture.Count(engine::LogLevel::Error), 1);
        EXPECT_TRUE(capture.Contains("template '" + name + "' has no " + component, engine::LogLevel::Error));
        EXPECT_FALSE(broken->IsOperational());
        const glm::vec3 before = broken->GetNode()->Position();
        const float goodBefore = good->GetNode()->Position().z;
        Frames(30, [&] {
            broken->InputMovement(CharacterMovement(glm::vec3(0, 0, 1), 1.0f));
            good->InputMovement(CharacterMovement(glm::vec3(0, 0, 1), 1.0f));
            broken->InputCrouch();
        });
        EXPECT_EQ(capture.Count(engine::LogLevel::Error), 1) << "reported once, not every frame";
        // The broken motor gets the same input as the good one and must not move at all, not even
        // by falling, so the comparison is exact.
        EXPECT_EQ(broken->GetNode()->Position(), before);
        EXPECT_GT(good->GetNode()->Position().z, goodBefore + 0.3f);
    }
}

TEST_F(CharacterMotorLifeTest, AParameterTheControllerLacksIsReportedOncePerControllerAndName) {
    // The listed parameters are left out of the controller. Two motors share it, so a report kept
    // per motor would give two lines for each name instead of one.
    auto lacking = Controller(MotorController({"Shutdown", "CoverHeight"}), "Test/Lacking");
    RegisterMover("Test/Plain", lacking);
    engine::LogCapture capture;
    Spawn(glm::vec3(0.0f), "Test/Plain");
    Spawn(glm::vec3(3.0f, 0.0f, 0.0f), "Test/Plain");
    Step(30);
    int shutdown = 0, height = 0, other = 0;
    // The quotes are part of the search, so a longer parameter name that merely contains the word
    // is not counted. Any other line at warning level or above goes to other, which must stay 0.
    for (const auto& line : capture.Lines()) {
        if (line.text.find("'Shutdown'") != std::string::npos)
            ++shutdown;
        else if (line.text.find("'CoverHeight'") != std::string::npos)
            ++height;
        else if (line.level >= engine::LogLevel::Warning)
            ++other;
    }
    EXPECT_EQ(shutdown, 1);
    EXPECT_EQ(height, 1);
    EXPECT_EQ(other, 0);
    EXPECT_TRUE(capture.Contains("Animator controller 'Test/Lacking' has no parameter 'Shutdown'"));
}

}  // namespace
}  // namespace game::test
