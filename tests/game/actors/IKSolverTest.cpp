#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <limits>

#include "engine/anim/Animator.h"
#include "engine/core/Quat.h"
#include "engine/scene/Node.h"
#include "game/actors/IKSolver.h"
#include "tests/game/ScratchApp.h"

namespace game {
namespace {

using engine::Node;
using engine::Quat;

/// An arm hanging from the shoulder at (0, 1.5, 0): upper arm 0.3 down, forearm 0.25 bent 30 degrees
/// forward at the elbow, so the elbow points back.
class IKSolverTest : public ::testing::Test {
protected:
    IKSolverTest() {
        character = Node::Create("Character");
        upper = Node::Create("UpperArm", character);
        upper->SetPosition({0, 1.5f, 0});
        lower = Node::Create("LowerArm", upper);
        lower->SetLocalPosition({0, -0.3f, 0});
        lower->SetLocalRotation(Quat::Euler(-30, 0, 0));
        hand = Node::Create("Hand", lower);
        hand->SetLocalPosition({0, -0.25f, 0});
        bendNormal = BendNormal();
    }

    /// The normal of the plane the arm bends in, its sign telling which way the elbow points.
    glm::vec3 BendNormal() const {
        const glm::vec3 r = upper->Position();
        return glm::cross(hand->Position() - r, lower->Position() - r);
    }
    float UpperLength() const { return glm::distance(upper->Position(), lower->Position()); }
    float LowerLength() const { return glm::distance(lower->Position(), hand->Position()); }

