#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "engine/core/Assert.h"
#include "engine/core/Finite.h"
#include "engine/core/Log.h"
#include "engine/core/Quat.h"

namespace physicstest {
namespace {

using engine::Collider;
using engine::Physics;
using engine::QueryTriggers;
using engine::RaycastHit;

class QueryTest : public PhysicsTest {};

TEST_F(QueryTest, RaycastFindsTheNearestColliderWithPointNormalAndDistance) {
    Box("far", {0, 0, 10});
    engine::BoxCollider* near = Box("near", {0, 0, 5});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, near);
    EXPECT_EQ(hit.GetNode()->Name(), "near");
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    EXPECT_EQ(hit.Rigidbody(), nullptr);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 4.0f)) << "beyond max distance";
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, -1}));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0})) << "a zero direction casts nothing";
}

TEST_F(QueryTest, RaycastSkipsTriggersWhenAskedAndHitsThemWhenAsked) {
    engine::BoxCollider* trigger = Box("trigger", {0, 0, 3});
    trigger->SetIsTrigger(true);
    engine::BoxCollider* wall = Box("wall", {0, 0, 6});
    struct Case {
        QueryTriggers triggers;
        bool globalHits;
        Collider* expected;
    };
    for (const Case& c :
         {Case{QueryTriggers::Ignore, true, wall}, Case{QueryTriggers::Collide, false, trigger},
          Case{QueryTriggers::UseGlobal, true, trigger}, Case{QueryTriggers::UseGlobal, false, wall}}) {
        Physics::SetQueriesHitTriggers(c.globalHits);
        RaycastHit hit;
        ASSERT_TRUE(
            Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, Physics::kInfinity, Physics::kAllLayers, c.triggers));
        EXPECT_EQ(hit.collider, c.expected) << static_cast<int>(c.triggers) << " global " << c.globalHits;
    }
}

TEST_F(QueryTest, RaycastRespectsTheLayerMask) {
    Box("layer3", {0, 0, 3}, glm::vec3(1.0f), 3);
    engine::BoxCollider* layer5 = Box("layer5", {0, 0, 6}, glm::vec3(1.0f), 5);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100.0f, 1u << 5));
    EXPECT_EQ(hit.collider, layer5);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, 1u << 4));
}

