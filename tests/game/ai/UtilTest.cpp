// The AI's geometry helpers: angles, smoothing, moves, segments, unobstructed directions, closest hits
// and covers, pinch and mesh clones.

#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <limits>
#include <vector>

#include "engine/core/Quat.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Mesh.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/LayerMask.h"
#include "game/ai/Cover.h"
#include "game/ai/Util.h"
#include "game/core/Layers.h"
#include "tests/game/actors/BattleFixture.h"

namespace game::test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A solid box on the scene's default layer.
engine::Node* Wall(glm::vec3 center, glm::vec3 size, float yaw = 0.0f) {
    engine::Node* node = engine::Node::Create("Wall");
    node->SetPositionAndRotation(center, engine::Quat::Euler(glm::vec3(0.0f, yaw, 0.0f)));
    node->AddComponent<engine::BoxCollider>()->SetSize(size);
    return node;
}

struct AngleCase {
    glm::vec3 v;
    float horizontal;
    float vertical;
};

TEST(UtilAngles, HorizontalAndVerticalAnglesVectorsAndWrapping) {
    const AngleCase cases[] = {
        {{0, 0, 1}, 0, 0},   {{1, 0, 0}, 90, 0},     {{-1, 0, 0}, -90, 0}, {{0, 0, -1}, 180, 0},
        {{1, 0, 1}, 45, 0},  {{-1, 0, -1}, -135, 0}, {{0, -1, 1}, 0, 45},  {{0, 1, 1}, 0, -45},
        {{0, -1, 0}, 0, 90}, {{0, 0, 0}, 0, 0},      {{kNaN, 0, 1}, 0, 0},
    };
    for (const AngleCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.v.x << "," << c.v.y << "," << c.v.z);
        EXPECT_NEAR(Util::HorizontalAngle(c.v), c.horizontal, 1e-4f);
        EXPECT_NEAR(Util::VerticalAngle(c.v), c.vertical, 1e-4f);
    }
    ExpectNear(Util::HorizontalVector(90.0f), glm::vec3(1, 0, 0));
    ExpectNear(Util::HorizontalVector(-180.0f), glm::vec3(0, 0, -1));
    // Down is a positive pitch, as in the vertical angle.
    ExpectNear(Util::Vector(90.0f, 30.0f), glm::vec3(1.0f, -0.5f, 0.0f));
    // Not a unit vector: the pitch only sets its height, so its vertical angle is atan(0.5), not 30.
    EXPECT_NEAR(Util::VerticalAngle(Util::Vector(0.0f, 30.0f)), 26.5651f, 1e-3f);

    const float wraps[][2] = {{190, -170}, {-190, 170},  {540, 180}, {-720, 0},
                              {180, 180},  {-180, -180}, {30, 30}};
    for (const auto& w : wraps) EXPECT_NEAR(Util::ClampAngle(w[0]), w[1], 1e-4f) << w[0];
    EXPECT_TRUE(std::isnan(Util::ClampAngle(kNaN)));  // returns, never spins
}

