/*
 * Holds a joint's settings and leaves their effect to the PhysicsWorld reached through impl_.
 * OnEnable adds the joint to that world, the setters store a value and call Changed so that the
 * joint is rebuilt, and OnDisable or the destructor takes it out again. While impl_ is empty a
 * change is only stored, and Load fills the fields without calling Changed.
 */
#include "engine/physics/Joint.h"

#include <nlohmann/json.hpp>

#include "engine/core/Finite.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/detail/PhysicsWorld.h"
#include "engine/scene/Node.h"
#include "engine/template/FieldReader.h"

namespace engine {

Joint::Joint() = default;

// impl_ is left out, so a copy starts outside the world even when its source is in it.
Joint::Joint(const Joint& other)
    : Component(other),
      connectedBody_(other.connectedBody_),
      anchor_(other.anchor_),
      axis_(other.axis_),
      enableCollision_(other.enableCollision_) {}

Joint::~Joint() {
    if (impl_) impl_->world->RemoveJoint(*this);
    ForgetNonFinite(this);
}

// Dereferences impl_, so it must be set; IsActive tests that first.
bool Joint::IsBuilt() const {
    return impl_->constraint != nullptr;
}

RigidBody* Joint::ConnectedBody() const {
    return connectedBody_.Get();
}

void Joint::SetConnectedBody(RigidBody* body) {
    connectedBody_ = body;
    Changed();
}

void Joint::SetAnchor(glm::vec3 anchor) {
    if (AssignFinite(anchor_, anchor, this, "Joint", "anchor")) Changed();
}

void Joint::SetAxis(glm::vec3 axis) {
    if (AssignFinite(axis_, axis, this, "Joint", "axis")) Changed();
}

void Joint::SetEnableCollision(bool enable) {
    enableCollision_ = enable;
    Changed();
}

void Joint::Changed() {
    if (impl_) impl_->world->JointChanged(*this);
}

void Joint::Load(const nlohmann::json& fields) {
    FieldReader::Read(fields, "connectedBody", connectedBody_);
    FieldReader::Read(fields, "anchor", anchor_);
    FieldReader::Read(fields, "axis", axis_);
    FieldReader::Read(fields, "enableCollision", enableCollision_);
}

void Joint::OnEnable() {
    if (auto world = PhysicsWorld::Current(true)) world->AddJoint(*this);
}

void Joint::OnDisable() {
    if (impl_) impl_->world->RemoveJoint(*this);
}

}  // namespace engine