TEST_F(QueryTest, RaycastAllAndTheBufferFormSortNearestFirstAndKeepTheNearest) {
    for (int i = 5; i >= 1; --i) Box(Named("b", i), {0, 0, 3.0f * i});
    std::vector<RaycastHit> all = Physics::RaycastAll({0, 0, 0}, {0, 0, 1});
    ASSERT_EQ(all.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(all[i].GetNode()->Name(), Named("b", i + 1));

    std::array<RaycastHit, 2> buffer;
    ASSERT_EQ(Physics::RaycastNonAlloc({0, 0, 0}, {0, 0, 1}, buffer), 2);
    EXPECT_EQ(buffer[0].GetNode()->Name(), "b1");
    EXPECT_EQ(buffer[1].GetNode()->Name(), "b2");
    EXPECT_EQ(Physics::RaycastNonAlloc({0, 0, 0}, {0, 0, 1}, buffer, 4.0f), 1);

    RaycastHit hit;
    ASSERT_TRUE(Physics::Linecast({0, 0, 20}, {0, 0, 0}, hit));
    EXPECT_EQ(hit.GetNode()->Name(), "b5");
    EXPECT_FALSE(Physics::Linecast({0, 0, 0}, {0, 0, 2}));
}

// Rays meet spheres and capsules exactly where their surfaces are, from outside only: a sphere at (0, 0, 5)
// of radius 1, a capsule at (4, 0, 5) of radius 0.5 standing 3 tall, and one lying along X as the shape of
// a body turned 90 degrees about Z, its centre half a unit along Z.
TEST_F(QueryTest, RaysMeetSpheresAndCapsulesOnTheirSurfaces) {
    engine::Node* ball = engine::Node::Create("ball");
    ball->SetPosition({0, 0, 5});
    ball->AddComponent<engine::SphereCollider>()->SetRadius(1.0f);
    engine::Node* post = engine::Node::Create("post");
    post->SetPosition({4, 0, 5});
    auto* capsule = post->AddComponent<engine::CapsuleCollider>();
    capsule->SetRadius(0.5f);
    capsule->SetHeight(3.0f);
    engine::Node* log = engine::Node::Create("log");
    log->SetPositionAndRotation({-4, 0, 5}, engine::Quat::Euler(0, 0, 90));
    auto* lying = log->AddComponent<engine::CapsuleCollider>();
    lying->SetRadius(0.5f);
    lying->SetHeight(3.0f);
    lying->SetCenter({0, 0, 0.5f});  // the body's shape off its centre
    log->AddComponent<engine::RigidBody>()->SetIsKinematic(true);
    Step();

    struct Case {
        const char* what;
        glm::vec3 origin, direction;
        float length;
        const char* node;  // null: no hit
        glm::vec3 point, normal;
    };
    const float r = 0.70710678f;
    const Case cases[] = {
        {"sphere face on", {0, 0, 0}, {0, 0, 1}, 100, "ball", {0, 0, 4}, {0, 0, -1}},
        {"sphere off centre", {0.6f, 0, 0}, {0, 0, 1}, 100, "ball", {0.6f, 0, 5 - 0.8f}, {0.6f, 0, -0.8f}},
        {"sphere passed 1 mm outside", {1.001f, 0, 0}, {0, 0, 1}, 100, nullptr, {}, {}},
        {"sphere out of reach", {0, 0, 0}, {0, 0, 1}, 3.99f, nullptr, {}, {}},
        {"sphere from inside", {0, 0, 5.5f}, {0, 0, 1}, 100, nullptr, {}, {}},
        {"sphere behind", {0, 0, 7}, {0, 0, 1}, 100, nullptr, {}, {}},
        {"capsule side", {4, 0.9f, 0}, {0, 0, 1}, 100, "post", {4, 0.9f, 4.5f}, {0, 0, -1}},
        {"capsule upper cap", {4, 5, 5}, {0, -1, 0}, 100, "post", {4, 1.5f, 5}, {0, 1, 0}},
        {"capsule cap off axis",
         {4 + 0.5f * r, 5, 5},
         {0, -1, 0},
         100,
         "post",
         {4 + 0.5f * r, 1 + 0.5f * r, 5},
         {r, r, 0}},
        {"capsule beside its cap",
         {4, 1.45f, 0},
         {0, 0, 1},
         100,
         "post",
         {4, 1.45f, 5 - std::sqrt(0.25f - 0.45f * 0.45f)},
         {0, 0.9f, -std::sqrt(1 - 0.81f)}},
        {"capsule above it", {4, 1.51f, 0}, {0, 0, 1}, 100, nullptr, {}, {}},
        {"capsule from inside", {4, -1, 5}, {0, 0, 1}, 100, nullptr, {}, {}},
        {"lying capsule end", {-10, 0, 5.5f}, {1, 0, 0}, 100, "log", {-5.5f, 0, 5.5f}, {-1, 0, 0}},
        {"lying capsule side", {-4.5f, 3, 5.5f}, {0, -1, 0}, 100, "log", {-4.5f, 0.5f, 5.5f}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        const bool found = Physics::Raycast(c.origin, c.direction, hit, c.length);
        ASSERT_EQ(found, c.node != nullptr) << c.what;
        if (!found) continue;
        EXPECT_EQ(hit.GetNode()->Name(), c.node) << c.what;
        EXPECT_NEAR(glm::distance(hit.point, c.point), 0.0f, 1e-4f) << c.what;
        EXPECT_NEAR(glm::distance(hit.normal, glm::normalize(c.normal)), 0.0f, 1e-4f) << c.what;
        EXPECT_NEAR(hit.distance, glm::distance(c.origin, c.point), 1e-4f) << c.what;
    }
}

// Rays meet boxes on their faces to the float's precision (the convex cast they replaced stopped up to a
// centimetre short and now and then reported a ray passing an edge): a crate 2 x 1 x 4 at (0, 0, 10)
// turned 30 degrees about Y, and a 1 m box as the shape of a kinematic body, its centre a unit above it.
TEST_F(QueryTest, RaysMeetBoxesOnTheirFaces) {
    engine::Node* crate = engine::Node::Create("crate");
    crate->SetPositionAndRotation({0, 0, 10}, engine::Quat::Euler(0, 30, 0));
    crate->AddComponent<engine::BoxCollider>()->SetSize({2, 1, 4});
    engine::Node* lift = engine::Node::Create("lift");
    lift->SetPosition({6, 0, 0});
    auto* platform = lift->AddComponent<engine::BoxCollider>();
    platform->SetCenter({0, 1, 0});
    lift->AddComponent<engine::RigidBody>()->SetIsKinematic(true);
    Step();

    const glm::quat turn = engine::Quat::Euler(0, 30, 0);
    const glm::vec3 front = turn * glm::vec3(0, 0, -1);  // the crate's face towards the origin
    const glm::vec3 side = turn * glm::vec3(1, 0, 0);
    const glm::vec3 frontCentre = glm::vec3(0, 0, 10) + front * 2.0f;
    struct Case {
        const char* what;
        glm::vec3 origin, direction;
        float length;
        const char* node;  // null: no hit
        glm::vec3 point, normal;
    };
    const Case cases[] = {
        {"turned face head on", frontCentre + front * 5.0f, front * -1.0f, 100, "crate", frontCentre, front},
        {"turned face at a slant",
         {frontCentre.x, 0.3f, 0},
         {0, 0, 1},
         100,
         "crate",
         {frontCentre.x, 0.3f, frontCentre.z},
         front},
        {"top face from above", {0.2f, 5, 10}, {0, -1, 0}, 100, "crate", {0.2f, 0.5f, 10}, {0, 1, 0}},
        {"side face", glm::vec3(0, 0, 10) + side * 5.0f, side * -1.0f, 100, "crate",
         glm::vec3(0, 0, 10) + side * 1.0f, side},
        {"passing 1 mm above the top", {-5, 0.501f, 10}, {1, 0, 0}, 100, nullptr, {}, {}},
        {"out of reach", frontCentre + front * 5.0f, front * -1.0f, 4.99f, nullptr, {}, {}},
        {"from inside", {0, 0, 10}, {0, 0, 1}, 100, nullptr, {}, {}},
        {"behind", {0, 0, 20}, {0, 0, 1}, 100, nullptr, {}, {}},
        {"body's box off its centre", {6, 5, 0.1f}, {0, -1, 0}, 100, "lift", {6, 1.5f, 0.1f}, {0, 1, 0}},
        {"under the body's box", {6, -0.1f, 0}, {0, 1, 0}, 100, "lift", {6, 0.5f, 0}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        const bool found = Physics::Raycast(c.origin, c.direction, hit, c.length);
        ASSERT_EQ(found, c.node != nullptr) << c.what;
        if (!found) continue;
        EXPECT_EQ(hit.GetNode()->Name(), c.node) << c.what;
        EXPECT_NEAR(glm::distance(hit.point, c.point), 0.0f, 1e-4f) << c.what;
        EXPECT_NEAR(glm::distance(hit.normal, glm::normalize(c.normal)), 0.0f, 1e-4f) << c.what;
        EXPECT_NEAR(hit.distance, glm::distance(c.origin, c.point), 1e-4f) << c.what;
    }
}

TEST_F(QueryTest, ShapeCastsIntoAShortBufferKeepTheNearest) {
    // Five boxes on the line, made farthest first; the sweeps keep the nearest whatever the walk meets.
    for (int i = 5; i >= 1; --i) Box(Named("b", i), {0, 0, 3.0f * i});
    std::array<RaycastHit, 2> buffer;
    ASSERT_EQ(Physics::SphereCastNonAlloc({0, 0, 0}, 0.25f, {0, 0, 1}, buffer), 2);
    EXPECT_EQ(buffer[0].GetNode()->Name(), "b1");
    EXPECT_EQ(buffer[1].GetNode()->Name(), "b2");
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast({0, 0, 20}, 0.25f, {0, 0, -1}, hit));
    EXPECT_EQ(hit.GetNode()->Name(), "b5");
    EXPECT_NEAR(hit.distance, 20.0f - 15.5f - 0.25f, 0.01f);
}

TEST_F(QueryTest, SphereAndCapsuleCastsSweepTheirVolume) {
    // A ray along x = 0.8 misses the unit box at z = 5; a sphere of radius 0.5 swept along it clips the edge.
    Box("box", {0, 0, 5});
    EXPECT_FALSE(Physics::Raycast({0.8f, 0, 0}, {0, 0, 1}));
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast({0.8f, 0, 0}, 0.5f, {0, 0, 1}, hit));
    EXPECT_EQ(hit.GetNode()->Name(), "box");
    EXPECT_GT(hit.distance, 4.0f);
    EXPECT_LT(hit.distance, 4.6f);
    EXPECT_FALSE(Physics::SphereCast({0.8f, 0, 0}, 0.5f, {0, 0, 1}, hit, 3.0f));

    // A horizontal capsule reaching across x = -2..2 at y = 0 hits a box at x = 1.5 that a sphere would miss.
    Box("side", {1.5f, 0, 8});
    ASSERT_TRUE(Physics::CapsuleCast({-2, 0, 6.5f}, {2, 0, 6.5f}, 0.25f, {0, 0, 1}, hit));
    EXPECT_EQ(hit.GetNode()->Name(), "side");
    EXPECT_NEAR(hit.distance, 0.75f, 0.05f);
    EXPECT_FALSE(Physics::SphereCast({0, 0, 6.5f}, 0.25f, {0, 0, 1}, hit, 5.0f));
    EXPECT_EQ(Physics::SphereCastAll({-0.8f, 0, 0}, 0.5f, {0, 0, 1}).size(), 1u);
    EXPECT_EQ(Physics::CapsuleCastAll({-2, 0, 0}, {2, 0, 0}, 0.5f, {0, 0, 1}).size(), 2u);
}

// Spheres swept at boxes stop where they touch the box, its edges rounded by the 0.04 margin: a unit box at
// (0, 0, 5), and one at (10, 0, 5) turned 45 degrees about Y so that an edge faces the casts.
TEST_F(QueryTest, SphereCastsStopWhereTheyTouchBoxes) {
    Box("box", {0, 0, 5});
    engine::Node* turned = engine::Node::Create("turned");
    turned->SetPositionAndRotation({10, 0, 5}, engine::Quat::Euler(0, 45, 0));
    turned->AddComponent<engine::BoxCollider>();
    Step();

    const float core = 0.46f;  // the inner box's half extent
    const float edgeX = 0.34f, edgeZ = std::sqrt(0.54f * 0.54f - edgeX * edgeX);
    const glm::vec3 edgeNormal = glm::vec3(edgeX, 0, -edgeZ) / 0.54f;
    const float diagonal = core * std::sqrt(2.0f);
    struct Case {
        const char* what;
        glm::vec3 origin;
        float radius;
        glm::vec3 direction;
        const char* node;  // null: no hit
        float distance;
        glm::vec3 point, normal;
    };
    const Case cases[] = {
        {"face", {0.2f, 0.1f, 0}, 0.5f, {0, 0, 1}, "box", 4.0f, {0.2f, 0.1f, 4.5f}, {0, 0, -1}},
        {"rounded edge",
         {0.8f, 0, 0},
         0.5f,
         {0, 0, 1},
         "box",
         5 - core - edgeZ,
         glm::vec3(core, 0, 5 - core) + edgeNormal * 0.04f,
         edgeNormal},
        {"passing beside", {1.05f, 0, 0}, 0.5f, {0, 0, 1}, nullptr, 0, {}, {}},
        {"starting in it, moving in", {0, 0, 4.2f}, 0.5f, {0, 0, 1}, "box", 0.0f, {0, 0, 4.5f}, {0, 0, -1}},
        {"starting in it, moving away", {0, 0, 4.2f}, 0.5f, {0, 0, -1}, nullptr, 0, {}, {}},
        {"starting in it, moving along its face", {0, 0, 4.2f}, 0.5f, {-1, 0, 0}, nullptr, 0, {}, {}},
        {"turned box's edge",
         {10, 0.3f, 0},
         0.25f,
         {0, 0, 1},
         "turned",
         5 - diagonal - 0.29f,
         {10, 0.3f, 5 - diagonal - 0.04f},
         {0, 0, -1}},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        const bool found = Physics::SphereCast(c.origin, c.radius, c.direction, hit, 20.0f);
        ASSERT_EQ(found, c.node != nullptr) << c.what;
        if (!found) continue;
        EXPECT_EQ(hit.GetNode()->Name(), c.node) << c.what;
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.what;
        EXPECT_NEAR(glm::distance(hit.point, c.point), 0.0f, 1e-4f) << c.what;
        EXPECT_NEAR(glm::distance(hit.normal, c.normal), 0.0f, 1e-4f) << c.what;
    }
}

TEST_F(QueryTest, OverlapsFindTouchingCollidersByShapeMaskAndTriggers) {
    Box("origin", {0, 0, 0});
    engine::SphereCollider* sphere = engine::Node::Create("sphere")->AddComponent<engine::SphereCollider>();
    sphere->GetNode()->SetPosition({3, 0, 0});
    engine::BoxCollider* trigger = Box("trigger", {0, 0, 3});
    trigger->SetIsTrigger(true);
    Box("masked", {-3, 0, 0}, glm::vec3(1.0f), 7);
    std::array<Collider*, 8> found{};

    // A sphere of radius 2.6 at the origin reaches the sphere (surface at 2.5) and both boxes' faces.
    int n = Physics::OverlapSphereNonAlloc({0, 0, 0}, 2.6f, found);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 0}, 2.6f, found, ~(1u << 7)), 3);
    EXPECT_EQ(
        Physics::OverlapSphereNonAlloc({0, 0, 0}, 2.6f, found, Physics::kAllLayers, QueryTriggers::Ignore),
        3);
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 0}, 2.4f, found), 1) << "only the box it sits in";
    // The sphere's bounding box reaches the corner region of a box whose surface it does not touch.
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({1.3f, 0, 1.3f}, 1.0f, found), 0);
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 0}, 10.0f, std::span<Collider*>(found.data(), 2)), 2)
        << "a short buffer takes what fits";

    EXPECT_EQ(Physics::OverlapCapsuleNonAlloc({-4, 0, 0}, {4, 0, 0}, 0.1f, found), 3);
    EXPECT_EQ(Physics::OverlapBoxNonAlloc({0, 0, 3}, {0.2f, 0.2f, 0.2f}, found), 1);
    EXPECT_EQ(found[0], trigger);
    // A box turned 45 degrees about Y reaches further along its diagonal.
    EXPECT_EQ(Physics::OverlapBoxNonAlloc({0, 0, 1.1f}, {0.5f, 0.5f, 0.5f}, found), 0);
    EXPECT_EQ(
        Physics::OverlapBoxNonAlloc({0, 0, 1.1f}, {0.5f, 0.5f, 0.5f}, found, engine::Quat::Euler(0, 45, 0)),
        1);
    EXPECT_TRUE(Physics::CheckSphere({3, 0, 0.4f}, 0.1f));
    EXPECT_FALSE(Physics::CheckSphere({3, 3, 3}, 0.1f));
}

