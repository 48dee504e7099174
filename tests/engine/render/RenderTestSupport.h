#pragma once

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Node.h"

namespace rendertest {

/// A frame loop of its own for each test, on the headless portrait screen.
class RenderTest : public ::testing::Test {
protected:
    RenderTest() {
        engine::Screen::Reset();
        loop.MakeCurrent();
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) loop.Step();
    }
    /// A camera at a position looking along +Z, tagged "MainCamera".
    engine::Camera* MakeCamera(glm::vec3 position = glm::vec3(0.0f)) {
        engine::Node* node = engine::Node::Create("Main Camera");
        node->SetTag("MainCamera");
        node->SetPosition(position);
        return node->AddComponent<engine::Camera>();
    }

    engine::FrameLoop loop;
};

inline void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-3f) {
    EXPECT_LT(glm::length(actual - expected), tolerance)
        << "actual (" << actual.x << ", " << actual.y << ", " << actual.z << "), expected (" << expected.x
        << ", " << expected.y << ", " << expected.z << ")";
}

}  // namespace rendertest
