// The cover component: its frame, rear line, corners and stand points, the angle tests, neighbours and
// users, the corner and side-neighbour queries, the climb test, and the world's lookup of a player's
// cover.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/Mathf.h"
#include "engine/core/Quat.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Node.h"
#include "game/actors/Actor.h"
#include "game/ai/Cover.h"
#include "game/world/GameWorld.h"
#include "tests/game/ScratchApp.h"

namespace game::test {
namespace {

void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class CoverTest : public ::testing::Test {
protected:
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) scratch.app->Step();
    }

    static Cover* MakeCover(glm::vec3 center, float yaw, glm::vec3 size, glm::vec3 scale = glm::vec3(1.0f)) {
        engine::Node* node = engine::Node::Create("Cover");
        node->SetLayer(engine::LayerMask::NameToLayer("Cover"));
        node->SetPositionAndRotation(center, engine::Quat::Euler(glm::vec3(0.0f, yaw, 0.0f)));
        node->SetLocalScale(scale);
        auto* box = node->AddComponent<engine::BoxCollider>();
        box->SetSize(size);
        box->SetIsTrigger(true);
        return node->AddComponent<Cover>();
    }

    ScratchApp scratch;
};

TEST_F(CoverTest, ATurnedAndScaledCoverHasItsFrameRearLineCornersAndStandPoints) {
    // Turned to face +X; 2 x 1 x 0.4 scaled twice along its width: 4 wide.
    Cover* cover = MakeCover(glm::vec3(10.0f, 1.0f, 5.0f), 90.0f, glm::vec3(2.0f, 1.0f, 0.4f),
                             glm::vec3(2.0f, 1.0f, 1.0f));
    Step();
    ExpectNear(cover->Forward(), glm::vec3(1.0f, 0.0f, 0.0f));
    ExpectNear(cover->Right(), glm::vec3(0.0f, 0.0f, -1.0f));
    ExpectNear(cover->Left(), glm::vec3(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(cover->Angle(), 90.0f, 1e-3f);
    EXPECT_NEAR(cover->Width(), 4.0f, 1e-4f);
    EXPECT_NEAR(cover->Depth(), 0.4f, 1e-4f);
    EXPECT_NEAR(cover->Top(), 1.5f, 1e-4f);
    EXPECT_NEAR(cover->Bottom(), 0.5f, 1e-4f);
    EXPECT_FALSE(cover->IsTall());

    // The rear line runs at x = 9.8 from z = 7 (left end) to z = 3 (right end), at the asker's height.
    ExpectNear(cover->ClosestPointTo(glm::vec3(5.0f, 0.3f, 6.0f)), glm::vec3(9.8f, 0.3f, 6.0f));
    ExpectNear(cover->ClosestPointTo(glm::vec3(5.0f, 0.0f, 20.0f)), glm::vec3(9.8f, 0.0f, 7.0f));
    ExpectNear(cover->ClosestPointTo(glm::vec3(5.0f, 0.0f, 20.0f), 0.5f, 0.3f), glm::vec3(9.5f, 0.0f, 6.5f));
    ExpectNear(cover->LeftCorner(2.0f), glm::vec3(9.8f, 2.0f, 7.0f));
    ExpectNear(cover->RightCorner(0.0f, 0.5f), glm::vec3(9.8f, 0.0f, 2.5f));
    // Stand points: 0.5 inside each end, 0.5 behind the centre, 0.1 above the bottom.
    ExpectNear(cover->LeftCornerPosition, glm::vec3(9.5f, 0.6f, 6.5f));
    ExpectNear(cover->RightCornerPosition, glm::vec3(9.5f, 0.6f, 3.5f));

    EXPECT_TRUE(cover->IsInFront(glm::vec3(9.0f, 0.5f, 5.0f), false));
    EXPECT_FALSE(cover->IsInFront(glm::vec3(11.0f, 0.5f, 5.0f), true)) << "the enemy's side";
    // Past the left end the direction to the line turns: 0.85 still holds it, 0.95 no longer.
    const glm::vec3 pastEnd(9.8f - 0.3f, 0.5f, 7.0f + 0.3f * std::tan(25.0f * engine::Mathf::Deg2Rad));
    EXPECT_TRUE(cover->IsInFront(pastEnd, true));
    EXPECT_FALSE(cover->IsInFront(pastEnd, false));
}

TEST_F(CoverTest, AnglesAreFrontBackLeftOrRightOfTheCoversFacing) {
    Cover* cover = MakeCover(glm::vec3(0.0f, 0.5f, 0.0f), 30.0f, glm::vec3(4.0f, 1.0f, 0.4f));
    struct Case {
        float angle;
        float margin;
        bool front, back, left, right;
    };
    // d, the signed angle from the asked angle to the cover's 30 degrees.
    const Case cases[] = {
        {25.0f, 0.0f, true, false, true, false},    // d = 5: front, a little to the left
        {-59.0f, 0.0f, true, false, true, false},   // d = 89: the cover's left
        {121.0f, 0.0f, false, true, false, true},   // d = -91: right, and behind
        {-59.0f, 5.0f, false, false, true, false},  // the margin narrows the front and the back
        {209.0f, 0.0f, false, true, false, true},   // d = -179: straight back, just to the right
        {-100.0f, 0.0f, false, true, true, false},  // d = 130
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.angle << " margin " << c.margin);
        EXPECT_EQ(cover->IsFront(c.angle, c.margin), c.front);
        EXPECT_EQ(cover->IsBack(c.angle, c.margin), c.back);
        EXPECT_EQ(cover->IsLeft(c.angle, c.margin), c.left);
        EXPECT_EQ(cover->IsRight(c.angle, c.margin), c.right);
    }
    // A field of 240 degrees reaches 120 either side; 160 only 80.
    EXPECT_TRUE(cover->IsFrontField(30.0f + 119.0f, 240.0f));
    EXPECT_FALSE(cover->IsFrontField(30.0f + 121.0f, 240.0f));
    EXPECT_FALSE(cover->IsFrontField(30.0f + 85.0f, 160.0f));
}

TEST_F(CoverTest, ACoverExactlyOnePointTwoHighIsLowAndAnyTallerIsTall) {
    EXPECT_FALSE(MakeCover(glm::vec3(0.0f, 0.6f, 0.0f), 0.0f, glm::vec3(1.0f, 1.2f, 0.4f))->IsTall());
    EXPECT_TRUE(MakeCover(glm::vec3(5.0f, 0.61f, 0.0f), 0.0f, glm::vec3(1.0f, 1.22f, 0.4f))->IsTall());
}

TEST_F(CoverTest, CoversWhoseFacingCornersMeetJoinAsNeighboursWithinTheirYawRange) {
    struct Case {
        float yaw;  // of the left cover, relative to the right one
        float gap;  // between the facing corners
        bool joined;
    };
    const Case cases[] = {{60.0f, 0.9f, true},
                          {-120.0f, 0.9f, true},
                          {121.0f, 0.9f, false},
                          {0.0f, 1.1f, false},
                          {61.0f, 0.5f, false}};
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.yaw << " degrees, " << c.gap << " apart");
        x += 30.0f;
        Cover* right = MakeCover(glm::vec3(x, 0.5f, 0.0f), 0.0f, glm::vec3(4.0f, 1.0f, 0.4f));
        // The left cover's right corner lies gap to the left of the right cover's left corner.
        const glm::quat turn = engine::Quat::Euler(glm::vec3(0.0f, c.yaw, 0.0f));
        const glm::vec3 corner(x - 2.0f - c.gap, 0.5f, -0.2f);
        const glm::vec3 center =
            corner - turn * glm::vec3(2.0f, 0.0f, 0.0f) + turn * glm::vec3(0.0f, 0.0f, 0.2f);
        Cover* left = MakeCover(center, c.yaw, glm::vec3(4.0f, 1.0f, 0.4f));
        Step();
        EXPECT_EQ(right->LeftAdjacent == left, c.joined);
        EXPECT_EQ(left->RightAdjacent == right, c.joined);
        EXPECT_EQ(right->isAdjacent(left), c.joined);
    }
    // A neighbour that goes leaves no link behind.
    Cover* right = MakeCover(glm::vec3(500.0f, 0.5f, 0.0f), 0.0f, glm::vec3(4.0f, 1.0f, 0.4f));
    Cover* left = MakeCover(glm::vec3(496.0f, 0.5f, 0.0f), 0.0f, glm::vec3(4.0f, 1.0f, 0.4f));
    Step();
    ASSERT_EQ(right->LeftAdjacent, left);
    engine::Object::Destroy(left->GetNode());
    Step();
    EXPECT_EQ(right->LeftAdjacent, nullptr);
}

