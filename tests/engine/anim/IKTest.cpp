/*
 * Checks inverse kinematics at two levels. The first tests call SolveTwoBoneIK directly on a bare
 * two-bone arm and read the joints' world positions. The last one goes through the Animator: a
 * component sets hand and look-at goals in OnAnimatorIK during a step, and the bones must have
 * followed once the step is over. The arm has two bones of length 1, so goals within 2 of the
 * shoulder can be reached and farther ones only pointed at.
 */
#include <gtest/gtest.h>

#include "AnimTestSupport.h"
#include "engine/anim/TwoBoneIK.h"
#include "engine/core/Quat.h"

using animtest::AnimTest;
using animtest::ExpectNear;
using engine::Animator;
using engine::AvatarIKGoal;
using engine::HumanBodyBones;
using engine::Node;

namespace {

/// An arm along +X: shoulder at the origin, elbow at 1, hand at 2.
struct Arm {
    Node* upper;
    Node* lower;
    Node* hand;
};

// The default names are those by which the animator finds its human bones; the solver itself takes
// nodes and ignores names. The offsets are local, so the shoulder is at the origin only under a
// parent that is there too.
Arm MakeArm(Node* parent, const char* upperName = "RightUpperArm", const char* lowerName = "RightLowerArm",
            const char* handName = "RightHand") {
    Arm arm;
    arm.upper = Node::Create(upperName, parent);
    arm.lower = Node::Create(lowerName, arm.upper);
    arm.lower->SetLocalPosition(glm::vec3(1, 0, 0));
    arm.hand = Node::Create(handName, arm.lower);
    arm.hand->SetLocalPosition(glm::vec3(1, 0, 0));
    return arm;
}

}  // namespace

TEST_F(AnimTest, TwoBoneIKReachesAReachableGoalAndKeepsTheBoneLengths) {
    Arm arm = MakeArm(nullptr);
    arm.lower->SetLocalRotation(engine::Quat::Euler(glm::vec3(0, -20, 0)));  // a slight bend to keep
    // sqrt(0.36 + 0.64 + 0.81) = 1.35 from the shoulder, within the reach of 2.
    const glm::vec3 target(0.6f, 0.8f, 0.9f);
    engine::SolveTwoBoneIK(*arm.upper, *arm.lower, *arm.hand, target, std::nullopt, 1.0f);
    ExpectNear(arm.hand->Position(), target);
    EXPECT_NEAR(glm::length(arm.lower->Position() - arm.upper->Position()), 1.0f, 1e-4f);
    EXPECT_NEAR(glm::length(arm.hand->Position() - arm.lower->Position()), 1.0f, 1e-4f);

    // With a hint, the elbow turns toward it.
    engine::SolveTwoBoneIK(*arm.upper, *arm.lower, *arm.hand, glm::vec3(1.2f, 0, 0), glm::vec3(0.6f, -5, 0),
                           1.0f);
    ExpectNear(arm.hand->Position(), glm::vec3(1.2f, 0, 0));
    // With the hand at 1.2 the elbow sits beside the midpoint 0.6, at a distance of sqrt(1 - 0.36)
    // = 0.8 from the line. The hint lies below, so y should be near -0.8.
    EXPECT_LT(arm.lower->Position().y, -0.5f);
}

TEST_F(AnimTest, TwoBoneIKStretchesTowardAGoalOutOfReach) {
    Arm arm = MakeArm(nullptr);
    arm.lower->SetLocalRotation(engine::Quat::Euler(glm::vec3(0, -40, 0)));
    const glm::vec3 far(0, 10, 0);
    engine::SolveTwoBoneIK(*arm.upper, *arm.lower, *arm.hand, far, std::nullopt, 1.0f);
    ExpectNear(arm.hand->Position(), glm::vec3(0, 2, 0), 1e-2f);
    // The elbow needs the wider tolerance: a hand only 0.0002 short of 2 already puts it
    // sqrt(0.0002) = 0.014 off the line.
    ExpectNear(arm.lower->Position(), glm::vec3(0, 1, 0), 2e-2f);

    // Weight 0 leaves the pose as it is.
    const glm::vec3 before = arm.hand->Position();
    // The goal lies on the far side of the shoulder, so even a small pull would show.
    engine::SolveTwoBoneIK(*arm.upper, *arm.lower, *arm.hand, glm::vec3(-3, 0, 0), std::nullopt, 0.0f);
    ExpectNear(arm.hand->Position(), before);
}

namespace {

/// Puts the right hand on a point and looks at another, in the IK pass of every layer.
class Reacher : public engine::ComponentOf<Reacher>, public engine::AnimatorIKReceiver {
public:
    // Sets the goals and weights anew in each call, since the weights do not last from one pass to
    // the next.
    void OnAnimatorIK(int layer) override {
        layers.push_back(layer);
        auto* animator = GetComponent<Animator>();
        animator->SetIKPosition(AvatarIKGoal::RightHand, hand);
        animator->SetIKPositionWeight(AvatarIKGoal::RightHand, 1.0f);
        animator->SetLookAtPosition(look);
        animator->SetLookAtWeight(1.0f, 0.0f, 1.0f, 0.0f, 0.0f);
    }
    glm::vec3 hand{0.5f, 1.2f, 0.8f};
    glm::vec3 look{0, 0, -10};
    std::vector<int> layers;
};

}  // namespace

TEST_F(AnimTest, TheIKPassRunsOnLayersThatAskAndAppliesTheGoals) {
    Animator* animator =
        Animated(R"({"layers": [{"name": "Base", "ikPass": true, "states": [{"name": "Idle"}]},
                                                {"name": "Upper", "weight": 1, "states": [{"name": "Idle"}]}]})");
    Node* root = animator->GetNode();
    // The bones join the tree after the animator was built, and it must still find them by name.
    Arm arm = MakeArm(root);
    Node* head = Node::Create("Head", root);
    auto* reacher = root->AddComponent<Reacher>();
    ASSERT_TRUE(animator->IsHuman());
    EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::RightHand), arm.hand);
    EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::LeftHand), nullptr);
    Steps(1);
    // One step gives one call, for layer 0; Upper has weight 1 but does not ask for the pass.
    EXPECT_EQ(reacher->layers, std::vector<int>{0});
    ExpectNear(arm.hand->Position(), reacher->hand);
    ExpectNear(head->Rotation() * glm::vec3(0, 0, 1), glm::vec3(0, 0, -1));
    EXPECT_FLOAT_EQ(animator->GetIKPositionWeight(AvatarIKGoal::RightHand), 1.0f);
}
