// The candidate cover positions around an observer: the corners of tall covers, the slide along a low
// cover past the places other users hold, the distance limit and the order.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/BoxCollider.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Node.h"
#include "game/actors/Actor.h"
#include "game/ai/Cover.h"
#include "game/ai/CoverCache.h"
#include "tests/game/ScratchApp.h"

namespace game::test {
namespace {

void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class CoverCacheTest : public ::testing::Test {
protected:
    /// A cover 4 wide standing on the ground at foot, facing +Z.
    Cover* MakeCover(glm::vec3 foot, float height, float depth = 0.4f) {
        engine::Node* node = engine::Node::Create("Cover");
        node->SetLayer(engine::LayerMask::NameToLayer("Cover"));
        node->SetPositionAndRotation(foot + glm::vec3(0.0f, height * 0.5f, 0.0f),
                                     glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        auto* box = node->AddComponent<engine::BoxCollider>();
        box->SetSize(glm::vec3(4.0f, height, depth));
        box->SetIsTrigger(true);
        return node->AddComponent<Cover>();
    }

    Actor* User(Cover* cover, glm::vec3 position) {
        Actor* actor = engine::Node::Create("User")->AddComponent<Actor>();
        cover->RegisterUser(actor, position);
        return actor;
    }

    void Step() { scratch.app->Step(); }

    ScratchApp scratch;
    CoverCache cache;
};

TEST_F(CoverCacheTest, TallCoversOfferTheirOpenCornersAndLowOnesTheirNearestPointNearestFirst) {
    // Rear lines at z = -0.2; the tall one from x = -2 to 2 with its right end closed, the low one from
    // 8 to 12, the far one out of reach.
    Cover* tall = MakeCover(glm::vec3(0.0f), 2.2f);
    tall->OpenRight = false;
    Cover* low = MakeCover(glm::vec3(10.0f, 0.0f, 0.0f), 1.0f);
    MakeCover(glm::vec3(40.0f, 0.0f, 0.0f), 2.2f);
    Step();
    const glm::vec3 observer(6.0f, 0.0f, -3.0f);
    cache.Reset(observer, 12.0f, true);
    ASSERT_EQ(cache.Items.size(), 2u);
    EXPECT_EQ(cache.Items[0].Cover.Get(), low);
    EXPECT_EQ(cache.Items[0].Direction, 0);
    ExpectNear(cache.Items[0].Position, glm::vec3(8.3f, 0.0f, -0.5f));
    EXPECT_NEAR(cache.Items[0].Distance, std::hypot(2.3f, 2.5f), 1e-4f);
    EXPECT_EQ(cache.Items[1].Cover.Get(), tall);
    EXPECT_EQ(cache.Items[1].Direction, -1);
    ExpectNear(cache.Items[1].Position, glm::vec3(-1.7f, 0.0f, -0.2f));

    // Without corners a tall cover offers its nearest point too; a closer observer reorders the list.
    cache.Reset(observer, 12.0f, false);
    ASSERT_EQ(cache.Items.size(), 2u);
    ExpectNear(cache.Items[1].Position, glm::vec3(1.7f, 0.0f, -0.5f));
    cache.ResetDistance(glm::vec3(0.0f, 0.0f, -1.0f));
    EXPECT_EQ(cache.Items[0].Cover.Get(), tall);
    EXPECT_NEAR(cache.Items[0].Distance, std::hypot(1.7f, 0.5f), 1e-4f);

    // A corner farther than the distance is left out even when its cover is in reach.
    cache.Reset(glm::vec3(0.0f, 0.0f, -3.0f), 3.1f, true);
    EXPECT_EQ(cache.Items.size(), 0u) << "the open corner lies 3.27 away";
}

TEST_F(CoverCacheTest, AnOccupiedLowCoverYieldsItsNextFreePointAwayFromTheObserverWhileInFront) {
    // The observer stands past the right end, so the point slides left from x = 1.7 in steps of 0.5.
    struct Case {
        float user;   // x of the other user, on the stand line z = -0.5
        bool listed;  // some point is free
        float x;      // and where
    };
    const Case cases[] = {
        {4.65f, true, 1.2f},  // 1.7 lies within 3
        {4.15f, true, 0.7f},  // so does 1.2
        {1.7f, true, -1.8f},  // 3.5 along, still in front
        {0.0f, false, 0.0f},  // every point of the front within 3
        {10.0f, true, 1.7f},  // nobody near
    };
    float z = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "user at " << c.user);
        z += 20.0f;
        Cover* cover = MakeCover(glm::vec3(0.0f, 0.0f, z), 1.0f);
        User(cover, glm::vec3(c.user, 0.0f, z - 0.5f));
        Step();
        cache.Reset(glm::vec3(4.0f, 0.0f, z - 3.0f), 6.0f, true);
        ASSERT_EQ(cache.Items.size(), c.listed ? 1u : 0u);
        if (!c.listed) continue;
        ExpectNear(cache.Items[0].Position, glm::vec3(c.x, 0.0f, z - 0.5f));
        EXPECT_NEAR(cache.Items[0].Distance, std::hypot(2.3f, 2.5f), 1e-4f) << "measured before sliding";
    }
}

TEST_F(CoverCacheTest, AUserExactlyThreeFromACornerHoldsIt) {
    // 0.5 deep: the rear line lies at z = -0.25 exactly, so the user stands exactly 3 behind the corner.
    Cover* cover = MakeCover(glm::vec3(0.0f), 2.2f, 0.5f);
    cover->OpenRight = false;
    Step();
    const glm::vec3 corner = cover->LeftCorner(0.0f, -0.3f);
    ASSERT_EQ(corner.z, -0.25f);
    Actor* user = User(cover, corner - glm::vec3(0.0f, 0.0f, 3.0f));
    cache.Reset(glm::vec3(0.0f, 0.0f, -5.0f), 10.0f, true);
    EXPECT_EQ(cache.Items.size(), 0u);
    cover->RegisterUser(user, corner - glm::vec3(0.0f, 0.0f, 3.01f));
    cache.Reset(glm::vec3(0.0f, 0.0f, -5.0f), 10.0f, true);
    EXPECT_EQ(cache.Items.size(), 1u);
}

}  // namespace
}  // namespace game::test
