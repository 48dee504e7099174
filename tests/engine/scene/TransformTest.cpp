#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/epsilon.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "SceneTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Quat.h"

using engine::Node;
using engine::Quat;
using engine::Space;

namespace {

void ExpectNear(glm::vec3 actual, glm::vec3 expected, const std::string& what = {}) {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(actual, expected, 1e-4f)))
        << what << ": " << actual.x << "," << actual.y << "," << actual.z << " vs " << expected.x << ","
        << expected.y << "," << expected.z;
}

// The world matrix composed from the local transforms up the chain, without any cache.
glm::mat4 Uncached(const Node& node) {
    glm::mat4 local = glm::translate(glm::mat4(1.0f), node.LocalPosition()) *
                      glm::mat4_cast(node.LocalRotation()) * glm::scale(glm::mat4(1.0f), node.LocalScale());
    return node.Parent() ? Uncached(*node.Parent()) * local : local;
}

glm::quat UncachedRotation(const Node& node) {
    return node.Parent() ? UncachedRotation(*node.Parent()) * node.LocalRotation() : node.LocalRotation();
}

class Tagged : public engine::ComponentOf<Tagged> {
public:
    explicit Tagged(int id = 0) : id(id) {}
    int id;
};

class TransformTest : public scenetest::LoopTest {
protected:
    // root / mid / leaf / tip, and root / side
    void SetUp() override {
        root = Node::Create("root");
        mid = Node::Create("mid", root);
        leaf = Node::Create("leaf", mid);
        tip = Node::Create("tip", leaf);
        side = Node::Create("side", root);
        root->SetLocalPosition({1.0f, 2.0f, 3.0f});
        mid->SetLocalRotation(Quat::Euler(0.0f, 90.0f, 0.0f));
        mid->SetLocalScale(glm::vec3(2.0f));
        leaf->SetLocalPosition({0.0f, 0.0f, 1.0f});
        tip->SetLocalPosition({0.0f, 1.0f, 0.0f});
    }

public:
    std::vector<Node*> All() const { return {root, mid, leaf, tip, side}; }

    Node* root = nullptr;
    Node* mid = nullptr;
    Node* leaf = nullptr;
    Node* tip = nullptr;
    Node* side = nullptr;
};

}  // namespace

// Every kind of change must reach the cached world transforms of the whole subtree, including nodes
// that were read (and so cached) just before.
TEST_F(TransformTest, CachedWorldTransformsFollowEveryChange) {
    struct Edit {
        const char* what;
        std::function<void(TransformTest&)> apply;
    };
    const Edit edits[] = {
        {"root moves",
         [](TransformTest& t) {
             t.root->SetLocalPosition({-4.0f, 0.0f, 2.0f});
         }},
        {"root turns", [](TransformTest& t) { t.root->SetLocalRotation(Quat::Euler(30.0f, 0.0f, 10.0f)); }},
        {"root scales",
         [](TransformTest& t) {
             t.root->SetLocalScale({1.0f, 3.0f, 0.5f});
         }},
        {"mid set in world space",
         [](TransformTest& t) {
             t.mid->SetPosition({5.0f, 5.0f, 5.0f});
         }},
        {"mid rotation in world space", [](TransformTest& t) { t.mid->SetRotation(Quat::Euler(0, 45, 0)); }},
        {"leaf moves under side", [](TransformTest& t) { t.leaf->SetParent(t.side); }},
        {"leaf moves keeping local", [](TransformTest& t) { t.leaf->SetParent(t.side, false); }},
        {"leaf becomes a root", [](TransformTest& t) { t.leaf->SetParent(nullptr); }},
        {"side adopts a copy", [](TransformTest& t) { t.side->AddChild(Node::CreateDetached("new")); }},
        {"mid lets go", [](TransformTest& t) { t.mid->DetachChildren(); }},
        {"leaf turns",
         [](TransformTest& t) {
             t.leaf->Rotate({0.0f, 0.0f, 90.0f});
         }},
        {"mid orbits",
         [](TransformTest& t) {
             t.mid->RotateAround({0, 0, 0}, {0, 1, 0}, 90.0f);
         }},
    };
    for (const Edit& edit : edits) {
        for (Node* node : All()) (void)node->Position();  // every cache fresh before the change
        glm::vec3 tipBefore = tip->Position();
        edit.apply(*this);
        for (Node* node : All()) {
            glm::mat4 expected = Uncached(*node);
            std::string what = std::string(edit.what) + ", " + node->Name();
            ExpectNear(node->Position(), glm::vec3(expected[3]), what);
            ExpectNear(node->TransformPoint({1.0f, 2.0f, 3.0f}), glm::vec3(expected * glm::vec4(1, 2, 3, 1)),
                       what);
            ExpectNear(node->Forward(), UncachedRotation(*node) * glm::vec3(0, 0, 1), what);
        }
        if (std::string(edit.what).find("leaf moves under") == 0 || edit.what == std::string("mid lets go"))
            ExpectNear(tip->Position(), tipBefore, std::string(edit.what) + " keeps the world position");
    }
}

