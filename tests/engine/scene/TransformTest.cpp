/*
 * Checks cached world transforms against values recomputed from the local ones, then the calls
 * that move, turn, detach and search nodes. The fixture chain is root/mid/leaf/tip with side next
 * to mid; mid is yawed by 90 degrees and scaled by 2, so an error in the order of rotation, scale
 * or parent shows up as a wrong number. Uncached and UncachedRotation are the reference: they walk
 * up the parents on each call and keep nothing. One test also counts allocations, to show that
 * reserved room for children is really used.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <glm/gtc/epsilon.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "bench/support/AllocationCount.h"
#include "engine/core/Log.h"
#include "engine/core/Quat.h"

using engine::Node;
using engine::Quat;
using engine::Space;

namespace {

// The text names the edit and the node in a failure, since many checks share one line inside
// loops.
void ExpectNear(glm::vec3 actual, glm::vec3 expected, const std::string& what = {}) {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(actual, expected, 1e-4f)))
        << what << ": " << actual.x << "," << actual.y << "," << actual.z << " vs " << expected.x << ","
        << expected.y << "," << expected.z;
}

// The world matrix composed from the local transforms up the chain, without any cache.
glm::mat4 Uncached(const Node& node) {
    // Scale applies first, then rotation, then translation, as glm multiplies column vectors from
    // the left.
    glm::mat4 local = glm::translate(glm::mat4(1.0f), node.LocalPosition()) *
                      glm::mat4_cast(node.LocalRotation()) * glm::scale(glm::mat4(1.0f), node.LocalScale());
    // The parent's full product is formed before the local matrix is applied, giving ((root * mid)
    // * leaf). The bit-exact test needs this grouping, because float products change with the
    // order of multiplication.
    return node.Parent() ? Uncached(*node.Parent()) * local : local;
}

glm::quat UncachedRotation(const Node& node) {
    // Kept apart from the matrix, whose axes are stretched or skewed by uneven scale; Forward() is
    // compared with pure rotation.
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
        // One unit along mid's +Z is two units along world +X, so leaf sits at (3,2,3). tip is one
        // unit up from it, doubled by the scale, at (3,4,3).
        leaf->SetLocalPosition({0.0f, 0.0f, 1.0f});
        tip->SetLocalPosition({0.0f, 1.0f, 0.0f});
    }

public:
    std::vector<Node*> All() const { return {root, mid, leaf, tip, side}; }

    // Public because the edit lambdas reach the nodes through a TransformTest reference, which a
    // derived test class may not do with protected members.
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
    // The tree is not rebuilt between rows: each edit works on what the earlier ones left, so
    // moving or inserting a row changes the starting point of those after it.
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
        // Without this read a node could compute its transform for the first time after the edit,
        // and a missed invalidation would go unnoticed.
        for (Node* node : All()) (void)node->Position();  // every cache fresh before the change
        glm::vec3 tipBefore = tip->Position();
        edit.apply(*this);
        for (Node* node : All()) {
            // Recomputed from the local values after the edit, so a stale cache on a node below
            // the edited one differs from it.
            glm::mat4 expected = Uncached(*node);
            std::string what = std::string(edit.what) + ", " + node->Name();
            // glm stores matrices by column; the fourth column holds the translation.
            ExpectNear(node->Position(), glm::vec3(expected[3]), what);
            ExpectNear(node->TransformPoint({1.0f, 2.0f, 3.0f}), glm::vec3(expected * glm::vec4(1, 2, 3, 1)),
                       what);
            ExpectNear(node->Forward(), UncachedRotation(*node) * glm::vec3(0, 0, 1), what);
        }
        // These edits change the parent but must leave the tip where it was. The label is a const
        // char*, so it is compared as a std::string; == on two pointers would compare addresses.
        if (std::string(edit.what).find("leaf moves under") == 0 || edit.what == std::string("mid lets go"))
            ExpectNear(tip->Position(), tipBefore, std::string(edit.what) + " keeps the world position");
    }
}

// The cached matrix is the product of the local matrices down the chain, to the last bit (the world pass
// leaves out only terms that add nothing): turned, unevenly scaled and mirrored links, before and after
// a link in the middle changes.
TEST_F(TransformTest, CachedMatricesAreTheFullProducts) {
    std::vector<Node*> chain = {root};
    for (int i = 1; i < 7; ++i) chain.push_back(Node::Create("link" + std::to_string(i), chain.back()));
    for (size_t i = 0; i < chain.size(); ++i) {
        // Starts at 1, as f is used as a divisor. For i = 3, f is 4: the position is about (0.38,
        // -0.84, 0.15) and the scale (1.4, -0.5, 0.325), whose negative y mirrors that link and
        // those below it.
        const float f = static_cast<float>(i) + 1.0f;
        chain[i]->SetLocalPosition({0.37f * f - 1.1f, -0.21f * f, 0.6f / f});
        chain[i]->SetLocalRotation(Quat::Euler(13.0f * f, -29.0f * f + 7.0f, 41.0f / f));
        chain[i]->SetLocalScale({1.0f + 0.1f * f, i == 3 ? -0.5f : 0.9f, 1.3f / f});
    }
    auto expectExact = [&](const char* when) {
        for (Node* node : chain) {
            const glm::mat4 expected = Uncached(*node);
            const glm::mat4 actual = node->LocalToWorld();
            for (int c = 0; c < 4; ++c) {
                for (int r = 0; r < 4; ++r) {
                    // Plain equality on purpose: a tolerance would hide a world pass that
                    // multiplies in another order or drops a term that matters.
                    EXPECT_EQ(actual[c][r], expected[c][r])
                        << when << ", " << node->Name() << " [" << c << "][" << r << "]";
                }
            }
        }
    };
    expectExact("built");
    // The first comparison has filled the caches of the whole chain, so this change must reach
    // links 4 to 6 through caches that were valid a moment ago.
    chain[3]->SetLocalRotation(Quat::Euler(-71.0f, 5.0f, 190.0f));
    chain[3]->SetLocalPosition({2.5f, 0.0f, -3.25f});
    expectExact("a middle link changed");
}

// A node that holds room for its children takes them in without allocating: the holder that pooled
// instances wait under keeps a steady frame free of allocations.
TEST_F(TransformTest, ReservedChildrenComeWithoutAllocating) {
    // Takes the difference of a running counter around the SetParent calls alone. The nodes and
    // the vector holding them are made beforehand, so their own allocations stay out of the count.
    auto allocationsTakingIn = [](Node& holder, const std::vector<Node*>& nodes) {
        const uint64_t before = benchsupport::AllocationCount();
        for (Node* node : nodes) node->SetParent(&holder);
        return benchsupport::AllocationCount() - before;
    };
    auto make = [](int count) {
        std::vector<Node*> nodes;
        for (int i = 0; i < count; ++i) nodes.push_back(Node::Create("item"));
        return nodes;
    };
    Node* plain = Node::Create("plain");
    const std::vector<Node*> first = make(40);
    // Shows that the counter does notice a growing child list, without which the zero below would
    // prove nothing.
    EXPECT_GT(allocationsTakingIn(*plain, first), 0u) << "a list without room grows";

    Node* holder = Node::Create("holder");
    holder->ReserveChildren(40);
    holder->ReserveChildren(-1);  // nothing to hold: the room stays
    const std::vector<Node*> second = make(40);
    EXPECT_EQ(allocationsTakingIn(*holder, second), 0u);
    ASSERT_EQ(holder->ChildCount(), 40);
    // Children are appended, so they stand in the order they were taken in.
    for (int i = 0; i < 40; ++i) EXPECT_EQ(holder->GetChild(i), second[static_cast<size_t>(i)]);
    // Leaving and coming back keeps within the room.
    for (Node* node : second) node->SetParent(nullptr);
    // The room must survive the list becoming empty. Only the return is counted, not the move out
    // to the scene's roots.
    EXPECT_EQ(allocationsTakingIn(*holder, second), 0u);
}

TEST_F(TransformTest, TranslateRotateAndEulerAngles) {
    // leaf sits under mid, which is turned 90 degrees of yaw and scaled 2: its own +Z is world +X.
    glm::vec3 start = leaf->Position();
    // Own axes follow the rotation but not the scale: the leaf moves 1 along world +X, not 2.
    leaf->Translate({0.0f, 0.0f, 1.0f});
    ExpectNear(leaf->Position(), start + glm::vec3(1.0f, 0.0f, 0.0f), "own axes, rotation only");
    leaf->Translate({0.0f, 0.0f, 1.0f}, Space::World);
    ExpectNear(leaf->Position(), start + glm::vec3(1.0f, 0.0f, 1.0f), "world axes");

    side->Rotate({0.0f, 90.0f, 0.0f});
    // The yaw has turned forward to +X and the own x axis to world -Z. Pitching about the world x
    // axis instead would leave forward at +X.
    side->Rotate({1.0f, 0.0f, 0.0f}, 90.0f);  // own pitch after the yaw: forward goes down
    ExpectNear(side->Forward(), {0.0f, -1.0f, 0.0f}, "pitch about the turned own axis");
    side->SetRotation(Quat::Identity());
    side->Rotate({0.0f, 90.0f, 0.0f});
    side->Rotate({0.0f, 0.0f, 1.0f}, 90.0f, Space::World);  // roll about world +Z
    ExpectNear(side->Forward(), {0.0f, 1.0f, 0.0f}, "world roll carries +X to +Y");

    side->SetPosition({2.0f, 0.0f, 0.0f});
    side->SetRotation(Quat::Identity());
    // The offset from the pivot is (1,0,0); a yaw of 90 turns it to (0,0,-1), so the node lands at
    // (1,0,-1). Its own rotation turns by the same angle.
    side->RotateAround({1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 90.0f);
    ExpectNear(side->Position(), {1.0f, 0.0f, -1.0f}, "orbit");
    ExpectNear(side->Forward(), {1.0f, 0.0f, 0.0f}, "turned with the orbit");

    tip->SetEulerAngles({0.0f, 180.0f, 0.0f});
    ExpectNear(tip->EulerAngles(), {0.0f, 180.0f, 0.0f}, "world euler");
    // The world yaw of 180 less the 90 inherited from mid leaves 90.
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
    // leaf became a root in the first call and so stands before mid and side, which the second
    // call appended in sibling order.
    EXPECT_EQ(root->GetScene()->RootNodes(), (std::vector<Node*>{root, leaf, mid, side}))
        << "the new roots keep the children's order";

    std::unique_ptr<Node> prototype = Node::CreateDetached("proto");
    Node::Create("part", prototype.get());
    engine::LogCapture log;
    prototype->DetachChildren();
    // Without a scene the child has no place to become a root, so the call leaves it attached and
    // logs an error.
    EXPECT_EQ(prototype->ChildCount(), 1);
    EXPECT_TRUE(log.Contains("DetachChildren: node 'proto' belongs to no scene", engine::LogLevel::Error));
}

TEST_F(TransformTest, ComponentsInParentFromTheNodeUpwards) {
    auto* onRoot = root->AddComponent<Tagged>(1);
    auto* onMid = mid->AddComponent<Tagged>(2);
    auto* onMidToo = mid->AddComponent<Tagged>(3);
    auto* onTip = tip->AddComponent<Tagged>(4);
    // Nearest node first, and within one node in the order the components were added: 4, then 2
    // and 3, then 1.
    EXPECT_EQ(tip->GetComponentsInParent<Tagged>(), (std::vector<Tagged*>{onTip, onMid, onMidToo, onRoot}));
    // tip is still active itself but hidden through mid, so its own component drops out along with
    // mid's two.
    mid->SetActive(false);
    EXPECT_EQ(tip->GetComponentsInParent<Tagged>(), (std::vector<Tagged*>{onRoot}))
        << "an inactive branch hides its own components below it";
    EXPECT_EQ(tip->GetComponentsInParent<Tagged>(true).size(), 4u);
    // The search goes straight up from side, so it meets root's component and none from the
    // neighbouring mid branch.
    EXPECT_TRUE(side->GetComponentsInParent<Tagged>().size() == 1);
}