TEST(UtilMoves, MovesStepTowardTheTargetAndNeverPastIt) {
    float value = 0.0f;
    Util::Move(value, 1.0f, 0.4f);
    EXPECT_FLOAT_EQ(value, 0.4f);
    Util::Move(value, 1.0f, 0.4f);
    Util::Move(value, 1.0f, 0.4f);
    EXPECT_FLOAT_EQ(value, 1.0f);
    Util::Move(value, -1.0f, 5.0f);
    EXPECT_FLOAT_EQ(value, -1.0f);
    for (float speed : {0.0f, -1.0f, kNaN}) {
        Util::Move(value, 3.0f, speed);
        EXPECT_FLOAT_EQ(value, -1.0f);
    }
    Util::Move(value, kNaN, 1.0f);
    EXPECT_FLOAT_EQ(value, -1.0f);

    glm::vec3 point(0.0f);
    Util::Move(point, glm::vec3(3, 0, 4), 2.0f);
    ExpectNear(point, glm::vec3(1.2f, 0.0f, 1.6f));
    Util::Move(point, glm::vec3(3, 0, 4), 10.0f);
    ExpectNear(point, glm::vec3(3, 0, 4));
    Util::Move(point, glm::vec3(0.0f), -1.0f);  // a backward step is no step
    ExpectNear(point, glm::vec3(3, 0, 4));

    // The short way round, onto the target and no further.
    float angle = 170.0f;
    Util::MoveAngle(angle, -170.0f, 15.0f);
    EXPECT_NEAR(angle, 185.0f, 1e-4f);
    Util::MoveAngle(angle, -170.0f, 15.0f);
    EXPECT_NEAR(Util::ClampAngle(angle), -170.0f, 1e-4f);
    Util::MoveAngle(angle, -170.0f, 15.0f);
    EXPECT_NEAR(Util::ClampAngle(angle), -170.0f, 1e-4f);
    angle = 10.0f;
    Util::MoveAngle(angle, -20.0f, 8.0f);
    EXPECT_NEAR(angle, 2.0f, 1e-4f);
}

TEST(UtilSegments, ClosestPointsAndParameters) {
    const glm::vec3 a(0, 0, 0), b(4, 0, 0);
    ExpectNear(Util::VectorToSegment(glm::vec3(2, 3, 0), a, b), glm::vec3(0, -3, 0));
    ExpectNear(Util::VectorToSegment(glm::vec3(-2, 0, 0), a, b), glm::vec3(2, 0, 0));
    ExpectNear(Util::VectorToSegment(glm::vec3(7, 4, 0), a, b), glm::vec3(-3, -4, 0));
    EXPECT_NEAR(Util::DistanceToSegment(glm::vec3(7, 4, 0), a, b), 5.0f, 1e-5f);
    ExpectNear(Util::VectorToSegment(glm::vec3(1, 1, 1), a, a), glm::vec3(-1, -1, -1));

    // Horizontal measures: height plays no part, the point follows the segment's own height.
    const glm::vec3 c(0, 0, 0), d(4, 2, 0);
    ExpectNear(Util::FindClosestToPath(c, d, glm::vec3(1, 100, 5)), glm::vec3(1, 0.5f, 0));
    ExpectNear(Util::FindClosestToPath(c, d, glm::vec3(9, 0, 0)), d);
    EXPECT_NEAR(Util::FindDeltaPath(c, d, glm::vec3(9, 0, 0)), 2.25f, 1e-5f);
    EXPECT_NEAR(Util::FindDeltaPath(c, d, glm::vec3(-2, 0, 3)), -0.5f, 1e-5f);
    ExpectNear(Util::FindClosestToPath(c, glm::vec3(0, 5, 0), glm::vec3(3, 3, 3)), c);
    EXPECT_FLOAT_EQ(Util::FindDeltaPath(c, glm::vec3(0, 5, 0), glm::vec3(3, 3, 3)), 0.0f);
}

class UtilFrameTest : public ::testing::Test {
protected:
    ScratchApp scratch;
};

