/*
 * Reads JSON node descriptions into prototypes through NodeReader, then checks the colliders,
 * bodies, joints and materials that come out. A prototype stays outside the physics world, so its
 * fields are checked directly on it. What depends on being in the world, such as collider counts,
 * active joints and raycasts, is checked on copies made with Instantiate. The component types must
 * be registered before a description is read, which the fixture does ahead of each test body.
 */
#include <nlohmann/json.hpp>

#include "PhysicsFixture.h"
#include "engine/core/Log.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/template/NodeReader.h"

namespace physicstest {
namespace {

using engine::Physics;
using engine::RigidBody;

class LoadTest : public PhysicsTest {
protected:
    // The base constructor has already made this test's loop current. googletest builds a new
    // fixture per test, so this call repeats within one process.
    LoadTest() { Physics::RegisterComponents(); }
};

TEST_F(LoadTest, TemplatesConfigureCollidersBodiesAndJointsAndCopiesAreIndependent) {
    auto description = nlohmann::json::parse(R"({
        "name": "Crate", "layer": 4,
        "components": [
            {"type": "BoxCollider", "size": [2, 1, 2], "center": [0, 0.5, 0],
             "material": {"dynamicFriction": 0.2, "bounciness": 0.5, "bounceCombine": 3}},
            {"type": "RigidBody", "mass": 3, "drag": 0.5, "isKinematic": true, "constraints": 112}
        ],
        "children": [
            {"name": "Lid", "position": [0, 1.5, 0], "components": [
                {"type": "CapsuleCollider", "height": 3, "radius": 0.25, "direction": 2, "isTrigger": true},
                {"type": "RigidBody"},
                {"type": "CharacterJoint", "connectedBody": "Crate", "swing1Limit": 20, "lowTwistLimit": -10}
            ]}
        ]
    })");
    std::unique_ptr<engine::Node> prototype = engine::NodeReader::Read(description, "Crate");
    ASSERT_TRUE(prototype);
    auto* box = prototype->GetComponent<engine::BoxCollider>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->Size(), glm::vec3(2, 1, 2));
    EXPECT_EQ(box->Center(), glm::vec3(0, 0.5f, 0));
    EXPECT_FLOAT_EQ(box->Material().dynamicFriction, 0.2f);
    // Enums are written as numbers in the JSON: bounceCombine 3 reads back as Maximum.
    EXPECT_EQ(box->Material().bounceCombine, engine::PhysicMaterialCombine::Maximum);
    auto* body = prototype->GetComponent<RigidBody>();
    EXPECT_FLOAT_EQ(body->Mass(), 3.0f);
    EXPECT_TRUE(body->IsKinematic());
    // The constraints value 112 is 16 + 32 + 64, three bits that together read back as frozen
    // rotation.
    EXPECT_TRUE(body->FreezeRotation());
    EXPECT_FALSE(box->IsInWorld()) << "a prototype stays out of the world";
    EXPECT_EQ(Physics::ColliderCount(), 0);

    engine::Node* first = engine::Object::Instantiate(*prototype);
    engine::Node* second = engine::Object::Instantiate(*prototype);
    // Ten units apart, the two crates, each 2 wide, cannot overlap, so the ray at x = 10 can only
    // meet the second.
    second->SetPosition({10, 0, 0});
    // Two copies with a box and a capsule each make 4; the prototype's own two still don't count.
    EXPECT_EQ(Physics::ColliderCount(), 4);
    for (engine::Node* copy : {first, second}) {
        auto* capsule = copy->Find("Lid")->GetComponent<engine::CapsuleCollider>();
        EXPECT_TRUE(capsule->IsTrigger());
        EXPECT_EQ(capsule->Direction(), 2);
        auto* joint = copy->Find("Lid")->GetComponent<engine::CharacterJoint>();
        // The JSON names the connected body "Crate", and the prototype and both copies each have a
        // node of that name, so comparing pointers shows which one the joint was bound to.
        EXPECT_EQ(joint->ConnectedBody(), copy->GetComponent<RigidBody>()) << "each copy joins its own crate";
        EXPECT_FLOAT_EQ(joint->Swing1Limit(), 20.0f);
        EXPECT_FLOAT_EQ(joint->LowTwistLimit(), -10.0f);
        EXPECT_TRUE(joint->IsActive());
        EXPECT_EQ(copy->GetComponent<engine::BoxCollider>()->AttachedRigidbody(),
                  copy->GetComponent<RigidBody>());
    }
    Step();
    engine::RaycastHit hit;
    // The crate is on layer 4, the one bit in the mask. The lid's capsule sits over it at y = 1.5,
    // but it is a trigger and Ignore skips those.
    ASSERT_TRUE(Physics::Raycast({10, 5, 0}, {0, -1, 0}, hit, 10.0f, 1u << 4, engine::QueryTriggers::Ignore));
    EXPECT_EQ(hit.GetNode(), second);
    EXPECT_EQ(hit.Rigidbody(), second->GetComponent<RigidBody>());
    // The box is centred 0.5 above its node and is 1 high, so its top is at 0.5 + 0.5 = 1. The
    // crate is kinematic, so the step does not let it fall.
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
}