TEST_F(QueryTest, CollidersFollowTheirNodeWithScaleAndRuntimeResizes) {
    engine::BoxCollider* box = Box("box", {0, 0, 5});
    box->SetCenter({0, 1, 0});
    engine::Node* node = box->GetNode();
    node->SetLocalScale({2, 2, 2});
    EXPECT_EQ(box->GetBounds().center, glm::vec3(0, 2, 5));
    EXPECT_EQ(box->GetBounds().extents, glm::vec3(1, 1, 1));
    EXPECT_EQ(box->ClosestPoint({0, 2, 0}), glm::vec3(0, 2, 4));
    EXPECT_EQ(box->ClosestPoint({0, 2, 5}), glm::vec3(0, 2, 5)) << "a point inside is its own closest point";

    Step();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 2, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1})) << "the centre lifted the box off the ray";

    node->SetPosition({0, 0, 8});
    Step();
    ASSERT_TRUE(Physics::Raycast({0, 2, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 7.0f, 1e-3f);

    box->SetSize({3, 3, 3});
    ASSERT_TRUE(Physics::Raycast({0, 2, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 5.0f, 1e-3f) << "a resize applies at once";

    node->SetActive(false);
    EXPECT_FALSE(Physics::Raycast({0, 2, 0}, {0, 0, 1}));
    node->SetActive(true);
    box->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast({0, 2, 0}, {0, 0, 1}));
    box->SetEnabled(true);
    EXPECT_TRUE(Physics::Raycast({0, 2, 0}, {0, 0, 1}));
}

TEST_F(QueryTest, CapsuleShapeFollowsDirectionAndScale) {
    engine::Node* node = engine::Node::Create("capsule");
    auto* capsule = node->AddComponent<engine::CapsuleCollider>();
    capsule->SetHeight(4.0f);
    capsule->SetRadius(0.5f);
    capsule->SetDirection(0);
    node->SetLocalScale({1, 3, 1});
    engine::ColliderShape shape = capsule->WorldShape();
    EXPECT_FLOAT_EQ(shape.radius, 1.5f) << "the larger of the two other axes scales the radius";
    EXPECT_FLOAT_EQ(shape.height, 4.0f);
    EXPECT_NEAR(shape.SegmentEnd().x, 0.5f, 1e-5f);
    Step();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({1.9f, 10, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 0.539f, 0.02f);
    EXPECT_FALSE(Physics::Raycast({2.1f, 10, 0}, {0, -1, 0}));
}

TEST_F(QueryTest, ComputePenetrationTellsHowToSeparate) {
    auto* a = engine::Node::Create("a")->AddComponent<engine::SphereCollider>();
    auto* b = engine::Node::Create("b")->AddComponent<engine::BoxCollider>();
    glm::vec3 direction;
    float distance = 0.0f;
    ASSERT_TRUE(Physics::ComputePenetration(*a, {0.8f, 0, 0}, {1, 0, 0, 0}, *b, {0, 0, 0}, {1, 0, 0, 0},
                                            direction, distance));
    EXPECT_NEAR(direction.x, 1.0f, 1e-3f);
    EXPECT_NEAR(distance, 0.2f, 0.02f);
    EXPECT_FALSE(Physics::ComputePenetration(*a, {1.2f, 0, 0}, {1, 0, 0, 0}, *b, {0, 0, 0}, {1, 0, 0, 0},
                                             direction, distance));
}

TEST_F(QueryTest, StaticCollidersAreListedForNavigationWithTheirTriangles) {
    Box("floor", {0, -0.5f, 0}, {10, 1, 10});
    Ball("ball", {0, 3, 0});
    std::vector<std::string> names;
    std::vector<glm::vec3> vertices;
    std::vector<int> indices;
    Physics::ForEachStaticCollider([&](Collider& c) {
        names.push_back(c.GetNode()->Name());
        c.WorldShape().AppendTriangles(vertices, indices);
    });
    EXPECT_EQ(names, std::vector<std::string>{"floor"});
    EXPECT_EQ(vertices.size(), 8u);
    EXPECT_EQ(indices.size(), 36u);
    EXPECT_EQ(vertices[7], glm::vec3(5, 0, 5));
}

TEST_F(QueryTest, AColliderRaycastSeesThatColliderAloneAsItsNodeStands) {
    engine::BoxCollider* target = Box("target", {0, 0, 0}, {2, 2, 2});
    Box("nearer", {0, 3, 0});
    engine::RaycastHit hit;
    ASSERT_TRUE(target->Raycast(engine::Ray({0, 10, 0}, {0, -1, 0}), hit, 100.0f))
        << "the nearer box is not seen";
    EXPECT_EQ(hit.collider, target);
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
    EXPECT_NEAR(hit.distance, 9.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
    EXPECT_FALSE(target->Raycast(engine::Ray({0, 10, 0}, {0, -1, 0}), hit, 8.0f)) << "too short";
    EXPECT_FALSE(target->Raycast(engine::Ray({0, 0.5f, 0}, {0, 1, 0}), hit, 100.0f)) << "from inside";
    target->GetNode()->SetPosition({5, 0, 0});
    EXPECT_TRUE(target->Raycast(engine::Ray({5, 10, 0}, {0, -1, 0}), hit, 100.0f)) << "no step needed";
    target->SetEnabled(false);
    EXPECT_TRUE(target->Raycast(engine::Ray({5, 10, 0}, {0, -1, 0}), hit, 100.0f)) << "out of the world too";
}

// The squared length of such directions overflows to infinity or underflows to 0 in a float: the ray
// came out as zero and missed.
TEST_F(QueryTest, DirectionsOfAnyFiniteLengthCastAlongTheirLine) {
    Box("floor", {0, -0.5f, 0}, {20, 1, 20});
    for (float y : {-1e20f, -1e-30f, -3e38f, -1e-42f}) {
        const glm::vec3 direction(0, y, 0);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({0, 5, 0}, direction, hit)) << y;
        EXPECT_NEAR(hit.distance, 5.0f, 1e-3f) << y;
        ASSERT_TRUE(Physics::SphereCast({0, 5, 0}, 0.5f, direction, hit)) << y;
        EXPECT_NEAR(hit.distance, 4.5f, 1e-2f) << y;
        engine::Ray ray({0, 5, 0}, direction);
        EXPECT_EQ(ray.direction, glm::vec3(0, -1, 0)) << y;
        EXPECT_TRUE(Physics::Raycast(ray, hit)) << y;
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(engine::Ray({0, 5, 0}, {nan, -1, 0}).direction, glm::vec3(0.0f)) << "casts nothing";
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {nan, -1, 0}));
    EXPECT_FALSE(Physics::Raycast({nan, 5, 0}, {0, -1, 0}));
}

// An empty buffer read the hit before its start.
TEST_F(QueryTest, EmptyBuffersTakeNothing) {
    Box("box", {0, 0, 5});
    std::vector<RaycastHit> hits(1);
    std::vector<Collider*> found(1);
    EXPECT_EQ(Physics::RaycastNonAlloc({0, 0, 0}, {0, 0, 1}, std::span<RaycastHit>(hits.data(), 0)), 0);
    EXPECT_EQ(Physics::SphereCastNonAlloc({0, 0, 0}, 0.5f, {0, 0, 1}, std::span<RaycastHit>(hits.data(), 0)),
              0);
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 5}, 1.0f, std::span<Collider*>(found.data(), 0)), 0);
    EXPECT_EQ(found[0], nullptr);
}