TEST_F(CoverTest, TheRegistryHoldsEnabledCoversAndUsersAreKeptOncePerActor) {
    Cover* cover = MakeCover(glm::vec3(0.0f, 0.5f, 0.0f), 0.0f, glm::vec3(4.0f, 1.0f, 0.4f));
    EXPECT_EQ(Cover::Of(cover->GetNode()), cover);
    cover->SetEnabled(false);
    EXPECT_EQ(Cover::Of(cover->GetNode()), nullptr);
    cover->SetEnabled(true);
    EXPECT_EQ(Cover::Of(cover->GetNode()), cover);

    Actor* a = engine::Node::Create("A")->AddComponent<Actor>();
    Actor* b = engine::Node::Create("B")->AddComponent<Actor>();
    cover->RegisterUser(a, glm::vec3(1.0f));
    cover->RegisterUser(b, glm::vec3(2.0f));
    cover->RegisterUser(a, glm::vec3(3.0f));
    ASSERT_EQ(cover->UserCount(), 2);
    EXPECT_EQ(cover->Users()[0].Actor.Get(), a);
    EXPECT_EQ(cover->Users()[0].Position, glm::vec3(3.0f));
    cover->UnregisterUser(a);
    cover->UnregisterUser(a);
    ASSERT_EQ(cover->UserCount(), 1);
    EXPECT_EQ(cover->Users()[0].Actor.Get(), b);
}