TEST_F(LoadTest, AWrongFieldTypeKeepsTheDefaultWithAWarning) {
    // Must exist before the read, since the warning is logged while the fields are being parsed.
    engine::LogCapture capture;
    auto description = nlohmann::json::parse(
        R"({"name": "Ball", "components": [{"type": "SphereCollider", "radius": "big"}, {"type": "RigidBody", "mass": -4}]})");
    std::unique_ptr<engine::Node> prototype = engine::NodeReader::Read(description, "Ball");
    // "big" is not a number, so the radius stays at its default of 0.5 and the component is still
    // created.
    EXPECT_FLOAT_EQ(prototype->GetComponent<engine::SphereCollider>()->Radius(), 0.5f);
    EXPECT_GT(prototype->GetComponent<RigidBody>()->Mass(), 0.0f) << "a negative mass is refused";
    EXPECT_TRUE(capture.Contains("radius"));
}

TEST_F(LoadTest, AConfigurableJointReadsItsMotionsLimitsAndAnchors) {
    auto description = nlohmann::json::parse(R"({
        "name": "Hips", "components": [{"type": "BoxCollider"}, {"type": "RigidBody"}],
        "children": [{"name": "Leg", "position": [0, -1, 0], "components": [
            {"type": "BoxCollider"}, {"type": "RigidBody"},
            {"type": "ConfigurableJoint", "connectedBody": "Hips", "autoConfigureConnectedAnchor": false,
             "connectedAnchor": [0, -0.5, 0], "secondaryAxis": [0, 0, 1], "xMotion": 0, "yMotion": 1,
             "zMotion": 7, "angularXMotion": 1, "lowAngularXLimit": 50, "highAngularXLimit": -20,
             "angularYLimit": 300, "projectionMode": 1, "projectionDistance": -1}
        ]}]
    })");
    std::unique_ptr<engine::Node> prototype = engine::NodeReader::Read(description, "Hips");
    ASSERT_TRUE(prototype);
    engine::Node* copy = engine::Object::Instantiate(*prototype);
    auto* joint = copy->Find("Leg")->GetComponent<engine::ConfigurableJoint>();
    ASSERT_TRUE(joint);
    using M = engine::ConfigurableJointMotion;
    EXPECT_EQ(joint->ConnectedBody(), copy->GetComponent<RigidBody>());
    EXPECT_FALSE(joint->AutoConfigureConnectedAnchor());
    EXPECT_EQ(joint->ConnectedAnchor(), glm::vec3(0, -0.5f, 0)) << "kept, not computed";
    EXPECT_EQ(joint->SecondaryAxis(), glm::vec3(0, 0, 1));
    // Motions are numbers too: 0 is Locked and 1 is Limited, while the 7 given for z matches no
    // motion.
    EXPECT_EQ(joint->XMotion(), M::Locked);
    EXPECT_EQ(joint->YMotion(), M::Limited);
    EXPECT_EQ(joint->ZMotion(), M::Free) << "an unknown motion frees the axis";
    EXPECT_EQ(joint->AngularYMotion(), M::Free) << "the default";
    // The JSON gives low 50 and high -20, the wrong way round; the pair comes out ordered, as -20
    // to 50.
    EXPECT_FLOAT_EQ(joint->LowAngularXLimit(), -20.0f);
    EXPECT_FLOAT_EQ(joint->HighAngularXLimit(), 50.0f);
    // 300 is capped at 180 degrees.
    EXPECT_FLOAT_EQ(joint->AngularYLimit(), 180.0f);
    EXPECT_EQ(joint->ProjectionMode(), engine::JointProjectionMode::PositionAndRotation);
    // A negative distance is raised to zero: -1 becomes 0.
    EXPECT_FLOAT_EQ(joint->ProjectionDistance(), 0.0f);
    EXPECT_TRUE(joint->IsActive());
}

TEST_F(LoadTest, AColliderHasAMaterialOnlyWhenATemplateOrSetMaterialGaveOneAndCopiesKeepIt) {
    // A default material reads like any other, so only the flag tells "none given" apart.
    auto description = nlohmann::json::parse(R"({
        "name": "Rack", "components": [{"type": "BoxCollider"}],
        "children": [{"name": "Shelf", "components": [{"type": "BoxCollider", "material": {}}]}]
    })");
    std::unique_ptr<engine::Node> prototype = engine::NodeReader::Read(description, "Rack");
    ASSERT_TRUE(prototype);
    auto* bare = prototype->GetComponent<engine::BoxCollider>();
    auto* shelf = prototype->Find("Shelf")->GetComponent<engine::BoxCollider>();
    EXPECT_FALSE(bare->HasMaterial());
    EXPECT_TRUE(shelf->HasMaterial()) << "an empty material object is a material of defaults";

    engine::Node* copy = engine::Object::Instantiate(*prototype);
    EXPECT_FALSE(copy->GetComponent<engine::BoxCollider>()->HasMaterial());
    EXPECT_TRUE(copy->Find("Shelf")->GetComponent<engine::BoxCollider>()->HasMaterial());

    engine::PhysicMaterial ice;
    ice.dynamicFriction = 0.0f;
    // Set on the prototype after the first copy was made, so the next copy shows that a material
    // given in code is carried over just like one from the JSON.
    bare->SetMaterial(ice);
    EXPECT_TRUE(bare->HasMaterial());
    engine::Node* iced = engine::Object::Instantiate(*prototype);
    EXPECT_TRUE(iced->GetComponent<engine::BoxCollider>()->HasMaterial());
    // Zero differs from the default friction, so this proves the values were copied and not only
    // the flag.
    EXPECT_FLOAT_EQ(iced->GetComponent<engine::BoxCollider>()->Material().dynamicFriction, 0.0f);
}

}  // namespace
}  // namespace physicstest
