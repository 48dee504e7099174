// The physics world's colliders, their Bullet shapes, and the rigid bodies that carry them.
#include <algorithm>
#include <glm/geometric.hpp>

#include "engine/core/Finite.h"
#include "engine/physics/detail/PhysicsWorld.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

/// Bullet's default collision margin, kept for boxes large enough for it.
constexpr float kBoxMargin = 0.04f;
/// Shape sizes (box half extents, radii, capsule half heights, in world units) are kept within these: a
/// shape of size 0 has no inside to push a body out of, and Bullet drops a moving body whose box grows
/// past 1e6 from the simulation.
constexpr float kMinShapeSize = 1e-4f;
constexpr float kMaxShapeSize = 1e5f;

/// A size within the shape limits; NaN reads as the smallest.
float ShapeSize(float size) {
    return size >= kMinShapeSize ? std::min(size, kMaxShapeSize) : kMinShapeSize;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Shapes

glm::vec3 PhysicsWorld::AbsScale(const Node& node) {
    return glm::abs(node.LossyScale());
}

void PhysicsWorld::KeepInLimits(ColliderShape& shape) {
    switch (shape.type) {
        case ColliderType::Box:
            shape.halfExtents = {ShapeSize(shape.halfExtents.x), ShapeSize(shape.halfExtents.y),
                                 ShapeSize(shape.halfExtents.z)};
            break;
        case ColliderType::Sphere:
            shape.radius = ShapeSize(shape.radius);
            break;
        case ColliderType::Capsule:
            shape.radius = ShapeSize(shape.radius);
            shape.height = 2.0f * std::max(ShapeSize(shape.height * 0.5f), shape.radius);
            break;
    }
}

// A box without room for Bullet's margin inside it would turn inside out (its inner box has negative
// sizes) and let everything through: the margin is at most half the smallest half extent.
btConvexShape* PhysicsWorld::BuildShape(const ColliderShape& placed, ShapeStorage& storage) {
    ColliderShape shape = placed;
    KeepInLimits(shape);
    switch (shape.type) {
        case ColliderType::Box: {
            auto* box = new (&storage.box) btBoxShape(ToBt(shape.halfExtents));
            float smallest = std::min({shape.halfExtents.x, shape.halfExtents.y, shape.halfExtents.z});
            box->setMargin(std::min(kBoxMargin, smallest * 0.5f));
            return box;
        }
        case ColliderType::Sphere:
            return new (&storage.sphere) btSphereShape(shape.radius);
        case ColliderType::Capsule: {
            float radius = shape.radius;
            float cylinder = std::max(shape.height - 2.0f * radius, 0.0f);
            if (shape.direction == 0) return new (&storage.capsuleX) btCapsuleShapeX(radius, cylinder);
            if (shape.direction == 2) return new (&storage.capsuleZ) btCapsuleShapeZ(radius, cylinder);
            return new (&storage.capsule) btCapsuleShape(radius, cylinder);
        }
    }
    return nullptr;
}

void PhysicsWorld::RebuildShape(Collider& collider, glm::vec3 scale) {
    Collider::Impl& impl = *collider.impl_;
    impl.scale = scale;
    if (!impl.attached) ++staticVersion;
    impl.placed = collider.ShapeAt(impl.nodePosition, impl.nodeRotation, scale);
    if (impl.shape) impl.shape->~btConvexShape();
    impl.shape = BuildShape(impl.placed, impl.storage);
    if (impl.own) impl.own->setCollisionShape(impl.shape);
    if (impl.body) {
        UpdateBodyShape(*impl.body, false);
    } else if (impl.object) {
        PlaceOwn(collider, impl.nodePosition, impl.nodeRotation);
    }
}

btTransform PhysicsWorld::ShapeTransform(const Collider& collider) {
    const Collider::Impl& impl = *collider.impl_;
    if (impl.body) {
        const RigidBody::Impl& body = *impl.body->impl_;
        if (body.body->getCollisionShape() != body.compound.get()) return body.body->getWorldTransform();
        return body.body->getWorldTransform() * body.compound->getChildTransform(0);
    }
    return impl.own->getWorldTransform();
}

void PhysicsWorld::MovePlaced(Collider& collider, glm::vec3 position, glm::quat rotation) {
    // The sizes are the last rebuild's (for the scale the collider holds): only the pose changes, as
    // ShapeAt would give it.
    ColliderShape& placed = collider.impl_->placed;
    placed.rotation = rotation;
    placed.center = position + rotation * (collider.center_ * collider.impl_->scale);
}

void PhysicsWorld::PlaceOwn(Collider& collider, glm::vec3 position, glm::quat rotation) {
    // A node at NaN or infinity would put a box of NaN into the broadphase tree that every query walks:
    // the collider stays where it was.
    if (!IsFinite(position) || !IsFinite(rotation)) {
        WarnNonFinite(&collider, "Collider", "pose");
        return;
    }
    Collider::Impl& impl = *collider.impl_;
    if (!impl.attached) ++staticVersion;
    impl.nodePosition = position;
    impl.nodeRotation = rotation;
    MovePlaced(collider, position, rotation);
    impl.own->setWorldTransform(ToBt(impl.placed.center, impl.placed.rotation));
    if (impl.own->getBroadphaseHandle()) world.updateSingleAabb(impl.own.get());
}

// ---------------------------------------------------------------------------------------------------------
// Colliders

void PhysicsWorld::AddCollider(Collider& collider) {
    Node& node = *collider.GetNode();
    collider.impl_ = std::make_unique<Collider::Impl>();
    Collider::Impl& impl = *collider.impl_;
    impl.world = shared_from_this();
    impl.index = static_cast<int>(colliders.size());
    colliders.push_back(&collider);
    impl.nodePosition = node.Position();
    impl.nodeRotation = node.Rotation();
    impl.layer = node.Layer();
    impl.triggerListener = node.ContactCallbacks() & kCallbackTrigger;
    if (impl.triggerListener) listeners_.push_back(&collider);
    impl.own = std::make_unique<btCollisionObject>();
    impl.own->setUserPointer(&collider);
    RebuildShape(collider, AbsScale(node));
    UpdateAttached(node);
    RefreshNode(node);
}

void PhysicsWorld::RemoveCollider(Collider& collider, bool deliverExits) {
    if (!collider.impl_) return;
    auto keep = shared_from_this();
    if (deliverExits) {
        ExitContactsOf(collider);
    } else {
        std::erase_if(contacts_, [&](const Contact& c) { return c.a == &collider || c.b == &collider; });
    }
    if (!collider.impl_) return;  // an exit callback already took it out
    if (!collider.impl_->attached) ++staticVersion;
    Detach(collider);
    if (collider.impl_->triggerListener) SetListening(collider, false);
    uint32_t id = static_cast<uint32_t>(collider.InstanceId());
    std::erase_if(ignoredPairs,
                  [id](uint64_t key) { return (key >> 32) == id || (key & 0xFFFFFFFFu) == id; });
    int index = collider.impl_->index;
    colliders[index] = colliders.back();
    colliders[index]->impl_->index = index;
    colliders.pop_back();
    collider.impl_.reset();
    // Without exits this is a component being deleted: its node may be half torn down, leave it alone.
    if (deliverExits) RefreshNode(*collider.GetNode());
}

void PhysicsWorld::ColliderChanged(Collider& collider, bool flagsChanged) {
    Collider::Impl& impl = *collider.impl_;
    RebuildShape(collider, impl.scale);
    if (!flagsChanged) return;
    if (!impl.attached) ++staticVersion;
    if (impl.body) {
        BodyChanged(*impl.body, true);
    } else if (impl.object) {
        impl.own->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                    (collider.IsTrigger() ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
        Refilter(*impl.own);
    }
}

void PhysicsWorld::Attach(Collider& collider, RigidBody* body) {
    Collider::Impl& impl = *collider.impl_;
    impl.body = body;
    if (body) {
        impl.object = body->impl_->body.get();
        return;
    }
    impl.object = impl.own.get();
    impl.own->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                (collider.IsTrigger() ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    PlaceOwn(collider, impl.nodePosition, impl.nodeRotation);
    world.addCollisionObject(impl.own.get(), btBroadphaseProxy::StaticFilter,
                             btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    ++addedSinceOptimize_;
    // Static geometry sleeps: only what moves asks Bullet for work.
    impl.own->forceActivationState(ISLAND_SLEEPING);
}

void PhysicsWorld::Detach(Collider& collider) {
    Collider::Impl& impl = *collider.impl_;
    if (!impl.object) return;
    DropQueryPairsOf(impl.object);
    RigidBody* body = impl.body;
    impl.object = nullptr;
    impl.body = nullptr;
    if (body) {
        if (body->impl_ && body->impl_->collider == &collider) {
            body->impl_->collider = nullptr;
            UpdateBodyShape(*body, true);
        }
    } else {
        if (!impl.attached) ++staticVersion;
        world.removeCollisionObject(impl.own.get());
    }
}

void PhysicsWorld::RefreshNode(Node& node) {
    RigidBody* body = nullptr;
    Collider* primary = nullptr;
    for (int i = 0; i < node.ComponentCount(); ++i) {
        Component* component = node.ComponentAtIndex(i);
        if (auto* b = dynamic_cast<RigidBody*>(component); b && b->impl_ && !body) body = b;
        if (auto* c = dynamic_cast<Collider*>(component); c && c->impl_ && !primary) primary = c;
    }
    for (int i = 0; i < node.ComponentCount(); ++i) {
        auto* collider = dynamic_cast<Collider*>(node.ComponentAtIndex(i));
        if (!collider || !collider->impl_) continue;
        RigidBody* want = collider == primary ? body : nullptr;
        if (collider->impl_->object && collider->impl_->body == want) continue;
        Detach(*collider);
        Attach(*collider, want);
    }
    if (body && body->impl_->collider != primary) {
        body->impl_->collider = primary;
        UpdateBodyShape(*body, true);
    }
}

void PhysicsWorld::UpdateAttached(Node& node) {
    for (Collider* collider : node.GetComponentsInChildren<Collider>(true)) {
        if (!collider->impl_) continue;
        RigidBody* attached = nullptr;
        for (Node* n = collider->GetNode(); n && !attached; n = n->Parent()) {
            for (int i = 0; i < n->ComponentCount(); ++i) {
                auto* body = dynamic_cast<RigidBody*>(n->ComponentAtIndex(i));
                if (body && body->impl_) {
                    attached = body;
                    break;
                }
            }
        }
        if (collider->impl_->attached != attached) ++staticVersion;
        collider->impl_->attached = attached;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Bodies

void PhysicsWorld::AddBody(RigidBody& body) {
    Node& node = *body.GetNode();
    body.impl_ = std::make_unique<RigidBody::Impl>();
    RigidBody::Impl& impl = *body.impl_;
    impl.world = shared_from_this();
    impl.index = static_cast<int>(bodies.size());
    bodies.push_back(&body);
    // Without the compound's own tree, casts against bodies allocate nothing.
    impl.compound = std::make_unique<btCompoundShape>(false, 1);
    btRigidBody::btRigidBodyConstructionInfo info(body.mass_, nullptr, impl.compound.get());
    impl.body = std::make_unique<btRigidBody>(info);
    impl.body->setUserPointer(nullptr);
    impl.nodePosition = node.Position();
    impl.nodeRotation = node.Rotation();
    UpdateBodySettings(body);
    PlaceBody(body, impl.nodePosition, impl.nodeRotation, true);
    world.addRigidBody(impl.body.get());
    UpdateBodySettings(body);
    if (!body.kinematic_) {
        impl.body->setLinearVelocity(ToBt(body.velocity_));
        impl.body->setAngularVelocity(ToBt(body.angularVelocity_));
    }
    RefreshNode(node);
    UpdateAttached(node);
    BuildPendingJoints();
    UpdateQueryOnly(body);
}

void PhysicsWorld::RemoveBody(RigidBody& body, bool refreshNode) {
    if (!body.impl_) return;
    auto keep = shared_from_this();
    RigidBody::Impl& impl = *body.impl_;
    DropJointsOf(body);
    if (Collider* collider = impl.collider) {
        collider->impl_->object = nullptr;
        collider->impl_->body = nullptr;
        impl.collider = nullptr;
    }
    SettleVelocity(impl);
    body.velocity_ = ToGlm(impl.body->getLinearVelocity());
    body.angularVelocity_ = ToGlm(impl.body->getAngularVelocity());
    DropQueryPairsOf(impl.body.get());
    if (impl.queryLeaf) {
        queryTree.remove(impl.queryLeaf);
        impl.queryLeaf = nullptr;
        queryTreeDirty_ = true;
        refitAll_ = true;
        movedLeaves_.clear();
    } else {
        world.removeRigidBody(impl.body.get());
    }
    int index = impl.index;
    bodies[index] = bodies.back();
    bodies[index]->impl_->index = index;
    bodies.pop_back();
    body.impl_.reset();
    if (!refreshNode) return;
    Node& node = *body.GetNode();
    RefreshNode(node);
    UpdateAttached(node);
}

void PhysicsWorld::BodyChanged(RigidBody& body, bool refilter) {
    RigidBody::Impl& impl = *body.impl_;
    SettleVelocity(impl);
    bool wasKinematic = impl.body->isKinematicObject();
    UpdateBodySettings(body);
    UpdateBodyShape(body, false);
    if (wasKinematic && !body.kinematic_) {
        impl.body->setLinearVelocity(btVector3(0, 0, 0));
        impl.body->setAngularVelocity(btVector3(0, 0, 0));
    }
    if (refilter) Refilter(*impl.body);
    UpdateQueryOnly(body);
    impl.body->activate(true);
}

void PhysicsWorld::UpdateBodySettings(RigidBody& body) {
    btRigidBody& rigid = *body.impl_->body;
    Collider* collider = body.impl_->collider;
    int flags = 0;
    if (body.kinematic_) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (collider && collider->IsTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    UpdateMass(body);
    rigid.setCollisionFlags(flags | (body.kinematic_ ? btCollisionObject::CF_STATIC_OBJECT : 0));
    if (body.useGravity_) {
        rigid.setFlags(rigid.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rigid.setGravity(ToBt(gravity));
    } else {
        rigid.setFlags(rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rigid.setGravity(btVector3(0, 0, 0));
    }
    unsigned c = body.constraints_;
    rigid.setLinearFactor(btVector3((c & kFreezePositionX) ? 0 : 1, (c & kFreezePositionY) ? 0 : 1,
                                    (c & kFreezePositionZ) ? 0 : 1));
    rigid.setAngularFactor(btVector3((c & kFreezeRotationX) ? 0 : 1, (c & kFreezeRotationY) ? 0 : 1,
                                     (c & kFreezeRotationZ) ? 0 : 1));
    rigid.setDamping(0, 0);
    if (body.kinematic_) {
        rigid.forceActivationState(DISABLE_DEACTIVATION);
    } else if (rigid.getActivationState() == DISABLE_DEACTIVATION) {
        rigid.forceActivationState(ACTIVE_TAG);
    }
}

void PhysicsWorld::UpdateMass(RigidBody& body) {
    RigidBody::Impl& impl = *body.impl_;
    btRigidBody& rigid = *impl.body;
    if (body.kinematic_) {
        rigid.setMassProps(0, btVector3(0, 0, 0));
    } else {
        btVector3 inertia(body.mass_, body.mass_, body.mass_);
        if (impl.collider && impl.collider->impl_->shape) {
            impl.collider->impl_->shape->calculateLocalInertia(body.mass_, inertia);
            // Parallel axes: the shape's centre may sit away from the centre of mass.
            btVector3 d = ToBt(ShapeOffset(body));
            btScalar d2 = d.length2();
            inertia += btVector3(d2 - d.x() * d.x(), d2 - d.y() * d.y(), d2 - d.z() * d.z()) * body.mass_;
        }
        rigid.setMassProps(body.mass_, inertia);
    }
    rigid.updateInertiaTensor();
}

glm::vec3 PhysicsWorld::ShapeOffset(const RigidBody& body) {
    const Collider* collider = body.impl_->collider;
    if (!collider) return glm::vec3(0.0f);
    return (collider->Center() - body.CenterOfMass()) * AbsScale(*body.GetNode());
}

void PhysicsWorld::UpdateBodyShape(RigidBody& body, bool structural) {
    RigidBody::Impl& impl = *body.impl_;
    Collider* collider = impl.collider;
    glm::vec3 offset = ShapeOffset(body);
    btTransform child(btQuaternion::getIdentity(), ToBt(offset));
    // A trigger centred on the centre of mass (the default) is the body's shape itself: a compound of one
    // child only added a level to every box, cast and test of a body part. A solid collider keeps the
    // compound, even so placed: Bullet's contact algorithms take a compound's child and a shape of its own
    // in different orders, so the contacts of a solid body, and with them how it rests and rolls, would
    // come out different in their last bits. One off the centre of mass sits in the compound at its offset.
    const bool own = collider && collider->IsTrigger() && offset == glm::vec3(0.0f);
    btCollisionShape* wanted =
        own ? static_cast<btCollisionShape*>(collider->impl_->shape) : impl.compound.get();
    if (structural || impl.body->getCollisionShape() != wanted) {
        while (impl.compound->getNumChildShapes() > 0) impl.compound->removeChildShapeByIndex(0);
        if (collider && wanted == impl.compound.get())
            impl.compound->addChildShape(child, collider->impl_->shape);
        DropQueryPairsOf(impl.body.get());
        impl.body->setCollisionShape(wanted);
        impl.body->setUserPointer(collider);
        UpdateBodySettings(body);
        // Pairs keep the contact algorithm of the shape they were found with.
        if (impl.body->getBroadphaseHandle()) Refilter(*impl.body);
        UpdateQueryOnly(body);
    } else if (collider) {
        if (wanted == impl.compound.get()) impl.compound->updateChildTransform(0, child, true);
        UpdateMass(body);
    }
    PlaceBody(body, impl.nodePosition, impl.nodeRotation, true);
}

void PhysicsWorld::PlaceBody(RigidBody& body, glm::vec3 position, glm::quat rotation, bool teleport) {
    RigidBody::Impl& impl = *body.impl_;
    glm::vec3 scale = AbsScale(*body.GetNode());
    glm::vec3 center = position + rotation * (body.CenterOfMass() * scale);
    // A body placed at NaN would be dropped from the simulation by Bullet and spread NaN to what it
    // touches: it stays where it was (and writes its pose back to the node after the next step).
    if (!IsFinite(center) || !IsFinite(rotation)) {
        WarnNonFinite(&body, "RigidBody", "pose");
        return;
    }
    btTransform transform = ToBt(center, rotation);
    impl.body->setWorldTransform(transform);
    if (teleport || !body.kinematic_) impl.body->setInterpolationWorldTransform(transform);
    impl.nodePosition = position;
    impl.nodeRotation = rotation;
    if (impl.body->getBroadphaseHandle()) {
        world.updateSingleAabb(impl.body.get());
    } else if (impl.queryLeaf) {
        PlaceQueryLeaf(body);
    }
    if (impl.collider) {
        Collider::Impl& c = *impl.collider->impl_;
        c.nodePosition = position;
        c.nodeRotation = rotation;
        MovePlaced(*impl.collider, position, rotation);
    }
}

void PhysicsWorld::ReadBodyBack(RigidBody& body) {
    RigidBody::Impl& impl = *body.impl_;
    Node& node = *body.GetNode();
    btRigidBody& rigid = *impl.body;
    SettleVelocity(impl);
    const btTransform& transform = rigid.getWorldTransform();
    glm::quat rotation = glm::normalize(ToGlm(transform.getRotation()));
    glm::vec3 position = ToGlm(transform.getOrigin()) - rotation * (body.CenterOfMass() * AbsScale(node));
    if (!IsFinite(position) || !IsFinite(rotation) || !IsFinite(ToGlm(rigid.getLinearVelocity())) ||
        !IsFinite(ToGlm(rigid.getAngularVelocity()))) {
        // The step overflowed (a huge finite force or torque, or NaN passed on by a body this one touches):
        // nothing reaches the node, and the body goes back to its last pose, at rest.
        WarnNonFinite(&body, "RigidBody", "pose");
        rigid.setLinearVelocity(btVector3(0, 0, 0));
        rigid.setAngularVelocity(btVector3(0, 0, 0));
        rigid.clearForces();
        PlaceBody(body, impl.nodePosition, impl.nodeRotation, true);
        return;
    }
    node.SetPositionAndRotation(position, rotation);
    // Keep what the node reads back, so the next sync does not take our own write for a teleport.
    impl.nodePosition = node.Position();
    impl.nodeRotation = node.Rotation();
    if (impl.collider) {
        Collider::Impl& c = *impl.collider->impl_;
        c.nodePosition = impl.nodePosition;
        c.nodeRotation = impl.nodeRotation;
        MovePlaced(*impl.collider, position, rotation);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Query-only bodies

bool PhysicsWorld::WantsQueryOnly(const RigidBody& body) const {
    const Collider* collider = body.impl_->collider;
    if (!body.kinematic_ || !collider || !collider->IsTrigger()) return false;
    if (body.GetNode()->ContactCallbacks() & kCallbackTrigger) return false;
    const btRigidBody* rigid = body.impl_->body.get();
    for (const Joint* joint : joints) {
        const btTypedConstraint* c = joint->impl_->constraint.get();
        if (c && (&c->getRigidBodyA() == rigid || &c->getRigidBodyB() == rigid)) return false;
    }
    return true;
}

void PhysicsWorld::UpdateQueryOnly(RigidBody& body) {
    RigidBody::Impl& impl = *body.impl_;
    bool want = WantsQueryOnly(body);
    if (want == (impl.queryLeaf != nullptr)) return;
    btRigidBody& rigid = *impl.body;
    int state = rigid.getActivationState();
    if (want) {
        if (btBroadphaseProxy* handle = rigid.getBroadphaseHandle()) {
            impl.filterGroup = handle->m_collisionFilterGroup;
            impl.filterMask = handle->m_collisionFilterMask;
        }
        world.removeRigidBody(&rigid);
        DropQueryPairsOf(&rigid);
        impl.queryProxy.m_clientObject = &rigid;
        impl.queryLeaf = queryTree.insert(QueryLeafVolume(rigid), &impl.queryProxy);
        refitAll_ = true;
        queryTreeDirty_ = true;
    } else {
        SettleVelocity(impl);
        // Bullet's world forms its pairs from now on.
        DropQueryPairsOf(&rigid);
        queryTree.remove(impl.queryLeaf);
        impl.queryLeaf = nullptr;
        queryTreeDirty_ = true;
        refitAll_ = true;
        movedLeaves_.clear();
        world.addRigidBody(&rigid, impl.filterGroup, impl.filterMask);
    }
    rigid.forceActivationState(state);
}

btDbvtVolume PhysicsWorld::QueryLeafVolume(const btCollisionObject& object) {
    btVector3 min, max;
    object.getCollisionShape()->getAabb(object.getWorldTransform(), min, max);
    // The box Bullet's world gives a body: its shape's, grown by the contact threshold.
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold,
                              gContactBreakingThreshold);
    return btDbvtVolume::FromMM(min - threshold, max + threshold);
}

void PhysicsWorld::PlaceQueryLeaf(RigidBody& body) {
    btDbvtNode* leaf = body.impl_->queryLeaf;
    btDbvtVolume volume = QueryLeafVolume(*body.impl_->body);
    // A body that moved on keeps its place in the tree (the refit grows the boxes above it); one put down
    // clear of where it was (a character placed at its spawn point) is inserted afresh where it now is,
    // as Bullet's broadphase does with a teleport, or every query would wade through boxes spanning both.
    if (Intersect(leaf->volume, volume)) {
        leaf->volume = volume;
        if (movedLeaves_.size() < kFewMovedLeaves) {
            movedLeaves_.push_back(leaf);
        } else {
            refitAll_ = true;
        }
    } else {
        queryTree.update(leaf, volume);
        refitAll_ = true;
    }
    queryTreeDirty_ = true;
}

void PhysicsWorld::RefitQueryTree() {
    if (!queryTreeDirty_) return;
    queryTreeDirty_ = false;
    const bool all = refitAll_;
    refitAll_ = false;
    if (!queryTree.m_root) {
        movedLeaves_.clear();
        return;
    }
    if (!all) {
        // Each moved leaf's path up, as far as a box changes: the boxes above an unchanged one hold it.
        for (btDbvtNode* leaf : movedLeaves_) {
            for (btDbvtNode* node = leaf->parent; node; node = node->parent) {
                const btDbvtVolume before = node->volume;
                Merge(node->childs[0]->volume, node->childs[1]->volume, node->volume);
                if (!NotEqual(before, node->volume)) break;
            }
        }
        movedLeaves_.clear();
        return;
    }
    movedLeaves_.clear();
    refitOrder_.clear();
    refitOrder_.push_back(queryTree.m_root);
    for (size_t i = 0; i < refitOrder_.size(); ++i) {
        btDbvtNode* node = refitOrder_[i];
        if (node->isinternal()) {
            refitOrder_.push_back(node->childs[0]);
            refitOrder_.push_back(node->childs[1]);
        }
    }
    for (size_t i = refitOrder_.size(); i-- > 0;) {
        btDbvtNode* node = refitOrder_[i];
        if (node->isinternal()) Merge(node->childs[0]->volume, node->childs[1]->volume, node->volume);
    }
}

void PhysicsWorld::SettleVelocity(RigidBody::Impl& impl) {
    if (!impl.velocityStale) return;
    impl.velocityStale = false;
    btVector3 linear, angular;
    btTransformUtil::calculateVelocity(impl.stepFrom, impl.stepTo, impl.stepTime, linear, angular);
    impl.body->setLinearVelocity(linear);
    impl.body->setAngularVelocity(angular);
    impl.body->setInterpolationLinearVelocity(linear);
    impl.body->setInterpolationAngularVelocity(angular);
}

void PhysicsWorld::DropQueryPairsOf(const btCollisionObject* object) {
    std::erase_if(queryPairs_, [&](const QueryPair& pair) {
        if (pair.listener != object && pair.part != object) return false;
        if (pair.algorithm) {
            pair.algorithm->~btCollisionAlgorithm();
            dispatcher.freeCollisionAlgorithm(pair.algorithm);
        }
        return true;
    });
}

void PhysicsWorld::SetListening(Collider& collider, bool listening) {
    if (listening) {
        listeners_.push_back(&collider);
    } else {
        std::erase(listeners_, &collider);
    }
}

}  // namespace engine
