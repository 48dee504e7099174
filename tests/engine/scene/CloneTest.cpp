/*
 * Checks what instantiating a node tree copies, shares and redirects. A detached prototype stays
 * outside the scene and gets no callbacks, while its copy enters the scene and wakes during the
 * Instantiate call. Handles to nodes inside the copied tree must point at the copied nodes, and
 * handles to nodes outside it must stay as they were. Gun covers plain data and messages, and
 * Squad covers handles that change address during copying.
 */
#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "engine/scene/Handle.h"

using engine::Node;
using engine::Object;
using scenetest::Journal;
using scenetest::Recorder;

namespace {

class Gun : public engine::ComponentOf<Gun> {
public:
    // The implicit copy constructor does not run this body, so a copied gun relies on its base
    // class for a handler that acts on the copy.
    Gun() { RegisterMessage("OnFire", &Gun::OnFire); }
    void OnFire() { ++shots; }
    int ammo = 10;
    int shots = 0;
    std::vector<int> magazine{1, 2, 3};
    engine::Handle<Node> muzzle;
    engine::Handle<Node> outsider;
};

/// Copies its list of handles in a way that moves them around during the copy.
class Squad : public engine::ComponentOf<Squad> {
public:
    // Declaring a copy constructor suppresses the implicit default one, which adding the component
    // to a node needs.
    Squad() = default;
    Squad(const Squad& other) : ComponentOf(other), leader(other.leader), members(other.members) {
        engine::Handle<Node> scratch = other.leader;  // a temporary handle that dies during the copy
        // With three members copied, the request is for at least 16 places, which forces new
        // storage. The added 4 makes an empty list grow as well. Addresses noted while the vector
        // was being copied are stale afterwards.
        members.reserve(members.capacity() * 4 + 4);  // moves the copied handles elsewhere
    }
    engine::Handle<Node> leader;
    std::vector<engine::Handle<Node>> members;
};

class CloneTest : public scenetest::LoopTest {
protected:
    /// A detached prototype: root "Rifle" with a gun, child "Muzzle" with a recorder.
    std::unique_ptr<Node> MakePrototype() {
        // The caller owns the returned tree, and the child and components added below hang from
        // it.
        auto prototype = Node::CreateDetached("Rifle");
        Node* muzzle = Node::Create("Muzzle", prototype.get());
        muzzle->SetLocalPosition({0.0f, 0.0f, 2.0f});
        muzzle->AddComponent<Recorder>("muzzle");
        auto* gun = prototype->AddComponent<Gun>();
        gun->muzzle = muzzle;
        // The value differs from the default of 10, so a copy that was merely constructed anew
        // would be noticed.
        gun->ammo = 30;
        prototype->SetTag("Weapon");
        prototype->SetLayer(9);
        return prototype;
    }
};

}  // namespace

TEST_F(CloneTest, PrototypeReceivesNoCallbacks) {
    auto prototype = MakePrototype();
    loop.Step();
    EXPECT_TRUE(Journal().empty());
    EXPECT_FALSE(prototype->IsInScene());
    // The prototype's components have not entered the update list either.
    EXPECT_EQ(loop.UpdateListSize(), 0);
}

TEST_F(CloneTest, CopyIsDeepNamedAndIndependent) {
    auto prototype = MakePrototype();
    Node* copy = Object::Instantiate(*prototype, glm::vec3(5.0f, 0.0f, 0.0f), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(copy->Name(), "Rifle(Clone)");
    EXPECT_EQ(copy->Tag(), "Weapon");
    EXPECT_EQ(copy->Layer(), 9);
    ASSERT_EQ(copy->ChildCount(), 1);
    Node* copyMuzzle = copy->GetChild(0);
    EXPECT_EQ(copyMuzzle->Name(), "Muzzle");
    // The copy's root is at x = 5 and the muzzle's local offset is z = 2, giving 5, 0, 2.
    EXPECT_EQ(copyMuzzle->Position(), glm::vec3(5.0f, 0.0f, 2.0f));
    EXPECT_NE(copy->InstanceId(), prototype->InstanceId());
    // No step has run yet, so both callbacks come from within Instantiate.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"muzzle.Awake", "muzzle.OnEnable"}));

    auto* gun = copy->GetComponent<Gun>();
    auto* original = prototype->GetComponent<Gun>();
    ASSERT_NE(gun, original);
    EXPECT_EQ(gun->ammo, 30);
    EXPECT_EQ(gun->GetNode(), copy);
    EXPECT_EQ(gun->muzzle.Get(), copyMuzzle) << "handles into the copied tree point at the copy";
    // Changes to the copy's number, list, child and message count are made here, and the original
    // is then checked for each of them.
    gun->ammo = 1;
    gun->magazine.push_back(4);
    copyMuzzle->SetName("Changed");
    copy->SendMessage("OnFire");
    EXPECT_EQ(original->ammo, 30);
    EXPECT_EQ(original->magazine.size(), 3u);
    EXPECT_EQ(original->shots, 0) << "message handlers are bound to the copy";
    EXPECT_EQ(gun->shots, 1);
    EXPECT_EQ(prototype->GetChild(0)->Name(), "Muzzle");
}

TEST_F(CloneTest, HandlesOutsideTheTreeAreKept) {
    Node* world = Node::Create("World");
    auto prototype = MakePrototype();
    // The world node is not part of the prototype's tree, so there is no copied node to redirect
    // this handle to.
    prototype->GetComponent<Gun>()->outsider = world;
    Node* copy = Object::Instantiate(*prototype);
    EXPECT_EQ(copy->GetComponent<Gun>()->outsider.Get(), world);
}

TEST_F(CloneTest, HandlesMovedDuringTheCopyAreStillRedirected) {
    auto prototype = Node::CreateDetached("Squad");
    auto* squad = prototype->AddComponent<Squad>();
    for (int i = 0; i < 3; ++i)
        squad->members.push_back(Node::Create(std::string("m").append(std::to_string(i)), prototype.get()));
    // The leader is also the first member, so a single handle and one in the list must both lead
    // to the same copied child.
    squad->leader = prototype->GetChild(0);
    Node* copy = Object::Instantiate(*prototype);
    auto* copied = copy->GetComponent<Squad>();
    ASSERT_EQ(copied->members.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(copied->members[i].Get(), copy->GetChild(i));
    EXPECT_EQ(copied->leader.Get(), copy->GetChild(0));
}

TEST_F(CloneTest, InstantiateFromComponentUnderParentAndInactiveSource) {
    Node* holder = Node::Create("Holder");
    holder->SetLocalPosition({1.0f, 0.0f, 0.0f});
    auto prototype = MakePrototype();
    prototype->GetChild(0)->SetActive(false);
    // Instantiating a component copies its whole node and returns the matching component on the
    // copy.
    Gun* gun = Object::Instantiate(*prototype->GetComponent<Gun>(), holder);
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->GetNode()->Parent(), holder);
    EXPECT_EQ(gun->GetNode()->Position(), glm::vec3(1.0f, 0.0f, 0.0f));
    // The handle leads to the copied child, which has kept the inactive state set on the
    // prototype.
    EXPECT_FALSE(gun->muzzle->ActiveSelf());
    EXPECT_TRUE(Journal().empty()) << "an inactive copied child does not wake";
}
