#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Node.h"
#include "game/core/GameHelper.h"

namespace game {
namespace {

using Motion = engine::ConfigurableJointMotion;

/// Two unit-box bones with bodies; the joint sits on the first and connects to the second.
class GameHelperJointsTest : public ::testing::Test {
protected:
    GameHelperJointsTest() { loop.MakeCurrent(); }

    engine::Node* Bone(const std::string& name, glm::vec3 position) {
        engine::Node* node = engine::Node::Create(name);
        node->SetPosition(position);
        node->AddComponent<engine::BoxCollider>();
        node->AddComponent<engine::RigidBody>();
        return node;
    }
    engine::ConfigurableJoint* Join(engine::Node* child, engine::Node* parent) {
        auto* joint = child->AddComponent<engine::ConfigurableJoint>();
        if (parent) joint->SetConnectedBody(parent->GetComponent<engine::RigidBody>());
        return joint;
    }
    static engine::BoxCollider* Box(engine::Node* node) { return node->GetComponent<engine::BoxCollider>(); }

    engine::FrameLoop loop;
};

TEST_F(GameHelperJointsTest, TheParentAnchorIsWhereTheBonesBoxesMeet) {
    struct Case {
        const char* joint;
        const char* parent;
        glm::vec3 jointAt, parentAt;
        glm::vec3 expected;
        const char* logged;  // a debug line the search must write, or ""
        glm::vec3 jointSize{1.0f};
    } cases[] = {
        // The table's direction from the joint's box to the parent's.
        {"Chest", "Head", {0, 0, 0}, {0, 3, 0}, {0, 2.5f, 0}, ""},
        {"Chest", "Left_Upper_Arm", {0, 0, 0}, {-4, 0, 0}, {-3.5f, 0, 0}, ""},
        // Reversed key: from the parent's box to the joint's, "Hips_Chest" pointing down.
        {"Chest", "Hips", {0, 0, 0}, {0, 3, 0}, {0, 0.5f, 0}, ""},
        // No key: straight up from the joint's box, then straight down from the parent's.
        {"Spine", "Neck", {0, 0, 0}, {0, 3, 0}, {0, 2.5f, 0}, ""},
        {"Spine", "Neck", {0, 0, 0}, {3, 3, 0}, {3, 0.5f, 0}, "", {10, 1, 1}},
        // The table ray misses: the parent's point nearest the joint's box, logged as failed.
        {"Chest", "Right_Upper_Arm", {0, 0, 0}, {-4, 1, 0}, {-3.5f, 0.5f, 0}, "failed: (-3.5, 0.5, 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.joint) + "_" + c.parent);
        engine::LogCapture log;
        engine::Node* child = Bone(c.joint, c.jointAt);
        Box(child)->SetSize(c.jointSize);
        engine::Node* parent = Bone(c.parent, c.parentAt);
        auto* joint = Join(child, parent);
        glm::vec3 anchor = GameHelper::GenerateJointParentAnchor(joint, Box(parent), Box(child));
        EXPECT_NEAR(glm::distance(anchor, c.expected), 0.0f, 1e-3f)
            << anchor.x << ", " << anchor.y << ", " << anchor.z;
        if (*c.logged) {
            EXPECT_TRUE(log.Contains(c.logged, engine::LogLevel::Debug));
        }
    }
}

TEST_F(GameHelperJointsTest, TheAnchorSearchFromTheConnectedBodyNamesMissingKeys) {
    engine::LogCapture log;
    engine::Node* child = Bone("Spine", {0, 3, 0});
    engine::Node* parent = Bone("Pelvis", {0, 0, 0});
    auto* joint = Join(child, parent);
    // From the pelvis's position straight up against the spine's box.
    glm::vec3 anchor = GameHelper::GenerateJointAnchor(joint, Box(parent), Box(child));
    EXPECT_NEAR(glm::distance(anchor, glm::vec3(0, 2.5f, 0)), 0.0f, 1e-3f);
    EXPECT_TRUE(log.Contains("Spine_Pelvis not exists"));
    EXPECT_TRUE(log.Contains("Pelvis_Spine not exists"));
}

TEST_F(GameHelperJointsTest, DefaultAndDynamicJointsHoldTheBonesTogetherAtTheirMeetingPoint) {
    engine::Node* chest = Bone("Chest", {0, 5, 0});
    chest->GetComponent<engine::RigidBody>()->SetIsKinematic(true);
    engine::Node* head = Bone("Head", {0, 6.5f, 0});
    auto* joint = Join(head, chest);
    GameHelper::ToDefault(joint);
    // "Head_Chest" is not in the table, "Chest_Head" is: up from the chest's centre to the head's box.
    EXPECT_NEAR(glm::distance(joint->Anchor(), glm::vec3(0, -0.5f, 0)), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::distance(joint->ConnectedAnchor(), glm::vec3(0, 1.0f, 0)), 0.0f, 1e-3f);
    EXPECT_FALSE(joint->AutoConfigureConnectedAnchor());
    EXPECT_EQ(joint->Axis(), glm::vec3(1, 0, 0));
    EXPECT_EQ(joint->SecondaryAxis(), glm::vec3(0, 1, 0));
    EXPECT_EQ(joint->RotationDriveMode(), engine::RotationDriveMode::Slerp);
    EXPECT_EQ(joint->ProjectionMode(), engine::JointProjectionMode::PositionAndRotation);
    for (Motion m : {joint->XMotion(), joint->YMotion(), joint->ZMotion(), joint->AngularXMotion(),
                     joint->AngularYMotion(), joint->AngularZMotion()})
        EXPECT_EQ(m, Motion::Locked);
    for (int i = 0; i < 60; ++i) loop.Step();
    EXPECT_NEAR(glm::distance(head->Position(), glm::vec3(0, 6.5f, 0)), 0.0f, 0.05f) << "held, not fallen";

    GameHelper::ToDynamic(joint);
    EXPECT_EQ(joint->AngularXMotion(), Motion::Limited);
    EXPECT_EQ(joint->LowAngularXLimit(), -45.0f);
    EXPECT_EQ(joint->HighAngularXLimit(), 45.0f);
    EXPECT_EQ(joint->AngularYMotion(), Motion::Locked);

    // Without a connected body the anchor sits half the collider's height above the node, and the bone
    // may move freely: only its rotation is held.
    engine::Node* loose = Bone("Loose", {3, 2, 0});
    auto* free = Join(loose, nullptr);
    GameHelper::ToDefault(free);
    EXPECT_NEAR(glm::distance(free->Anchor(), glm::vec3(0, 0.5f, 0)), 0.0f, 1e-5f);
    EXPECT_EQ(free->XMotion(), Motion::Free);
    EXPECT_EQ(free->YMotion(), Motion::Free);
    for (int i = 0; i < 30; ++i) loop.Step();
    EXPECT_LT(loose->Position().y, 1.5f) << "it falls";
}

}  // namespace
}  // namespace game
