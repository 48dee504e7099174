/*
 * Keeps a body's settings and velocities in plain fields and passes changes on to a Bullet body
 * while impl_ exists. Without impl_, setters and instant velocity changes land in the fields, and
 * the getters answer from them. With it, velocities are read from Bullet, forces go to Bullet, and
 * a changed mass, gravity flag, kinematic flag, constraint mask or centre of mass is announced
 * through BodyChanged. OnEnable asks the physics world to add the body; OnDisable and the
 * destructor have it removed. Input is checked for finiteness before it is stored or applied, and
 * force results are checked again afterwards.
 */
#include "engine/physics/RigidBody.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Finite.h"
#include "engine/physics/Collider.h"
#include "engine/physics/detail/PhysicsWorld.h"
#include "engine/scene/Node.h"
#include "engine/template/FieldReader.h"

namespace engine {

namespace {

constexpr const char* kOwner = "RigidBody";

/// A value for a setter: finite (else refused with the once-per-field warning) and at least low.
bool AtLeast(float& slot, float value, float low, const RigidBody& body, const char* field) {
    // Must come before the clamp: std::max(NaN, low) returns NaN, because the comparison with NaN
    // is false, and infinity would pass as well. The false result also lets SetMass skip
    // BodyChanged.
    if (!IsFinite(value)) {
        WarnNonFinite(&body, kOwner, field);
        return false;
    }
    slot = std::max(value, low);
    return true;
}

/// Finite input for a force, torque or point, else the once-per-field warning.
bool FiniteInput(const RigidBody& body, const char* field, glm::vec3 value,
                 glm::vec3 other = glm::vec3(0.0f)) {
    if (IsFinite(value) && IsFinite(other)) return true;
    WarnNonFinite(&body, kOwner, field);
    return false;
}

/// Applies an instant change of momentum or an added force to a Bullet body, undone when it overflows a
/// velocity or the accumulated force to infinity (a huge but finite input can).
template <typename Change>
void ApplyFinite(btRigidBody& rigid, const RigidBody& body, const char* field, Change&& change) {
    // Velocities and accumulated loads are saved before the change runs, because finite input can
    // still overflow once it is added or multiplied by the mass.
    btVector3 linear = rigid.getLinearVelocity();
    btVector3 angular = rigid.getAngularVelocity();
    btVector3 force = rigid.getTotalForce();
    btVector3 torque = rigid.getTotalTorque();
    change();
    if (IsFinite(ToGlm(rigid.getLinearVelocity())) && IsFinite(ToGlm(rigid.getAngularVelocity())) &&
        IsFinite(ToGlm(rigid.getTotalForce())) && IsFinite(ToGlm(rigid.getTotalTorque()))) {
        return;
    }
    rigid.setLinearVelocity(linear);
    rigid.setAngularVelocity(angular);
    // Bullet only adds to its totals, so they are cleared before the saved ones are put back.
    // clearForces wipes force and torque together, hence both are reapplied.
    rigid.clearForces();
    rigid.applyCentralForce(force);
    rigid.applyTorque(torque);
    WarnNonFinite(&body, kOwner, field);
}

}  // namespace

RigidBody::RigidBody() = default;

// Velocities come through the getters, so copying a live body takes Bullet's current values rather
// than the possibly older fields. impl_ is left null, so the copy has no Bullet body until it is
// added itself.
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
    ForgetNonFinite(this);
}

void RigidBody::SetMass(float mass) {
    // The floor keeps mass_ above zero, which AddForce relies on when it divides an impulse by it:
    // SetMass(0) stores 1e-7.
    if (!AtLeast(mass_, mass, 1e-7f, *this, "mass")) return;
    if (impl_) impl_->world->BodyChanged(*this, false);
}

void RigidBody::SetDrag(float drag) {
    // Only the field changes; unlike the mass, drag is not announced through BodyChanged.
    AtLeast(drag_, drag, 0.0f, *this, "drag");
}

void RigidBody::SetAngularDrag(float drag) {
    AtLeast(angularDrag_, drag, 0.0f, *this, "angularDrag");
}