TEST_F(UtilFrameTest, SmoothingDependsOnTheTimePassedNotOnHowFramesSplitIt) {
    engine::FrameLoop& loop = scratch.app->Loop();
    loop.Step(1.0f / 60.0f);
    float split = 0.0f;
    glm::vec3 splitVector(0.0f);
    float splitAngle = 170.0f;
    Util::Lerp(&split, 10.0f, 3.0f);
    Util::Lerp(&splitVector, glm::vec3(10.0f), 3.0f);
    Util::LerpAngle(&splitAngle, -170.0f, 3.0f);
    loop.Step(1.0f / 60.0f);
    Util::Lerp(&split, 10.0f, 3.0f);
    Util::Lerp(&splitVector, glm::vec3(10.0f), 3.0f);
    Util::LerpAngle(&splitAngle, -170.0f, 3.0f);

    loop.Step(2.0f / 60.0f);
    const float whole = Util::Lerp(0.0f, 10.0f, 3.0f);
    EXPECT_NEAR(split, whole, 1e-4f);
    EXPECT_NEAR(whole, 10.0f * (1.0f - std::exp(-2.0f * 3.0f * 2.0f / 60.0f)), 1e-4f);
    ExpectNear(splitVector, Util::Lerp(glm::vec3(0.0f), glm::vec3(10.0f), 3.0f));
    // The angle goes the short way, through 180.
    EXPECT_NEAR(splitAngle, Util::LerpAngle(170.0f, -170.0f, 3.0f), 1e-3f);
    EXPECT_GT(splitAngle, 170.0f);

    // A huge speed lands on the target, never beyond.
    EXPECT_FLOAT_EQ(Util::Lerp(0.0f, 10.0f, 1e9f), 10.0f);
    // Directions turn with the same factor, keeping a unit length between unit vectors.
    const glm::vec3 turned = Util::Slerp(glm::vec3(0, 0, 1), glm::vec3(1, 0, 0), 3.0f);
    EXPECT_NEAR(glm::length(turned), 1.0f, 1e-4f);
    const float factor = 1.0f - std::exp(-2.0f * 3.0f * 2.0f / 60.0f);
    EXPECT_NEAR(Util::HorizontalAngle(turned), 90.0f * factor, 1e-2f);
    const glm::vec3 opposite = Util::Slerp(glm::vec3(0, 0, 1), glm::vec3(0, 0, -1), 3.0f);
    EXPECT_NEAR(glm::length(opposite), 1.0f, 1e-4f);
}

TEST_F(UtilFrameTest, APinchIsTheChangeOfDistanceBetweenExactlyTwoTouches) {
    EXPECT_FLOAT_EQ(Util::GetPinch(), 0.0f);
    engine::Input::SetMultiTouchEnabled(true);
    engine::Input::InjectTouchDown(0, glm::vec2(100, 100));
    engine::Input::InjectTouchDown(1, glm::vec2(200, 100));
    scratch.app->Step();
    engine::Input::InjectTouchMove(0, glm::vec2(80, 100));
    engine::Input::InjectTouchMove(1, glm::vec2(230, 100));
    scratch.app->Step();
    EXPECT_NEAR(Util::GetPinch(), 50.0f, 1e-4f);
    engine::Input::InjectTouchUp(1, glm::vec2(230, 100));
    scratch.app->Step();
    EXPECT_FLOAT_EQ(Util::GetPinch(), 0.0f);
    engine::Input::Reset();
}

