/*
 * Checks the GameObjectUtils helpers that fetch, replace and destroy a node's components, and
 * those that look up children. The component test follows one node through the steps in order,
 * each relying on the component left by the one before. A current frame loop is set up first but
 * never stepped, so a replaced component can still be examined while its destruction is pending.
 */
#include <gtest/gtest.h>

#include "engine/scene/FrameLoop.h"
#include "engine/scene/Node.h"
#include "game/core/GameObjectUtils.h"

namespace game {
namespace {

class Probe : public engine::ComponentOf<Probe> {
public:
    int value = 0;
};

TEST(GameObjectUtilsTest, GetOrAddReplaceAndDestroy) {
    engine::FrameLoop loop;
    loop.MakeCurrent();
    auto node = engine::Node::CreateDetached("n");
    Probe* first = GameObjectUtils::GetOrAddComponent<Probe>(*node);
    ASSERT_NE(first, nullptr);
    // Marks the first instance, so that the 0 read from the replacement shows a newly made
    // component and not a copy.
    first->value = 5;
    EXPECT_EQ(GameObjectUtils::GetOrAddComponent<Probe>(*node), first);

    Probe* replaced = GameObjectUtils::ReplaceComponent<Probe>(*node);
    EXPECT_NE(replaced, first);
    // The old component is only flagged for destruction at this point; its pointer can still be
    // read because no frame has run.
    EXPECT_TRUE(first->IsDestroyPending());
    EXPECT_EQ(replaced->value, 0);

    auto bare = engine::Node::CreateDetached("bare");
    bool recycled = false;
    // With no such component the call returns false and the callback is not run.
    EXPECT_FALSE(GameObjectUtils::DestroyComponent<Probe>(*bare, [&](Probe*) { recycled = true; }));
    EXPECT_FALSE(recycled);
    // The replaced component may still be on the node, so the callback is allowed to receive
    // either of the two.
    EXPECT_TRUE(GameObjectUtils::DestroyComponent<Probe>(
        *node, [&](Probe* p) { recycled = p == first || p == replaced; }));
    EXPECT_TRUE(recycled);
}

TEST(GameObjectUtilsTest, FindChildByNameOrPath) {
    auto root = engine::Node::CreateDetached("root");
    engine::Node* arm = root->AddChild(engine::Node::CreateDetached("arm"));
    engine::Node* hand = arm->AddChild(engine::Node::CreateDetached("hand"));
    EXPECT_EQ(GameObjectUtils::FindChild(root.get(), "arm"), arm);
    EXPECT_EQ(GameObjectUtils::FindChild(root.get(), "arm/hand"), hand);
    // A bare name matches direct children only; "hand" is a grandchild and needs the path
    // "arm/hand".
    EXPECT_EQ(GameObjectUtils::FindChild(root.get(), "hand"), nullptr);
    EXPECT_EQ(GameObjectUtils::FindChild(nullptr, "arm"), nullptr);
    EXPECT_TRUE(GameObjectUtils::GetRenderersInChildren(*root).empty());
}

}  // namespace
}  // namespace game