    game::test::ScratchApp scratch;
    Node* character = nullptr;
    Node* upper = nullptr;
    Node* lower = nullptr;
    Node* hand = nullptr;
    glm::vec3 bendNormal{0.0f};
};

TEST_F(IKSolverTest, AnUnreachableTargetStretchesTheArmWithoutFlippingItsBend) {
    IKSolver solver(character, upper, lower, hand);
    solver.SetIKWeight(1.0f);
    const glm::vec3 far{0.0f, -1.5f, 2.0f};
    // Held out of reach for several frames, each solve starting from the last one's nearly straight arm.
    for (int frame = 0; frame < 5; ++frame) {
        solver.SetIKPosition(far);
        const glm::vec3 reach = hand->Position() - upper->Position();
        EXPECT_NEAR(glm::length(reach), 0.999f * 0.55f, 1e-4f) << "frame " << frame;
        EXPECT_GT(glm::dot(glm::normalize(reach), glm::normalize(far - upper->Position())), 0.99999f);
        EXPECT_GT(glm::dot(BendNormal(), bendNormal), 0.0f) << "the elbow still points back, frame " << frame;
        EXPECT_NEAR(UpperLength(), 0.3f, 1e-4f);
        EXPECT_NEAR(LowerLength(), 0.25f, 1e-4f);
    }

    // Back within reach, the hand gets there with the elbow on its old side.
    const glm::vec3 near{0.0f, 1.2f, 0.3f};
    solver.SetIKPosition(near);
    EXPECT_LT(glm::distance(hand->Position(), near), 1e-4f);
    EXPECT_GT(glm::dot(BendNormal(), bendNormal), 0.0f);
}

TEST_F(IKSolverTest, TheHintDecidesTheSideAndIsUsedOnce) {
    IKSolver solver(character, upper, lower, hand);
    solver.SetIKWeight(1.0f);
    const glm::vec3 target{0.0f, 1.15f, 0.2f};
    solver.SetIKHintPosition({0.0f, 1.5f, 2.0f});  // in front: the elbow swings forward
    ASSERT_TRUE(solver.GetHintPosition().has_value());
    solver.SetIKPosition(target);
    EXPECT_FALSE(solver.GetHintPosition().has_value());
    EXPECT_LT(glm::distance(hand->Position(), target), 1e-4f);
    EXPECT_LT(glm::dot(BendNormal(), bendNormal), 0.0f) << "bent the other way";

    // Without a hint the next solve keeps the bend it finds.
    solver.SetIKPosition({0.0f, 1.1f, 0.1f});
    EXPECT_LT(glm::dot(BendNormal(), bendNormal), 0.0f);
    EXPECT_NEAR(UpperLength(), 0.3f, 1e-4f);
    EXPECT_NEAR(LowerLength(), 0.25f, 1e-4f);
}

TEST_F(IKSolverTest, TheWeightBlendsAndBadInputLeavesThePose) {
    IKSolver solver(character, upper, lower, hand);
    const glm::vec3 start = hand->Position();
    const glm::vec3 target{0.3f, 1.3f, 0.2f};
    solver.SetIKPosition(target);  // weight 0
    solver.SetIKRotation(Quat::Euler(0, 90, 0));
    EXPECT_EQ(hand->Position(), start);
    EXPECT_LT(Quat::Angle(hand->Rotation(), lower->Rotation()), 1e-3f);

    solver.SetIKWeight(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(solver.ikWeight(), 0.0f);
    solver.SetIKWeight(2.0f);
    EXPECT_EQ(solver.ikWeight(), 1.0f);
    solver.SetIKPosition({std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.0f});
    EXPECT_EQ(hand->Position(), start);

    solver.SetIKWeight(0.5f);
    solver.SetIKPosition(target);
    const float moved = glm::distance(hand->Position(), start);
    EXPECT_GT(moved, 0.02f);
    EXPECT_GT(glm::distance(hand->Position(), target), 0.02f) << "half way, not there";
    const glm::quat before = hand->Rotation();
    solver.SetIKRotation(Quat::Euler(0, 90, 0) * before);
    EXPECT_NEAR(Quat::Angle(before, hand->Rotation()), 45.0f, 0.01f);
}

TEST_F(IKSolverTest, OnARigTheLimbComesFromTheHumanoidBonesWithItsReferences) {
    // The same arm under a humanoid rig's bone names.
    Node* rigRoot = Node::Create("Soldier");
    Node* shoulder = Node::Create("LeftUpperArm", rigRoot);
    shoulder->SetPosition({0, 1.5f, 0});
    Node* elbow = Node::Create("LeftLowerArm", shoulder);
    elbow->SetLocalPosition({0, -0.3f, 0});
    elbow->SetLocalRotation(Quat::Euler(-30, 0, 0));
    Node* wrist = Node::Create("LeftHand", elbow);
    wrist->SetLocalPosition({0, -0.25f, 0});
    auto* animator = rigRoot->AddComponent<engine::Animator>();

    IKSolver left(animator, engine::AvatarIKGoal::LeftHand);
    ASSERT_TRUE(left.IsValid());
    EXPECT_EQ(left.endBone.Get(), wrist);
    for (const char* name : {"LeftHandRef", "LeftHintRef"}) {
        Node* reference = rigRoot->Find(name, true);
        ASSERT_NE(reference, nullptr) << name;
        EXPECT_FALSE(reference->ActiveSelf()) << name << " is hidden";
    }
    EXPECT_NE(rigRoot->Find("LeftHandRef/LeftHandOffset", true), nullptr);
    EXPECT_NE(rigRoot->Find("LeftHintRef/LeftHintOffset", true), nullptr);

    // The offsets put the hand 5 cm ahead of its animated pose.
    left.SetIKWeight(1.0f);
    left.endBoneOffset->SetLocalPosition({0, 0, 0.05f});
    const glm::vec3 animated = wrist->Position();
    const glm::vec3 forward = wrist->Forward();
    left.AnimationToIK();
    EXPECT_LT(glm::distance(wrist->Position(), animated + forward * 0.05f), 1e-4f);

    IKSolver missing(animator, engine::AvatarIKGoal::RightFoot);
    EXPECT_FALSE(missing.IsValid());
    EXPECT_EQ(rigRoot->Find("RightFootRef", true), nullptr);
    missing.SetIKWeight(1.0f);
    missing.SetIKPosition({0, 0, 1});  // nothing to bend, nothing breaks
}

}  // namespace
}  // namespace game