// A short overlap buffer kept whatever the broadphase walk found first.
TEST_F(QueryTest, AShortOverlapBufferKeepsTheNearestNearestFirst) {
    // Made from the far end, so the world's own order is not the order of distance.
    for (int i = 8; i >= 1; --i) Box(Named("b", i), {1.5f * i, 0, 0});
    Step();
    std::array<Collider*, 3> found{};
    auto names = [&](int n) {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) out.push_back(found[i]->GetNode()->Name());
        return out;
    };
    const std::vector<std::string> nearest = {"b1", "b2", "b3"};
    EXPECT_EQ(names(Physics::OverlapSphereNonAlloc({0, 0, 0}, 20.0f, found)), nearest);
    EXPECT_EQ(names(Physics::OverlapBoxNonAlloc({0, 0, 0}, {20, 1, 1}, found)), nearest);
    EXPECT_EQ(names(Physics::OverlapCapsuleNonAlloc({-20, 0, 0}, {20, 0, 0}, 0.5f, found)), nearest);
    // From the other end, the other three; a buffer with room keeps every one.
    EXPECT_EQ(names(Physics::OverlapSphereNonAlloc({15, 0, 0}, 20.0f, found)),
              (std::vector<std::string>{"b8", "b7", "b6"}));
    std::array<Collider*, 8> all{};
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 0}, 20.0f, all), 8);
    EXPECT_TRUE(Physics::CheckSphere({1.5f, 0, 0}, 0.1f));
}