TEST_F(CoverTest, TheClosestCornerIsMeasuredToAPointOrToASegmentAndTiesGoRight) {
    // Facing +Z, 4 wide: the rear line runs at z = -0.2 from x = -2 (left) to x = 2 (right).
    Cover* cover = MakeCover(glm::vec3(0.0f, 0.5f, 0.0f), 0.0f, glm::vec3(4.0f, 1.0f, 0.4f));
    glm::vec3 corner(0.0f);
    EXPECT_EQ(cover->ClosestCornerTo(glm::vec3(-1.0f, 3.0f, -3.0f), 0.3f, corner), -1);
    ExpectNear(corner, glm::vec3(-1.7f, 0.0f, -0.2f));
    EXPECT_EQ(cover->ClosestCornerTo(glm::vec3(0.0f, 0.0f, -3.0f), 0.3f, corner), 1) << "a tie";
    ExpectNear(corner, glm::vec3(1.7f, 0.0f, -0.2f));

    // The segment starts nearer the left corner but ends by the right one.
    const glm::vec3 a(-6.0f, 0.0f, -30.0f), b(2.5f, 0.0f, -0.3f);
    EXPECT_EQ(cover->ClosestCornerTo(a, 0.0f, corner), -1);
    EXPECT_EQ(cover->ClosestCornerToSegment(a, b, 0.0f, corner), 1);
    ExpectNear(corner, glm::vec3(2.0f, 0.0f, -0.2f));
    EXPECT_EQ(cover->ClosestCornerToSegment(glm::vec3(-3.0f, 0.0f, -5.0f), glm::vec3(-3.0f, 0.0f, 5.0f), 0.0f,
                                            corner),
              -1);

    // Corner distances are taken at the asker's height.
    const glm::vec3 asker(-2.0f, 1.3f, -3.0f);
    EXPECT_NEAR(cover->LeftCornerDistance(asker), 2.8f, 1e-4f);
    EXPECT_NEAR(cover->RightCornerDistance(asker), std::sqrt(16.0f + 2.8f * 2.8f), 1e-4f);
    EXPECT_TRUE(cover->IsByLeftCorner(asker, 2.8f)) << "exactly at the distance";
    EXPECT_FALSE(cover->IsByLeftCorner(asker, 2.79f));
    EXPECT_FALSE(cover->IsByRightCorner(asker, 2.8f));
    EXPECT_TRUE(cover->IsByRightCorner(glm::vec3(2.5f, -4.0f, -0.2f), 0.5f));
}

