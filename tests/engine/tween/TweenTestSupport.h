#pragma once

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Node.h"

namespace tweentest {

/// A current frame loop at 60 frames a second, a seeded generator and a journal of callbacks.
class TweenTest : public ::testing::Test {
protected:
    TweenTest() {
        loop.MakeCurrent();
        engine::Random::Seed(7);
    }
    /// Runs n frames.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) loop.Step();
    }
    /// A callback that writes its name and the frame number to the journal.
    std::function<void()> Note(std::string name) {
        return [this, name] { journal.push_back(name + "@" + std::to_string(loop.FrameCount())); };
    }

    engine::FrameLoop loop;
    std::vector<std::string> journal;
};

inline void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-4f) {
    EXPECT_LT(glm::length(actual - expected), tolerance)
        << "actual (" << actual.x << ", " << actual.y << ", " << actual.z << "), expected (" << expected.x
        << ", " << expected.y << ", " << expected.z << ")";
}

}  // namespace tweentest
