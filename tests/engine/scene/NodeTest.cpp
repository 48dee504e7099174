/*
 * Builds a small node tree and checks searches, component lookups, transform conversion,
 * reparenting and sibling order against hand-worked results. The fixture tree is root/a with b and
 * d below a, and c below b; b is inactive, so the same call can be checked with and without hidden
 * branches. Fixture tests run with the base class's frame loop already current, which gives new
 * nodes a scene to live in. The last test is a plain TEST because it needs the opposite: a tree
 * that belongs to no scene.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>
#include <glm/gtc/quaternion.hpp>

#include "SceneTestSupport.h"
#include "engine/core/Log.h"

using engine::Node;

namespace {

// Armor names Part as its base, so a lookup for Part also returns an Armor, while a lookup for
// Armor skips a plain Part. ComponentLookups depends on both directions.
class Part : public engine::ComponentOf<Part> {};
class Armor : public engine::ComponentOf<Armor, Part> {};

// Compares each component with an absolute tolerance of 1e-4, since rotations by 90 degrees leave
// small float remainders.
void ExpectNear(glm::vec3 actual, glm::vec3 expected) {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(actual, expected, 1e-4f)))
        << actual.x << "," << actual.y << "," << actual.z << " vs " << expected.x << "," << expected.y << ","
        << expected.z;
}

// A positive angle turns +Z towards +X, so Yaw(90) maps (0,0,1) to (1,0,0).
glm::quat Yaw(float degrees) {
    return glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 1.0f, 0.0f));
}

class NodeTest : public scenetest::LoopTest {
protected:
    // root / a / b / c, with b inactive, and root / a / d
    void SetUp() override {
        root = Node::Create("root");
        a = Node::Create("a", root);
        b = Node::Create("b", a);
        c = Node::Create("c", b);
        d = Node::Create("d", a);
        // Only b's own flag is cleared. c stays active itself and is hidden just by its ancestor,
        // so it shows again once moved under d.
        b->SetActive(false);
    }

public:
    // Public because the test body forms &NodeTest::a; a derived class may not name a protected
    // member through its base that way.
    Node* root = nullptr;
    Node* a = nullptr;
    Node* b = nullptr;
    Node* c = nullptr;
    Node* d = nullptr;
};

}  // namespace

TEST_F(NodeTest, FindByPathAndName) {
    struct Case {
        const char* path;
        bool includeInactive;
        // A pointer to member lets the table name a fixture node; a null one stands for a path
        // that must find nothing.
        Node* NodeTest::*expected;
    };
    const Case cases[] = {
        {"a", false, &NodeTest::a},  {"a/d", false, &NodeTest::d}, {"a/b/c", true, &NodeTest::c},
        {"a/b", true, &NodeTest::b}, {"a/x", true, nullptr},       {"c", true, nullptr},
    };
    for (const Case& test : cases) {
        // A null member pointer must not be applied to an object, so it is turned into a null node
        // first.
        Node* expected = test.expected ? this->*test.expected : nullptr;
        EXPECT_EQ(root->Find(test.path, test.includeInactive), expected) << test.path;
    }
    EXPECT_EQ(root->Find("a/b/c"), nullptr) << "inactive on the way";
    EXPECT_EQ(root->Find("a/b"), nullptr);
    EXPECT_EQ(root->FindDescendant("c", true), c);
    EXPECT_EQ(root->FindDescendant("c"), nullptr);
    EXPECT_EQ(root->FindDescendant("d"), d);
    // The scene-wide search takes a path that begins with a root's name, or a bare name at any
    // depth. Like the node searches, it passes over c by default.
    EXPECT_EQ(loop.Scenes().FindNode("root/a/d"), d);
    EXPECT_EQ(loop.Scenes().FindNode("d"), d);
    EXPECT_EQ(loop.Scenes().FindNode("c"), nullptr);
}

TEST_F(NodeTest, ComponentLookups) {
    auto* onRoot = root->AddComponent<Part>();
    auto* onC = c->AddComponent<Armor>();
    auto* onD = d->AddComponent<Armor>();
    EXPECT_EQ(a->GetComponentInChildren<Armor>(), onD) << "c is under an inactive node";
    // The search goes depth first: b's branch comes before d, so c's Armor wins once inactive
    // nodes count.
    EXPECT_EQ(a->GetComponentInChildren<Armor>(true), onC);
    EXPECT_EQ(root->GetComponentsInChildren<Part>(true), (std::vector<Part*>{onRoot, onC, onD}));
    EXPECT_EQ(root->GetComponentsInChildren<Part>(), (std::vector<Part*>{onRoot, onD}));
    EXPECT_EQ(d->GetComponentInParent<Part>(), onD);
    EXPECT_EQ(a->GetComponentInParent<Part>(), onRoot);
    // c is inactive in the hierarchy, so even its own Armor is passed over unless inactive nodes
    // are asked for.
    EXPECT_EQ(c->GetComponentInParent<Armor>(), nullptr);
    EXPECT_EQ(c->GetComponentInParent<Armor>(true), onC);
    EXPECT_EQ(root->GetComponent<Armor>(), nullptr);
    EXPECT_EQ(onC->GetComponent<Part>(), onC);
    d->AddComponent<Part>();
    EXPECT_EQ(d->GetComponents<Part>().size(), 2u);
}

TEST_F(NodeTest, WorldAndLocalTransformsWithRotatedScaledParent) {
    root->SetLocalPosition({10.0f, 0.0f, 0.0f});
    root->SetLocalRotation(Yaw(90.0f));
    root->SetLocalScale(glm::vec3(2.0f));
    a->SetLocalPosition({0.0f, 0.0f, 1.0f});  // forward of a yawed parent is +X
    ExpectNear(a->Position(), {12.0f, 0.0f, 0.0f});
    ExpectNear(a->Forward(), {1.0f, 0.0f, 0.0f});
    ExpectNear(a->LossyScale(), glm::vec3(2.0f));
    // The next checks separate three conversions of (0,0,1): a point takes scale, rotation and
    // position (12,0,0), a direction takes rotation only (1,0,0), and a vector takes rotation and
    // scale (2,0,0).
    ExpectNear(root->TransformPoint({0.0f, 0.0f, 1.0f}), {12.0f, 0.0f, 0.0f});
    ExpectNear(root->InverseTransformPoint({12.0f, 0.0f, 0.0f}), {0.0f, 0.0f, 1.0f});
    ExpectNear(root->TransformDirection({0.0f, 0.0f, 1.0f}), {1.0f, 0.0f, 0.0f});
    ExpectNear(root->InverseTransformDirection({1.0f, 0.0f, 0.0f}), {0.0f, 0.0f, 1.0f});
    ExpectNear(root->TransformVector({0.0f, 0.0f, 1.0f}), {2.0f, 0.0f, 0.0f});

    a->SetPosition({10.0f, 4.0f, 0.0f});
    // The world offset from root is (0,4,0); divided by root's scale of 2 it gives a local y of 2,
    // and the yaw leaves y alone.
    ExpectNear(a->LocalPosition(), {0.0f, 2.0f, 0.0f});
    // glm::quat takes w first, so this is the identity. Under a parent yawed by 90 the local
    // rotation must then be a yaw of -90, which turns +Z to -X.
    a->SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    ExpectNear(a->LocalRotation() * glm::vec3(0.0f, 0.0f, 1.0f), {-1.0f, 0.0f, 0.0f});

    d->SetParent(nullptr);  // keeps the world transform
    EXPECT_EQ(d->Parent(), nullptr);
    ExpectNear(d->Position(), {10.0f, 4.0f, 0.0f});
    ExpectNear(d->LossyScale(), glm::vec3(2.0f));
}

TEST_F(NodeTest, LookAtPointsForwardAtTarget) {
    d->SetParent(nullptr);
    d->SetPosition({1.0f, 2.0f, 3.0f});
    d->LookAt({4.0f, 2.0f, 3.0f});
    ExpectNear(d->Forward(), {1.0f, 0.0f, 0.0f});
    ExpectNear(d->Up(), {0.0f, 1.0f, 0.0f});
    d->LookAt({1.0f, 10.0f, 3.0f});  // straight up: still a valid rotation
    ExpectNear(d->Forward(), {0.0f, 1.0f, 0.0f});
}

TEST_F(NodeTest, HierarchyEditing) {
    EXPECT_FALSE(a->SetParent(c)) << "a node cannot go below itself";
    EXPECT_EQ(d->SiblingIndex(), 1);
    d->SetAsFirstSibling();
    EXPECT_EQ(a->GetChild(0), d);
    EXPECT_EQ(b->SiblingIndex(), 1);
    // An index past the end is clamped to the last place, which is 1 with two children.
    d->SetSiblingIndex(5);
    EXPECT_EQ(a->GetChild(1), d);
    EXPECT_TRUE(c->IsChildOf(*root));
    EXPECT_FALSE(root->IsChildOf(*c));
    c->SetParent(d);
    EXPECT_TRUE(c->ActiveInHierarchy());
    EXPECT_EQ(c->Root(), root);
    root->SetLayer(7);
    {
        engine::LogCapture log;
        root->SetLayer(40);
        root->SetLayer(-1);  // what NameToLayer gives for an unknown name
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
        EXPECT_TRUE(log.Contains("SetLayer: layer 40 for node 'root' is outside 0..31; it stays on 7"));
    }
    EXPECT_EQ(root->Layer(), 7);
    EXPECT_NE(a->InstanceId(), b->InstanceId());
}

TEST_F(NodeTest, ReparentingIntoInactiveBranchDisablesComponents) {
    scenetest::Journal().clear();
    d->AddComponent<scenetest::Recorder>("d");
    d->SetParent(b);
    d->SetParent(root);
    // Awake comes once, while OnEnable and OnDisable follow each change of the branch. There is no
    // Start, as no frame is stepped.
    EXPECT_EQ(scenetest::Journal(),
              (std::vector<std::string>{"d.Awake", "d.OnEnable", "d.OnDisable", "d.OnEnable"}));
}

TEST(DetachedNodeTest, SetParentThatCannotMoveLeavesTheNodeInPlace) {
    ASSERT_EQ(engine::FrameLoop::Current(), nullptr) << "this case needs no current loop";
    auto tree = Node::CreateDetached("prototype");
    Node* child = Node::Create("child", tree.get());
    Node::Create("grandchild", child);
    engine::LogCapture capture;
    EXPECT_FALSE(child->SetParent(nullptr)) << "no scene to become a root of";
    // The refusal must come before the child is unhooked from its parent, or it would be left in
    // neither place. ASSERT guards the GetChild(0) below.
    ASSERT_EQ(tree->ChildCount(), 1);
    EXPECT_EQ(tree->GetChild(0), child);
    EXPECT_EQ(child->Parent(), tree.get());
    EXPECT_EQ(child->ChildCount(), 1);
    EXPECT_TRUE(capture.Contains("'child'", engine::LogLevel::Error));
}