TEST_F(CoverTest, ASideNeighbourIsNearTheAskerAndTurnedWithinTheSidesRange) {
    Cover* cover = MakeCover(glm::vec3(0.0f, 0.5f, 0.0f), 0.0f, glm::vec3(4.0f, 1.0f, 0.4f));
    struct Case {
        float yaw;  // of the other cover
        glm::vec3 asker;
        bool left, right;
    };
    // The other cover's rear line ends 0.5 left of this one's; the asker stands between the two ends.
    const Case cases[] = {
        {0.0f, glm::vec3(-2.2f, 0.0f, -0.5f), true, true},
        {55.0f, glm::vec3(-2.2f, 0.0f, -0.5f), true, true},
        {90.0f, glm::vec3(-2.2f, 0.0f, -0.5f), false, true},
        {-90.0f, glm::vec3(-2.2f, 0.0f, -0.5f), true, false},
        {-130.0f, glm::vec3(-2.2f, 0.0f, -0.5f), false, false},
        {0.0f, glm::vec3(0.0f, 0.0f, -0.5f), false, false},  // 2.5 from the other cover
    };
    float z = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.yaw << " degrees, asked from " << c.asker.x);
        z += 20.0f;
        const glm::vec3 offset(0.0f, 0.0f, z);
        Cover* fresh = MakeCover(glm::vec3(0.0f, 0.5f, 0.0f) + offset, 0.0f, glm::vec3(4.0f, 1.0f, 0.4f));
        const glm::quat turn = engine::Quat::Euler(glm::vec3(0.0f, c.yaw, 0.0f));
        const glm::vec3 end = glm::vec3(-2.5f, 0.5f, -0.2f) + offset;
        Cover* other =
            MakeCover(end - turn * glm::vec3(2.0f, 0.0f, -0.2f), c.yaw, glm::vec3(4.0f, 1.0f, 0.4f));
        EXPECT_EQ(fresh->IsLeftAdjacent(other, c.asker + offset), c.left);
        EXPECT_EQ(fresh->IsRightAdjacent(other, c.asker + offset), c.right);
    }
    EXPECT_FALSE(cover->IsLeftAdjacent(nullptr, glm::vec3(0.0f)));
    EXPECT_FALSE(cover->IsRightAdjacent(nullptr, glm::vec3(0.0f)));
}

