/*
 * Sets up physics joints between body parts and finds the world point where the two sides meet.
 * ToDynamic builds on ToDefault, which calls UpdateAnchor; that picks the point and writes it to
 * the joint twice, once in the local space of each side. When both sides have box colliders, the
 * point comes from a ray search steered by a table keyed on the two node names, so renaming a node
 * can change which ray is cast.
 */
#include <spdlog/fmt/fmt.h>

#include "engine/core/Log.h"
#include "engine/core/TextFormat.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Node.h"
#include "game/core/GameHelper.h"

namespace game {

namespace {

using Motion = engine::ConfigurableJointMotion;

constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
constexpr glm::vec3 kDown{0.0f, -1.0f, 0.0f};

std::string VectorText(glm::vec3 v) {
    using engine::TextFormat;
    return fmt::format("({}, {}, {})", TextFormat::General(v.x), TextFormat::General(v.y),
                       TextFormat::General(v.z));
}

// Without a connected body the name is empty, so FindAnchor builds keys such as "Chest_" and
// "_Chest", which match nothing in the table and leave the vertical casts.
std::string ConnectedName(const engine::ConfigurableJoint& joint) {
    engine::RigidBody* body = joint.ConnectedBody();
    return body ? body->GetNode()->Name() : std::string();
}

void SetLinear(engine::ConfigurableJoint& joint, Motion motion) {
    joint.SetXMotion(motion);
    joint.SetYMotion(motion);
    joint.SetZMotion(motion);
}

/// One anchor search. The table direction under "joint_connected" casts from firstOrigin against
/// firstTarget; the one under "connected_joint" from secondOrigin against secondTarget; without either,
/// up from firstOrigin against firstTarget, then down from secondOrigin against secondTarget.
struct AnchorSearch {
    glm::vec3 firstOrigin;
    const engine::BoxCollider* firstTarget;
    float firstDistance;
    glm::vec3 secondOrigin;
    const engine::BoxCollider* secondTarget;
    float secondDistance;
    bool logMissingKeys;
};

// Tries own_connected, then connected_own. For a joint on Head connected to Chest, "Head_Chest" is
// absent but "Chest_Head" is found, so the ray runs up from secondOrigin against secondTarget.
// Both targets must be non-null.
glm::vec3 FindAnchor(const engine::ConfigurableJoint& joint, glm::vec3 candidate, const AnchorSearch& s) {
    const auto& table = GameHelper::nodeRayNormals();
    const std::string own = joint.GetNode()->Name();
    const std::string connected = ConnectedName(joint);
    engine::RaycastHit hit;
    auto cast = [&hit](glm::vec3 origin, glm::vec3 direction, const engine::BoxCollider* target,
                       float distance) {
        return target->Raycast(engine::Ray(origin, direction), hit, distance);
    };
    auto failed = [&candidate] {
        engine::Log::Debug("failed: " + VectorText(candidate));
        return candidate;
    };

    const std::string forward = own + "_" + connected;
    // A matching key settles the search: if its ray misses, candidate is returned without trying
    // the reversed key or the vertical casts.
    if (auto it = table.find(forward); it != table.end())
        return cast(s.firstOrigin, it->second, s.firstTarget, s.firstDistance) ? hit.point : failed();
    if (s.logMissingKeys) engine::Log::Debug(forward + " not exists");
    const std::string backward = connected + "_" + own;
    if (auto it = table.find(backward); it != table.end())
        return cast(s.secondOrigin, it->second, s.secondTarget, s.secondDistance) ? hit.point : failed();
    if (s.logMissingKeys) engine::Log::Debug(backward + " not exists");
    // These two casts reach a fixed 10 units, whatever firstDistance and secondDistance say.
    if (cast(s.firstOrigin, kUp, s.firstTarget, 10.0f)) return hit.point;
    if (cast(s.secondOrigin, kDown, s.secondTarget, 10.0f)) return hit.point;
    engine::Log::Debug(VectorText(candidate));
    return candidate;
}

}  // namespace

const std::map<std::string, glm::vec3, std::less<>>& GameHelper::nodeRayNormals() {
    static const std::map<std::string, glm::vec3, std::less<>> table = {
        {"Chest_Head", kUp},
        {"Chest_Left_Upper_Arm", {-1.0f, 0.0f, 0.0f}},
        {"Chest_Right_Upper_Arm", {1.0f, 0.0f, 0.0f}},
        {"Right_Upper_Leg_Hips", kUp},
        {"Left_Upper_Leg_Hips", kUp},
        {"Hips_Chest", kDown},
        {"Right_Lower_Leg_Right_Foot", kDown},
        {"Left_Lower_Leg_Left_Foot", kDown},
    };
    return table;
}

void GameHelper::ToDefault(engine::ConfigurableJoint* joint) {
    engine::Node& node = *joint->GetNode();
    // Has to be off before UpdateAnchor runs, or the joint could replace the connected anchor
    // written there with its own.
    joint->SetAutoConfigureConnectedAnchor(false);
    joint->SetConfiguredInWorldSpace(false);
    joint->SetEnablePreprocessing(false);
    joint->SetRotationDriveMode(engine::RotationDriveMode::Slerp);
    // The joint takes its axes in the node's local space, so the world directions are turned back
    // into it; the node's rotation cancels out.
    joint->SetAxis(node.InverseTransformDirection(node.Right()));
    joint->SetSecondaryAxis(node.InverseTransformDirection(node.Up()));
    UpdateAnchor(joint);
    joint->SetAngularXMotion(Motion::Locked);
    joint->SetAngularYMotion(Motion::Locked);
    joint->SetAngularZMotion(Motion::Locked);
    joint->SetProjectionMode(engine::JointProjectionMode::PositionAndRotation);
}

void GameHelper::ToDynamic(engine::ConfigurableJoint* joint) {
    ToDefault(joint);
    // Must follow ToDefault, which locks this axis. The joint can then turn 45 degrees either way
    // about x, while y and z stay locked.
    joint->SetAngularXMotion(Motion::Limited);
    joint->SetAngularXLimits(-45.0f, 45.0f);
}

void GameHelper::UpdateAnchor(engine::ConfigurableJoint* joint) {
    engine::Node& node = *joint->GetNode();
    engine::Log::Debug(node.Name());
    engine::RigidBody* connected = joint->ConnectedBody();
    glm::vec3 anchorPoint;
    if (connected) {
        SetLinear(*joint, Motion::Locked);
        engine::Node& parent = *connected->GetNode();
        anchorPoint = parent.Position();
        auto* parentBox = parent.GetComponent<engine::BoxCollider>();
        auto* box = node.GetComponent<engine::BoxCollider>();
        if (parentBox && box) anchorPoint = GenerateJointParentAnchor(joint, parentBox, box);
    } else {
        SetLinear(*joint, Motion::Free);
        auto* collider = node.GetComponent<engine::Collider>();
        float halfHeight = collider ? collider->GetBounds().extents.y : 0.0f;
        // Extents are half sizes: a collider 2 units tall puts the point 1 unit above the node's
        // position, along world up even when the node is tilted.
        anchorPoint = node.Position() + kUp * halfHeight;
    }
    engine::Node& connectedSpace = connected ? *connected->GetNode() : node;
    // Both anchors come from the same world point, so with a connected body the two sides already
    // coincide in the current pose when linear motion is locked.
    joint->SetConnectedAnchor(connectedSpace.InverseTransformPoint(anchorPoint));
    joint->SetAnchor(node.InverseTransformPoint(anchorPoint));
}

// For Right_Upper_Leg connected to Hips, the first key matches: the ray goes up from the leg's
// bounds centre, at most 100 units, against the hips box. A miss gives the point of the parent box
// closest to the leg's centre.
glm::vec3 GameHelper::GenerateJointParentAnchor(engine::ConfigurableJoint* joint,
                                                engine::BoxCollider* parentCollider,
                                                engine::BoxCollider* collider) {
    const glm::vec3 parentCentre = parentCollider->GetBounds().center;
    const glm::vec3 centre = collider->GetBounds().center;
    return FindAnchor(*joint, parentCollider->ClosestPoint(centre),
                      {centre, parentCollider, 100.0f, parentCentre, collider, 10.0f, false});
}

// Unlike GenerateJointParentAnchor, casts both rays from one node position: the connected node's,
// or the joint's own without a body. The first ray tests collider, the second parentCollider.
glm::vec3 GameHelper::GenerateJointAnchor(engine::ConfigurableJoint* joint,
                                          engine::BoxCollider* parentCollider,
                                          engine::BoxCollider* collider) {
    engine::RigidBody* connected = joint->ConnectedBody();
    const glm::vec3 origin = connected ? connected->GetNode()->Position() : joint->GetNode()->Position();
    return FindAnchor(*joint, parentCollider->ClosestPoint(collider->GetBounds().center),
                      {origin, collider, 100.0f, origin, parentCollider, 100.0f, true});
}

}  // namespace game