// The visitor may destroy colliders there and then; the walk used to go on through freed ones.
TEST_F(QueryTest, TheStaticColliderWalkSurvivesTheVisitorDestroyingColliders) {
    std::vector<engine::Node*> nodes;
    for (int i = 0; i < 4; ++i) nodes.push_back(Box(Named("s", i), {3.0f * i, 0, 0})->GetNode());
    std::vector<std::string> visited;
    Physics::ForEachStaticCollider([&](Collider& c) {
        visited.push_back(c.GetNode()->Name());
        if (visited.size() > 1) return;
        for (engine::Node* node : nodes) {
            if (node != c.GetNode()) engine::Object::Destroy(node);
        }
        loop.RunDestruction();
    });
    EXPECT_EQ(visited.size(), 1u);
    EXPECT_EQ(Physics::ColliderCount(), 1);
}

// Each collider still there when its turn comes is visited once, whatever the visitor destroys or
// disables of the rest: a destroy before their turn used to end the walk for the others.
TEST_F(QueryTest, TheStaticColliderWalkVisitsEveryRemainingColliderOnce) {
    std::vector<engine::BoxCollider*> boxes;
    for (int i = 0; i < 6; ++i) boxes.push_back(Box(Named("s", i), {3.0f * i, 0, 0}));
    std::vector<std::string> visited;
    bool acted = false;
    Physics::ForEachStaticCollider([&](Collider& c) {
        visited.push_back(c.GetNode()->Name());
        if (acted) return;
        acted = true;
        // The visited one and one later one go; another later one is switched off and on again; a
        // third later one is switched off for good.
        engine::Node* self = c.GetNode();
        std::vector<engine::BoxCollider*> others;
        for (auto* box : boxes) {
            if (box->GetNode() != self) others.push_back(box);
        }
        engine::Object::Destroy(others[0]->GetNode());
        others[1]->SetEnabled(false);
        others[1]->SetEnabled(true);
        others[2]->SetEnabled(false);
        engine::Object::Destroy(self);
        loop.RunDestruction();
    });
    ASSERT_FALSE(visited.empty());
    std::vector<std::string> sorted = visited;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "visited twice";
    // Six less the destroyed other and the disabled one.
    EXPECT_EQ(visited.size(), 4u);
}

