/*
 * Runs a ground detector against small hand-built scenes and compares the hit it records with
 * distances, normals and flags worked out from the geometry. A test places boxes and a capsule
 * character, brings the physics world up to date with the nodes, then detects and reads the
 * detector's record. The record-keeping path is tested alongside the queries that answer into a
 * caller's variable or buffer: a ground hit at a given pose, a capsule sweep and a capsule
 * overlap. Colliders placed or moved without a simulation step have to be synced before a query.
 * Tests that loop over cases destroy their objects and step the world at the end of a round, so
 * one case's bodies don't stand in the next.
 */
#include <array>
#include <limits>
#include <nlohmann/json.hpp>

#include "PhysicsFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Quat.h"
#include "engine/physics/GroundDetection.h"
#include "engine/template/NodeReader.h"

namespace physicstest {
namespace {

using engine::Collider;
using engine::GroundDetection;
using engine::GroundHit;
using engine::Physics;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

/// A character: a capsule of height 2 and radius 0.5 standing on its node's position, a kinematic body
/// (so that it stays where a test puts it) and the detector.
class GroundDetectionTest : public PhysicsTest {
protected:
    GroundDetection* Character(glm::vec3 feet, const std::string& name = "hero") {
        engine::Node* node = engine::Node::Create(name);
        node->SetPosition(feet);
        auto* capsule = node->AddComponent<engine::CapsuleCollider>();
        capsule->SetHeight(2.0f);
        capsule->SetRadius(0.5f);
        // Half the height of 2, so the capsule's bottom lies at the node's origin. A character
        // placed at height 0.3 over a floor at 0 therefore has a gap of exactly 0.3.
        capsule->SetCenter({0, 1, 0});
        node->AddComponent<engine::RigidBody>()->SetIsKinematic(true);
        return node->AddComponent<GroundDetection>();
    }
    /// A floor whose top is at height y, 20 x 20 around the origin.
    engine::BoxCollider* Floor(float y, const std::string& name = "floor") {
        // The box is 1 thick, so its centre lies half a unit under the wanted top: for y = -0.3
        // the centre is at -0.8 and the top at -0.3.
        return Box(name, {0, y - 0.5f, 0}, {20, 1, 20});
    }
    /// Detects after bringing the world up to date with the nodes placed since the last step.
    static const GroundHit& Detect(GroundDetection& detector) {
        Physics::SyncTransforms();
        detector.DetectGround();
        // The result refers to the detector's own record, so it has to be read before the
        // character is destroyed, and a later detection shows through it.
        return detector.GetGroundHit();
    }
};

// Pins both ends of the reach. With a cast distance of 0.5 a gap of 0.3 is ground and 0.6 is not.
// With a cast distance of 0 a gap of 0.005 still counts as contact while 0.05 does not, so a small
// tolerance must remain when the cast is switched off.
TEST_F(GroundDetectionTest, FlatGroundWithinTheCastDistanceIsGroundAtItsGap) {
    engine::BoxCollider* floor = Floor(0.0f);
    struct Case {
        float height;
        float castDistance;
        bool onGround;
    };
    for (const Case& c :
         {Case{0.0f, 0.5f, true}, Case{0.0005f, 0.5f, true}, Case{0.3f, 0.5f, true}, Case{0.6f, 0.5f, false},
          Case{0.005f, 0.0f, true}, Case{0.05f, 0.0f, false}, Case{-0.1f, 0.5f, true}}) {
        // Standing at x = 1, z = 2 rather than at the origin makes the check on the ground point's
        // x meaningful: a point left at zero would fail it.
        GroundDetection* hero = Character({1, c.height, 2});
        hero->SetCastDistance(c.castDistance);
        const GroundHit& hit = Detect(*hero);
        SCOPED_TRACE(testing::Message() << "height " << c.height << " cast " << c.castDistance);
        ASSERT_EQ(hit.isOnGround, c.onGround);
        if (c.onGround) {
            EXPECT_TRUE(hero->IsGrounded());
            // Feet sunk into the floor report a distance of 0 rather than a negative one: the case
            // at -0.1 expects max(-0.1, 0) = 0.
            EXPECT_NEAR(hero->GroundDistance(), std::max(c.height, 0.0f), 1e-4f);
            EXPECT_EQ(hero->GroundCollider(), floor);
            EXPECT_EQ(hero->GroundRigidbody(), nullptr) << "static ground";
            EXPECT_NEAR(hero->GroundPoint().x, 1.0f, 1e-3f);
            EXPECT_NEAR(hero->GroundPoint().y, 0.0f, 1e-3f);
            EXPECT_NEAR(hero->GroundNormal().y, 1.0f, 1e-4f);
            EXPECT_NEAR(hero->GroundAngle(), 0.0f, 0.1f);
            EXPECT_FALSE(hero->IsOnSlope() || hero->IsOnStep() || hero->IsOnLedgeSolidSide() ||
                         hero->IsOnLedgeEmptySide());
        } else {
            // A miss must leave no collider from an earlier hit and must not count as valid ground
            // either.
            EXPECT_EQ(hero->GroundCollider(), nullptr);
            EXPECT_FALSE(hero->IsValidGround());
        }
        engine::Object::Destroy(hero->GetNode());
        Step();
    }
}

TEST_F(GroundDetectionTest, ABodyRestingOnTheFloorTouchesItWithoutACastDistance) {
    Floor(0.0f);
    GroundDetection* hero = Character({0, 0.5f, 0});
    auto* body = hero->GetNode()->GetComponent<engine::RigidBody>();
    // This test needs a body that gravity and contacts move, unlike the kinematic default.
    // Rotation is frozen so that the capsule can't topple and change which part of it faces the
    // floor.
    body->SetIsKinematic(false);
    body->SetFreezeRotation(true);
    hero->SetCastDistance(0.0f);
    // Lets the body fall its 0.5 and settle, so the checks that follow see it at rest.
    Step(60);
    for (int frame = 0; frame < 60; ++frame) {
        Step();
        // Checked after every one of the 60 steps, because a resting body may shift slightly
        // between steps and a single ungrounded frame would make a character flicker between
        // standing and falling.
        EXPECT_TRUE(hero->DetectGround()) << "frame " << frame << " height " << hero->GetNode()->Position().y;
    }
    EXPECT_NEAR(hero->GetNode()->Position().y, 0.0f, GroundDetection::kContactOffset);
}

// Separates being on ground from being on valid ground: both ramps are hit and flagged as slopes,
// but with the default ground limit the 30 degree ramp is valid and the 70 degree one is not.
TEST_F(GroundDetectionTest, SlopesReportTheirAngleAndAreValidUpToTheGroundLimit) {
    struct Case {
        float degrees;
        bool valid;
    };
    for (const Case& c : {Case{30.0f, true}, Case{70.0f, false}}) {
        // A ramp tilted about Z whose top face passes through the origin.
        glm::quat tilt = engine::Quat::AngleAxis(c.degrees, {0, 0, 1});
        // The offset is half the ramp's thickness, turned with the ramp, so the centre moves along
        // the tilted normal and not straight down.
        engine::BoxCollider* ramp = Box("ramp", tilt * glm::vec3(0, -0.5f, 0), {20, 1, 20});
        ramp->GetNode()->SetRotation(tilt);
        GroundDetection* hero = Character({0, 0.2f, 0});
        const GroundHit& hit = Detect(*hero);
        SCOPED_TRACE(testing::Message() << c.degrees << " degrees");
        ASSERT_TRUE(hit.isOnGround);
        EXPECT_EQ(hit.isValidGround, c.valid);
        EXPECT_TRUE(hit.isOnSlope);
        EXPECT_NEAR(hit.angle, c.degrees, 0.5f);
        // Both vectors have unit length, so a dot product of 1 means that they agree in direction.
        // Comparing just the angle would also accept a normal leaning to the wrong side.
        EXPECT_NEAR(glm::dot(hit.normal, tilt * glm::vec3(0, 1, 0)), 1.0f, 1e-4f);
        EXPECT_NEAR(glm::dot(hit.surfaceNormal, hit.normal), 1.0f, 1e-4f);
        // The sphere's lowest point is 0.2 above the ramp at the axis; it touches the ramp
        // r / cos - r higher than that point would.
        float rise = 0.5f / std::cos(glm::radians(c.degrees)) - 0.5f;
        // At 30 degrees the rise is 0.577 - 0.5 = 0.077, which leaves a gap of about 0.123. At 70
        // degrees it is 1.462 - 0.5 = 0.962, more than the 0.2 available, so the sphere already
        // overlaps the ramp and the distance is 0.
        EXPECT_NEAR(hit.distance, std::max(0.2f - rise, 0.0f), 1e-3f);
        EXPECT_FALSE(hit.isOnStep || hit.isOnLedgeSolidSide || hit.isOnLedgeEmptySide);
        engine::Object::Destroy(hero->GetNode());
        engine::Object::Destroy(ramp->GetNode());
        Step();
    }
}

TEST_F(GroundDetectionTest, AnEdgeIsAStepALedgesSolidSideOrItsEmptySide) {
    // The lower sphere rests on an edge 0.2 beside the capsule's axis; below the axis there is a floor
    // 0.3 under the edge, or nothing.
    enum class Kind { Step, Solid, Empty };
    struct Case {
        bool floor;
        float stepOffset;
        float ledgeOffset;
        Kind kind;
    };
    // The floor lies 0.3 below the edge, so a step offset of 0.5 makes it a step and 0.2 does not.
    // Failing that, the axis is just over 0.2 past the edge: a ledge offset of 0.25 or 0.3 still
    // counts as the solid side, 0 as the empty side. Without a floor there is nothing to step down
    // to, so even a step offset of 0.5 gives a ledge.
    for (const Case& c : {Case{true, 0.5f, 0.0f, Kind::Step}, Case{true, 0.2f, 0.0f, Kind::Empty},
                          Case{true, 0.2f, 0.25f, Kind::Solid}, Case{false, 0.5f, 0.0f, Kind::Empty},
                          Case{false, 0.5f, 0.3f, Kind::Solid}}) {
        engine::BoxCollider* floor = c.floor ? Floor(-0.3f) : nullptr;
        // The block spans x from -5 to 0 with its top at 0, so its edge runs along Z through the
        // origin and the character's axis at x = 0.2 hangs over the drop.
        engine::BoxCollider* block = Box("block", {-2.5f, -0.5f, 0}, {5, 1, 20});
        // The lower sphere's centre is 0.5 + 0.0017 from the edge at (0, 0): just above it.
        GroundDetection* hero = Character({0.2f, -0.04f, 0});
        hero->SetStepOffset(c.stepOffset);
        hero->SetLedgeOffset(c.ledgeOffset);
        const GroundHit& hit = Detect(*hero);
        SCOPED_TRACE(testing::Message()
                     << "floor " << c.floor << " step " << c.stepOffset << " ledge " << c.ledgeOffset);
        ASSERT_TRUE(hit.isOnGround);
        EXPECT_EQ(hit.collider.Get(), block);
        // Box edges are rounded by the physics world's collision margin (0.04), so the sphere meets
        // the rounding a little inside the edge and a little lower.
        EXPECT_LT(hit.distance, 0.02f);
        EXPECT_LE(hit.point.x, 0.0f);
        EXPECT_GT(hit.point.x, -0.04f);
        // The sphere's centre is at least 0.2 to the side of the contact, and 0.2 over the radius
        // of 0.5 gives a sideways part of about 0.4.
        EXPECT_GT(hit.normal.x, 0.3f) << "the contact normal leans off the edge";
        EXPECT_NEAR(hit.surfaceNormal.y, 1.0f, 1e-4f) << "the face carrying the edge is the block's top";
        // The angle has to come from the surface normal. Taken from the leaning contact normal it
        // would be more than 20 degrees, and a flat block's edge would pass for a slope.
        EXPECT_NEAR(hit.angle, 0.0f, 0.1f);
        EXPECT_FALSE(hit.isOnSlope);
        EXPECT_EQ(hit.isOnStep, c.kind == Kind::Step);
        EXPECT_EQ(hit.isOnLedgeSolidSide, c.kind == Kind::Solid);
        EXPECT_EQ(hit.isOnLedgeEmptySide, c.kind == Kind::Empty);
        // A step and the solid side of a ledge can be stood on; the empty side is contact without
        // valid ground, although isOnGround is true for all three.
        EXPECT_EQ(hit.isValidGround, c.kind != Kind::Empty);
        EXPECT_NEAR(hit.stepHeight, c.kind == Kind::Step ? 0.3f : 0.0f, 0.01f);
        if (c.kind == Kind::Step) {
            EXPECT_EQ(hit.ledgeDistance, 0.0f);
        } else {
            // Measured sideways from the axis at x = 0.2 to the actual contact. Since the contact
            // may lie up to 0.04 inside the edge, this can approach 0.24, still under the ledge
            // offset of 0.25 used above.
            EXPECT_NEAR(hit.ledgeDistance, 0.2f - hit.point.x, 1e-4f);
        }
        engine::Object::Destroy(hero->GetNode());
        engine::Object::Destroy(block->GetNode());
        // The cases without a floor hold null here.
        if (floor) engine::Object::Destroy(floor->GetNode());
        Step();
    }
}

TEST_F(GroundDetectionTest, AWallTheCapsulePressesIntoIsNotGround) {
    engine::BoxCollider* floor = Floor(0.0f);
    // The wall reaches from y = -1 to 3, past both ends of the capsule, so the lower sphere
    // presses against its flat face and not against an edge.
    Box("wall", {1.0f, 1, 0}, {1, 4, 4});  // near face at x = 0.5
    for (float x : {0.0f, 0.05f, 0.3f}) {  // touching the wall, pressed 0.05 and 0.3 into it
        GroundDetection* hero = Character({x, 0.3f, 0});
        const GroundHit& hit = Detect(*hero);
        SCOPED_TRACE(testing::Message() << "x " << x);
        EXPECT_EQ(hit.collider.Get(), floor);
        // The wall must neither win over the floor nor shorten the distance, even where the
        // capsule overlaps it by 0.3 at the start of the cast.
        EXPECT_NEAR(hit.distance, 0.3f, 1e-3f);
        EXPECT_TRUE(hit.IsGrounded());
        engine::Object::Destroy(hero->GetNode());
        Step();
    }
}

TEST_F(GroundDetectionTest, GroundBodiesAreReportedAndAMovingPlatformIsSeenWhereItMoved) {
    engine::Node* platform = engine::Node::Create("platform");
    platform->SetPosition({0, -0.5f, 0});
    platform->AddComponent<engine::BoxCollider>()->SetSize({4, 1, 4});
    auto* body = platform->AddComponent<engine::RigidBody>();
    body->SetIsKinematic(true);
    GroundDetection* hero = Character({0, 0.1f, 0});
    Detect(*hero);
    ASSERT_TRUE(hero->IsGrounded());
    EXPECT_EQ(hero->GroundRigidbody(), body);
    EXPECT_NEAR(hero->GroundDistance(), 0.1f, 1e-4f);

    // The platform's top rises from 0 to 0.05 during the step that follows. The character is
    // kinematic and stays at 0.1, so the gap halves from 0.1 to 0.05.
    body->MovePosition({0, -0.45f, 0});
    Step();
    Detect(*hero);
    EXPECT_NEAR(hero->GroundDistance(), 0.05f, 1e-4f);

    // A crate resting on the floor: a dynamic ground body.
    Floor(-5.0f);
    engine::RigidBody* crate = Ball("crate", {6, -4.5f, 0});
    // At x = 6 this character is clear of the platform, which ends at x = 2, so it finds the crate
    // alone.
    GroundDetection* other = Character({6, -3.8f, 0}, "other");
    Detect(*other);
    ASSERT_TRUE(other->IsOnGround());
    EXPECT_EQ(other->GroundRigidbody(), crate);
    EXPECT_FALSE(other->GroundRigidbody()->IsKinematic());

    // The hero does not detect again after this. The record it already holds must read null by
    // itself once its ground is gone, instead of pointing at a destroyed collider.
    engine::Object::Destroy(platform);
    Step();
    EXPECT_EQ(hero->GroundCollider(), nullptr) << "a destroyed ground reads null";
    EXPECT_EQ(hero->GroundRigidbody(), nullptr);
}

TEST_F(GroundDetectionTest, NothingBelowIsNoGroundAndThePreviousRecordFollowsEachRound) {
    Floor(0.0f);
    GroundDetection* hero = Character({0, 0.3f, 0});
    Detect(*hero);
    ASSERT_TRUE(hero->IsGrounded());

    // Far beyond the default cast distance of 0.5. The miss resets the record to an upward normal
    // and zero distance, while the grounded record before it becomes the previous one.
    hero->GetNode()->SetPosition({0, 5, 0});
    const GroundHit& air = Detect(*hero);
    EXPECT_FALSE(air.isOnGround);
    EXPECT_FALSE(hero->IsGrounded());
    EXPECT_EQ(hero->GroundCollider(), nullptr);
    EXPECT_EQ(air.normal, glm::vec3(0, 1, 0));
    EXPECT_EQ(air.distance, 0.0f);
    EXPECT_TRUE(hero->WasGrounded());
    EXPECT_TRUE(hero->WasOnGround());

    // A reset and the detection after it are one round: the record before the reset stays the previous.
    hero->GetNode()->SetPosition({0, 0.3f, 0});
    // After this detection the previous record is still the airborne one, so WasGrounded() turning
    // true below shows that the reset moved the grounded record across.
    Detect(*hero);
    hero->ResetGroundInfo();
    EXPECT_FALSE(hero->IsOnGround());
    EXPECT_TRUE(hero->WasGrounded());
    hero->ResetGroundInfo();
    EXPECT_TRUE(hero->WasGrounded()) << "a second reset keeps the round's previous record";
    Detect(*hero);
    EXPECT_TRUE(hero->IsGrounded());
    EXPECT_TRUE(hero->WasGrounded()) << "the cleared record never becomes the previous one";
    EXPECT_NEAR(hero->GetPrevGroundHit().distance, 0.3f, 1e-4f);

    // Nothing below at all, and no capsule at all.
    GroundHit hit;
    // The floor ends at x = 10, so at x = 40 even a cast of 100 finds nothing.
    EXPECT_FALSE(hero->ComputeGroundHit({40, 0.3f, 0}, glm::quat(1, 0, 0, 0), hit, 100.0f));
    engine::LogCapture log;
    auto* bare = engine::Node::Create("bare")->AddComponent<GroundDetection>();
    EXPECT_FALSE(bare->DetectGround());
    // Called twice so that the count below proves the error is logged once and not again on each
    // detection.
    bare->DetectGround();
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("GroundDetection on 'bare' needs a CapsuleCollider on the same node"));
}

TEST_F(GroundDetectionTest, ThePoseFormLooksFromTheGivenPoseAndLeavesTheRecordsAlone) {
    Floor(0.0f);
    Box("high", {10, 1.5f, 0}, {2, 1, 2});  // top at 2
    GroundDetection* hero = Character({0, 0.2f, 0});
    Detect(*hero);
    GroundHit hit;
    // The block's top is at 2 and the given feet are at 2.1, a gap of 0.1: found with a cast of
    // 0.5 and missed with one of 0.05. The character itself stays at the origin.
    ASSERT_TRUE(hero->ComputeGroundHit({10, 2.1f, 0}, glm::quat(1, 0, 0, 0), hit, 0.5f));
    EXPECT_EQ(hit.collider->GetNode()->Name(), "high");
    EXPECT_NEAR(hit.distance, 0.1f, 1e-4f);
    EXPECT_FALSE(hero->ComputeGroundHit({10, 2.1f, 0}, glm::quat(1, 0, 0, 0), hit, 0.05f));
    EXPECT_NEAR(hero->GroundDistance(), 0.2f, 1e-4f) << "the detector's own record is untouched";
    // Without a pose the query looks from the node's own, 0.2 above the floor.
    ASSERT_TRUE(hero->ComputeGroundHit(hit, 0.5f));
    EXPECT_NEAR(hit.distance, 0.2f, 1e-4f);
}

TEST_F(GroundDetectionTest, TheCharacterNeverFindsItselfOrWhatItsCapsuleIgnores) {
    engine::BoxCollider* floor = Floor(0.0f);
    GroundDetection* hero = Character({0, 0.4f, 0});
    // A hand box under the feet, on a child, and a loose box the capsule was told to ignore.
    engine::Node* hand = engine::Node::Create("hand", hero->GetNode());
    hand->SetLocalPosition({0, -0.2f, 0});
    // The hand fills y from 0.15 to 0.25 and the ignored box from 0.05 to 0.15, both between the
    // floor and the feet at 0.4. If they weren't filtered out, the distance would be 0.15 or 0.25
    // instead of 0.4.
    hand->AddComponent<engine::BoxCollider>()->SetSize({0.3f, 0.1f, 0.3f});
    engine::BoxCollider* ignored = Box("ignored", {0, 0.1f, 0}, {0.5f, 0.1f, 0.5f});
    Physics::IgnoreCollision(*hero->Capsule(), *ignored);
    Detect(*hero);
    EXPECT_EQ(hero->GroundCollider(), floor);
    EXPECT_NEAR(hero->GroundDistance(), 0.4f, 1e-4f);

    std::array<Collider*, 8> found{};
    // Lowered by 0.5, the feet are at -0.1 and the capsule overlaps the hand, the ignored box and
    // the floor together. Only the floor may be counted, so the overlap query has to filter as the
    // detection does.
    EXPECT_EQ(hero->OverlapCapsule(hero->GetNode()->Position() + glm::vec3(0, -0.5f, 0),
                                   glm::quat(1, 0, 0, 0), found),
              1);
    EXPECT_EQ(found[0], floor);
    engine::RaycastHit hit;
    ASSERT_TRUE(hero->FindGround({0, -1, 0}, hit, 1.0f));
    EXPECT_EQ(hit.collider, floor);
}

TEST_F(GroundDetectionTest, FindGroundSweepsTheCapsuleWithAMarginBehindIt) {
    Floor(0.0f);
    Box("wall", {2.0f, 3, 0}, {1, 2, 4});  // near face at x = 1.5, above the floor
    // The capsule fills y from 1 to 3 and the wall starts at 2, so a sideways sweep that tested
    // just the lower sphere would pass under it.
    GroundDetection* hero = Character({0, 1.0f, 0});
    Physics::SyncTransforms();
    engine::RaycastHit hit;
    // The direction has length 2 on purpose: the distance must still come out as 1.0 in world
    // units, so the length of the direction may not scale it.
    ASSERT_TRUE(hero->FindGround({0, -2, 0}, hit, 2.0f));
    EXPECT_NEAR(hit.distance, 1.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
    EXPECT_FALSE(hero->FindGround({0, -1, 0}, hit, 0.9f));
    ASSERT_TRUE(hero->FindGround({1, 0, 0}, hit, 2.0f)) << "the capsule's upper part meets the wall";
    EXPECT_NEAR(hit.distance, 1.0f, 1e-3f);
    EXPECT_EQ(hit.GetNode()->Name(), "wall");

    // Sunk 0.02 into the floor: the margin finds it at distance 0.
    hero->GetNode()->SetPosition({0, -0.02f, 0});
    Physics::SyncTransforms();
    // Starting 0.05 back along the direction puts the feet at 0.03, clear of the floor. The sweep
    // meets it after 0.03, which is 0.02 short of the real start, and that is reported as 0 and
    // not as -0.02.
    ASSERT_TRUE(hero->FindGround({0, -1, 0}, hit, 0.1f, 0.05f));
    EXPECT_EQ(hit.distance, 0.0f);
    EXPECT_FALSE(hero->FindGround({0, 0, 0}, hit, 1.0f)) << "no direction";
    // NaN finds nothing, whereas the infinite distance on the next line is accepted.
    EXPECT_FALSE(hero->FindGround({0, -1, 0}, hit, kNaN));
    EXPECT_TRUE(hero->FindGround({0, -1, 0}, hit, Physics::kInfinity)) << "as far as casts go";
}

TEST_F(GroundDetectionTest, OverlapCapsuleTestsTheCapsuleAtAPoseOrGivenEnds) {
    Floor(0.0f);
    engine::BoxCollider* wall = Box("wall", {1.2f, 1, 0}, {1, 2, 1}, 3);  // x from 0.7
    GroundDetection* hero = Character({0, 1, 0});
    Physics::SyncTransforms();
    std::array<Collider*, 4> found{};
    const glm::quat upright(1, 0, 0, 0);
    EXPECT_EQ(hero->OverlapCapsule({0, 1, 0}, upright, found), 0);
    // At x = 0 the capsule's side reaches 0.5, short of the wall at 0.7; at x = 0.4 it reaches 0.9
    // and overlaps. The feet at 1 keep the floor out of every count.
    ASSERT_EQ(hero->OverlapCapsule({0.4f, 1, 0}, upright, found), 1);
    EXPECT_EQ(found[0], wall);
    // Lying along +X from the feet the capsule reaches the wall; turned the other way it does not.
    EXPECT_EQ(hero->OverlapCapsule({0, 1, 0}, engine::Quat::AngleAxis(-90, {0, 0, 1}), found), 1);
    EXPECT_EQ(hero->OverlapCapsule({0, 1, 0}, engine::Quat::AngleAxis(90, {0, 0, 1}), found), 0);
    hero->SetOverlapMask(~(1u << 3));
    EXPECT_EQ(hero->OverlapCapsule({0.4f, 1, 0}, upright, found), 0);

    // Given ends come with their own mask, so the wall on layer 3 is found although the overlap
    // mask set above leaves that layer out. The side reaches 0.5 + 0.3 = 0.8, past 0.7. The next
    // call passes layer 0 alone and finds nothing.
    EXPECT_EQ(hero->OverlapCapsule({0.5f, 1, 0}, {0.5f, 2, 0}, 0.3f, found, Physics::kAllLayers,
                                   engine::QueryTriggers::Ignore),
              1);
    EXPECT_EQ(
        hero->OverlapCapsule({0.5f, 1, 0}, {0.5f, 2, 0}, 0.3f, found, 1u, engine::QueryTriggers::Ignore), 0);
    EXPECT_EQ(hero->OverlapCapsule({kNaN, 1, 0}, upright, found), 0);
}

TEST_F(GroundDetectionTest, SettersBoundTheirValuesAndRefuseNonFiniteOnes) {
    GroundDetection* hero = Character({0, 0, 0});
    engine::LogCapture log;
    hero->SetCastDistance(kNaN);
    hero->SetCastDistance(-std::numeric_limits<float>::infinity());
    EXPECT_EQ(hero->CastDistance(), 0.5f);
    // A finite value out of range is clamped, while a non-finite one leaves the field as it was:
    // -1 becomes 0, but NaN and minus infinity kept 0.5.
    hero->SetCastDistance(-1.0f);
    EXPECT_EQ(hero->CastDistance(), 0.0f);
    hero->SetGroundLimit(120.0f);
    EXPECT_EQ(hero->GroundLimit(), 90.0f);
    hero->SetStepOffset(kNaN);
    EXPECT_EQ(hero->StepOffset(), 0.5f);
    hero->SetLedgeOffset(-2.0f);
    EXPECT_EQ(hero->LedgeOffset(), 0.0f);
#if ENGINE_ASSERTS_ENABLED
    // The cast distance was refused twice and the step offset once, which gives two warnings.
    // Clamping -1, 120 and -2 adds none.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2u) << "once per field";
    EXPECT_TRUE(
        log.Contains("GroundDetection.castDistance: refused a non-finite value (kept the previous one)"));
#endif
    Floor(0.0f);
    Physics::SyncTransforms();
    GroundHit hit;
    // The same query with finite input succeeds first, so the three failures after it come from
    // the NaN in the position, the rotation and the distance.
    EXPECT_TRUE(hero->ComputeGroundHit({0, 0, 0}, glm::quat(1, 0, 0, 0), hit, 1.0f));
    EXPECT_FALSE(hero->ComputeGroundHit({0, kNaN, 0}, glm::quat(1, 0, 0, 0), hit, 1.0f));
    EXPECT_FALSE(hero->ComputeGroundHit({0, 0, 0}, glm::quat(kNaN, 0, 0, 0), hit, 1.0f));
    EXPECT_FALSE(hero->ComputeGroundHit({0, 0, 0}, glm::quat(1, 0, 0, 0), hit, kNaN));
}

TEST_F(GroundDetectionTest, TemplatesConfigureTheDetectorAndEachCopyFindsItsOwnGround) {
    // The reader finds component types by the names in the template, so both registrations come
    // before the read.
    Physics::RegisterComponents();
    GroundDetection::RegisterComponentType();
    auto description = nlohmann::json::parse(R"({
        "name": "Soldier",
        "components": [
            {"type": "CapsuleCollider", "height": 2, "radius": 0.5, "center": [0, 1, 0]},
            {"type": "GroundDetection", "castDistance": 0.3, "groundLimit": 120, "stepOffset": 0.25,
             "ledgeOffset": 0.1, "groundMask": 6, "overlapMask": 5, "triggerInteraction": 2}
        ]
    })");
    std::unique_ptr<engine::Node> prototype = engine::NodeReader::Read(description, "Soldier");
    ASSERT_TRUE(prototype);
    auto* loaded = prototype->GetComponent<GroundDetection>();
    ASSERT_TRUE(loaded);
    EXPECT_FLOAT_EQ(loaded->CastDistance(), 0.3f);
    // The template asks for 120, so loaded values are bounded to 90 just as the setter bounds
    // them.
    EXPECT_FLOAT_EQ(loaded->GroundLimit(), 90.0f);
    EXPECT_FLOAT_EQ(loaded->StepOffset(), 0.25f);
    EXPECT_FLOAT_EQ(loaded->LedgeOffset(), 0.1f);
    EXPECT_EQ(loaded->GroundMask(), 6u);
    EXPECT_EQ(loaded->OverlapMask(), 5u);
    EXPECT_EQ(loaded->TriggerInteraction(), engine::QueryTriggers::Collide);

    // The ground mask 6 has bits 1 and 2 set, which are the layers of these two boxes. Their tops
    // are at 0 and 1, so the copies at 0.1 and 1.2 have gaps of 0.1 and 0.2, both within the
    // loaded cast distance of 0.3.
    Box("low", {0, -0.5f, 0}, {2, 1, 2}, 1);
    Box("high", {10, 0.5f, 0}, {2, 1, 2}, 2);
    engine::Node* first = engine::Object::Instantiate(*prototype);
    engine::Node* second = engine::Object::Instantiate(*prototype);
    first->SetPosition({0, 0.1f, 0});
    second->SetPosition({10, 1.2f, 0});
    for (engine::Node* copy : {first, second}) {
        auto* detector = copy->GetComponent<GroundDetection>();
        EXPECT_FLOAT_EQ(detector->CastDistance(), 0.3f);
        // A copy has to use the capsule on its own node; one still tied to the prototype's would
        // measure from the wrong place.
        EXPECT_EQ(detector->Capsule(), copy->GetComponent<engine::CapsuleCollider>());
        Physics::SyncTransforms();
        ASSERT_TRUE(detector->DetectGround());
        EXPECT_EQ(detector->GroundCollider()->GetNode()->Name(), copy == first ? "low" : "high");
    }
}

}  // namespace
}  // namespace physicstest
