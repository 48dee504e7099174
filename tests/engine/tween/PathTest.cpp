/*
 * Checks tweens that carry a node along a spline: position over time, waypoint reports, and
 * changes made while the flight runs. Each test builds a path tween, steps the fixture's loop at
 * 60 frames a second and compares the node with the point expected at that fraction of the path.
 * Callbacks append to a local vector or to the fixture's journal, so their order can be checked as
 * well.
 */
#include <gtest/gtest.h>

#include "TweenTestSupport.h"
#include "engine/tween/Tween.h"

using engine::LoopType;
using engine::Node;
using engine::Spline;
using engine::Tween;
using tweentest::ExpectNear;

namespace {

class PathTest : public tweentest::TweenTest {};

}  // namespace

TEST_F(PathTest, PingPongReportsEachTurnAndTheCompletionCanBeReplaced) {
    Node* ufo = Node::Create("ufo");
    std::vector<int> waypoints;
    // Declared apart from its assignment because the step callback below captures it by reference
    // and uses the finished handle.
    Tween flight;
    // Out along the path and back, as a flier that turns round at the far end.
    flight = Tween::MovePath(ufo, std::vector<glm::vec3>{{0, 0, 0}, {5, 2, 0}, {10, 0, 0}}, 0.5f)
                 .SetLoops(2, LoopType::Yoyo)
                 .OnWaypoint([&](int index) { waypoints.push_back(index); })
                 .OnComplete(Note("first completion"))
                 .OnStepComplete([&] {
                     // True at the end of the outward leg, on frame 30. The completion replaced
                     // here has not fired yet, as the return leg is still to come.
                     if (flight.CompletedLoops() == 1) {
                         ufo->SetLocalScale({-1, 1, 1});
                         flight.OnComplete(Note("landed"));
                     }
                 });
    Steps(15);
    ExpectNear(ufo->Position(), {5, 2, 0}, 0.05f);  // the middle waypoint, half way in time
    Steps(15);
    ExpectNear(ufo->Position(), {10, 0, 0});
    ExpectNear(ufo->LocalScale(), {-1, 1, 1});
    Steps(30);
    ExpectNear(ufo->Position(), {0, 0, 0});
    // The far end, index 2, is listed once although it closes one leg and opens the next.
    EXPECT_EQ(waypoints, (std::vector<int>{0, 1, 2, 1, 0}));
    EXPECT_EQ(journal, std::vector<std::string>{"landed@60"});
}

TEST_F(PathTest, ChangedPathBendsTheRunningFlight) {
    Node* node = Node::Create("n");
    auto straight = std::make_shared<const Spline>(std::vector<glm::vec3>{{0, 0, 0}, {10, 0, 0}});
    Tween flight = Tween::MovePath(node, straight, 1.0f);
    Steps(30);
    ExpectNear(node->Position(), {5, 0, 0}, 1e-3f);
    // The layout moved up by 4: the flight goes on from the same fraction of the new path.
    flight.ChangePath(std::make_shared<const Spline>(std::vector<glm::vec3>{{0, 4, 0}, {10, 4, 0}}));
    // 30 of 60 frames put the flight at fraction 0.5; 15 more make 0.75, which is x = 7.5 on the
    // new path.
    Steps(15);
    ExpectNear(node->Position(), {7.5f, 4, 0}, 0.01f);
    Steps(15);
    ExpectNear(node->Position(), {10, 4, 0});
}

TEST_F(PathTest, RestartReportsTheWaypointsAgainFromTheStart) {
    Node* node = Node::Create("n");
    std::vector<int> waypoints;
    Tween flight = Tween::MovePath(node, std::vector<glm::vec3>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 0.1f)
                       .SetAutoKill(false)
                       .OnWaypoint([&](int index) { waypoints.push_back(index); });
    Steps(6);
    // Auto-kill is off, so the tween outlives its 6 frames and the handle still has something to
    // restart.
    flight.Restart();
    // No frame has run since the restart, so the node must be put back by the call itself.
    ExpectNear(node->Position(), {0, 0, 0});
    Steps(6);
    EXPECT_EQ(waypoints, (std::vector<int>{0, 1, 2, 0, 1, 2}));
}
