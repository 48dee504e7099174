#include "engine/physics/RigidBody.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/physics/Collider.h"
#include "engine/physics/detail/BulletBridge.h"
#include "engine/scene/Node.h"
#include "engine/template/FieldReader.h"

namespace engine {

RigidBody::RigidBody() = default;

RigidBody::RigidBody(const RigidBody& other)
    : ComponentOf(other),
      mass_(other.mass_),
      drag_(other.drag_),
      angularDrag_(other.angularDrag_),
      useGravity_(other.useGravity_),
      kinematic_(other.kinematic_),
      constraints_(other.constraints_),
      centerOfMass_(other.centerOfMass_),
      velocity_(other.Velocity()),
      angularVelocity_(other.AngularVelocity()) {}

RigidBody::~RigidBody() {
    if (impl_) impl_->world->RemoveBody(*this, false);
}

void RigidBody::SetMass(float mass) {
    mass_ = std::max(mass, 1e-7f);
    if (impl_) impl_->world->BodyChanged(*this, false);
}

void RigidBody::SetDrag(float drag) {
    drag_ = std::max(drag, 0.0f);
}

void RigidBody::SetAngularDrag(float drag) {
    angularDrag_ = std::max(drag, 0.0f);
}

void RigidBody::SetUseGravity(bool use) {
    if (use == useGravity_) return;
    useGravity_ = use;
    if (impl_) impl_->world->BodyChanged(*this, false);
}

void RigidBody::SetIsKinematic(bool kinematic) {
    if (kinematic == kinematic_) return;
    kinematic_ = kinematic;
    if (!impl_) return;
    impl_->world->BodyChanged(*this, true);
}

void RigidBody::SetConstraints(unsigned constraints) {
    constraints_ = constraints & kFreezeAll;
    if (impl_) impl_->world->BodyChanged(*this, false);
}

void RigidBody::SetFreezeRotation(bool freeze) {
    SetConstraints(freeze ? (constraints_ | kFreezeRotation) : (constraints_ & ~kFreezeRotation));
}

glm::vec3 RigidBody::Velocity() const {
    return impl_ ? ToGlm(impl_->body->getLinearVelocity()) : velocity_;
}

void RigidBody::SetVelocity(glm::vec3 velocity) {
    velocity_ = velocity;
    if (!impl_ || kinematic_) return;
    impl_->body->setLinearVelocity(ToBt(velocity) * impl_->body->getLinearFactor());
    impl_->body->activate(true);
}

glm::vec3 RigidBody::AngularVelocity() const {
    return impl_ ? ToGlm(impl_->body->getAngularVelocity()) : angularVelocity_;
}

void RigidBody::SetAngularVelocity(glm::vec3 velocity) {
    angularVelocity_ = velocity;
    if (!impl_ || kinematic_) return;
    impl_->body->setAngularVelocity(ToBt(velocity) * impl_->body->getAngularFactor());
    impl_->body->activate(true);
}

glm::vec3 RigidBody::CenterOfMass() const {
    if (centerOfMass_) return *centerOfMass_;
    if (impl_) return impl_->collider ? impl_->collider->Center() : glm::vec3(0.0f);
    const Collider* collider = GetNode() ? GetNode()->GetComponent<Collider>() : nullptr;
    return collider ? collider->Center() : glm::vec3(0.0f);
}

void RigidBody::SetCenterOfMass(glm::vec3 center) {
    centerOfMass_ = center;
    if (impl_) impl_->world->BodyChanged(*this, false);
}

void RigidBody::ResetCenterOfMass() {
    centerOfMass_.reset();
    if (impl_) impl_->world->BodyChanged(*this, false);
}

glm::vec3 RigidBody::WorldCenterOfMass() const {
    if (impl_) return ToGlm(impl_->body->getCenterOfMassPosition());
    return GetNode()->TransformPoint(CenterOfMass());
}

glm::vec3 RigidBody::Position() const {
    return GetNode()->Position();
}

glm::quat RigidBody::Rotation() const {
    return GetNode()->Rotation();
}

void RigidBody::AddForce(glm::vec3 force, ForceMode mode) {
    if (kinematic_) return;
    if (!impl_) {
        if (mode == ForceMode::VelocityChange) velocity_ += force;
        if (mode == ForceMode::Impulse) velocity_ += force / mass_;
        return;
    }
    btRigidBody& body = *impl_->body;
    body.activate(true);
    switch (mode) {
        case ForceMode::Force:
            body.applyCentralForce(ToBt(force));
            break;
        case ForceMode::Acceleration:
            body.applyCentralForce(ToBt(force * mass_));
            break;
        case ForceMode::Impulse:
            body.applyCentralImpulse(ToBt(force));
            break;
        case ForceMode::VelocityChange:
            body.setLinearVelocity(body.getLinearVelocity() + ToBt(force) * body.getLinearFactor());
            break;
    }
}

void RigidBody::AddRelativeForce(glm::vec3 force, ForceMode mode) {
    AddForce(Rotation() * force, mode);
}

void RigidBody::AddTorque(glm::vec3 torque, ForceMode mode) {
    if (kinematic_) return;
    if (!impl_) {
        if (mode == ForceMode::VelocityChange) angularVelocity_ += torque;
        return;
    }
    btRigidBody& body = *impl_->body;
    body.activate(true);
    switch (mode) {
        case ForceMode::Force:
            body.applyTorque(ToBt(torque));
            break;
        case ForceMode::Acceleration: {
            // The torque that gives this angular acceleration: world inertia times it.
            const btMatrix3x3& basis = body.getWorldTransform().getBasis();
            btVector3 local = basis.transpose() * ToBt(torque);
            btVector3 inertia = body.getLocalInertia();
            body.applyTorque(basis * (local * inertia));
            break;
        }
        case ForceMode::Impulse:
            body.applyTorqueImpulse(ToBt(torque));
            break;
        case ForceMode::VelocityChange:
            body.setAngularVelocity(body.getAngularVelocity() + ToBt(torque) * body.getAngularFactor());
            break;
    }
}

void RigidBody::AddRelativeTorque(glm::vec3 torque, ForceMode mode) {
    AddTorque(Rotation() * torque, mode);
}

void RigidBody::AddForceAtPosition(glm::vec3 force, glm::vec3 position, ForceMode mode) {
    if (kinematic_) return;
    if (!impl_) {
        AddForce(force, mode);
        return;
    }
    btRigidBody& body = *impl_->body;
    body.activate(true);
    btVector3 arm = ToBt(position) - body.getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force:
            body.applyForce(ToBt(force), arm);
            break;
        case ForceMode::Acceleration:
            body.applyForce(ToBt(force * mass_), arm);
            break;
        case ForceMode::Impulse:
            body.applyImpulse(ToBt(force), arm);
            break;
        case ForceMode::VelocityChange:
            body.applyImpulse(ToBt(force * mass_), arm);
            break;
    }
}

