/*
 * Tests scripted input in two halves: the parser must refuse a malformed script with an error that
 * names the place, and the player must carry out a parsed script frame by frame. A script's text
 * goes through InputScript::Parse and is moved into the static InputScriptPlayer; the tests then
 * step the FrameLoop and read the effect from Input. Player and Input are static, so the fixture
 * clears them between tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputScriptPlayer.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Node.h"

namespace engine::testing {
namespace {

struct BadScript {
    // Becomes the suffix of the generated test's name, so it must be unique and made of letters,
    // digits or underscores.
    const char* name;
    const char* text;
    const char* message;  // the error must contain this
};

class InputScriptErrorTest : public ::testing::TestWithParam<BadScript> {};

TEST_P(InputScriptErrorTest, NamesTheLineAndTheField) {
    std::string error;
    EXPECT_FALSE(InputScript::Parse(GetParam().text, "demo.json", error));
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Refused, InputScriptErrorTest,
    ::testing::Values(
        BadScript{"NotJson", "{\"steps\": [\n  {\"tap\": [1, 2]},\n  {\"tap\": [1, 2]\n]}",
                  "demo.json line 4: not JSON"},
        BadScript{"NoSteps", "{\"step\": []}", "line 1: steps: missing"},
        BadScript{"BadPoint", "{\"steps\": [\n  {\"tap\": [1, 2]},\n\n  {\"tap\": [1]}\n]}",
                  "demo.json line 4: steps[1].tap: expected a point"},
        BadScript{"UnknownField", "[\n {\"tap\": [1, 2], \"fingr\": 1}]",
                  "line 2: steps[0].fingr: unknown field"},
        BadScript{"TwoActions", "[{\"tap\": [1, 2], \"key\": \"A\"}]", "steps[0].key: a step has one action"},
        BadScript{"BadKey", "[{\"key\": \"Hyper\"}]", "steps[0].key: expected a key name"},
        BadScript{"NegativeTime", "[{\"after\": -1, \"tap\": [0, 0]}]",
                  "steps[0].after: expected seconds >= 0"},
        BadScript{"TimeoutWithoutWait", "[{\"timeout\": 3, \"tap\": [0, 0]}]",
                  "steps[0].timeout: a time-out needs"},
        BadScript{"AxisOutOfRange", "[{\"axis\": \"Horizontal\", \"value\": 2}]",
                  "steps[0].value: expected a number"},
        BadScript{"DragWithoutEnd", "[{\"drag\": [0, 0]}]", "steps[0].to: a drag needs"},
        BadScript{"Empty", "[{}]", "steps[0]: a step needs an action"},
        BadScript{"CommentWithTimingAlone", "[{\"comment\": \"x\"}, {\"after\": 1, \"comment\": \"y\"}]",
                  "steps[1]: a step needs an action"},
        BadScript{"NumberOverflow", "[{\"tap\": [1e400, 2]}]", "line 1: not JSON"},
        BadScript{"PointBeyondFloat", "[{\"tap\": [1e39, 2]}]", "steps[0].tap: expected a point"},
        BadScript{"HugeFinger", "[{\"tap\": [1, 2], \"finger\": 4294967296}]", "steps[0].finger: expected"}),
    [](const auto& info) { return std::string(info.param.name); });

class InputScriptPlayerTest : public ::testing::Test {
protected:
    InputScriptPlayerTest() {
        Input::Reset();
        loop.MakeCurrent();
        Input::Install(loop);
        // A node's x and y serve directly as its screen point, so tapping a node needs no camera
        // here.
        InputScriptPlayer::SetNodeLocator([](Node& node) { return glm::vec2(node.Position()); });
    }
    ~InputScriptPlayerTest() override {
        // The destructor body runs before loop is destroyed, so the player is stopped and Input
        // reset while the loop still exists.
        InputScriptPlayer::Stop();
        Input::Reset();
    }
    void Play(const char* text) {
        std::string error;
        auto script = InputScript::Parse(text, "test", error);
        // A failed ASSERT returns from Play only; the calling test carries on without a script.
        ASSERT_TRUE(script) << error;
        InputScriptPlayer::Start(std::move(*script));
    }
    FrameLoop loop;
};

TEST_F(InputScriptPlayerTest, StepsRunAtTheirTimesAndTapNodes) {
    Play(R"({"steps": [
        {"at": 0.5, "key": "Escape"},
        {"wait": {"node": "Menu/Play"}, "timeout": 5, "tap": {"node": "Menu/Play"}},
        {"axis": "Horizontal", "value": -0.5}
    ]})");
    // Zero means not seen yet; the loop ends at the first frame that reports the key.
    int backFrame = 0;
    for (int frame = 1; frame <= 40 && !backFrame; ++frame) {
        loop.Step();
        if (Input::BackPressed()) backFrame = frame;
    }
    // Frames of 1/60 s: the unscaled clock reads 0.5 s in the 30th frame.
    EXPECT_EQ(backFrame, 30);
    loop.Step();
    EXPECT_EQ(Input::TouchCount(), 0);  // waiting for the node
    // The node appears only now, so the waiting step can find it in the next frame and tap at its
    // x and y, (300, 400).
    Node* menu = Node::Create("Menu");
    Node::Create("Play", menu)->SetPosition({300, 400, 0});
    loop.Step();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(300, 400));
    // A tap takes two frames, down and then up, and the axis step follows in the frame after.
    loop.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    loop.Step();
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), -0.5f);
    EXPECT_FALSE(InputScriptPlayer::IsPlaying());
    EXPECT_EQ(InputScriptPlayer::ErrorCount(), 0);
}

// A comment rides on any step and is ignored; a step of a comment alone is a note that does nothing: it
// is not a step of the script, takes no frame and moves no "after" clock.
TEST_F(InputScriptPlayerTest, ACommentAloneIsANoteThatTakesNoFrame) {
    std::string error;
    auto script = InputScript::Parse(
        "[\n{\"comment\": \"first a note\"},\n{\"comment\": 7},\n{\"key\": \"Escape\", \"comment\": "
        "\"back\"}\n]",
        "notes", error);
    ASSERT_TRUE(script) << error;
    ASSERT_EQ(script->Steps().size(), 1u);
    EXPECT_EQ(script->Steps()[0].line, 4);
    EXPECT_EQ(script->Steps()[0].action, InputStep::Action::Key);

    // The same key with and without notes before it goes down in the same frame.
    auto backFrame = [&](const char* text) {
        // Clears the key still held from the previous run; otherwise Escape would not go down
        // afresh.
        Input::Reset();
        Play(text);
        for (int frame = 1; frame <= 10; ++frame) {
            loop.Step();
            if (Input::BackPressed()) return frame;
        }
        return 0;
    };
    const int plain = backFrame(R"([{"key": "A"}, {"key": "Escape"}])");
    EXPECT_NE(plain, 0);
    EXPECT_EQ(backFrame(R"([{"key": "A"}, {"comment": "a"}, {"comment": "b"}, {"key": "Escape"}])"), plain);
    // "after" counts from the same moment in both scripts; a note that moved the clock or took a
    // frame would make the first one later.
    EXPECT_EQ(backFrame(R"([{"comment": "a"}, {"after": 0.1, "key": "Escape"}])"),
              backFrame(R"([{"after": 0.1, "key": "Escape"}])"));
    EXPECT_EQ(InputScriptPlayer::ErrorCount(), 0);
}

TEST_F(InputScriptPlayerTest, AWaitThatTimesOutIsAnErrorLineAndTheScriptGoesOn) {
    Play(
        "[\n{\"wait\": {\"node\": \"Nowhere\"}, \"timeout\": 0.1, \"tap\": {\"node\": \"Nowhere\"}},\n"
        "{\"key\": \"A\"}\n]");
    LogCapture log;
    // The time-out of 0.1 s is 6 frames of 1/60 s, so 12 frames leave room for the error and for
    // the key step after it.
    for (int i = 0; i < 12; ++i) loop.Step();
    EXPECT_TRUE(log.Contains("Input script test line 2: node 'Nowhere' never appeared within 0.1 s",
                             LogLevel::Error));
    EXPECT_EQ(InputScriptPlayer::ErrorCount(), 1);
    EXPECT_FALSE(InputScriptPlayer::IsPlaying());
}

}  // namespace
}  // namespace engine::testing
