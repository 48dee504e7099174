/*
 * Injects touches, mouse and key events and checks what Input reports frame by frame. An injected
 * event shows after the next loop.Step(): presses and releases are reported for one frame, while
 * the held state lasts until the release. A press and release injected together are spread over
 * two frames so that neither is lost. Input is static, so the fixture resets it before and after
 * each test.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/scene/FrameLoop.h"

namespace engine::testing {
namespace {

class InputTest : public ::testing::Test {
protected:
    InputTest() {
        Input::Reset();
        loop.MakeCurrent();
        Input::Install(loop);
    }
    ~InputTest() override { Input::Reset(); }
    FrameLoop loop;
};

TEST_F(InputTest, TouchGoesThroughItsPhasesOneChangePerFrame) {
    // Down and up injected together span two frames.
    Input::InjectTouchDown(3, {10, 20});
    Input::InjectTouchUp(3, {10, 20});
    loop.Step();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    // A touch also acts as mouse button 0, whatever its finger id.
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    loop.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    // An ended touch stays in the list for the frame that reports Ended and is gone in the next.
    loop.Step();
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_FALSE(Input::GetMouseButton(0));

    Input::InjectTouchDown(1, {100, 100});
    loop.Step();
    loop.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    Input::InjectTouchMove(1, {110, 90});
    Input::InjectTouchMove(1, {130, 80});  // moves in one frame add up
    loop.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // The delta runs from the last frame's position: (130, 80) less (100, 100) is (30, -20), not
    // the (20, -10) of the last move alone.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(30, -20));
    EXPECT_EQ(Input::MousePosition(), glm::vec2(130, 80));
    EXPECT_EQ(Input::MouseDelta(), glm::vec2(30, -20));
    EXPECT_TRUE(Input::GetMouseButton(0));
}

TEST_F(InputTest, MultiTouchSwitchAndMouseAsTouch) {
    Input::InjectTouchDown(0, {1, 1});
    Input::InjectTouchDown(1, {2, 2});
    loop.Step();
    EXPECT_EQ(Input::TouchCount(), 2);
    // Switching multi-touch off in the middle of a touch hides the second finger and keeps the
    // first.
    Input::SetMultiTouchEnabled(false);
    loop.Step();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    // Both fingers are lifted, the hidden one too, and two frames let the Ended phase pass, so the
    // mouse part starts with no touch.
    Input::InjectTouchUp(0, {1, 1});
    Input::InjectTouchUp(1, {2, 2});
    loop.Step();
    loop.Step();

    Input::InjectMouseMove({50, 60});
    Input::InjectMouseDown(0);
    loop.Step();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(50, 60));
    // With this off, mouse buttons are still reported as buttons and as key codes.
    Input::SetMouseAsTouch(false);
    Input::InjectMouseUp(0);
    Input::InjectMouseDown(1);
    loop.Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_TRUE(Input::GetKey(KeyCode::Mouse1));
}

TEST_F(InputTest, KeysButtonsAxesAndTheBackKey) {
    Input::InjectKeyDown(KeyCode::Escape);
    Input::InjectKeyDown(KeyCode::D);
    Input::InjectKeyDown(KeyCode::Space);
    // Pressed and released before one frame: "Jump" goes down in the first step and up in the
    // second.
    Input::InjectKeyUp(KeyCode::Space);
    loop.Step();
    EXPECT_TRUE(Input::BackPressed());
    EXPECT_TRUE(Input::GetButtonDown("Jump"));
    // D alone drives the axis to its full value in the first frame, without a ramp.
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.0f);
    loop.Step();
    // Back is reported only in the frame of the press, although Escape is still held.
    EXPECT_FALSE(Input::BackPressed());
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    EXPECT_TRUE(Input::GetButtonUp("Jump"));
    EXPECT_FALSE(Input::GetButton("Jump"));
    // A set value is clamped to -1..1 and overrides the keys until ClearAxis.
    Input::SetAxis("Vertical", -3.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), -1.0f);
    Input::ClearAxis("Vertical");
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.0f);
    // Unknown names read as not pressed or zero.
    EXPECT_FALSE(Input::GetButton("NoSuchButton"));
    EXPECT_FLOAT_EQ(Input::GetAxis("NoSuchAxis"), 0.0f);
}

TEST_F(InputTest, EachNamedButtonFollowsItsOwnKeyOnly) {
    struct Case {
        const char* name;
        KeyCode key;
    };
    // "Fire1" is listed twice because either of two keys presses it.
    const Case cases[] = {
        {"Fire1", KeyCode::Mouse0}, {"Fire1", KeyCode::LeftControl}, {"Fire2", KeyCode::Mouse1},
        {"Jump", KeyCode::Space},   {"Submit", KeyCode::Return},     {"Cancel", KeyCode::Escape},
        {"Reload", KeyCode::R},     {"Run", KeyCode::LeftShift},     {"Climb", KeyCode::C}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Input::InjectKeyDown(c.key);
        loop.Step();
        EXPECT_TRUE(Input::GetButtonDown(c.name));
        EXPECT_TRUE(Input::GetButton(c.name));
        for (const Case& other : cases) {
            // Compares the text, not the pointers, so the other "Fire1" row is skipped.
            if (std::string_view(other.name) != c.name) {
                EXPECT_FALSE(Input::GetButton(other.name)) << other.name;
            }
        }
        loop.Step();
        EXPECT_FALSE(Input::GetButtonDown(c.name));
        EXPECT_TRUE(Input::GetButton(c.name)) << "held";
        // The release keeps this row's key from leaking into the next row's checks.
        Input::InjectKeyUp(c.key);
        loop.Step();
        EXPECT_TRUE(Input::GetButtonUp(c.name));
        EXPECT_FALSE(Input::GetButton(c.name));
    }
    // The mouse's second button is "Fire2" however it is injected.
    Input::InjectMouseDown(1);
    loop.Step();
    EXPECT_TRUE(Input::GetButtonDown("Fire2"));
    EXPECT_FALSE(Input::GetButton("Fire1"));
}

}  // namespace
}  // namespace engine::testing