void RigidBody::AddExplosionForce(float force, glm::vec3 position, float radius, float upwardsModifier,
                                  ForceMode mode) {
    if (kinematic_) return;
    glm::vec3 center = WorldCenterOfMass();
    const Collider* collider = impl_ ? impl_->collider : GetNode()->GetComponent<Collider>();
    glm::vec3 nearest = collider ? collider->ClosestPoint(position) : center;
    float distance = glm::length(nearest - position);
    if (radius > 0.0f && distance > radius) return;
    float falloff = radius > 0.0f ? 1.0f - distance / radius : 1.0f;
    // Seen from below the blast, the push also lifts.
    glm::vec3 origin = position - glm::vec3(0.0f, upwardsModifier, 0.0f);
    glm::vec3 direction = nearest - origin;
    if (glm::dot(direction, direction) < 1e-12f) direction = center - origin;
    if (glm::dot(direction, direction) < 1e-12f) direction = glm::vec3(0.0f, 1.0f, 0.0f);
    AddForceAtPosition(glm::normalize(direction) * (force * falloff), nearest, mode);
}

glm::vec3 RigidBody::GetPointVelocity(glm::vec3 worldPoint) const {
    if (impl_) {
        const btRigidBody& body = *impl_->body;
        return ToGlm(body.getVelocityInLocalPoint(ToBt(worldPoint) - body.getCenterOfMassPosition()));
    }
    return velocity_ + glm::cross(angularVelocity_, worldPoint - WorldCenterOfMass());
}

void RigidBody::MovePosition(glm::vec3 position) {
    if (impl_) {
        impl_->movePosition = position;
    } else {
        GetNode()->SetPosition(position);
    }
}

void RigidBody::MoveRotation(glm::quat rotation) {
    if (impl_) {
        impl_->moveRotation = glm::normalize(rotation);
    } else {
        GetNode()->SetRotation(rotation);
    }
}

void RigidBody::Sleep() {
    if (!impl_ || kinematic_) return;
    btRigidBody& body = *impl_->body;
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.setActivationState(ISLAND_SLEEPING);
}

void RigidBody::WakeUp() {
    if (impl_) impl_->body->activate(true);
}

bool RigidBody::IsSleeping() const {
    return impl_ && impl_->body->getActivationState() == ISLAND_SLEEPING;
}

void RigidBody::Load(const nlohmann::json& fields) {
    if (FieldReader::Read(fields, "mass", mass_)) mass_ = std::max(mass_, 1e-7f);
    if (FieldReader::Read(fields, "drag", drag_)) drag_ = std::max(drag_, 0.0f);
    if (FieldReader::Read(fields, "angularDrag", angularDrag_)) angularDrag_ = std::max(angularDrag_, 0.0f);
    FieldReader::Read(fields, "useGravity", useGravity_);
    FieldReader::Read(fields, "isKinematic", kinematic_);
    if (FieldReader::Read(fields, "constraints", constraints_)) constraints_ &= kFreezeAll;
    glm::vec3 center{0.0f};
    if (FieldReader::Read(fields, "centerOfMass", center)) centerOfMass_ = center;
}

void RigidBody::OnEnable() {
    if (auto world = PhysicsWorld::Current(true)) world->AddBody(*this);
}

void RigidBody::OnDisable() {
    if (impl_) impl_->world->RemoveBody(*this, true);
}

}  // namespace engine
