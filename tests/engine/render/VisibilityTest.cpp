/*
 * Checks when renderers count as seen and who is told about it. Stepping the loop compares
 * renderers with the enabled cameras, and a change of state reaches the visibility receivers on
 * the node or, for an animator, from renderers on child nodes. Turning a renderer off is reported
 * at once, without a step, so some checks deliberately follow no step.
 */
#include "RenderTestSupport.h"
#include "engine/anim/Animator.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/VisibilityReceiver.h"
#include "engine/scene/Object.h"

using engine::Camera;
using engine::MeshRenderer;
using engine::Node;
using rendertest::RenderTest;

namespace {

/// Counts what it is told about its node's renderers.
class Watcher : public engine::ComponentOf<Watcher>, public engine::VisibilityReceiver {
public:
    void OnBecameVisible() override { ++shown; }
    void OnBecameInvisible() override { ++hidden; }
    int shown = 0;
    int hidden = 0;
};

class VisibilityTest : public RenderTest {
protected:
    /// A node with a unit box renderer at a position.
    MeshRenderer* Box(glm::vec3 position, Node* parent = nullptr) {
        // The position is set after parenting and is a world position, so a box under a moved
        // parent still lands where the test asks.
        Node* node = Node::Create("Box", parent);
        node->SetPosition(position);
        auto* renderer = node->AddComponent<MeshRenderer>();
        // Centre and half size are given directly, so the box has a volume to test against the
        // view without any mesh.
        renderer->SetLocalBounds({glm::vec3(0.0f), glm::vec3(0.5f)});
        return renderer;
    }
};

}  // namespace

TEST_F(VisibilityTest, CallbacksFireOncePerChange) {
    Camera* camera = MakeCamera();
    MeshRenderer* box = Box({0, 0, 10});
    auto* watcher = box->GetNode()->AddComponent<Watcher>();
    Steps(3);
    EXPECT_TRUE(box->IsVisible());
    EXPECT_EQ(watcher->shown, 1);
    EXPECT_EQ(watcher->hidden, 0);

    // Half a turn about Y makes the camera look along -Z, which leaves the box at z = 10 behind
    // it.
    camera->GetNode()->SetEulerAngles({0, 180, 0});
    Steps(3);
    EXPECT_FALSE(box->IsVisible());
    EXPECT_EQ(watcher->hidden, 1);

    camera->GetNode()->SetEulerAngles({0, 0, 0});
    Steps(1);
    EXPECT_EQ(watcher->shown, 2);
    // Disabling a seen renderer hides it at once; while off it says nothing more.
    box->SetEnabled(false);
    EXPECT_EQ(watcher->hidden, 2);
    Steps(2);
    EXPECT_EQ(watcher->shown, 2);
    EXPECT_EQ(watcher->hidden, 2);
}

TEST_F(VisibilityTest, ACopiedAnimatorIsToldAboutItsOwnRenderers) {
    MakeCamera();
    Node* actor = Node::Create("Actor");
    actor->AddComponent<engine::Animator>();
    Box({0, 0, 10}, actor);
    Steps(1);
    ASSERT_TRUE(actor->GetComponent<engine::Animator>()->IsVisible());
    // The copy and its box end up behind the camera while the original stays in front. If the
    // copied animator were still tied to the original's box, it would read as visible.
    Node* copy = engine::Object::Instantiate(*actor, glm::vec3(0, 0, -50), glm::quat(1, 0, 0, 0));
    copy->GetChild(0)->SetPosition({0, 0, -50});
    Steps(1);
    EXPECT_FALSE(copy->GetComponent<engine::Animator>()->IsVisible());
    EXPECT_TRUE(actor->GetComponent<engine::Animator>()->IsVisible());
}

TEST_F(VisibilityTest, CullingMaskAndDisabledCamerasHideRenderers) {
    Camera* camera = MakeCamera();
    MeshRenderer* box = Box({0, 0, 10});
    box->GetNode()->SetLayer(9);
    // This mask has every bit set except the one for layer 9, and the next one has that bit alone.
    camera->cullingMask = ~(1u << 9);
    Steps(1);
    EXPECT_FALSE(box->IsVisible());
    camera->cullingMask = 1u << 9;
    Steps(1);
    EXPECT_TRUE(box->IsVisible());
    camera->SetEnabled(false);
    Steps(1);
    EXPECT_FALSE(box->IsVisible());
}

TEST_F(VisibilityTest, AnAnimatorFollowsEveryRendererBelowIt) {
    MakeCamera();
    Node* actor = Node::Create("Actor");
    actor->SetPosition({100, 0, 10});
    auto* animator = actor->AddComponent<engine::Animator>();
    MeshRenderer* body = Box({100, 0, 10}, actor);
    MeshRenderer* gun = Box({100, 0, 10}, actor);
    // An animator counts as visible until a frame has decided otherwise.
    EXPECT_TRUE(animator->IsVisible());
    // Off screen from its first frame: the animator learns so without ever having been seen.
    Steps(1);
    EXPECT_FALSE(animator->IsVisible());
    // Both boxes share the actor's position, so moving the actor brings them into view together.
    actor->SetPosition({0, 0, 10});
    Steps(1);
    EXPECT_TRUE(animator->IsVisible());
    // One renderer still seen keeps it visible; the last one going hides it.
    body->SetEnabled(false);
    EXPECT_TRUE(animator->IsVisible());
    // Deactivating the node counts like disabling its renderer, and the animator hears of it
    // without a step.
    gun->GetNode()->SetActive(false);
    EXPECT_FALSE(animator->IsVisible());
}