void RigidBody::SetUseGravity(bool use) {
    if (use == useGravity_) return;
    useGravity_ = use;
    if (impl_) impl_->world->BodyChanged(*this, false);
}

void RigidBody::SetIsKinematic(bool kinematic) {
    // Setting the same value again must not reach BodyChanged, whose true argument is used for
    // this switch alone.
    if (kinematic == kinematic_) return;
    kinematic_ = kinematic;
    if (!impl_) return;
    impl_->world->BodyChanged(*this, true);
}

void RigidBody::SetConstraints(unsigned constraints) {
    // Bits outside the six axis flags are dropped. kFreezeAll is 126, so a mask of 131 is stored
    // as 2, which is kFreezePositionX.
    constraints_ = constraints & kFreezeAll;
    if (impl_) impl_->world->BodyChanged(*this, false);
}

void RigidBody::SetFreezeRotation(bool freeze) {
    // Position bits survive both ways: with kFreezePositionX (2) set, freezing gives 2 | 112 = 114
    // and freeing gives 2 again.
    SetConstraints(freeze ? (constraints_ | kFreezeRotation) : (constraints_ & ~kFreezeRotation));
}

glm::vec3 RigidBody::Velocity() const {
    if (!impl_) return velocity_;
    // Settling comes before the read here, in AngularVelocity and in GetPointVelocity; keep that
    // order in new velocity getters.
    PhysicsWorld::SettleVelocity(*impl_);
    return ToGlm(impl_->body->getLinearVelocity());
}

void RigidBody::SetVelocity(glm::vec3 velocity) {
    if (!FiniteInput(*this, "velocity", velocity)) return;
    velocity_ = CappedSpeed(velocity);
    // A kinematic body remembers the value in velocity_, but its Bullet body is left alone.
    if (!impl_ || kinematic_) return;
    // setLinearVelocity does not apply the linear factor itself, so the product is needed to
    // remove motion along an axis whose factor is 0.
    impl_->body->setLinearVelocity(ToBt(velocity_) * impl_->body->getLinearFactor());
    // Setting a velocity does not wake a sleeping Bullet body, and a sleeping one would not move.
    impl_->body->activate(true);
}

glm::vec3 RigidBody::AngularVelocity() const {
    if (!impl_) return angularVelocity_;
    PhysicsWorld::SettleVelocity(*impl_);
    return ToGlm(impl_->body->getAngularVelocity());
}

void RigidBody::SetAngularVelocity(glm::vec3 velocity) {
    // Stored without a speed cap, unlike the linear velocity.
    if (!AssignFinite(angularVelocity_, velocity, this, kOwner, "angularVelocity")) return;
    if (!impl_ || kinematic_) return;
    impl_->body->setAngularVelocity(ToBt(velocity) * impl_->body->getAngularFactor());
    impl_->body->activate(true);
}

glm::vec3 RigidBody::CenterOfMass() const {
    // An explicit centre wins, then the collider the physics world uses for this body, then the
    // node's own collider. With no collider the centre is the node's origin.
    if (centerOfMass_) return *centerOfMass_;
    if (impl_) return impl_->collider ? impl_->collider->Center() : glm::vec3(0.0f);
    const Collider* collider = GetNode() ? GetNode()->GetComponent<Collider>() : nullptr;
    return collider ? collider->Center() : glm::vec3(0.0f);
}

