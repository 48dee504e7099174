#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quat.h"
#include "game/actors/HeadTrack.h"
#include "tests/game/actors/AimIKFixture.h"

namespace game::test {
namespace {

using engine::HumanBodyBones;
using engine::Mathf;

class HeadTrackTest : public AimIKFixture {
protected:
    HeadTrack& Track() const { return Manager().headTrack; }
    /// Yaw of the head's forward in the character's frame, degrees.
    float HeadYaw() const {
        const glm::vec3 local =
            glm::inverse(player->GetNode()->Rotation()) * Bone(HumanBodyBones::Head)->Forward();
        return std::atan2(local.x, local.z) * Mathf::Rad2Deg;
    }
    /// A point seen from the head at that yaw (degrees right of the character's forward), 5 m away.
    glm::vec3 AtYaw(float yaw) const {
        const glm::vec3 head = Track().headPoint();
        return head + glm::vec3(std::sin(yaw * Mathf::Deg2Rad), 0.0f, std::cos(yaw * Mathf::Deg2Rad)) * 5.0f;
    }
};

TEST_F(HeadTrackTest, TheSpineIsTheHeadsAncestorsAboveTheHips) {
    ASSERT_NE(SpawnPlayer(), nullptr);
    Step();
    const HeadTrack& track = Track();
    EXPECT_EQ(track.head.Get(), Bone(HumanBodyBones::Head));
    ASSERT_EQ(track.spine.size(), 3u);
    EXPECT_EQ(track.spine[0].Get(), Bone(HumanBodyBones::Neck));
    EXPECT_EQ(track.spine[1].Get(), Bone(HumanBodyBones::Chest));
    EXPECT_EQ(track.spine[2].Get(), Bone(HumanBodyBones::Spine));
    EXPECT_NEAR(track.headHeight, 1.64f, 1e-3f);
    ASSERT_TRUE(track.forwardReference);
    EXPECT_EQ(track.forwardReference->Name(), "FWRF");
    EXPECT_EQ(track.forwardReference->Parent(), Bone(HumanBodyBones::Head));

    // A rig whose head sits on the hips has no spine to turn.
    engine::Node* stub = engine::Node::Create("Stub");
    engine::Node* hips = engine::Node::Create("Hips", stub);
    engine::Node::Create("Head", hips)->SetLocalPosition({0.0f, 0.6f, 0.0f});
    stub->AddComponent<engine::Animator>();
    HeadTrack lonely(stub->AddComponent<Actor>());
    engine::LogCapture capture;
    lonely.OnStart();
    EXPECT_TRUE(capture.Contains("Headtrack Spines missing"));
    EXPECT_TRUE(lonely.spine.empty());
}

struct LookCase {
    const char* name;
    float yaw;         // degrees right of the character's forward
    float headWeight;  // where the head weight settles
    float minHeadYaw;  // how far the head turns, at least and at most
    float maxHeadYaw;
};

class HeadTrackLookTest : public HeadTrackTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(HeadTrackLookTest, TheHeadTurnsTowardALookPointWithinTheLimitsAndLetsGoOfOneBehind) {
    const LookCase& c = GetParam();
    ASSERT_NE(SpawnPlayer(), nullptr);
    Step();
    // First a look to the right, so the fade out is seen too.
    AimAt(AtYaw(40.0f), 60, false);
    ASSERT_NEAR(Track().currentHeadWeight, Track().freeHeadWeight, 1e-3f);
    AimAt(AtYaw(c.yaw), 90, false);
    EXPECT_NEAR(Track().currentHeadWeight, c.headWeight, 1e-3f);
    EXPECT_NEAR(Track().currentBodyWeight, c.headWeight, 1e-3f);
    EXPECT_GE(HeadYaw(), c.minHeadYaw);
    EXPECT_LE(HeadYaw(), c.maxHeadYaw);
}

INSTANTIATE_TEST_SUITE_P(
    Points, HeadTrackLookTest,
    ::testing::Values(
        LookCase{"Ahead", 0.0f, 0.6f, -0.5f, 0.5f},
        // Spine 0.6 of the turn, the head 0.6 of the rest: 0.6 + 0.4 x 0.6 = 0.84 of 40 degrees.
        LookCase{"Right", 40.0f, 0.6f, 30.0f, 36.0f}, LookCase{"Left", -60.0f, 0.6f, -53.0f, -47.0f},
        LookCase{"Behind", 150.0f, 0.0f, -0.5f, 0.5f}, LookCase{"BehindLeft", -120.0f, 0.0f, -0.5f, 0.5f}),
    [](const ::testing::TestParamInfo<LookCase>& info) { return std::string(info.param.name); });

TEST_F(HeadTrackTest, ATemporaryLookPointWinsWhileItsTimeRuns) {
    ASSERT_NE(SpawnPlayer(), nullptr);
    AimAt(AtYaw(0.0f), 30, false);
    Track().SetTemporaryLookPoint(AtYaw(-50.0f), 1.0f);
    AimAt(AtYaw(0.0f), 50, false);
    EXPECT_LT(HeadYaw(), -30.0f);
    AimAt(AtYaw(0.0f), 60, false);
    EXPECT_LE(Track().temporaryLookTime, 0.0f);
    EXPECT_NEAR(HeadYaw(), 0.0f, 1.0f) << "back to the aim";
}

}  // namespace
}  // namespace game::test
