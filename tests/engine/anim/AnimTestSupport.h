#pragma once

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Node.h"

namespace animtest {

/// A frame loop of its own for each test, at 60 frames a second.
class AnimTest : public ::testing::Test {
protected:
    AnimTest() { loop.MakeCurrent(); }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) loop.Step();
    }
    /// A controller read from JSON text; the test fails when it does not load.
    static std::shared_ptr<const engine::AnimatorController> Controller(const std::string& text) {
        std::string error;
        auto controller = engine::AnimatorController::Parse(nlohmann::json::parse(text), "Test", error);
        EXPECT_TRUE(controller) << error;
        return controller;
    }
    /// A node with an animator playing the controller.
    engine::Animator* Animated(const std::string& controllerText, const std::string& name = "Actor") {
        engine::Node* node = engine::Node::Create(name);
        auto* animator = node->AddComponent<engine::Animator>();
        animator->SetController(Controller(controllerText));
        return animator;
    }

    engine::FrameLoop loop;
};

/// Counts the messages it receives, with their int argument.
class MessageLog : public engine::ComponentOf<MessageLog> {
public:
    MessageLog() {
        RegisterMessage("Footstep", &MessageLog::OnFootstep);
        RegisterMessage("Shout", &MessageLog::OnShout);
    }
    void OnFootstep(int foot) { feet.push_back(foot); }
    void OnShout() { ++shouts; }
    std::vector<int> feet;
    int shouts = 0;
};

inline void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-3f) {
    EXPECT_LT(glm::length(actual - expected), tolerance)
        << "actual (" << actual.x << ", " << actual.y << ", " << actual.z << "), expected (" << expected.x
        << ", " << expected.y << ", " << expected.z << ")";
}

}  // namespace animtest