void RigidBody::SetCenterOfMass(glm::vec3 center) {
    if (!FiniteInput(*this, "centerOfMass", center)) return;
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
    // Forces on a kinematic body are ignored, not stored for when it turns dynamic.
    if (kinematic_ || !FiniteInput(*this, "force", force)) return;
    if (!impl_) {
        glm::vec3 velocity = velocity_;
        if (mode == ForceMode::VelocityChange) velocity += force;
        // Without a Bullet body only the instant modes count: an impulse of 10 on a mass of 2 adds
        // 5 to the stored velocity. Force and Acceleration need a step to act over and are
        // dropped.
        if (mode == ForceMode::Impulse) velocity += force / mass_;
        // The sum is checked too, since two finite values can add up to infinity.
        if (FiniteInput(*this, "force", velocity)) velocity_ = CappedSpeed(velocity);
        return;
    }
    btRigidBody& body = *impl_->body;
    body.activate(true);
    ApplyFinite(body, *this, "force", [&] {
        switch (mode) {
            case ForceMode::Force:
                body.applyCentralForce(ToBt(force));
                break;
            case ForceMode::Acceleration:
                // Bullet divides the force by the mass, so multiplying first cancels it: an
                // acceleration of 3 on a mass of 2 is applied as a force of 6.
                body.applyCentralForce(ToBt(force * mass_));
                break;
            case ForceMode::Impulse:
                body.applyCentralImpulse(ToBt(force));
                break;
            case ForceMode::VelocityChange:
                body.setLinearVelocity(body.getLinearVelocity() + ToBt(force) * body.getLinearFactor());
                break;
        }
    });
}

void RigidBody::AddRelativeForce(glm::vec3 force, ForceMode mode) {
    AddForce(Rotation() * force, mode);
}

