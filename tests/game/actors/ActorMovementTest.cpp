/*
 * Exercises ActorMovement inside a small scratch application with real physics: settings, ground
 * detection, walking, falling, slopes, snapping, steps, platforms, jumping, pausing and capsule
 * changes. A typical test builds boxes and a character through the fixture, hangs a hook on the
 * character's Driver, advances the application step by step, then compares the node, the body and
 * the movement's velocity with values worked out by hand. The hook runs in FixedUpdate, so Move is
 * called from within the physics step and not from the test body. Tests that loop over cases
 * destroy their nodes and step once more before the next case builds on the same spot.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <glm/geometric.hpp>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quat.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/GroundDetection.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Node.h"
#include "engine/template/NodeReader.h"
#include "game/actors/ActorMovement.h"
#include "game/boot/GameplayComponentTypes.h"
#include "tests/game/ScratchApp.h"

namespace game {
namespace {

using engine::Node;
using engine::Physics;
using engine::RigidBody;

// Has to equal the physics step of the application, because the expected values turn steps into
// seconds with it: 60 steps count as one second, and a speed of 3 covers 0.05 per step.
constexpr float kStep = 1.0f / 60.0f;

/// Calls its hook in every physics step, as a controller drives the movement.
class Driver : public engine::ComponentOf<Driver> {
public:
    // May stay empty; the character is then simulated without a Move call, which some tests use to
    // settle the scene first.
    std::function<void(ActorMovement&)> onStep;
    void FixedUpdate() override {
        // The movement is looked up on the driver's own node and dereferenced unchecked, so a
        // Driver belongs only on a node that carries an ActorMovement.
        if (onStep) onStep(*GetComponent<ActorMovement>());
    }
};

/// Moves a kinematic body at a constant velocity and turn rate, as a lift or a turntable.
class PlatformMotion : public engine::ComponentOf<PlatformMotion> {
public:
    glm::vec3 velocity{0.0f};
    float degreesPerSecond = 0.0f;
    void FixedUpdate() override {
        RigidBody* body = GetComponent<RigidBody>();
        // Going through MovePosition and MoveRotation, rather than setting the node, lets physics
        // see a motion with a velocity, which a rider can then pick up. At velocity (2, 0, 0) each
        // step advances the target by 2/60 = 0.033.
        body->MovePosition(body->Position() + velocity * kStep);
        // The small turn is multiplied on the left, so it is about the world's Y axis whatever the
        // body's present rotation. At 90 degrees per second it is 1.5 degrees per step.
        body->MoveRotation(engine::Quat::AngleAxis(degreesPerSecond * kStep, {0, 1, 0}) * body->Rotation());
    }
};

// Builds the scenes for the tests. GoogleTest creates a new fixture object for each test, so every
// test starts with its own application and shares no nodes through the fixture.
class ActorMovementTest : public ::testing::Test {
protected:
    // The component types are registered before a test body runs, since NodeReader has to find
    // "ActorMovement" by its type name. The scratch member is already constructed when this body
    // executes.
    ActorMovementTest() { GameplayComponentTypes::Register(); }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) scratch.app->Step();
    }
    // The position is the centre of the box, not its base: a box of height 1 at y = -0.5 has its
    // top at 0. Callers use the returned collider to reach the node again for adding a body or
    // destroying it.
    engine::BoxCollider* Box(const std::string& name, glm::vec3 position, glm::vec3 size,
                             glm::quat rotation = engine::Quat::Identity()) {
        Node* node = Node::Create(name);
        node->SetPositionAndRotation(position, rotation);
        auto* box = node->AddComponent<engine::BoxCollider>();
        box->SetSize(size);
        return box;
    }
    /// A floor whose top is at height y.
    engine::BoxCollider* Floor(float y = 0.0f) { return Box("floor", {0, y - 0.5f, 0}, {40, 1, 40}); }
    /// A character: a capsule of height 2 and radius 0.5 standing on the node, a body, the detection,
    /// the movement and a driver for it.
    ActorMovement* Character(glm::vec3 feet, bool withDetection = true, bool withBody = true) {
        Node* node = Node::Create("hero");
        node->SetPosition(feet);
        auto* capsule = node->AddComponent<engine::CapsuleCollider>();
        capsule->SetHeight(2.0f);
        capsule->SetRadius(0.5f);
        // The centre is at half the height, so the capsule's lowest point coincides with the
        // node's origin. Tests can therefore read the node's position as the position of the feet.
        capsule->SetCenter({0, 1, 0});
        // BodyOf dereferences the body unchecked, so it must not be used on a character made with
        // withBody set to false.
        if (withBody) node->AddComponent<RigidBody>();
        if (withDetection) node->AddComponent<engine::GroundDetection>();
        // Added after the body and the detection because it looks for both when it is created;
        // tests read the resulting log lines straight after this function returns, before any
        // step.
        auto* movement = node->AddComponent<ActorMovement>();
        node->AddComponent<Driver>();
        // Hands the new poses to physics at once, so that a query made before the first step, such
        // as a direct DetectGround call, finds the colliders where they were placed.
        Physics::SyncTransforms();
        return movement;
    }
    static Driver& DriverOf(ActorMovement& movement) { return *movement.GetNode()->GetComponent<Driver>(); }
    /// Moves at a desired velocity (velocity-change form) every physics step.
    static void Walk(ActorMovement& movement, glm::vec3 desired, float maxSpeed) {
        // The wish and the maximum are captured by value, as the hook outlives this call.
        // Assigning it replaces an earlier hook, so the latest Walk wins and keeps acting until it
        // is replaced.
        DriverOf(movement).onStep = [desired, maxSpeed](ActorMovement& m) {
            m.Move(desired, maxSpeed, true);
        };
    }
    static RigidBody& BodyOf(ActorMovement& movement) {
        return *movement.GetNode()->GetComponent<RigidBody>();
    }

    test::ScratchApp scratch;
};

TEST_F(ActorMovementTest, SettingsAreBoundedOnAssignmentFromCodeAndTemplates) {
    // A bare component without a node: the setters have to work before there is a body or a
    // capsule to act on.
    ActorMovement movement;
    struct Case {
        const char* name;
        // Pointers to the setter and getter let one loop cover settings that differ only in their
        // bounds.
        void (ActorMovement::*set)(float);
        float (ActorMovement::*get)() const;
        float value;
        float stored;
    };
    // NaN compares false with everything, so a plain std::clamp would let it through. The row that
    // uses it expects the lower bound, 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Case& c : {
             Case{"slope limit", &ActorMovement::SetSlopeLimit, &ActorMovement::slopeLimit, 120.0f, 89.0f},
             Case{"slope limit", &ActorMovement::SetSlopeLimit, &ActorMovement::slopeLimit, -5.0f, 0.0f},
             Case{"slope limit", &ActorMovement::SetSlopeLimit, &ActorMovement::slopeLimit, nan, 0.0f},
             Case{"snap strength", &ActorMovement::SetSnapStrength, &ActorMovement::snapStrength, 2.0f, 1.0f},
             Case{"snap strength", &ActorMovement::SetSnapStrength, &ActorMovement::snapStrength, -1.0f,
                  0.0f},
             Case{"slide gravity", &ActorMovement::SetSlideGravityMultiplier,
                  &ActorMovement::slideGravityMultiplier, 0.5f, 1.0f},
             Case{"lateral", &ActorMovement::SetMaxLateralSpeed, &ActorMovement::maxLateralSpeed, -3.0f,
                  0.0f},
             Case{"rise", &ActorMovement::SetMaxRiseSpeed, &ActorMovement::maxRiseSpeed, -1.0f, 0.0f},
             Case{"fall", &ActorMovement::SetMaxFallSpeed, &ActorMovement::maxFallSpeed, -1.0f, 0.0f},
             Case{"gravity", &ActorMovement::SetGravity, &ActorMovement::gravity, -25.0f, 0.0f},
         }) {
        (movement.*c.set)(c.value);
        // Reads back through the getter what the setter stored. Mostly the input is moved to the
        // nearest bound, as 120 to 89 for the slope limit; the slide multiplier's lower bound is
        // 1, not 0, so 0.5 becomes 1.
        EXPECT_FLOAT_EQ((movement.*c.get)(), c.stored) << c.name << " set to " << c.value;
    }
    movement.SetGravity(10.0f);
    movement.SetSlideGravityMultiplier(3.0f);
    // The slide gravity is derived, not stored on its own: 10 x 3 = 30.
    EXPECT_FLOAT_EQ(movement.slideGravity(), 30.0f);

    // The capture has to exist before the template is read, or the warning about the wrong-typed
    // field would be missed.
    engine::LogCapture log;
    auto description = nlohmann::json::parse(R"({"name": "Hero", "components": [{"type": "ActorMovement",
        "slopeLimit": 120, "snapStrength": 2, "slideGravityMultiplier": 0.5, "maxFallSpeed": 35,
        "useGravity": false, "gravity": "strong"}]})");
    std::unique_ptr<Node> prototype = engine::NodeReader::Read(description, "Hero");
    ASSERT_TRUE(prototype);
    // Borrowed from the prototype, which the unique_ptr owns; the pointer is good only as long as
    // that prototype lives.
    const ActorMovement* loaded = prototype->GetComponent<ActorMovement>();
    ASSERT_TRUE(loaded);
    EXPECT_FLOAT_EQ(loaded->slopeLimit(), 89.0f);
    EXPECT_FLOAT_EQ(loaded->snapStrength(), 1.0f);
    EXPECT_FLOAT_EQ(loaded->slideGravityMultiplier(), 1.0f);
    // A value within its range arrives unchanged, which tells bounding apart from the field simply
    // being ignored.
    EXPECT_FLOAT_EQ(loaded->maxFallSpeed(), 35.0f);
    EXPECT_FALSE(loaded->useGravity());
    EXPECT_FLOAT_EQ(loaded->gravity(), 25.0f) << "a wrong-typed field keeps its default";
    EXPECT_TRUE(log.Contains("gravity", engine::LogLevel::Warning));
}

TEST_F(ActorMovementTest, TurningGravityOffTakesTheVerticalVelocityAwayAtOnce) {
    ActorMovement* movement = Character({0, 0, 0});
    movement->velocity = {1, -5, 2};
    movement->SetUseGravity(false);
    // No step is run in between, so it is the setter itself that clears y. The lateral part must
    // come through exactly.
    EXPECT_EQ(movement->velocity, glm::vec3(1, 0, 2));
}

TEST_F(ActorMovementTest, CreationFreesTheBodyForTheMovementAndGivesABareCapsuleNoFriction) {
    engine::LogCapture log;
    ActorMovement* movement = Character({0, 0, 0});
    ASSERT_TRUE(movement->IsWorking());
    const RigidBody& body = BodyOf(*movement);
    // The movement adds gravity to its own velocity, so the body's gravity must be off or a fall
    // would be accelerated twice. The body stays dynamic for contacts to act on it, with its
    // rotation frozen so that they cannot tip the capsule over.
    EXPECT_FALSE(body.UseGravity());
    EXPECT_FALSE(body.IsKinematic());
    EXPECT_TRUE(body.FreezeRotation());
    const engine::PhysicMaterial& material = movement->capsuleCollider()->Material();
    EXPECT_EQ(material.dynamicFriction, 0.0f);
    EXPECT_EQ(material.staticFriction, 0.0f);
    EXPECT_EQ(material.bounciness, 0.0f);
    // With Multiply, a friction of zero stays zero whatever the other surface has: 0 x 0.9 = 0.
    // Averaging would leave half of the other surface's friction.
    EXPECT_EQ(material.frictionCombine, engine::PhysicMaterialCombine::Multiply);
    EXPECT_EQ(material.bounceCombine, engine::PhysicMaterialCombine::Average);
    EXPECT_TRUE(log.Contains("ActorMovement on 'hero'", engine::LogLevel::Warning));
    EXPECT_TRUE(log.Contains("\"Frictionless\"", engine::LogLevel::Warning));

    // A capsule that has a material keeps it, and nothing is said.
    log.Clear();
    auto description = nlohmann::json::parse(R"({"name": "Grippy", "components": [
        {"type": "CapsuleCollider", "center": [0, 1, 0], "material": {"dynamicFriction": 0.9}},
        {"type": "RigidBody"}, {"type": "GroundDetection"}, {"type": "ActorMovement"}]})");
    std::unique_ptr<Node> prototype = engine::NodeReader::Read(description, "Grippy");
    // The template is only a prototype; the checks made on creation act on an instance, so one is
    // made before its material and the log are examined.
    Node* grippy = engine::Object::Instantiate(*prototype);
    ASSERT_TRUE(grippy->GetComponent<ActorMovement>()->IsWorking());
    EXPECT_FLOAT_EQ(grippy->GetComponent<engine::CapsuleCollider>()->Material().dynamicFriction, 0.9f);
    // This holds only because the log was cleared above; otherwise the warnings about the bare
    // capsule of the first character would be counted too.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
}

TEST_F(ActorMovementTest, WithoutGroundDetectionOrRigidBodyItSaysSoAndDoesNothing) {
    Floor();
    struct Case {
        bool detection;
        bool body;
        const char* line;
    };
    // Each row leaves out one of the two required components, so each error line is tied to its
    // own cause.
    for (const Case& c :
         {Case{false, true, "ActorMovement on 'hero' needs a GroundDetection on the same node"},
          Case{true, false, "ActorMovement on 'hero' needs a RigidBody on the same node"}}) {
        SCOPED_TRACE(c.line);
        // Made anew for each case and before the character, so that it holds just the lines this
        // character's creation produces.
        engine::LogCapture log;
        ActorMovement* movement = Character({0, 0, 0}, c.detection, c.body);
        EXPECT_TRUE(log.Contains(c.line, engine::LogLevel::Error));
        EXPECT_FALSE(movement->IsWorking());
        // From here Move, Rotate and ApplyVerticalImpulse are all called on a movement that is not
        // working; each must return without touching a missing component or changing the velocity.
        Walk(*movement, {3, 0, 0}, 5);
        movement->Rotate({1, 0, 0}, 540);
        movement->ApplyVerticalImpulse(5);
        Step(30);
        // Exact equality: the impulse of 5 would show in y and the wish of 3 in x if either call
        // had taken effect.
        EXPECT_EQ(movement->velocity, glm::vec3(0.0f));
        EXPECT_NEAR(movement->GetNode()->Position().x, 0.0f, 1e-4f);
        EXPECT_FALSE(movement->isGrounded());
        // Destroying is followed by a step, so that the application gets a frame to let go of the
        // node before the next case puts another one in the same place.
        engine::Object::Destroy(movement->GetNode());
        Step();
    }
}

TEST_F(ActorMovementTest, WalksOnTheFloorAtTheDesiredSpeedNoFasterThanTheMaximum) {
    Floor();
    ActorMovement* movement = Character({0, 0, 0});
    // Wished at 8 with a maximum of 5, so the velocity has to settle at 5. The velocity-change
    // form reaches it at once, without a phase of speeding up.
    Walk(*movement, {8, 0, 0}, 5);
    Step(60);
    EXPECT_TRUE(movement->isGrounded());
    EXPECT_NEAR(movement->velocity.x, 5.0f, 1e-4f);
    EXPECT_NEAR(movement->velocity.y, 0.0f, 1e-4f);
    // 60 steps at 5 make 5 units. One step covers 0.083, so the tolerance of 0.02 would notice
    // even a single step lost at the start.
    EXPECT_NEAR(movement->GetNode()->Position().x, 5.0f, 0.02f);
    EXPECT_NEAR(movement->GetNode()->Position().y, 0.0f, 0.02f);
    EXPECT_NEAR(movement->forwardSpeed(), 0.0f, 1e-4f) << "facing +Z, walking +X";
}

TEST_F(ActorMovementTest, TheBodyMovesNoFasterThanTheLimitsWhileTheVelocityKeepsTheWish) {
    Floor();
    ActorMovement* movement = Character({0, 0, 0});
    movement->SetMaxLateralSpeed(2.0f);
    Walk(*movement, {6, 0, 0}, 6);
    Step(60);
    EXPECT_NEAR(movement->velocity.x, 6.0f, 1e-4f);
    // At its wished speed of 6 the body would be at x = 6 by now; capped at 2 for 60 steps it gets
    // to 2. The cap is thus applied to what the body does and not written back into the velocity.
    EXPECT_NEAR(movement->GetNode()->Position().x, 2.0f, 0.05f) << "one second at the lateral limit";
}

TEST_F(ActorMovementTest, FallsUnderItsOwnGravityWithinTheFallLimitAndLandsOnTheFloor) {
    struct Case {
        float gravity;
        float maxFall;
        float height;
    };
    // The second falls more than a capsule's height per step: the penetration guard lands it all the same.
    for (const Case& c : {Case{25.0f, 20.0f, 12.0f}, Case{20000.0f, 20000.0f, 60.0f}}) {
        SCOPED_TRACE(c.gravity);
        engine::BoxCollider* floor = Floor();
        ActorMovement* movement = Character({0, c.height, 0});
        // At gravity 25 the limit of 20 is reached after 0.8 s and 8 units, so the drop from 12
        // really gets to it before landing. At 20000 the first step alone gains about 333 in speed
        // and covers about 5.6 units, more than the capsule's height of 2.
        movement->SetGravity(c.gravity);
        movement->SetMaxFallSpeed(c.maxFall);
        Walk(*movement, {0, 0, 0}, 5);
        float fastest = 0.0f;
        for (int frame = 0; frame < 180; ++frame) {
            const float before = movement->GetNode()->Position().y;
            Step();
            // Measured from the distance the node covered, since the velocity field may exceed the
            // limit. Upward corrections come out negative and are ignored by the maximum.
            fastest = std::max(fastest, (before - movement->GetNode()->Position().y) / kStep);
            // Checked in each frame and not just at the end, so a pass through the floor is caught
            // in the frame where it happens, even if a later one would bring the character back.
            ASSERT_GT(movement->GetNode()->Position().y, -0.05f) << "frame " << frame;
        }
        EXPECT_LE(fastest, c.maxFall + 0.01f);
        EXPECT_NEAR(movement->GetNode()->Position().y, 0.0f, 0.02f);
        EXPECT_TRUE(movement->isGrounded());
        engine::Object::Destroy(movement->GetNode());
        engine::Object::Destroy(floor->GetNode());
        Step();
    }
    // The limit holds the body, not the wish: a long fall keeps gaining in `velocity`.
    ActorMovement* faller = Character({0, 100, 0});
    Walk(*faller, {0, 0, 0}, 5);
    Step(60);
    // One second at the default gravity of 25 gives about -25. Each step contributes 0.42, so the
    // bound of -24 leaves room for up to two steps without gain. The floors are gone by now and
    // nothing stops the fall.
    EXPECT_LT(faller->velocity.y, -24.0f);
    EXPECT_NEAR(BodyOf(*faller).Velocity().y, faller->velocity.y, 1e-3f);
}

TEST_F(ActorMovementTest, SlopesAreWalkedAlongTheirSurfaceAndTooSteepOnesSlideWhenAsked) {
    struct Case {
        float degrees;
        bool slide;
        bool sliding;
    };
    for (const Case& c : {Case{30.0f, true, false}, Case{50.0f, true, true}, Case{50.0f, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.degrees << " degrees, slide " << c.slide);
        // A ramp rising toward +X whose top face passes through the origin.
        const glm::quat tilt = engine::Quat::AngleAxis(c.degrees, {0, 0, 1});
        // The offset of half the thickness is turned along with the box; an untilted offset would
        // leave the top face away from the origin and make the start height below wrong.
        engine::BoxCollider* ramp = Box("ramp", tilt * glm::vec3(0, -0.5f, 0), {40, 1, 40}, tilt);
        // A sphere of radius r touches a plane tilted by a when its centre is r / cos(a) above it,
        // measured vertically. The lower sphere's centre is 0.5 above the feet, which gives 0.5 /
        // cos(30) - 0.5 = 0.077 for 30 degrees and 0.278 for 50. The extra 0.001 avoids starting
        // in overlap.
        const float touching = 0.5f / std::cos(glm::radians(c.degrees)) - 0.5f;
        ActorMovement* movement = Character({0, touching + 0.001f, 0});
        movement->SetSlideOnSteepSlope(c.slide);
        Walk(*movement, {2, 0, 0}, 2);
        const glm::vec3 start = movement->GetNode()->Position();
        Step(20);
        EXPECT_TRUE(movement->isGrounded());
        // Steepness alone is not enough: the 50 degree face slides only in the row that asks for
        // it. In the other it is climbed at the wished speed like the gentle one.
        EXPECT_EQ(movement->isSliding, c.sliding);
        if (c.sliding) {
            EXPECT_LT(movement->velocity.y, -1.0f);
            EXPECT_LT(movement->GetNode()->Position().x, 0.0f) << "pulled down the slope";
        } else {
            const glm::vec3 uphill = tilt * glm::vec3(1, 0, 0);
            // Projecting on the direction up the face measures the speed along the surface. At 30
            // degrees that direction is (0.866, 0.5, 0), so a velocity kept level would give 2 x
            // 0.866 = 1.73 and fail.
            EXPECT_NEAR(glm::dot(movement->velocity, uphill), 2.0f, 0.05f)
                << "at the wished speed up the face";
            EXPECT_NEAR(glm::dot(movement->GetNode()->Position() - start, uphill), 2.0f * 20.0f / 60.0f,
                        0.05f);
        }
        engine::Object::Destroy(movement->GetNode());
        engine::Object::Destroy(ramp->GetNode());
        Step();
    }
}

TEST_F(ActorMovementTest, SnappingBendsTheVelocityDownOnlyOverARealGapToStaticGround) {
    struct Case {
        float gap;
        bool kinematicGround;
        bool snaps;
    };
    // The first gap is smaller than the 0.01 that snapping leaves, so there is nothing to close;
    // the second is large enough; the third is as large but over a kinematic body, which is
    // treated as a platform and not snapped to.
    for (const Case& c : {Case{0.0005f, false, false}, Case{0.2f, false, true}, Case{0.2f, true, false}}) {
        SCOPED_TRACE(testing::Message() << "gap " << c.gap << " kinematic " << c.kinematicGround);
        engine::BoxCollider* floor = Floor();
        if (c.kinematicGround) floor->GetNode()->AddComponent<RigidBody>()->SetIsKinematic(true);
        ActorMovement* movement = Character({0, c.gap, 0});
        Walk(*movement, {2, 0, 0}, 2);
        // Just one step: the expected values are computed from the starting gap, which shrinks as
        // soon as the character has moved.
        Step();
        // All three cases must count as grounded, or an unchanged velocity would prove nothing
        // about snapping.
        ASSERT_TRUE(movement->isGrounded());
        if (c.snaps) {
            // Down by the gap less 0.01, times the strength, per step; the speed stays.
            const glm::vec3 bent = glm::normalize(glm::vec3(2, -(c.gap - 0.01f) * 0.5f / kStep, 0)) * 2.0f;
            // For the gap of 0.2 the downward part is 0.19 x 0.5 x 60 = 5.7. The vector (2, -5.7)
            // scaled back to length 2 gives about (0.66, -1.89): the direction bends and the speed
            // stays 2.
            EXPECT_NEAR(movement->velocity.x, bent.x, 1e-3f);
            EXPECT_NEAR(movement->velocity.y, bent.y, 1e-3f);
        } else {
            EXPECT_EQ(movement->velocity, glm::vec3(2, 0, 0));
        }
        engine::Object::Destroy(movement->GetNode());
        engine::Object::Destroy(floor->GetNode());
        Step();
    }
}

TEST_F(ActorMovementTest, RotateTurnsTheBodyByASphericalBlendAndIgnoresTinyDirections) {
    Floor();
    ActorMovement* movement = Character({0, 0, 0});
    Step();
    struct Case {
        glm::vec3 direction;
        bool onlyLateral;
        bool turns;
    };
    // The first direction is about 0.007 long, too short to act on. The second is long but mostly
    // vertical, with just 0.001 left once levelled. The fourth loses its vertical part and so must
    // turn exactly like the third.
    for (const Case& c : {Case{{0.005f, 0, 0.005f}, true, false}, Case{{0, 1, 0.001f}, true, false},
                          Case{{1, 0, 0}, true, true}, Case{{1, 0.2f, 0}, true, true}}) {
        SCOPED_TRACE(testing::Message() << c.direction.x << "," << c.direction.y << "," << c.direction.z);
        // Each case starts facing +Z again; the step lets the body take up the reset before Rotate
        // is called.
        movement->GetNode()->SetRotation(engine::Quat::Identity());
        Step();
        movement->Rotate(c.direction, 540.0f, c.onlyLateral);
        Step();
        const glm::quat now = movement->GetNode()->Rotation();
        if (!c.turns) {
            EXPECT_NEAR(engine::Quat::Angle(now, engine::Quat::Identity()), 0.0f, 1e-3f);
            continue;
        }
        // The rate enters as a blend fraction, not as an angle: 540 x pi/180 / 60 = 0.157 of the
        // way. From +Z to +X that is about 14.1 degrees in the step, where a constant 540 degrees
        // per second would give 9.
        const glm::quat expected =
            engine::Quat::Slerp(engine::Quat::Identity(), engine::Quat::LookRotation({1, 0, 0}),
                                540.0f * engine::Mathf::Deg2Rad * kStep);
        EXPECT_NEAR(engine::Quat::Angle(now, expected), 0.0f, 0.05f)
            << "level, by 540 degrees/s x pi/180 x dt";
    }
}

TEST_F(ActorMovementTest, OnAStepEdgeAMoveCloseToVerticalTowardItIsEased) {
    // A block whose top edge runs along x = 0 and a floor 0.3 below it; the lower sphere rests on the edge
    // with the capsule's axis 0.2 beyond it: a step. With a ground limit of 0 the step does not carry, so
    // the velocity comes from the air movement, which keeps a velocity when nothing is wished.
    Box("block", {-5, -0.5f, 0}, {10, 1, 10});
    Box("floor", {5, -0.8f, 0}, {10, 1, 10});
    // The lower sphere's centre is at (0.2, 0.46), about 0.502 from the edge at the origin, so
    // with its radius of 0.5 it all but touches. Contact would be at a foot height of -0.0417.
    ActorMovement* movement = Character({0.2f, -0.04f, 0});
    movement->groundDetection()->SetGroundLimit(0.0f);
    // Gravity and snapping would both alter the velocity inside Move; with them off, the easing at
    // the step is the one change left to measure.
    movement->SetUseGravity(false);
    movement->SetSnapToGround(false);
    Step();
    struct Case {
        float degreesFromUp;
        float side;  // -1: toward the edge, +1: away from it
        float factor;
    };
    // 10 degrees from up is 80 off level: k = lerp(1, 0, (80 - 75) / 15) = 2/3, and the speed takes k(2 - k).
    for (const Case& c : {Case{10.0f, -1.0f, (2.0f / 3.0f) * (4.0f / 3.0f)}, Case{10.0f, 1.0f, 1.0f},
                          Case{30.0f, -1.0f, 1.0f}}) {
        SCOPED_TRACE(testing::Message() << c.degreesFromUp << " from up, side " << c.side);
        const float a = glm::radians(c.degreesFromUp);
        // The axis is at x = 0.2 and the edge at x = 0, so a negative x points toward the edge.
        // For the first case this gives about (-0.69, 3.94, 0), of length 4.
        const glm::vec3 before = glm::vec3(c.side * std::sin(a), std::cos(a), 0) * 4.0f;
        movement->velocity = before;
        movement->groundDetection()->SetCastDistance(0.5f);  // off valid ground each Move sets it to 0
        // The speed of 4 is above the maximum of 3 passed here, and the rows with factor 1 still
        // expect 4: without a wish the air movement does not cut the velocity down.
        movement->Move({0, 0, 0}, 3.0f, true);
        ASSERT_TRUE(movement->isOnStep());
        ASSERT_FALSE(movement->isGrounded());
        // Toward the edge at 10 degrees from up, 4 x 8/9 = 3.56 remains. At 30 degrees the move is
        // 60 off level, below the 75 where easing begins, so it keeps its 4, as does the move away
        // from the edge.
        EXPECT_NEAR(glm::length(movement->velocity), 4.0f * c.factor, 1e-3f);
        EXPECT_NEAR(glm::dot(glm::normalize(movement->velocity), glm::normalize(before)), 1.0f, 1e-4f)
            << "only the speed changes";
    }
}

TEST_F(ActorMovementTest, DetectGroundSetsTheMovementNormalByTheGroundItFinds) {
    enum class Ground { Flat, TooSteep, LedgeSolidSide, DynamicBody, KinematicBody };
    struct Case {
        Ground ground;
        bool platform;
    };
    for (const Case& c :
         {Case{Ground::Flat, false}, Case{Ground::TooSteep, false}, Case{Ground::LedgeSolidSide, false},
          Case{Ground::DynamicBody, false}, Case{Ground::KinematicBody, true}}) {
        SCOPED_TRACE(static_cast<int>(c.ground));
        // Only the ramps use the tilt. 70 degrees is too steep to be valid ground, 20 is walkable.
        const glm::quat tilt =
            engine::Quat::AngleAxis(c.ground == Ground::TooSteep ? 70.0f : 20.0f, {0, 0, 1});
        engine::BoxCollider* ground = nullptr;
        glm::vec3 feet{0.0f};
        switch (c.ground) {
            case Ground::Flat:
                ground = Floor();
                break;
            case Ground::LedgeSolidSide:
                ground = Box("ledge", {-5, -0.5f, 0}, {10, 1, 10});  // its edge along x = 0
                feet = {0.2f, 0, 0};
                break;
            default:
                ground = Box("ramp", tilt * glm::vec3(0, -0.5f, 0), {10, 1, 10}, tilt);
                // The same touching height as for the slopes: about 0.032 at 20 degrees and 0.962
                // at 70.
                feet = {0, 0.5f / std::cos(glm::radians(c.ground == Ground::TooSteep ? 70.0f : 20.0f)) - 0.5f,
                        0};
                break;
        }
        // The body is added before the character is made, and no step runs before DetectGround, so
        // a dynamic ramp has not begun to fall when it is examined.
        if (c.ground == Ground::DynamicBody) ground->GetNode()->AddComponent<RigidBody>();
        if (c.ground == Ground::KinematicBody)
            ground->GetNode()->AddComponent<RigidBody>()->SetIsKinematic(true);
        ActorMovement* movement = Character(feet);
        // The feet are 0.2 past the edge, which lies within the offset of 0.3, so the character
        // still counts as being on the solid side of the ledge.
        if (c.ground == Ground::LedgeSolidSide) movement->groundDetection()->SetLedgeOffset(0.3f);
        Physics::SyncTransforms();
        movement->DetectGround();
        // Being on ground is wider than being on valid ground: the 70 degree face passes here and
        // is then expected to fail isValidGround.
        ASSERT_TRUE(movement->isOnGround());
        EXPECT_EQ(movement->isOnPlatform, c.platform);
        const glm::vec3 normal = movement->normal();
        switch (c.ground) {
            case Ground::Flat:
            case Ground::DynamicBody:
                // For the dynamic body this is up although its face is tilted by 20 degrees: a
                // loose body does not lend its slope to the movement.
                EXPECT_NEAR(normal.y, 1.0f, 1e-4f);
                break;
            case Ground::LedgeSolidSide:
                EXPECT_TRUE(movement->isOnLedgeSolidSide());
                EXPECT_LT(movement->groundNormal().y, 0.999f) << "rounded over the edge";
                EXPECT_NEAR(normal.y, 1.0f, 1e-4f);
                break;
            case Ground::TooSteep:
                EXPECT_FALSE(movement->isValidGround());
                // The face's normal is (-sin 70, cos 70, 0) = (-0.94, 0.34, 0). Dropping the
                // vertical part and normalising leaves (-1, 0, 0), which makes the face act like
                // an upright wall.
                EXPECT_NEAR(normal.x, -1.0f, 1e-3f) << "the level direction of the face";
                EXPECT_NEAR(normal.y, 0.0f, 1e-3f);
                break;
            case Ground::KinematicBody:
                // Unlike the dynamic body with the same tilt, a kinematic one gives its true face
                // normal, about (-0.34, 0.94, 0).
                EXPECT_NEAR(glm::dot(normal, tilt * glm::vec3(0, 1, 0)), 1.0f, 1e-3f);
                EXPECT_EQ(movement->platformVelocity, glm::vec3(0.0f)) << "a platform at rest";
                break;
        }
        // Resetting forgets it all.
        movement->ResetGroundInfo();
        EXPECT_FALSE(movement->isOnGround());
        EXPECT_FALSE(movement->isOnPlatform);
        // The normal falls back to straight up and not to zero, so it remains a usable direction
        // when there is no ground.
        EXPECT_EQ(movement->normal(), glm::vec3(0, 1, 0));
        engine::Object::Destroy(movement->GetNode());
        engine::Object::Destroy(ground->GetNode());
        Step();
    }
}

TEST_F(ActorMovementTest, ACharacterRidesAMovingAndTurningPlatform) {
    engine::BoxCollider* deck = Box("deck", {0, -0.5f, 0}, {10, 1, 10});
    auto* platform = deck->GetNode()->AddComponent<RigidBody>();
    platform->SetIsKinematic(true);
    auto* motion = deck->GetNode()->AddComponent<PlatformMotion>();
    motion->velocity = {2, 0, 0};
    motion->degreesPerSecond = 90.0f;
    // Placed on the axis the deck turns about, so the turning adds no sideways speed and the
    // platform velocity is the plain (2, 0, 0).
    ActorMovement* movement = Character({0, 0, 0});
    Walk(*movement, {0, 0, 0}, 5);
    Step(61);
    EXPECT_TRUE(movement->isOnPlatform);
    EXPECT_NEAR(movement->platformVelocity.x, 2.0f, 0.05f);
    // The motion is set in degrees per second while the movement reports radians per second: 90
    // becomes 1.571.
    EXPECT_NEAR(movement->platformAngularVelocity.y, glm::radians(90.0f), 0.05f);
    const glm::vec3 feet = movement->GetNode()->Position();
    // The centre of the deck's top face, recomputed from where the deck is now; it has travelled
    // about 2 units by this time.
    const glm::vec3 centre = deck->GetNode()->Position() + glm::vec3(0, 0.5f, 0);
    EXPECT_NEAR(feet.x, centre.x, 0.1f) << "carried along, still at the deck's centre";
    EXPECT_NEAR(feet.z, centre.z, 0.1f);
    EXPECT_NEAR(feet.y, 0.0f, 0.02f);
    // The deck turns 1.5 degrees in each step, so the comparison leaves a little room for the
    // rider trailing behind it.
    EXPECT_NEAR(engine::Quat::Angle(movement->GetNode()->Rotation(), deck->GetNode()->Rotation()), 0.0f, 3.0f)
        << "turned with the deck";
}

TEST_F(ActorMovementTest, AfterEachStepTheCapsuleIsPushedOutOfStaticGeometryButNotOutOfBodies) {
    Floor();
    // A wall overlapping the capsule by 0.4 on +X, and a crate (a body) overlapping it by 0.1 on -Z.
    Box("wall", {0.7f, 1, 0}, {1.2f, 2, 4});
    // The crate reaches to z = -0.4 and the capsule to -0.5, which makes the overlap of 0.1. It is
    // kinematic, so it stays put and does not give way to the capsule.
    engine::BoxCollider* crate = Box("crate", {0, 1, -0.9f}, {4, 0.5f, 1});
    crate->GetNode()->AddComponent<RigidBody>()->SetIsKinematic(true);
    ActorMovement* movement = Character({0, 0, 0});
    Walk(*movement, {0, 0, 0}, 5);
    // Disabled, the after-step pass stops: only the solver nudges the capsule.
    movement->SetEnabled(false);
    Step();
    // The wall begins at x = 0.1 and the capsule reaches 0.5, so full clearance needs x = -0.4.
    // Still being above -0.3 shows that the solver alone has not got there in one step.
    EXPECT_GT(movement->GetNode()->Position().x, -0.3f);
    movement->SetEnabled(true);
    Step();
    EXPECT_NEAR(movement->GetNode()->Position().x, -0.4f, 0.02f);
    // Had the after-step pass cleared the crate as well, z would be near the full 0.1.
    EXPECT_LT(movement->GetNode()->Position().z, 0.07f) << "the crate's push is the solver's";
}

TEST_F(ActorMovementTest, DisableGroundingAndAVerticalImpulseMakeAJumpThatLasts) {
    Floor();
    ActorMovement* movement = Character({0, 0, 0});
    Walk(*movement, {0, 0, 0}, 5);
    Step(5);
    // Lets the impulse through in the first hooked step only; repeated in each step it would keep
    // lifting the character.
    bool jump = true;
    float peak = 0.0f;
    // Captures the local flag by reference, so the hook must not run once the test body has
    // returned. All steps that trigger it are made below, within this scope.
    DriverOf(*movement).onStep = [&](ActorMovement& m) {
        if (jump) {
            // Without this the floor, still within reach during the first steps of the rise, would
            // go on holding the character down.
            m.DisableGrounding();
            m.ApplyVerticalImpulse(8.0f);
            jump = false;
        }
        m.Move({0, 0, 0}, 5, true);
    };
    for (int frame = 0; frame < 90; ++frame) {
        Step();
        peak = std::max(peak, movement->GetNode()->Position().y);
    }
    // 64 / 50 = 1.28. The tolerance allows for integrating in steps, which shifts the peak by
    // about half a step's travel, 8 / 60 / 2 = 0.07. The flight takes 0.64 s, about 38 of the 90
    // steps, so the landing falls well inside the loop.
    EXPECT_NEAR(peak, 8.0f * 8.0f / (2.0f * 25.0f), 0.15f) << "v^2 / 2g";
    EXPECT_NEAR(movement->GetNode()->Position().y, 0.0f, 0.02f) << "and back on the floor";
    EXPECT_TRUE(movement->isGrounded());
}

TEST_F(ActorMovementTest, ForcesAndDragChangeTheVelocityTheBodyKeeps) {
    ActorMovement* movement = Character({0, 5, 0});
    // A mass other than 1 is what makes the impulse row telling: 4 / 2 = 2, where a velocity
    // change would give 4.
    BodyOf(*movement).SetMass(2.0f);
    struct Case {
        const char* name;
        std::function<void(ActorMovement&)> apply;
        glm::vec3 change;
    };
    for (const Case& c : {
             Case{"velocity change, lateral part only",
                  [](ActorMovement& m) {
                      m.ApplyForce({3, 5, 0}, engine::ForceMode::VelocityChange);
                  },
                  {3, 0, 0}},
             Case{"acceleration over a step",
                  [](ActorMovement& m) {
                      m.ApplyForce({60, 0, 0}, engine::ForceMode::Acceleration);
                  },
                  {1, 0, 0}},
             Case{"impulse over the mass",
                  [](ActorMovement& m) {
                      m.ApplyForce({0, 0, 4}, engine::ForceMode::Impulse);
                  },
                  {0, 0, 2}},
             Case{"drag -|v| x drag x v",
                  [](ActorMovement& m) { m.ApplyDrag(0.5f); },
                  {-4.0f * 0.5f * 4.0f * kStep, 0, 0}},
         }) {
        // Set again for each row, so the changes do not add up. The y of 1 is there to show that
        // lateral forces and drag leave the vertical speed alone: drag uses the lateral speed 4,
        // giving 4 x 0.5 x 4 / 60 = 0.133, and not the full length of 4.12.
        movement->velocity = {4, 1, 0};
        c.apply(*movement);
        const glm::vec3 got = movement->velocity - glm::vec3(4, 1, 0);
        EXPECT_NEAR(got.x, c.change.x, 1e-4f) << c.name;
        EXPECT_NEAR(got.y, c.change.y, 1e-4f) << c.name;
        EXPECT_NEAR(got.z, c.change.z, 1e-4f) << c.name;
    }
}

TEST_F(ActorMovementTest, APausedCharacterStandsStillAndResumesWithOrWithoutItsVelocity) {
    Floor();
    for (bool restore : {true, false}) {
        SCOPED_TRACE(restore);
        ActorMovement* movement = Character({0, 0, 0});
        Walk(*movement, {3, 0, 0}, 3);
        Step(10);
        RigidBody& body = BodyOf(*movement);
        movement->Pause(true);
        EXPECT_TRUE(movement->IsPaused());
        EXPECT_TRUE(body.IsKinematic());
        const glm::vec3 held = movement->GetNode()->Position();
        // The driver goes on calling Move during these steps, so the pause has to hold against a
        // controller that does not know of it.
        Step(20);
        EXPECT_NEAR(glm::distance(movement->GetNode()->Position(), held), 0.0f, 1e-4f);
        movement->Pause(false, restore);
        EXPECT_FALSE(body.IsKinematic());
        // Read before the next step, so this is what Pause itself gave back to the body: the 3 it
        // was walking at, or nothing.
        EXPECT_NEAR(body.Velocity().x, restore ? 3.0f : 0.0f, 1e-3f);
        Step(10);
        // Ten steps at 3 cover 0.5. Even without the old velocity the wish takes hold at once, so
        // both cases pass the 0.3 mark.
        EXPECT_GT(movement->GetNode()->Position().x, held.x + 0.3f) << "walking again";
        engine::Object::Destroy(movement->GetNode());
        Step();
    }
}

TEST_F(ActorMovementTest, CapsuleSettersKeepTheirLeastHeightsAndStandTheCapsuleOnTheNode) {
    ActorMovement* movement = Character({0, 0, 0});
    engine::CapsuleCollider* capsule = movement->capsuleCollider();
    struct Case {
        const char* name;
        std::function<void(ActorMovement&)> set;
        float radius;
        float height;
        glm::vec3 center;
    };
    // The least height depends on the setter. Both SetCapsuleDimensions forms stop at half the
    // radius, 0.4 giving 0.2 and 0.6 giving 0.3, while SetCapsuleHeight stops at twice the radius,
    // 0.6 giving 1.2. The forms without a centre place it at half the stored height, keeping the
    // capsule's foot on the node.
    for (const Case& c : {
             Case{"dimensions",
                  [](ActorMovement& m) {
                      m.SetCapsuleDimensions({0, 0.8f, 0.1f}, 0.4f, 1.6f);
                  },
                  0.4f,
                  1.6f,
                  {0, 0.8f, 0.1f}},
             Case{"dimensions, too low",
                  [](ActorMovement& m) {
                      m.SetCapsuleDimensions({0, 0, 0}, 0.4f, 0.1f);
                  },
                  0.4f,
                  0.2f,
                  {0, 0, 0}},
             Case{"radius and height",
                  [](ActorMovement& m) { m.SetCapsuleDimensions(0.3f, 1.2f); },
                  0.3f,
                  1.2f,
                  {0, 0.6f, 0}},
             Case{"radius and height, too low",
                  [](ActorMovement& m) { m.SetCapsuleDimensions(0.6f, 0.1f); },
                  0.6f,
                  0.3f,
                  {0, 0.15f, 0}},
             Case{"height", [](ActorMovement& m) { m.SetCapsuleHeight(1.8f); }, 0.6f, 1.8f, {0, 0.9f, 0}},
             Case{"height, too low",
                  [](ActorMovement& m) { m.SetCapsuleHeight(0.5f); },
                  0.6f,
                  1.2f,
                  {0, 0.6f, 0}},
         }) {
        // The rows act on one character in order: the height rows rely on the radius of 0.6 left
        // by the row before them, so moving them changes the expected values.
        c.set(*movement);
        EXPECT_FLOAT_EQ(capsule->Radius(), c.radius) << c.name;
        EXPECT_FLOAT_EQ(capsule->Height(), c.height) << c.name;
        EXPECT_NEAR(glm::distance(capsule->Center(), c.center), 0.0f, 1e-6f) << c.name;
    }
}

TEST_F(ActorMovementTest, ClearanceAndOverlapsSeeTheSurroundingsButNeverTheCharacterItself) {
    Floor();
    engine::BoxCollider* ceiling = Box("ceiling", {0, 2.0f, 0}, {4, 0.2f, 4});  // its underside at 1.9
    ActorMovement* movement = Character({0, 0.0f, 0});
    // At its built height of 2 the capsule would stick into the ceiling. Lowered to 1 it is
    // crouching, with 0.9 free above it.
    movement->SetCapsuleHeight(1.0f);
    // The capsule was changed after Character had synchronised, so physics has to be told again
    // before it is queried.
    Physics::SyncTransforms();
    EXPECT_TRUE(movement->ClearanceCheck(1.5f));
    EXPECT_FALSE(movement->ClearanceCheck(2.0f)) << "no room to stand up";

    // Starts at a value no query can return, so a call that failed to write the count would be
    // noticed.
    int count = -1;
    // With its radius the query spans y from 0.1 to 2.9: above the floor's top at 0 and through
    // the ceiling from 1.9 to 2.1. It also crosses the character's own capsule, which must be left
    // out.
    auto found = movement->OverlapCapsule({0, 0.5f, 0}, {0, 2.5f, 0}, 0.4f, count, Physics::kAllLayers,
                                          engine::QueryTriggers::Ignore);
    ASSERT_EQ(count, 1) << "the ceiling, not the own capsule (the floor is out of reach)";
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], ceiling);
    // This one ends at y = 1.4, below the ceiling, yet still overlaps the character itself. A
    // count of 0 therefore confirms that the own capsule is excluded.
    movement->OverlapCapsule({0, 0.5f, 0}, {0, 1.0f, 0}, 0.4f, count, Physics::kAllLayers,
                             engine::QueryTriggers::Ignore);
    EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace game