TEST(UtilMesh, ACloneKeepsTheSourcesListsWithTheGivenTriangles) {
    engine::Mesh source("Quad");
    source.SetVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    source.SetUVs(0, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    source.SetUVs(3, {{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    source.SetColors({{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}});
    source.SetNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
    source.SetTriangles({0, 1, 2, 0, 2, 3});
    const std::vector<int> half{0, 2, 3};
    auto clone = Util::Clone(source, half);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->Vertices(), source.Vertices());
    EXPECT_EQ(clone->GetUVs(0), source.GetUVs(0));
    EXPECT_EQ(clone->GetUVs(3), source.GetUVs(3));
    EXPECT_EQ(clone->Colors(), source.Colors());
    EXPECT_EQ(clone->Normals(), source.Normals());
    EXPECT_EQ(clone->Triangles(), half);
    EXPECT_EQ(source.Triangles().size(), 6u);
}

// --- queries in a small battle --------------------------------------------------------------------------

class UtilQueryTest : public BattleFixture {
protected:
    // A character standing still at the origin (kinematic, so it does not fall while frames run).
    Actor* Standing(glm::vec3 position = glm::vec3(0.0f)) {
        Actor* actor = Spawn();
        actor->GetNode()->SetPosition(position);
        actor->GetNode()->GetComponent<engine::RigidBody>()->SetIsKinematic(true);
        engine::Physics::SyncTransforms();
        return actor;
    }
};

TEST_F(UtilQueryTest, TryUnobstructedAngleTriesTheAngleThenEachStepLeftBeforeRight) {
    Actor* actor = Standing();
    // Posts at 5 along the directions that are blocked; 10 degrees apart they leave the others open.
    struct Case {
        std::vector<float> blocked;
        bool found;
        float angle;
    };
    const Case cases[] = {
        {{}, true, 30.0f},
        {{30.0f}, true, 20.0f},
        {{30.0f, 20.0f}, true, 40.0f},
        {{20.0f, 30.0f, 40.0f}, true, 10.0f},
        {{10.0f, 20.0f, 30.0f, 40.0f}, true, 50.0f},
        {{0.0f, 10.0f, 20.0f, 30.0f, 40.0f, 50.0f, 60.0f}, false, 30.0f},
    };
    for (const Case& c : cases) {
        std::vector<engine::Node*> posts;
        for (float blocked : c.blocked)
            posts.push_back(Wall(Util::HorizontalVector(blocked) * 5.0f + glm::vec3(0, 1.5f, 0),
                                 glm::vec3(0.2f, 3.0f, 0.2f), blocked));
        engine::Physics::SyncTransforms();
        float angle = 30.0f;
        EXPECT_EQ(Util::TryUnobstructedAngle(actor, glm::vec3(0.0f), angle, 30.0f, 6.0f, 3), c.found);
        EXPECT_NEAR(angle, c.angle, 1e-4f) << c.blocked.size() << " posts";
        for (engine::Node* post : posts) engine::Object::Destroy(post);
        Step();
    }
    // No steps: only the angle itself; no actor: no body to vouch for.
    Wall(Util::HorizontalVector(30.0f) * 5.0f + glm::vec3(0, 1.5f, 0), glm::vec3(0.2f, 3.0f, 0.2f), 30.0f);
    engine::Physics::SyncTransforms();
    float angle = 30.0f;
    EXPECT_FALSE(Util::TryUnobstructedAngle(actor, glm::vec3(0.0f), angle, 30.0f, 6.0f, 0));
    EXPECT_FALSE(Util::TryUnobstructedAngle(nullptr, glm::vec3(0.0f), angle, 30.0f, 6.0f, 3));
    // Angles or origins that are not numbers are never free.
    float broken = kNaN;
    EXPECT_FALSE(Util::TryUnobstructedAngle(actor, glm::vec3(0.0f), broken, 30.0f, 6.0f, 3));
    angle = 200.0f;
    EXPECT_FALSE(Util::TryUnobstructedAngle(actor, glm::vec3(kNaN), angle, 30.0f, 6.0f, 3));
    EXPECT_FLOAT_EQ(angle, 200.0f);
}

TEST_F(UtilQueryTest, RandomAnglesTryAroundTheHeadingForTheFirstHalfThenAllAround) {
    Actor* actor = Standing();
    // A wall across +x from z -2 to 2: every heading between 60 and 120 runs into it.
    Wall(glm::vec3(3.0f, 1.0f, 0.0f), glm::vec3(0.2f, 3.0f, 4.0f));
    engine::Physics::SyncTransforms();
    const glm::vec3 origin(0.0f, 1.0f, 0.0f);
    // The wall's near face at x 2.9 reaches z 2 at 55.4 degrees, its side face ends at 124.6.
    auto blocked = [](float angle) {
        const float a = Util::ClampAngle(angle);
        return a > 55.4f && a < 124.6f;
    };
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        engine::Random::Seed(seed);
        const float found = Util::RandomUnobstructedAngle(actor->GetNode(), origin, 90.0f, 60.0f, 5.0f, 10);
        // Replay the draws: five around the heading (all blocked), then anywhere until one is open.
        engine::Random::Seed(seed);
        for (int i = 0; i < 5; ++i) {
            const float near = engine::Random::Range(60.0f, 120.0f);
            EXPECT_TRUE(near >= 60.0f && near <= 120.0f);
        }
        float expected = 0.0f;
        for (int i = 0; i < 6; ++i) {
            expected = engine::Random::Range(0.0f, 360.0f);
            if (!blocked(expected)) break;
        }
        EXPECT_FLOAT_EQ(found, expected) << "seed " << seed;
        EXPECT_FALSE(blocked(found));
    }
    // A heading that is not a number still gives a direction.
    const float fallback = Util::RandomUnobstructedAngle(actor->GetNode(), origin, kNaN, 60.0f, 5.0f, 4);
    EXPECT_TRUE(fallback >= 0.0f && fallback <= 360.0f) << fallback;
    // Open all around: the first draw, near the heading, is taken.
    for (uint32_t seed : {6u, 7u, 8u}) {
        engine::Random::Seed(seed);
        const float found = Util::RandomUnobstructedAngle(actor->GetNode(), origin, -90.0f, 60.0f, 5.0f, 10);
        EXPECT_GE(found, -120.0f);
        EXPECT_LE(found, -60.0f);
    }
}

TEST_F(UtilQueryTest, AFreeWayIgnoresItsTargetAndOptionallyCoversAndActors) {
    Actor* other = Standing(glm::vec3(0.0f, 0.0f, 4.0f));
    engine::Node* target = Wall(glm::vec3(0.0f, 1.0f, 8.0f), glm::vec3(2.0f, 2.0f, 0.2f));
    engine::Node* cover = engine::Node::Create("Cover");
    cover->SetLayer(engine::LayerMask::NameToLayer("Cover"));
    cover->SetPosition(glm::vec3(0.0f, 0.5f, 2.0f));
    auto* box = cover->AddComponent<engine::BoxCollider>();
    box->SetSize(glm::vec3(2.0f, 1.0f, 0.4f));
    box->SetIsTrigger(true);
    cover->AddComponent<Cover>();
    engine::Physics::SyncTransforms();
    const glm::vec3 origin(0.0f, 0.5f, 0.0f), forward(0, 0, 1);

    // The wall is the target: only the other character stands in the way.
    EXPECT_FALSE(Util::IsFree(target, origin, forward, 10.0f, false, false));
    EXPECT_TRUE(Util::IsFree(target, origin, forward, 10.0f, false, true));
    // A cover's trigger frees the way at once; without that, it is passed like any trigger.
    EXPECT_TRUE(Util::IsFree(nullptr, origin, forward, 10.0f, true, false));
    EXPECT_FALSE(Util::IsFree(nullptr, origin, forward, 10.0f, false, false));
    EXPECT_TRUE(Util::IsFree(nullptr, origin, forward, 3.0f, false, false));
    // Broken input asks nothing and blocks nothing.
    EXPECT_TRUE(Util::IsFree(nullptr, glm::vec3(kNaN), forward, 10.0f, false, false));

    // Sphere sweeps: another body and the wall count, the own body and triggers never do.
    Actor* mover = Standing(glm::vec3(0.0f, 0.0f, -4.0f));
    EXPECT_FALSE(Util::IsSphereFree(mover, glm::vec3(0.0f, 0.0f, -4.0f), forward, 7.5f));
    EXPECT_FALSE(Util::IsSphereFree(other, glm::vec3(0.0f, 0.0f, 4.0f), forward, 5.0f));
    EXPECT_TRUE(Util::IsSphereFree(other, glm::vec3(0.0f, 0.0f, 3.0f), forward, 2.0f));
    EXPECT_TRUE(Util::IsSphereFree(other, glm::vec3(0.0f, 0.0f, 3.0f), -forward, 4.0f));
}

TEST_F(UtilQueryTest, ClosestHitsSkipWhatTheyAreToldToAndFallBackToTheTarget) {
    Actor* friendly = Standing(glm::vec3(0.0f, 0.0f, 3.0f));
    friendly->Side = Layers::SidePlayer;
    Wall(glm::vec3(0.0f, 1.0f, 6.0f), glm::vec3(2.0f, 2.0f, 0.2f));
    engine::Physics::SyncTransforms();
    const Layers& layers = Layers::Get();
    const uint32_t all = static_cast<uint32_t>(layers.SceneLayerMasks | layers.CharacterLayerMasks);
    const glm::vec3 origin(0.0f, 0.5f, 0.0f), target(0.0f, 0.5f, 10.0f);
    friendly->GetNode()->SetLayer(layers.CharacterLayer);
    engine::Physics::SyncTransforms();

    const glm::vec3 first = Util::GetClosestHit(origin, target, 0.0f, nullptr, all);
    EXPECT_LT(first.z, 3.0f);
    EXPECT_GT(first.z, 2.0f);
    // Past the character by ignoring its object, its kind or its side, or by a minimum distance.
    EXPECT_NEAR(Util::GetClosestHit(origin, target, 0.0f, friendly->GetNode(), all).z, 5.9f, 0.05f);
    EXPECT_NEAR(Util::GetClosestNonActorHit(origin, target, 0.0f, all).z, 5.9f, 0.05f);
    EXPECT_NEAR(Util::GetClosestStaticHit(origin, target, 0.0f).z, 5.9f, 0.05f);
    EXPECT_NEAR(Util::GetClosestHitIgnoreSide(origin, target, 0.0f, Layers::SidePlayer, all).z, 5.9f, 0.05f);
    EXPECT_LT(Util::GetClosestHitIgnoreSide(origin, target, 0.0f, Layers::SideEnemy, all).z, 3.0f);
    EXPECT_NEAR(Util::GetClosestHit(origin, target, 4.0f, nullptr, all).z, 5.9f, 0.05f);
    engine::RaycastHit hit;
    ASSERT_TRUE(Util::GetClosestRaycastHit(origin, target, 4.0f, nullptr, all, hit));
    EXPECT_NE(hit.collider, nullptr);
    // Nothing in the way: the target itself.
    ExpectNear(Util::GetClosestHit(origin, glm::vec3(0.0f, 0.5f, -5.0f), 0.0f, nullptr, all),
               glm::vec3(0.0f, 0.5f, -5.0f));
    EXPECT_FALSE(Util::GetClosestRaycastHit(origin, origin, 0.0f, nullptr, all, hit));
}

TEST_F(UtilQueryTest, TheClosestCoverIsTheNearestPointOfTheCoversInReach) {
    auto make = [](glm::vec3 center) {
        engine::Node* node = engine::Node::Create("Cover");
        node->SetLayer(engine::LayerMask::NameToLayer("Cover"));
        node->SetPosition(center);
        auto* box = node->AddComponent<engine::BoxCollider>();
        box->SetSize(glm::vec3(4.0f, 1.0f, 0.4f));
        box->SetIsTrigger(true);
        return node->AddComponent<Cover>();
    };
    Cover* near = make(glm::vec3(0.0f, 0.5f, 3.0f));
    make(glm::vec3(0.0f, 0.5f, 8.0f));
    Step();
    Cover* cover = nullptr;
    glm::vec3 point(0.0f);
    ASSERT_TRUE(Util::GetClosestCover(glm::vec3(5.0f, 0.0f, 0.0f), 10.0f, cover, point));
    EXPECT_EQ(cover, near);
    const glm::vec3 expected = near->ClosestPointTo(glm::vec3(5.0f, 0.0f, 0.0f), 0.3f, 0.3f);
    ExpectNear(point, expected);
    EXPECT_FALSE(Util::GetClosestCover(glm::vec3(50.0f, 0.0f, 0.0f), 5.0f, cover, point));
    EXPECT_EQ(cover, nullptr);
    EXPECT_FALSE(Util::GetClosestCover(glm::vec3(kNaN), 5.0f, cover, point));
}

}  // namespace
}  // namespace game::test