TEST_F(CoverTest, ACharacterClimbsOrVaultsWhereTheCoverAllowsAndNeverPastAnOpenEnd) {
    // 1 high, facing +Z: the rear line at z = -0.2 from x = -2 to 2, the top at 1.
    Cover* cover = MakeCover(glm::vec3(0.0f, 0.5f, 0.0f), 0.0f, glm::vec3(4.0f, 1.0f, 0.4f));
    const glm::vec3 behind(0.0f, 0.0f, -0.5f);
    EXPECT_EQ(cover->GetClimbAt(behind, 0.3f, 1.5f, 1.2f, 0.6f), 2) << "low enough and nothing beyond";
    EXPECT_EQ(cover->GetClimbAt(behind, 0.3f, 1.5f, 0.8f, 0.6f), 1) << "too high to vault";
    EXPECT_EQ(cover->GetClimbAt(behind, 0.3f, 1.0f, 0.8f, 0.6f), 1) << "exactly the climb height";
    EXPECT_EQ(cover->GetClimbAt(behind, 0.3f, 0.9f, 0.8f, 0.6f), 0) << "too high for both";

    // Past an end only where a neighbour continues the cover.
    const glm::vec3 pastLeft(-2.5f, 0.0f, -0.5f);
    EXPECT_EQ(cover->GetClimbAt(pastLeft, 0.3f, 1.5f, 1.2f, 0.6f), 0);
    EXPECT_EQ(cover->GetClimbAt(glm::vec3(2.5f, 0.0f, -0.5f), 0.3f, 1.5f, 1.2f, 0.6f), 0);
    Cover* neighbour = MakeCover(glm::vec3(-4.5f, 0.5f, 0.0f), 0.0f, glm::vec3(1.0f, 1.0f, 0.4f));
    cover->LeftAdjacent = neighbour;
    EXPECT_EQ(cover->GetClimbAt(pastLeft, 0.3f, 1.5f, 1.2f, 0.6f), 2);
    cover->LeftAdjacent = nullptr;

    // Something on the far side within reach of the landing makes a vault a climb; something above the
    // top, near the character's side of it, stops both.
    engine::Node* crate = engine::Node::Create("Crate");
    crate->SetPosition(glm::vec3(0.0f, 0.5f, 0.5f));
    crate->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(4.0f, 1.0f, 0.4f));
    Step();
    EXPECT_EQ(cover->GetClimbAt(behind, 0.3f, 1.5f, 1.2f, 0.6f), 1);
    engine::Node* beam = engine::Node::Create("Beam");
    beam->SetPosition(glm::vec3(0.3f, 2.0f, -0.4f));
    beam->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(0.1f, 0.2f, 0.1f));
    Step();
    EXPECT_EQ(cover->GetClimbAt(behind, 0.3f, 1.5f, 1.2f, 0.6f), 0) << "within the radius of the character";
    EXPECT_EQ(cover->GetClimbAt(glm::vec3(-1.0f, 0.0f, -0.5f), 0.3f, 1.5f, 1.2f, 0.6f), 1) << "out of reach";

    // A cover without width is never climbed (and nothing is divided by its width).
    Cover* flat = MakeCover(glm::vec3(20.0f, 0.5f, 0.0f), 0.0f, glm::vec3(4.0f, 1.0f, 0.4f),
                            glm::vec3(0.0f, 1.0f, 1.0f));
    EXPECT_EQ(flat->GetClimbAt(glm::vec3(20.0f, 0.0f, -0.5f), 0.3f, 1.5f, 1.2f, 0.6f), 0);
}

TEST_F(CoverTest, ThePlayersCoverIsTheCoverOfItsCoverPoint) {
    GameWorld* world = engine::Node::Create("World")->AddComponent<GameWorld>();
    Cover* cover = MakeCover(glm::vec3(0.0f, 0.5f, 0.0f), 0.0f, glm::vec3(4.0f, 1.0f, 0.4f));
    engine::Node* point = engine::Node::Create("101");
    engine::Node* bare = engine::Node::Create("102");
    world->PlayerCovers = {point, bare};
    world->PlayerCoversDict[point->InstanceId()] = cover;
    EXPECT_EQ(world->GetPlayerCover(0), cover);
    EXPECT_EQ(world->GetPlayerCover(1), nullptr) << "a point of no cover";
    EXPECT_EQ(world->GetPlayerCover(2), nullptr);
    EXPECT_EQ(world->GetPlayerCover(-1), nullptr);
    engine::Object::Destroy(point);
    Step();
    EXPECT_EQ(world->GetPlayerCover(0), nullptr) << "a point that is gone";
}

}  // namespace
}  // namespace game::test