// A later collider that the visitor puts under a body is no longer static by its turn and is skipped;
// one the visitor adds waits for the next walk; the others are each visited once.
TEST_F(QueryTest, TheStaticColliderWalkSkipsCollidersMadeMovingAndLeavesNewOnesToTheNextWalk) {
    std::vector<engine::BoxCollider*> boxes;
    for (int i = 0; i < 4; ++i) boxes.push_back(Box(Named("s", i), {3.0f * i, 0, 0}));
    std::vector<std::string> visited;
    Physics::ForEachStaticCollider([&](Collider& c) {
        visited.push_back(c.GetNode()->Name());
        if (visited.size() > 1) return;
        for (auto* box : boxes) {
            if (box != &c) {
                box->GetNode()->AddComponent<engine::RigidBody>();
                break;
            }
        }
        Box("added", {0, 10, 0});
    });
    EXPECT_EQ(visited.size(), 3u);
    EXPECT_EQ(std::count(visited.begin(), visited.end(), "added"), 0);
    visited.clear();
    Physics::ForEachStaticCollider([&](Collider& c) { visited.push_back(c.GetNode()->Name()); });
    EXPECT_EQ(visited.size(), 4u);
    EXPECT_EQ(std::count(visited.begin(), visited.end(), "added"), 1);
}

