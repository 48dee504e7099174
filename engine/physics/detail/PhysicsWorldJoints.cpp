// The physics world's joints: Bullet constraints built from the joint components, and their projection.
#include <algorithm>
#include <glm/geometric.hpp>

#include "engine/physics/CharacterJoint.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/detail/PhysicsWorld.h"
#include "engine/scene/Node.h"

namespace engine {

// Keeps the list of registered joints and gives each one a Bullet constraint once its bodies are
// ready. A null constraint in a listed joint marks it as pending: BuildJoint returns early when a
// body has no impl_, and BuildPendingJoints tries again later. A change to a joint, or the loss of
// a body's constraints, goes through DropJoint first, which takes the constraint out of the Bullet
// world before destroying it. ProjectJoints works on the built constraints and moves bodies whose
// joint has drifted too far.
void PhysicsWorld::AddJoint(Joint& joint) {
    joint.impl_ = std::make_unique<Joint::Impl>();
    joint.impl_->world = shared_from_this();
    joint.impl_->index = static_cast<int>(joints.size());
    joints.push_back(&joint);
    BuildJoint(joint);
}

void PhysicsWorld::RemoveJoint(Joint& joint) {
    if (!joint.impl_) return;
    // Keeps the world alive until the end of the call, even if the impl_ reset below releases the
    // last other reference to it.
    auto keep = shared_from_this();
    DropJoint(joint);
    // Removal moves the last joint into the freed slot, so its stored index must follow. Removing
    // index 1 from A, B, C, D leaves A, D, C with D at index 1. For the last joint the move is
    // onto itself.
    int index = joint.impl_->index;
    joints[index] = joints.back();
    joints[index]->impl_->index = index;
    joints.pop_back();
    joint.impl_.reset();
}

// The drop must come first: BuildJoint overwrites the constraint pointer, which would destroy a
// constraint the Bullet world still refers to. If the build returns early, the joint stays
// pending.
void PhysicsWorld::JointChanged(Joint& joint) {
    DropJoint(joint);
    BuildJoint(joint);
}

void PhysicsWorld::DropJoint(Joint& joint) {
    if (!joint.impl_->constraint) return;
    // The bodies are noted before the constraint is destroyed, since the loop below needs them to
    // tell which ones it linked.
    const btRigidBody* a = &joint.impl_->constraint->getRigidBodyA();
    const btRigidBody* b = &joint.impl_->constraint->getRigidBodyB();
    world.removeConstraint(joint.impl_->constraint.get());
    joint.impl_->constraint.reset();
    // Bodies held apart by the joint wake up to fall freely; a kinematic trigger it held may be
    // query-only again.
    for (RigidBody* body : bodies) {
        body->impl_->body->activate(true);
        if (body->impl_->body.get() == a || body->impl_->body.get() == b) UpdateQueryOnly(*body);
    }
}

// The joints stay in the list without a constraint, so BuildPendingJoints can build them anew.
// DropJoint leaves the list itself alone, which lets this loop run on.
void PhysicsWorld::DropJointsOf(RigidBody& body) {
    for (Joint* joint : joints) {
        if (!joint->impl_->constraint) continue;
        btTypedConstraint& c = *joint->impl_->constraint;
        if (&c.getRigidBodyA() == body.impl_->body.get() || &c.getRigidBodyB() == body.impl_->body.get()) {
            DropJoint(*joint);
        }
    }
}

void PhysicsWorld::BuildPendingJoints() {
    for (Joint* joint : joints) {
        if (!joint->impl_->constraint) BuildJoint(*joint);
    }
}

void PhysicsWorld::BuildJoint(Joint& joint) {
    Node& node = *joint.GetNode();
    RigidBody* own = node.GetComponent<RigidBody>();
    if (!own || !own->impl_) return;
    RigidBody* other = joint.ConnectedBody();
    // A connected body that was destroyed breaks the joint; it must not pin the body to the world instead.
    if (!other && joint.connectedBody_.Id().index != 0) return;
    // A joint from a body to itself gets no constraint.
    if (other == own) return;
    if (other && !other->impl_) return;
    // The joint takes the bodies' poses as they stand now, also when their nodes moved since the last sync.
    for (RigidBody* body : {own, other}) {
        if (!body) continue;
        Node& bodyNode = *body->GetNode();
        glm::vec3 position = bodyNode.Position();
        glm::quat rotation = bodyNode.Rotation();
        if (position != body->impl_->nodePosition || rotation != body->impl_->nodeRotation) {
            PlaceBody(*body, position, rotation, true);
        }
    }
    btRigidBody& a = *own->impl_->body;
    // Without a connected body, Bullet's shared fixed body stands in for the world.
    btRigidBody& b = other ? *other->impl_->body : btTypedConstraint::getFixedBody();

    // The joint frame in world space: the anchor, with the twist (or primary) axis as X and the swing (or
    // secondary) axis as Y.
    auto* configurable = dynamic_cast<ConfigurableJoint*>(&joint);
    auto* character = dynamic_cast<CharacterJoint*>(&joint);
    bool worldAxes = configurable && configurable->ConfiguredInWorldSpace();
    auto direction = [&](glm::vec3 axis) { return worldAxes ? axis : node.TransformDirection(axis); };
    glm::vec3 x = direction(joint.Axis());
    // An axis of almost no length cannot be normalized, so the node's right takes its place.
    if (glm::dot(x, x) < 1e-12f) x = node.Right();
    x = glm::normalize(x);
    glm::vec3 y{0.0f, 1.0f, 0.0f};
    if (character) y = node.TransformDirection(character->SwingAxis());
    if (configurable) y = direction(configurable->SecondaryAxis());
    // Takes out the part of y along x, so the two are perpendicular: x (1,0,0) and y (1,1,0) give
    // (0,1,0).
    y -= x * glm::dot(x, y);
    // Nothing is left of y when it was parallel to x. World up replaces it, or world X when x
    // itself is nearly vertical: x (0,1,0) gives y (1,0,0) and z (0,0,-1).
    if (glm::dot(y, y) < 1e-12f)
        y = glm::abs(x.y) < 0.9f ? glm::vec3(0, 1, 0) - x * x.y : glm::vec3(1, 0, 0) - x * x.x;
    y = glm::normalize(y);
    glm::vec3 z = glm::cross(x, y);
    // btMatrix3x3 takes its values row by row, so the three axes end up as columns.
    btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    glm::vec3 anchor = node.TransformPoint(joint.Anchor());
    glm::vec3 connected = anchor;
    if (configurable) {
        Node* otherNode = other ? other->GetNode() : nullptr;
        if (configurable->AutoConfigureConnectedAnchor()) {
            // Written back on each build, in the connected node's space, or in world space when
            // there is none.
            configurable->connectedAnchor_ = otherNode ? otherNode->InverseTransformPoint(anchor) : anchor;
        } else {
            connected = otherNode ? otherNode->TransformPoint(configurable->ConnectedAnchor())
                                  : configurable->ConnectedAnchor();
        }
    }
    // Both frames share one basis, so the bodies' relative rotation at build time is the zero from
    // which angular limits count.
    btTransform inA = a.getWorldTransform().inverse() * btTransform(basis, ToBt(anchor));
    btTransform inB = b.getWorldTransform().inverse() * btTransform(basis, ToBt(connected));

    constexpr float kRad = 3.14159265358979f / 180.0f;
    // The middle axis of the six-degree joint cannot pass a quarter turn.
    constexpr float kMaxMiddle = 85.0f;
    std::unique_ptr<btTypedConstraint> constraint;
    if (character) {
        auto six = std::make_unique<btGeneric6DofConstraint>(a, b, inA, inB, true);
        six->setLinearLowerLimit(btVector3(0, 0, 0));
        six->setLinearUpperLimit(btVector3(0, 0, 0));
        // Only the limit around Y, the middle axis, is capped: 120 degrees becomes 85, about 1.48
        // radians, while swing2 passes unchanged.
        float swing1 = std::min(character->Swing1Limit(), kMaxMiddle) * kRad;
        float swing2 = character->Swing2Limit() * kRad;
        six->setAngularLowerLimit(btVector3(character->LowTwistLimit() * kRad, -swing1, -swing2));
        six->setAngularUpperLimit(btVector3(character->HighTwistLimit() * kRad, swing1, swing2));
        constraint = std::move(six);
    } else if (configurable) {
        auto six = std::make_unique<btGeneric6DofConstraint>(a, b, inA, inB, true);
        using Motion = ConfigurableJointMotion;
        // Bullet reads a lower limit above the upper one as a free axis, equal limits as a locked one.
        auto range = [](Motion motion, float low, float high, btScalar& lower, btScalar& upper) {
            if (motion == Motion::Free) {
                lower = 1.0f;
                upper = -1.0f;
            } else if (motion == Motion::Locked) {
                lower = upper = 0.0f;
            } else {
                lower = low;
                upper = high;
            }
        };
        btVector3 lower, upper;
        float limit = configurable->LinearLimit();
        for (int i = 0; i < 3; ++i) range(configurable->linear_[i], -limit, limit, lower[i], upper[i]);
        six->setLinearLowerLimit(lower);
        six->setLinearUpperLimit(upper);
        float ay = std::min(configurable->AngularYLimit(), kMaxMiddle) * kRad;
        float az = configurable->AngularZLimit() * kRad;
        range(configurable->angular_[0], configurable->LowAngularXLimit() * kRad,
              configurable->HighAngularXLimit() * kRad, lower[0], upper[0]);
        // A free middle axis still stops short of the quarter turn Bullet cannot pass.
        Motion middle = configurable->angular_[1];
        if (middle == Motion::Free) ay = kMaxMiddle * kRad;
        // A free middle axis is passed as Limited, otherwise range would write the 1 and -1 that
        // free it entirely.
        range(middle == Motion::Free ? Motion::Limited : middle, -ay, ay, lower[1], upper[1]);
        range(configurable->angular_[2], -az, az, lower[2], upper[2]);
        six->setAngularLowerLimit(lower);
        six->setAngularUpperLimit(upper);
        constraint = std::move(six);
    } else {
        constraint = std::make_unique<btFixedConstraint>(a, b, inA, inB);
    }
    // Bullet's flag disables collision between the linked bodies, hence the negation. The world
    // keeps a raw pointer, while the joint owns the constraint.
    world.addConstraint(constraint.get(), !joint.EnableCollision());
    joint.impl_->constraint = std::move(constraint);
    // A held body takes part in the step.
    UpdateQueryOnly(*own);
    if (other) UpdateQueryOnly(*other);
    a.activate(true);
    if (other) b.activate(true);
}

// Joints are handled in list order, each reading the current pose of its connected body, so a body
// moved by an earlier joint counts at its new place. Only the joint's own body is moved, and its
// velocity is left as it is.
void PhysicsWorld::ProjectJoints() {
    for (Joint* joint : joints) {
        auto* configurable = dynamic_cast<ConfigurableJoint*>(joint);
        if (!configurable || configurable->ProjectionMode() != JointProjectionMode::PositionAndRotation)
            continue;
        // A pending joint has a null constraint, which the cast passes on as null.
        auto* six = dynamic_cast<btGeneric6DofConstraint*>(joint->impl_->constraint.get());
        if (!six) continue;
        btRigidBody& a = six->getRigidBodyA();
        if (a.isStaticOrKinematicObject()) continue;
        using Motion = ConfigurableJointMotion;
        auto locked = [](const Motion(&motions)[3]) {
            return std::all_of(motions, motions + 3, [](Motion m) { return m == Motion::Locked; });
        };
        const btTransform& frameA = six->getFrameOffsetA();
        btTransform current = a.getWorldTransform();
        // The pose of the body that meets the connected end exactly.
        btTransform target =
            six->getRigidBodyB().getWorldTransform() * six->getFrameOffsetB() * frameA.inverse();
        btVector3 anchor = current * frameA.getOrigin();
        btVector3 connected = target * frameA.getOrigin();
        // Position is corrected only when all three linear axes are locked, since on a limited or
        // free axis a distance may be intended. The same holds for rotation below.
        bool move =
            locked(configurable->linear_) && anchor.distance(connected) > configurable->ProjectionDistance();
        float angle =
            glm::degrees(static_cast<float>(current.getRotation().angleShortestPath(target.getRotation())));
        bool turn = locked(configurable->angular_) && angle > configurable->ProjectionAngle();
        if (!move && !turn) continue;
        btTransform projected(turn ? target.getRotation() : current.getRotation());
        // Places the origin so that the anchor lands on the chosen point after any turn. With an
        // unrotated body, a local anchor of (0,1,0) and a connected point of (0,5,0), the origin
        // becomes (0,4,0). A turn alone pivots about the body's present anchor.
        projected.setOrigin((move ? connected : anchor) - projected.getBasis() * frameA.getOrigin());
        a.setWorldTransform(projected);
        // Bullet derives interpolated poses from this transform, so it must move too or they would
        // still start from the old place.
        a.setInterpolationWorldTransform(projected);
        // The broadphase box would otherwise stay at the old pose.
        world.updateSingleAabb(&a);
    }
}

}  // namespace engine
