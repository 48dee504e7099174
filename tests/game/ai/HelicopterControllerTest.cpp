// The helicopter's flight over flat ground: the aim inputs, the engine sound, the lift and its fade with
// height, the hover a lift against gravity settles in, the turn toward the aim and the ground contact.

#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>

#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/template/TemplateLibrary.h"
#include "game/actors/Actor.h"
#include "tests/game/ai/HelicopterFixture.h"

namespace game::test {
namespace {

// Adds nothing to the base, which supplies the helpers the tests call, such as Helicopter, Frame
// and Seconds; GoogleTest builds a fresh fixture for each test, so no helicopter carries over.
class HelicopterControllerTest : public HelicopterFixture {};

struct AimCase {
    const char* name;
    glm::vec3 offset;  ///< target minus the helicopter's head; the helicopter faces +z
    // A share of a half turn, positive to the right: 90 degrees gives 90 / 180 = 0.5.
    float turn;        ///< expected turn input (its size only when sign is false)
    // False for a target straight behind, where a turn either way is equally short and the sign
    // may fall on either side.
    bool sign;
    // In degrees, negative for a target above: 1 up over 10 ahead gives -atan(0.1), about -5.71.
    float tilt;  ///< expected aim tilt
};

TEST_F(HelicopterControllerTest, AimTargetTurnsByTheFlatAngleOver180AndTiltsAtMost25Degrees) {
    HelicopterController* h = Helicopter(glm::vec3(0.0f, 10.0f, 0.0f));
    Frame();
    const AimCase cases[] = {
        {"ahead", {0.0f, 0.0f, 10.0f}, 0.0f, true, 0.0f},
        {"behind", {0.0f, 0.0f, -10.0f}, 1.0f, false, 0.0f},
        {"right", {10.0f, 0.0f, 0.0f}, 0.5f, true, 0.0f},
        {"left", {-10.0f, 0.0f, 0.0f}, -0.5f, true, 0.0f},
        {"far above", {0.0f, 200.0f, 1.0f}, 0.0f, true, -25.0f},
        {"far below", {0.0f, -200.0f, 1.0f}, 0.0f, true, 25.0f},
        {"a little above", {0.0f, 1.0f, 10.0f}, 0.0f, true, -5.71f},
    };
    for (const AimCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Aiming from the head makes the offset the exact aim direction, so the head's own height
        // adds no tilt.
        h->AimTarget(MotorOf(h)->HeadPosition() + c.offset);
        if (c.sign)
            EXPECT_NEAR(h->Input().x, c.turn, 1e-3f);
        else
            EXPECT_NEAR(std::abs(h->Input().x), c.turn, 1e-3f);
        EXPECT_NEAR(h->AimTiltAngle(), c.tilt, 0.02f);
        // The tolerance above would let 25.01 pass; this check holds the limit exactly.
        EXPECT_LE(std::abs(h->AimTiltAngle()), HelicopterController::MaxAimTilt);
    }
    h->AimStop();
    EXPECT_EQ(h->Input(), glm::vec2(0.0f));
    EXPECT_EQ(h->AimTiltAngle(), 0.0f);
}

// The forward input ramps linearly between the two distances: at 17.5 it is (17.5 - 15) / (20 -
// 15) = 0.5, and it is held to 0..1 outside them.
TEST_F(HelicopterControllerTest, TheHoveringAimClosesInBeyondMaxDistanceAndHoldsWithinKeepDistance) {
    HelicopterController* h = Helicopter(glm::vec3(0.0f, 10.0f, 0.0f));
    Frame();
    const struct {
        float distance;
        float forward;
    } cases[] = {{40.0f, 1.0f}, {20.0f, 1.0f}, {17.5f, 0.5f}, {15.0f, 0.0f}, {5.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        // Height makes no difference: the distance is the flat one.
        h->AimTarget(glm::vec3(0.0f, -10.0f, c.distance), 15.0f, 20.0f);
        EXPECT_NEAR(h->hMove(), c.forward, 1e-4f);
    }
}

// The pitch is the force over 40, held to 0..1.2: 20 gives 0.5, 48 just reaches the limit and 60
// would give 1.5. Only the pitch is limited; EngineForce keeps 60 and -10 as set.
TEST_F(HelicopterControllerTest, TheEngineForceSetsTheSoundPitchUpTo1Point2) {
    HelicopterController* h = Helicopter(glm::vec3(0.0f));
    const struct {
        float force, pitch;
    } cases[] = {{60.0f, 1.2f}, {48.0f, 1.2f}, {20.0f, 0.5f}, {0.0f, 0.0f}, {-10.0f, 0.0f}};
    for (const auto& c : cases) {
        h->SetEngineForce(c.force);
        EXPECT_FLOAT_EQ(h->EngineForce(), c.force);
        EXPECT_NEAR(Sound(h)->Pitch(), c.pitch, 1e-5f) << c.force;
    }
}

// The lift is force x (1 - height / 100) x mass: halfway up, 20 x 0.5 x 40 = 400. Above the
// effective height the factor would turn negative, and the expected 0 shows that the lift never
// pushes down.
TEST_F(HelicopterControllerTest, TheLiftScalesWithMassAndFadesToNothingAtTheEffectiveHeight) {
    const struct {
        const char* name;
        float height, force, lift;  // lift per unit of mass
    } cases[] = {{"no engine", 5.0f, 0.0f, 0.0f},
                 {"halfway", 50.0f, 20.0f, 10.0f},
                 {"at the effective height", 100.0f, 60.0f, 0.0f},
                 {"above it", 150.0f, 60.0f, 0.0f}};
    float x = 0.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case stands 20 further along x, because the helicopters of earlier cases are still
        // in the scene.
        HelicopterController* h = Helicopter(glm::vec3(x += 20.0f, c.height, 0.0f), c.force);
        auto* body = h->HelicopterModel.Get();
        body->SetMass(40.0f);
        const float start = h->GetNode()->Position().y;
        Frame();
        // One percent of slack for the lift, plus a small absolute part so that the cases
        // expecting zero have a tolerance too.
        EXPECT_NEAR(h->LastLift(), c.lift * 40.0f, c.lift * 40.0f * 0.01f + 1e-3f);
        if (c.lift == 0.0f) {
            Frame(30);
            EXPECT_LT(h->GetNode()->Position().y, start - 0.5f) << "falls without lift";
        }
    }
}

TEST_F(HelicopterControllerTest, ALiftAgainstGravityHoldsTheHelicopterWhereTheFadedLiftMeetsIt) {
    // EngineForce x (1 - h / EffectiveHeight) = g at h = 20 x (1 - 9.81 / 17.84) = 9: the template's sum.
    HelicopterController* h = Helicopter(glm::vec3(0.0f, 0.0f, 0.0f), 17.84f);
    h->EffectiveHeight = 20.0f;
    // Gravity points down, so its y is negated to get a positive size.
    const float g = -engine::Physics::Gravity().y;
    // The hover corrects itself: below the balance height the lift exceeds the weight, above it
    // the weight wins. The climb from the ground needs time to settle there.
    Seconds(20.0f);
    const float expected = 20.0f * (1.0f - g / 17.84f);
    EXPECT_NEAR(h->GetNode()->Position().y, expected, 0.4f);
    EXPECT_FALSE(h->IsOnGround);
    EXPECT_NEAR(h->DistanceToGround(), h->GetNode()->Position().y, 0.1f);
    EXPECT_NEAR(h->PointToGround().y, 0.0f, 1e-3f);
}

// Starts at about the balance height of the hover test, 20 x (1 - 9.81 / 17.84) = 9, so that
// climbing or sinking hardly disturbs the turn.
TEST_F(HelicopterControllerTest, TheTurnTorqueTurnsTheHelicopterTowardItsAimAndTheTurnTiltsIt) {
    HelicopterController* h = Helicopter(glm::vec3(0.0f, 9.0f, 0.0f), 17.84f);
    h->EffectiveHeight = 20.0f;
    Frame();
    const glm::vec3 target(30.0f, 9.0f, 0.0f);  // to the right, a quarter turn away
    float firstAngle = -1.0f;
    float maxRoll = 0.0f;
    for (int i = 0; i < 360; ++i) {
        // The input is relative to the present facing, so the aim is taken anew before every
        // frame; a single call would keep asking for the first quarter turn.
        h->AimTarget(target);
        // Read after one frame of turning, when most of the initial 90 / 180 = 0.5 must still be
        // left.
        if (i == 1) firstAngle = std::abs(h->Input().x);
        maxRoll = std::max(maxRoll, h->CurrentTilt().x);
        Frame();
    }
    // The last frame turned the helicopter after the input was computed, so it is refreshed before
    // the check; 0.1 allows 18 degrees off the target.
    h->AimTarget(target);
    EXPECT_GT(firstAngle, 0.4f);
    EXPECT_LT(std::abs(h->Input().x), 0.1f) << "faces the target after six seconds";
    EXPECT_GT(maxRoll, 1.0f) << "leans into a turn to the right";
    // An up.y of 0.9 corresponds to a lean of about 26 degrees.
    const glm::vec3 up = h->GetNode()->Up();
    EXPECT_GT(up.y, 0.9f) << "tilts stay small";
}

TEST_F(HelicopterControllerTest, ContactsSetAndClearIsOnGround) {
    HelicopterController* h = Helicopter(glm::vec3(0.0f, 0.0f, 0.0f), 0.0f);
    h->EffectiveHeight = 20.0f;
    // Without engine force the helicopter rests on the ground; the wait lets physics report the
    // contact.
    Seconds(0.5f);
    EXPECT_TRUE(h->IsOnGround);
    // At ground level the lift per unit of mass is the full 20, about twice gravity, so it takes
    // off.
    h->SetEngineForce(20.0f);
    Seconds(4.0f);
    // Checked first, so that the flag is read only once the helicopter is known to have left the
    // ground.
    EXPECT_GT(h->DistanceToGround(), HelicopterController::GroundedDistance);
    EXPECT_FALSE(h->IsOnGround) << "the contact ended";
    h->SetEngineForce(0.0f);
    Seconds(4.0f);
    EXPECT_TRUE(h->IsOnGround) << "landed again";
}

TEST_F(HelicopterControllerTest, AHelicopterWithoutARigidBodyLogsAnErrorNamingItAndStaysIdle) {
    engine::TemplateLibrary::RegisterTemplate(
        "Test/Wingless", [](engine::Node& root) { root.AddComponent<HelicopterController>(); });
    // Capturing starts before the template is instantiated, so an error logged during creation is
    // caught as well.
    engine::LogCapture log;
    engine::Node* node = engine::TemplateLibrary::Instantiate("Test/Wingless", glm::vec3(0.0f, 5.0f, 0.0f),
                                                              glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    ASSERT_NE(node, nullptr);
    auto* h = node->GetComponent<HelicopterController>();
    // A force that would otherwise give lift, so the zero lift and unchanged position below come
    // from the missing body.
    h->SetEngineForce(50.0f);
    Frame(3);
    EXPECT_TRUE(h->IsIdle());
    // The logged name is the last part of the template path plus the clone suffix. On failure the
    // last captured line is printed, with a guard because back() on an empty list is undefined.
    EXPECT_TRUE(
        log.Contains("HelicopterController 'Wingless(Clone)' has no rigid body", engine::LogLevel::Error))
        << (log.Lines().empty() ? "" : log.Lines().back().text);
    EXPECT_EQ(h->LastLift(), 0.0f);
    // Compared exactly: with no body neither gravity nor lift may move the node at all.
    EXPECT_EQ(node->Position(), glm::vec3(0.0f, 5.0f, 0.0f));
}

}  // namespace
}  // namespace game::test