// Bad numbers in a query's shape: an infinite box or sphere found every collider; a cast from a point
// far away, or with an infinite or huge radius, gave hits at infinity or NaN.
TEST_F(QueryTest, QueriesWithBadNumbersFindNothingOrFiniteHits) {
    Box("floor", {0, -0.5f, 0}, {20, 1, 20});
    Box("far", {1e30f, 0, 0});
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::array<Collider*, 4> found{};
    {
        engine::LogCapture log;
        // Beside the floor's top: with the infinite extent taken as the largest box it found the floor.
        for (glm::vec3 extent : {glm::vec3(inf, 1.5f, 1), glm::vec3(1, nan, 1), glm::vec3(1, 1.5f, -inf)}) {
            EXPECT_EQ(Physics::OverlapBoxNonAlloc({0, 1, 0}, extent, found), 0) << extent.x << extent.y;
        }
        EXPECT_EQ(Physics::OverlapBoxNonAlloc({nan, 1, 0}, {1, 1.5f, 1}, found), 0);
        EXPECT_EQ(Physics::OverlapBoxNonAlloc({0, 1, 0}, {1, 1.5f, 1}, found, {nan, 0, 0, 0}), 0);
        EXPECT_EQ(Physics::OverlapBoxNonAlloc({0, 1, 0}, {1, 1.5f, 1}, found, {1, inf, 0, 0}), 0);
#if ENGINE_ASSERTS_ENABLED
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u) << "once for the world";
        EXPECT_TRUE(log.Contains("Physics.overlapBox: refused a non-finite value"));
#endif
    }
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 5, 0}, inf, found), 0);
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, nan, 0}, 1.0f, found), 0);
    EXPECT_EQ(Physics::OverlapCapsuleNonAlloc({0, 5, 0}, {0, 6, 0}, inf, found), 0);
    EXPECT_EQ(Physics::OverlapCapsuleNonAlloc({0, 5, 0}, {inf, 6, 0}, 1.0f, found), 0);
    EXPECT_FALSE(Physics::CheckSphere({0, 5, 0}, inf));
    // The same queries with sound numbers find the floor.
    EXPECT_EQ(Physics::OverlapBoxNonAlloc({0, 0, 0}, {1, 1, 1}, found), 1);
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 0}, 1.0f, found), 1);

    auto finite = [](const RaycastHit& hit) {
        return engine::IsFinite(hit.point) && engine::IsFinite(hit.normal) && std::isfinite(hit.distance);
    };
    RaycastHit hit;
    std::array<RaycastHit, 4> hits{};
    EXPECT_FALSE(Physics::SphereCast({0, 5, 0}, inf, {0, -1, 0}, hit));
    EXPECT_EQ(Physics::SphereCastNonAlloc({0, 5, 0}, inf, {0, -1, 0}, hits), 0);
    EXPECT_FALSE(Physics::CapsuleCast({0, 5, 0}, {0, 6, 0}, inf, {0, -1, 0}, hit));
    const glm::vec3 origins[] = {{0, 1e30f, 0}, {0, 3e38f, 0}, {1e30f, 5, 0}, {0, 5, -3e38f}};
    for (glm::vec3 origin : origins) {
        for (glm::vec3 direction : {glm::vec3(0, -1, 0), glm::vec3(1, 0, 0), glm::vec3(0, 0, 1)}) {
            const int rays = Physics::RaycastNonAlloc(origin, direction, hits);
            for (int i = 0; i < rays; ++i) EXPECT_TRUE(finite(hits[i])) << origin.y << " ray";
            const int spheres = Physics::SphereCastNonAlloc(origin, 1e30f, direction, hits);
            for (int i = 0; i < spheres; ++i) EXPECT_TRUE(finite(hits[i])) << origin.y << " sphere";
            if (Physics::CapsuleCast(origin, origin + glm::vec3(0, 1, 0), 0.5f, direction, hit)) {
                EXPECT_TRUE(finite(hit)) << origin.y << " capsule";
            }
        }
    }
    for (float radius : {1e30f, 3e38f}) {
        const int n = Physics::SphereCastNonAlloc({0, 5, 0}, radius, {0, -1, 0}, hits);
        for (int i = 0; i < n; ++i) EXPECT_TRUE(finite(hits[i])) << radius;
    }
    // Sound casts still land where they should.
    ASSERT_TRUE(Physics::SphereCast({0, 5, 0}, 0.5f, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-2f);
}

