// The battle camera following a character in cover: the state each kind of cover and corner gives, where
// the camera sits there.

#include <gtest/gtest.h>

#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "game/actors/ThirdPersonCamera.h"
#include "game/ai/Cover.h"
#include "tests/game/actors/ThirdPersonCameraFixture.h"

namespace game::test {
namespace {

using ThirdPersonCameraCoverTest = ThirdPersonCameraFixture;

// Each row builds its own cover, character and camera and runs them for 90 frames. Some rows
// differ in one condition only: the view's yaw alone separates "TallCover" from "TallCoverBack",
// and at the same spot `openLeft` alone separates "Corner" from "TallCover".
TEST_F(ThirdPersonCameraCoverTest, InCoverTheStateFollowsTheKindOfCoverAndCorner) {
    struct Case {
        const char* name;
        bool tall;
        bool openLeft;
        float along;  // from the middle of the cover toward its right
        float yaw;    // of the view
        bool holdFire;
        const char* state;
        float fov;
        float crosshair;
    };
    // A negative `along` goes toward the left end, so -1.6 stands by the corner that `openLeft`
    // opens. The low cover is open there too and still gives plain "LowCover".
    const std::vector<Case> cases = {
        {"low cover", false, true, 0.0f, 0.0f, false, "LowCover", 60.0f, 1.0f},
        {"low cover holding fire", false, true, 0.0f, 0.0f, true, "LowCoverAim", 50.0f, 1.0f},
        {"low cover at a corner (no low corners)", false, true, -1.6f, 0.0f, false, "LowCover", 60.0f, 1.0f},
        {"tall cover", true, true, 0.0f, 0.0f, false, "TallCover", 60.0f, 1.0f},
        {"tall cover looking back", true, true, 0.0f, 180.0f, false, "TallCoverBack", 60.0f, 1.0f},
        {"tall cover at its open corner", true, true, -1.6f, 0.0f, false, "Corner", 60.0f, 1.0f},
        {"tall cover at a closed corner", true, false, -1.6f, 0.0f, false, "TallCover", 60.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cover* cover = c.tall ? TallCover("Cover", glm::vec3(0.0f), 0.0f, c.openLeft)
                              : LowCover("Cover", glm::vec3(0.0f), 0.0f, c.openLeft);
        Step();
        CharacterMotor* motor = SpawnInCover(Behind(cover, c.along));
        ASSERT_TRUE(motor->IsInCover());
        ThirdPersonCamera* camera = Follow(motor);
        // This has to follow `Follow`, which sets both yaws from the character's rotation. With
        // yaw and target equal the view starts at the row's yaw instead of turning toward it.
        camera->Horizontal = camera->HorizontalTarget = c.yaw;
        Frames(90, [&] {
            motor->IsHoldFire = c.holdFire;
            motor->InputTakeCover();
        });
        EXPECT_EQ(camera->State(), c.state);
        EXPECT_FLOAT_EQ(camera->StateFOV(), c.fov);
        EXPECT_NEAR(camera->CrosshairAlpha(), c.crosshair, 0.01f);
        // All three go before the next row, which builds its cover at the same origin.
        engine::Object::Destroy(camera->GetNode());
        engine::Object::Destroy(motor->GetNode());
        engine::Object::Destroy(cover->GetNode());
        Step();
    }
}

TEST_F(ThirdPersonCameraCoverTest, InLowCoverTheCameraLooksOverTheCoverFromAFixedPivot) {
    Cover* cover = LowCover("Low", glm::vec3(0.0f));
    Step();
    CharacterMotor* motor = SpawnInCover(Behind(cover));
    ThirdPersonCamera* camera = Follow(motor);
    camera->Horizontal = camera->HorizontalTarget = 0.0f;  // the cover's facing, as entering cover sets it
    // The long run lets the camera's easing finish before its position is measured.
    Frames(240, [&] { motor->InputTakeCover(); });
    // The position expected below holds for this state's offset alone, so any other state ends the
    // test here.
    ASSERT_EQ(camera->State(), "LowCover");
    // The pivot 1.2 over the character's feet, the state's offset (0.3, 0.65, -3.5) along the view.
    const glm::vec3 feet = motor->GetNode()->Position();
    // The height is 1.2 + 0.65 = 1.85, and at yaw 0 the offset's x and z apply unturned.
    const glm::vec3 expected = feet + glm::vec3(0.3f, 1.85f, -3.5f);
    const glm::vec3 actual = camera->GetNode()->Position();
    EXPECT_NEAR(actual.x, expected.x, 0.03f);
    EXPECT_NEAR(actual.y, expected.y, 0.03f);
    EXPECT_NEAR(actual.z, expected.z, 0.03f);
}

}  // namespace
}  // namespace game::test