TEST_F(TransformTest, TranslateRotateAndEulerAngles) {
    // leaf sits under mid, which is turned 90 degrees of yaw and scaled 2: its own +Z is world +X.
    glm::vec3 start = leaf->Position();
    leaf->Translate({0.0f, 0.0f, 1.0f});
    ExpectNear(leaf->Position(), start + glm::vec3(1.0f, 0.0f, 0.0f), "own axes, rotation only");
    leaf->Translate({0.0f, 0.0f, 1.0f}, Space::World);
    ExpectNear(leaf->Position(), start + glm::vec3(1.0f, 0.0f, 1.0f), "world axes");

    side->Rotate({0.0f, 90.0f, 0.0f});
    side->Rotate({1.0f, 0.0f, 0.0f}, 90.0f);  // own pitch after the yaw: forward goes down
    ExpectNear(side->Forward(), {0.0f, -1.0f, 0.0f}, "pitch about the turned own axis");
    side->SetRotation(Quat::Identity());
    side->Rotate({0.0f, 90.0f, 0.0f});
    side->Rotate({0.0f, 0.0f, 1.0f}, 90.0f, Space::World);  // roll about world +Z
    ExpectNear(side->Forward(), {0.0f, 1.0f, 0.0f}, "world roll carries +X to +Y");

    side->SetPosition({2.0f, 0.0f, 0.0f});
    side->SetRotation(Quat::Identity());
    side->RotateAround({1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 90.0f);
    ExpectNear(side->Position(), {1.0f, 0.0f, -1.0f}, "orbit");
    ExpectNear(side->Forward(), {1.0f, 0.0f, 0.0f}, "turned with the orbit");

    tip->SetEulerAngles({0.0f, 180.0f, 0.0f});
    ExpectNear(tip->EulerAngles(), {0.0f, 180.0f, 0.0f}, "world euler");
    ExpectNear(tip->LocalEulerAngles(), {0.0f, 90.0f, 0.0f}, "local euler under a 90 degree parent");
    tip->SetLocalEulerAngles({0.0f, 270.0f, 0.0f});
    ExpectNear(tip->EulerAngles(), {0.0f, 0.0f, 0.0f}, "local 270 under 90 is world 0");
}

TEST_F(TransformTest, DetachChildrenMakesRootsAndRefusesADetachedTree) {
    glm::vec3 leafWorld = leaf->Position();
    mid->DetachChildren();
    EXPECT_EQ(mid->ChildCount(), 0);
    EXPECT_EQ(leaf->Parent(), nullptr);
    EXPECT_EQ(leaf->GetScene(), root->GetScene());
    EXPECT_EQ(tip->Parent(), leaf) << "only direct children leave";
    ExpectNear(leaf->Position(), leafWorld);
    root->DetachChildren();
    EXPECT_EQ(root->GetScene()->RootNodes(), (std::vector<Node*>{root, leaf, mid, side}))
        << "the new roots keep the children's order";

    std::unique_ptr<Node> prototype = Node::CreateDetached("proto");
    Node::Create("part", prototype.get());
    engine::LogCapture log;
    prototype->DetachChildren();
    EXPECT_EQ(prototype->ChildCount(), 1);
    EXPECT_TRUE(log.Contains("DetachChildren: node 'proto' belongs to no scene", engine::LogLevel::Error));
}

TEST_F(TransformTest, ComponentsInParentFromTheNodeUpwards) {
    auto* onRoot = root->AddComponent<Tagged>(1);
    auto* onMid = mid->AddComponent<Tagged>(2);
    auto* onMidToo = mid->AddComponent<Tagged>(3);
    auto* onTip = tip->AddComponent<Tagged>(4);
    EXPECT_EQ(tip->GetComponentsInParent<Tagged>(), (std::vector<Tagged*>{onTip, onMid, onMidToo, onRoot}));
    mid->SetActive(false);
    EXPECT_EQ(tip->GetComponentsInParent<Tagged>(), (std::vector<Tagged*>{onRoot}))
        << "an inactive branch hides its own components below it";
    EXPECT_EQ(tip->GetComponentsInParent<Tagged>(true).size(), 4u);
    EXPECT_TRUE(side->GetComponentsInParent<Tagged>().size() == 1);
}