// What a kept answer to a query relies on: the static colliders' version moves with every change to
// them and with nothing else, and the moving check sees bodies (and colliders under bodies) in a box.
TEST_F(QueryTest, TheStaticVersionFollowsStaticCollidersAndTheMovingCheckSeesBodies) {
    engine::BoxCollider* floor = Box("floor", {0, -0.5f, 0}, {20, 1, 20});
    engine::RigidBody* ball = Ball("ball", {5, 3, 0});
    ball->SetUseGravity(false);
    Step();
    uint64_t version = Physics::StaticCollidersVersion();
    auto changed = [&] {
        const uint64_t now = Physics::StaticCollidersVersion();
        const bool moved = now != version;
        version = now;
        return moved;
    };
    EXPECT_FALSE(changed());
    ball->GetNode()->SetPosition({6, 3, 0});
    Step();
    EXPECT_FALSE(changed()) << "a body moving";
    // A move and a layer are read when the world next takes in its nodes (as queries see them).
    floor->GetNode()->SetPosition({0, -0.4f, 0});
    Step();
    EXPECT_TRUE(changed()) << "moved";
    floor->SetSize({20, 2, 20});
    EXPECT_TRUE(changed()) << "resized";
    floor->SetIsTrigger(true);
    EXPECT_TRUE(changed()) << "made a trigger";
    floor->SetIsTrigger(false);
    EXPECT_TRUE(changed());
    floor->GetNode()->SetLayer(1);
    Step();
    EXPECT_TRUE(changed()) << "another layer";
    floor->SetEnabled(false);
    EXPECT_TRUE(changed()) << "disabled";
    floor->SetEnabled(true);
    EXPECT_TRUE(changed()) << "enabled";
    floor->GetNode()->AddComponent<engine::RigidBody>()->SetIsKinematic(true);
    EXPECT_TRUE(changed()) << "a body's now";
    engine::BoxCollider* wall = Box("wall", {0, 1, 5});
    EXPECT_TRUE(changed()) << "added";
    engine::Object::Destroy(wall->GetNode());
    loop.RunDestruction();
    EXPECT_TRUE(changed()) << "destroyed";

    // The ball (a body) is found in a box round it, the static wall never; layers, triggers and the ignored
    // subtree count as in queries.
    Box("still", {-5, 3, 0});
    engine::Node* holder = engine::Node::Create("holder");
    holder->SetPosition({0, 3, -6});
    holder->AddComponent<engine::RigidBody>()->SetIsKinematic(true);
    engine::Node* part = engine::Node::Create("part", holder);
    auto* partBox = part->AddComponent<engine::BoxCollider>();
    partBox->SetIsTrigger(true);
    Step();
    EXPECT_TRUE(Physics::AnyMovingColliderIn({5, 2, -1}, {7, 4, 1}));
    EXPECT_FALSE(Physics::AnyMovingColliderIn({-6, 2, -1}, {-4, 4, 1})) << "only a static box there";
    EXPECT_FALSE(Physics::AnyMovingColliderIn({5, 2, -1}, {7, 4, 1}, 1u << 1)) << "another layer";
    EXPECT_FALSE(Physics::AnyMovingColliderIn({5, 2, -1}, {7, 4, 1}, Physics::kAllLayers,
                                              QueryTriggers::UseGlobal, ball->GetNode()))
        << "ignored";
    EXPECT_TRUE(Physics::AnyMovingColliderIn({-1, 2, -7}, {1, 4, -5})) << "a trigger under a body";
    EXPECT_FALSE(
        Physics::AnyMovingColliderIn({-1, 2, -7}, {1, 4, -5}, Physics::kAllLayers, QueryTriggers::Ignore));
    EXPECT_FALSE(Physics::AnyMovingColliderIn({-1, 2, -7}, {1, 4, -5}, Physics::kAllLayers,
                                              QueryTriggers::Collide, holder));
    EXPECT_TRUE(Physics::AnyMovingColliderIn({0, 0, 0}, {std::numeric_limits<float>::quiet_NaN(), 1, 1}));
}

}  // namespace
}  // namespace physicstest
