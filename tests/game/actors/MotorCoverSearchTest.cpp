// The cover search: which covers a character fits behind, at which distance, the held cover's leave
// distance, the 16 covers it keeps, and the crouch point beside a low cover.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Quat.h"
#include "game/actors/CoverSearch.h"
#include "game/actors/CoverState.h"
#include "tests/game/actors/MotorCoverFixture.h"

namespace game::test {
namespace {

class MotorCoverSearchTest : public MotorCoverFixture {
protected:
    static constexpr float kRadius = 0.3f;

    /// Searches from position (the head 1.6 above) as the cover update does.
    void Search(glm::vec3 position, const CoverState& held = CoverState{}) {
        search.Update(position, position + glm::vec3(0.0f, 1.6f, 0.0f), held, settings,
                      settings.EnterDistance + settings.CornerAimTriggerDistance, settings.MaxCrouchDistance,
                      0.0f, kRadius);
    }

    CoverSearch search;
    CharacterCoverSettings settings;
};

TEST_F(MotorCoverSearchTest, ACoverFitsWithinEnterDistanceAndTheHeldOneUntilLeaveDistance) {
    Cover* cover = LowCover("Low", glm::vec3(0.0f));
    Step();
    CoverState held;
    held.Main = cover;
    struct Case {
        float gap;  // between the body and the rear line
        bool fitsNew, fitsHeld;
    };
    for (const Case& c : {Case{0.1f, true, true}, Case{0.2f, false, true}, Case{0.3f, false, false}}) {
        SCOPED_TRACE(c.gap);
        const glm::vec3 at(0.5f, 0.0f, -0.2f - kRadius - c.gap);
        float distance = -1.0f;
        Search(at);
        EXPECT_EQ(search.doesCoverFit(cover, true, distance), c.fitsNew);
        EXPECT_EQ(search.FindClosest() == cover, c.fitsNew);
        if (c.fitsNew) {
            EXPECT_NEAR(distance, c.gap, 1e-4f);
        }
        Search(at, held);
        EXPECT_EQ(search.doesCoverFit(cover, true, distance), c.fitsHeld);
        EXPECT_EQ(search.FindClosest() == cover, c.fitsHeld);
        EXPECT_TRUE(search.doesCoverFit(cover, false, distance)) << "without the distance check it fits";
    }
}

TEST_F(MotorCoverSearchTest, NearAnEndOnlyANeighbourCarriesTheCoverOnAndAHighFloorFitsNone) {
    Cover* cover = LowCover("Low", glm::vec3(0.0f));
    Step();
    float distance = 0.0f;
    const glm::vec3 nearEnd(1.85f, 0.0f, -0.5f);  // the low side radius 0.3 reaches past the right end
    Search(nearEnd);
    EXPECT_FALSE(search.doesCoverFit(cover, true, distance));
    Cover* next = LowCover("Next", glm::vec3(4.0f, 0.0f, 0.0f));
    Step();
    ASSERT_EQ(cover->RightAdjacent, next);
    Search(nearEnd);
    EXPECT_TRUE(search.doesCoverFit(cover, true, distance));

    // Standing 0.6 up (on a crate), the cover's top is less than 0.5 above the feet.
    Search(glm::vec3(0.0f, 0.6f, -0.5f));
    EXPECT_FALSE(search.doesCoverFit(cover, false, distance));
}

TEST_F(MotorCoverSearchTest, TheClosestFittingCoverWins) {
    // Two low covers at a right angle (the second faces -X, its rear line at x = -2.4), the character
    // behind one or the other, both within the search's reach.
    Cover* south = LowCover("South", glm::vec3(0.0f, 0.0f, 0.0f));
    Cover* west = LowCover("West", glm::vec3(-2.6f, 0.0f, -2.4f), -90.0f);
    Step();
    Search(glm::vec3(-1.8f, 0.0f, -0.55f));
    EXPECT_EQ(search.Count(), 2);
    EXPECT_EQ(search.FindClosest(), south);
    Search(glm::vec3(-2.05f, 0.0f, -0.9f));
    EXPECT_EQ(search.Count(), 2);
    EXPECT_EQ(search.FindClosest(), west);
}

TEST_F(MotorCoverSearchTest, AtMostSixteenCoversAreKept) {
    for (int i = 0; i < 20; ++i) {
        const float yaw = 18.0f * static_cast<float>(i);
        const glm::quat turn = engine::Quat::Euler(glm::vec3(0.0f, yaw, 0.0f));
        MakeCover("Ring", turn * glm::vec3(0.0f, 0.0f, 0.5f) + glm::vec3(0.0f, 0.5f, 0.0f), yaw,
                  glm::vec3(0.2f, 1.0f, 0.2f));
    }
    Step();
    Search(glm::vec3(0.0f));
    EXPECT_EQ(search.Count(), CoverSearch::Capacity);
    for (int i = 0; i < search.Count(); ++i) EXPECT_NE(search.At(i), nullptr);
    search.Clear();
    EXPECT_EQ(search.Count(), 0);
    EXPECT_EQ(search.FindClosest(), nullptr);
}

TEST_F(MotorCoverSearchTest, TheCrouchPointIsOnALowCoverAtTheCharactersHeight) {
    Cover* tall = TallCover("Tall", glm::vec3(0.0f));
    Step();
    glm::vec3 point(0.0f);
    Search(glm::vec3(0.5f, 0.0f, -0.8f));
    EXPECT_FALSE(search.FindClosestCrouchPosition(point)) << "a tall cover gives no crouch point";
    engine::Object::Destroy(tall->GetNode());
    LowCover("Low", glm::vec3(0.0f, 0.0f, 10.0f));
    Step();
    Search(glm::vec3(0.5f, 0.0f, 9.2f));
    ASSERT_TRUE(search.FindClosestCrouchPosition(point));
    EXPECT_NEAR(point.x, 0.5f, 1e-4f);
    EXPECT_NEAR(point.y, 0.0f, 1e-4f);
    EXPECT_NEAR(point.z, 9.8f, 1e-4f);
}

}  // namespace
}  // namespace game::test