void RigidBody::AddTorque(glm::vec3 torque, ForceMode mode) {
    if (kinematic_ || !FiniteInput(*this, "torque", torque)) return;
    if (!impl_) {
        glm::vec3 velocity = angularVelocity_ + torque;
        // Only VelocityChange can be kept here; turning an angular impulse into a velocity needs
        // the inertia, which is read from the Bullet body. The mode is tested first, so other
        // modes give no warning.
        if (mode == ForceMode::VelocityChange && FiniteInput(*this, "torque", velocity))
            angularVelocity_ = velocity;
        return;
    }
    btRigidBody& body = *impl_->body;
    body.activate(true);
    ApplyFinite(body, *this, "torque", [&] {
        switch (mode) {
            case ForceMode::Force:
                body.applyTorque(ToBt(torque));
                break;
            case ForceMode::Acceleration: {
                // The torque that gives this angular acceleration: world inertia times it.
                const btMatrix3x3& basis = body.getWorldTransform().getBasis();
                // The local inertia is a diagonal given as a vector, so it can be multiplied per
                // axis only in the body's axes. The transpose of a rotation is its inverse and
                // takes the torque there. Unrotated, with inertia (1, 2, 4), a torque of (0, 3, 0)
                // becomes (0, 6, 0).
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
    });
}

void RigidBody::AddRelativeTorque(glm::vec3 torque, ForceMode mode) {
    AddTorque(Rotation() * torque, mode);
}

void RigidBody::AddForceAtPosition(glm::vec3 force, glm::vec3 position, ForceMode mode) {
    if (kinematic_ || !FiniteInput(*this, "force", force, position)) return;
    if (!impl_) {
        // The position is unused without a Bullet body: the stored linear velocity may change, but
        // no spin is added.
        AddForce(force, mode);
        return;
    }
    btRigidBody& body = *impl_->body;
    body.activate(true);
    // Bullet expects the point relative to the centre of mass. An arm of (1, 0, 0) with a force of
    // (0, 5, 0) adds a torque of (0, 0, 5).
    btVector3 arm = ToBt(position) - body.getCenterOfMassPosition();
    ApplyFinite(body, *this, "force", [&] {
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
                // Passed as an impulse scaled by the mass, so the linear velocity changes by force
                // itself while the arm still adds spin.
                body.applyImpulse(ToBt(force * mass_), arm);
                break;
        }
    });
}

void RigidBody::AddExplosionForce(float force, glm::vec3 position, float radius, float upwardsModifier,
                                  ForceMode mode) {
    // The three scalars are packed into a vector just to share one finiteness check.
    if (kinematic_ ||
        !FiniteInput(*this, "explosionForce", glm::vec3(force, radius, upwardsModifier), position)) {
        return;
    }
    glm::vec3 center = WorldCenterOfMass();
    const Collider* collider = impl_ ? impl_->collider : GetNode()->GetComponent<Collider>();
    glm::vec3 nearest = collider ? collider->ClosestPoint(position) : center;
    float distance = glm::length(nearest - position);
    if (radius > 0.0f && distance > radius) return;
    // A force of 400 at distance 2 with radius 8 has a fall-off of 0.75 and pushes with 300. The
    // radius test also prevents a division by zero.
    float falloff = radius > 0.0f ? 1.0f - distance / radius : 1.0f;
    // Seen from below the blast, the push also lifts.
    glm::vec3 origin = position - glm::vec3(0.0f, upwardsModifier, 0.0f);
    // Only the direction uses the lowered origin; distance and fall-off use the real position. A
    // blast at (0, 0, 0) with modifier 2 and nearest point (3, 0, 0) pushes along (3, 2, 0).
    glm::vec3 direction = nearest - origin;
    // Normalizing a zero vector gives NaN, so a nearest point within about 1e-6 of the origin
    // falls back to the centre of mass, and then to straight up.
    if (glm::dot(direction, direction) < 1e-12f) direction = center - origin;
    if (glm::dot(direction, direction) < 1e-12f) direction = glm::vec3(0.0f, 1.0f, 0.0f);
    AddForceAtPosition(glm::normalize(direction) * (force * falloff), nearest, mode);
}

glm::vec3 RigidBody::GetPointVelocity(glm::vec3 worldPoint) const {
    if (impl_) {
        PhysicsWorld::SettleVelocity(*impl_);
        const btRigidBody& body = *impl_->body;
        return ToGlm(body.getVelocityInLocalPoint(ToBt(worldPoint) - body.getCenterOfMassPosition()));
    }
    // Linear velocity plus spin times arm: a spin of (0, 0, 2) at an arm of (1, 0, 0) adds (0, 2,
    // 0).
    return velocity_ + glm::cross(angularVelocity_, worldPoint - WorldCenterOfMass());
}

void RigidBody::MovePosition(glm::vec3 position) {
    if (!FiniteInput(*this, "movePosition", position)) return;
    if (impl_) {
        // Only records the target, so a second call before it is used replaces the first. Without
        // a Bullet body the node moves at once.
        impl_->movePosition = position;
    } else {
        GetNode()->SetPosition(position);
    }
}

void RigidBody::MoveRotation(glm::quat rotation) {
    if (!IsFinite(rotation)) {
        WarnNonFinite(this, kOwner, "moveRotation");
        return;
    }
    if (impl_) {
        impl_->moveRotation = glm::normalize(rotation);
    } else {
        GetNode()->SetRotation(rotation);
    }
}

void RigidBody::Sleep() {
    if (!impl_ || kinematic_) return;
    btRigidBody& body = *impl_->body;
    // Velocities are zeroed first, so a later wake-up does not resume the old motion.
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
    // Fields are written directly, with the setters' limits repeated but no BodyChanged call, so
    // loading does not itself announce anything to a live body.
    if (FieldReader::Read(fields, "mass", mass_)) mass_ = std::max(mass_, 1e-7f);
    if (FieldReader::Read(fields, "drag", drag_)) drag_ = std::max(drag_, 0.0f);
    if (FieldReader::Read(fields, "angularDrag", angularDrag_)) angularDrag_ = std::max(angularDrag_, 0.0f);
    FieldReader::Read(fields, "useGravity", useGravity_);
    FieldReader::Read(fields, "isKinematic", kinematic_);
    if (FieldReader::Read(fields, "constraints", constraints_)) constraints_ &= kFreezeAll;
    glm::vec3 center{0.0f};
    // Assigned only when the field was read; otherwise the optional stays as it was, and an empty
    // one means the collider's centre.
    if (FieldReader::Read(fields, "centerOfMass", center)) centerOfMass_ = center;
}

void RigidBody::OnEnable() {
    // With no world available the body stays on its plain fields.
    if (auto world = PhysicsWorld::Current(true)) world->AddBody(*this);
}

void RigidBody::OnDisable() {
    if (impl_) impl_->world->RemoveBody(*this, true);
}

}  // namespace engine
