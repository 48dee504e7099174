/*
 * Runs two kinds of check on 2D colliders. The first test builds nodes with a logger component,
 * advances the loop one step at a time and reads which begin and end messages arrived. The second
 * test skips nodes and the loop and hands plain shapes straight to the overlap function. The first
 * depends on stepping after each change, since its contacts are compared after the step and not at
 * the moment a node moves.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/core/Quat.h"
#include "engine/ui/Collider2D.h"

namespace engine::testing {
namespace {

/// Notes "<node>+<other>" on enter and "<node>-<other>" on exit.
class ContactLog : public ComponentOf<ContactLog>, public ITrigger2DHandler {
public:
    // Shared by all logger instances, so messages from different nodes land in one list in the
    // order they were sent. It outlives a test, which is why SetUp empties it.
    static inline std::vector<std::string> events;
    void OnTriggerEnter2D(Collider2D& other) override { events.push_back(Name() + "+" + other.Name()); }
    void OnTriggerExit2D(Collider2D& other) override { events.push_back(Name() + "-" + other.Name()); }
};

class Collider2DTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        ContactLog::events.clear();
    }
};

// A wheel turns under a fixed pointer: the pointer's circle meets the arm's box every half turn.
TEST_F(Collider2DTest, TriggersBeginAndEndAsCollidersMoveAndTurn) {
    Node* pointer = Node::Create("Pointer");
    pointer->SetPosition({0, 100, 0});
    pointer->AddComponent<CircleCollider2D>()->radius = 10;
    pointer->AddComponent<ContactLog>();
    Node* wheel = Node::Create("Wheel");
    Node* arm = Node::Create("Arm", wheel);
    auto* box = arm->AddComponent<BoxCollider2D>();
    box->size = {20, 200};  // reaches y = +-100
    box->isTrigger = true;
    arm->AddComponent<ContactLog>();

    loop_->Step();
    EXPECT_EQ(ContactLog::events, (std::vector<std::string>{"Pointer+Arm", "Arm+Pointer"}));
    // Turned by 90 degrees, the 20 x 200 box reaches just 10 up, while the circle spans y 90 to
    // 110, so the contact ends.
    wheel->SetLocalRotation(Quat::Euler({0, 0, 90}));  // the arm lies along x now
    loop_->Step();
    EXPECT_EQ(ContactLog::events.size(), 4u);
    EXPECT_EQ(ContactLog::events[2], "Pointer-Arm");
    wheel->SetLocalRotation(Quat::Euler({0, 0, 180}));
    loop_->Step();
    EXPECT_EQ(ContactLog::events.size(), 6u);
    EXPECT_EQ(Physics2D::ContactCount(), 1);

    // Two plain colliders without a trigger report nothing; a destroyed trigger ends its contacts.
    Node* other = Node::Create("Other");
    other->SetPosition({0, 100, 0});
    other->AddComponent<CircleCollider2D>();
    other->AddComponent<ContactLog>();
    loop_->Step();
    // Other also overlaps Pointer here, but neither is a trigger, so the count grows by the arm's
    // pair alone: 6 + 2 = 8.
    EXPECT_EQ(ContactLog::events.size(), 8u);  // the arm meets Other as well
    ContactLog::events.clear();
    Object::Destroy(arm);
    loop_->Step();
    EXPECT_EQ(ContactLog::events,
              (std::vector<std::string>{"Pointer-Arm", "Arm-Pointer", "Other-Arm", "Arm-Other"}));
    EXPECT_EQ(Physics2D::ContactCount(), 0);
}

TEST_F(Collider2DTest, ConvexPolygonsAndCirclesOverlapExactly) {
    Shape2D triangle;
    triangle.points = {{0, 0}, {10, 0}, {0, 10}};
    Shape2D circle;
    circle.circle = true;
    circle.radius = 1;
    struct Case {
        glm::vec2 center;
        bool overlaps;
    };
    // The circle at (-1, 5) with radius 1 just touches the edge x = 0, and touching counts as
    // overlap. At (5.5, 5.5) the slanted edge x + y = 10 is 1 / 1.414 = 0.71 away, inside the
    // radius; at (7, 7) it is 2.83 away.
    for (const Case& c : {Case{{2, 2}, true}, Case{{-1, 5}, true}, Case{{-1.01f, 5}, false},
                          Case{{5.5f, 5.5f}, true}, Case{{7, 7}, false}}) {
        circle.center = c.center;
        EXPECT_EQ(Shape2D::Overlap(triangle, circle), c.overlaps) << c.center.x << "," << c.center.y;
    }
    Shape2D square;
    // The bounding boxes overlap, but the nearest corner has 6 + 6 = 12, beyond the slanted edge
    // at 10. The corner (4, 4) of the next square gives 8 and lies inside.
    square.points = {{6, 6}, {8, 6}, {8, 8}, {6, 8}};
    EXPECT_FALSE(Shape2D::Overlap(triangle, square));
    square.points = {{4, 4}, {8, 4}, {8, 8}, {4, 8}};
    EXPECT_TRUE(Shape2D::Overlap(triangle, square));
}

}  // namespace
}  // namespace engine::testing
