#include <gtest/gtest.h>

#include "SceneTestSupport.h"

using engine::Node;
using scenetest::Journal;
using scenetest::Recorder;

namespace {

using FrameLoopTest = scenetest::LoopTest;

}  // namespace

// A component woken after Update (by a poll hook, as a scene load does) is listed for LateUpdate at
// once, but must not receive it before its Start, which comes at the start of the next frame.
TEST_F(FrameLoopTest, ComponentWokenAfterUpdateStartsBeforeAnyFrameCallback) {
    Node* node = Node::Create("late");
    node->SetActive(false);
    node->AddComponent<Recorder>("r");
    bool wake = true;
    loop.AddPollHook([&] {
        if (wake) node->SetActive(true);
        wake = false;
    });
    loop.Step();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    Journal().clear();
    loop.Step();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"r.Start", "r.FixedUpdate", "r.Update", "r.LateUpdate"}));
}
