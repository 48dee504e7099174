#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <glm/geometric.hpp>

#include "engine/core/Finite.h"
#include "engine/core/Quat.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/detail/BulletBridge.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

/// Contact points deeper than this (or nearer, when apart) count as touching.
constexpr float kContactOffset = 0.01f;
/// Bullet's default collision margin, kept for boxes large enough for it.
constexpr float kBoxMargin = 0.04f;
/// Shape sizes (box half extents, radii, capsule half heights, in world units) are kept within these: a
/// shape of size 0 has no inside to push a body out of, and Bullet drops a moving body whose box grows
/// past 1e6 from the simulation.
constexpr float kMinShapeSize = 1e-4f;
constexpr float kMaxShapeSize = 1e5f;
/// Static colliders added before the broadphase trees are rebuilt.
constexpr int kOptimizeAfter = 64;

struct WorldEntry {
    FrameLoop* loop;
    std::weak_ptr<PhysicsWorld> world;
};

std::vector<WorldEntry>& Worlds() {
    static std::vector<WorldEntry> worlds;
    return worlds;
}

btScalar CombinedFriction(const btCollisionObject* a, const btCollisionObject* b) {
    Collider* ca = PhysicsWorld::ColliderOf(a);
    Collider* cb = PhysicsWorld::ColliderOf(b);
    if (!ca || !cb) return a->getFriction() * b->getFriction();
    const PhysicMaterial& ma = ca->Material();
    const PhysicMaterial& mb = cb->Material();
    return PhysicMaterial::Combine(ma.dynamicFriction, ma.frictionCombine, mb.dynamicFriction,
                                   mb.frictionCombine);
}

btScalar CombinedBounce(const btCollisionObject* a, const btCollisionObject* b) {
    Collider* ca = PhysicsWorld::ColliderOf(a);
    Collider* cb = PhysicsWorld::ColliderOf(b);
    if (!ca || !cb) return a->getRestitution() * b->getRestitution();
    const PhysicMaterial& ma = ca->Material();
    const PhysicMaterial& mb = cb->Material();
    return PhysicMaterial::Combine(ma.bounciness, ma.bounceCombine, mb.bounciness, mb.bounceCombine);
}

glm::vec3 AbsScale(const Node& node) {
    return glm::abs(node.LossyScale());
}

/// Keeps a body's linear velocity within RigidBody::kMaxSpeed.
void CapSpeed(btRigidBody& rigid) {
    const btVector3& velocity = rigid.getLinearVelocity();
    if (velocity.length2() > RigidBody::kMaxSpeed * RigidBody::kMaxSpeed || !IsFinite(ToGlm(velocity)))
        rigid.setLinearVelocity(ToBt(CappedSpeed(ToGlm(velocity))));
}

/// Inserts a hit into a buffer kept sorted by distance, dropping the farthest when full.
void InsertHit(std::span<RaycastHit> out, int& count, const RaycastHit& hit) {
    int capacity = static_cast<int>(out.size());
    if (capacity == 0) return;
    if (count == capacity) {
        if (hit.distance >= out[count - 1].distance) return;
        --count;
    }
    int at = count;
    while (at > 0 && out[at - 1].distance > hit.distance) {
        out[at] = out[at - 1];
        --at;
    }
    out[at] = hit;
    ++count;
}

/// True while both colliders of a contact exist (looked up by identity, before either pointer is
/// touched) and, except for an exit, are in the world.
bool Deliverable(const Contact& contact, int phase) {
    if (!Object::Resolve(contact.idA) || !Object::Resolve(contact.idB)) return false;
    return phase == 2 || (contact.a->IsInWorld() && contact.b->IsInWorld());
}

}  // namespace

Collider* QueryFilter::Accept(const btCollisionObject* object) const {
    Collider* collider = PhysicsWorld::ColliderOf(object);
    if (!collider) return nullptr;
    if (!((layerMask >> collider->GetNode()->Layer()) & 1u)) return nullptr;
    if (!hitTriggers && collider->IsTrigger()) return nullptr;
    return collider;
}

// ---------------------------------------------------------------------------------------------------------
// Pair rules

namespace {

/// Static and kinematic colliders touch only dynamic ones, except that a trigger also sees kinematic ones.
bool PairKindAllowed(const Collider& a, RigidBody* ba, const Collider& b, RigidBody* bb) {
    if (!ba && !bb) return false;
    bool dynamic = (ba && !ba->IsKinematic()) || (bb && !bb->IsKinematic());
    return dynamic || a.IsTrigger() || b.IsTrigger();
}

}  // namespace

bool PhysicsDispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
    Collider* ca = PhysicsWorld::ColliderOf(a);
    Collider* cb = PhysicsWorld::ColliderOf(b);
    if (!ca || !cb || !world_.PairAllowed(*ca, *cb)) return false;
    if (!a->isActive() && !b->isActive()) return false;
    // Bodies joined with collision off (Joint::EnableCollision false) never touch each other.
    return a->checkCollideWith(b) && b->checkCollideWith(a);
}

bool PhysicsPairFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
    Collider* ca = PhysicsWorld::ColliderOf(static_cast<btCollisionObject*>(a->m_clientObject));
    Collider* cb = PhysicsWorld::ColliderOf(static_cast<btCollisionObject*>(b->m_clientObject));
    return ca && cb && world_.PairAllowed(*ca, *cb);
}

uint64_t PhysicsWorld::PairKey(const Collider& a, const Collider& b) {
    auto x = static_cast<uint32_t>(a.InstanceId());
    auto y = static_cast<uint32_t>(b.InstanceId());
    if (x > y) std::swap(x, y);
    return (static_cast<uint64_t>(x) << 32) | y;
}

bool PhysicsWorld::PairAllowed(const Collider& a, const Collider& b) const {
    if (&a == &b || !a.impl_ || !b.impl_) return false;
    if (!((layerMatrix[a.GetNode()->Layer()] >> b.GetNode()->Layer()) & 1u)) return false;
    RigidBody* ba = a.impl_->body;
    RigidBody* bb = b.impl_->body;
    if (!PairKindAllowed(a, ba, b, bb)) return false;
    // Colliders of one body never touch each other.
    if (a.impl_->attached && a.impl_->attached == b.impl_->attached) return false;
    if (!ignoredPairs.empty() &&
        std::binary_search(ignoredPairs.begin(), ignoredPairs.end(), PairKey(a, b))) {
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// World

PhysicsWorld::PhysicsWorld(FrameLoop& loop)
    : dispatcher(&config, *this),
      world(&dispatcher, &broadphase, &solver, &config),
      pairFilter(*this),
      loop_(&loop) {
    std::fill(std::begin(layerMatrix), std::end(layerMatrix), 0xFFFFFFFFu);
    world.setGravity(ToBt(gravity));
    world.getPairCache()->setOverlapFilterCallback(&pairFilter);
    // Static colliders are placed by hand; only moving bodies need their boxes refreshed each step.
    world.setForceUpdateAllAabbs(false);
    // Ragdoll chains need more solver passes than Bullet's default to hold their joints without sagging.
    world.getSolverInfo().m_numIterations = 20;
    gCalculateCombinedFrictionCallback = &CombinedFriction;
    gCalculateCombinedRestitutionCallback = &CombinedBounce;
}

PhysicsWorld::~PhysicsWorld() {
    // Everything normally left with its node; take out whatever is still here so Bullet frees cleanly.
    while (!joints.empty()) RemoveJoint(*joints.back());
    while (!colliders.empty()) RemoveCollider(*colliders.back(), false);
    while (!bodies.empty()) RemoveBody(*bodies.back(), false);
    ForgetNonFinite(this);
}

std::shared_ptr<PhysicsWorld> PhysicsWorld::Current(bool create) {
    FrameLoop* loop = FrameLoop::Current();
    if (!loop) return nullptr;
    auto& worlds = Worlds();
    for (size_t i = 0; i < worlds.size();) {
        if (worlds[i].world.expired()) {
            worlds.erase(worlds.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (worlds[i].loop == loop) return worlds[i].world.lock();
        ++i;
    }
    if (!create) return nullptr;
    auto made = std::make_shared<PhysicsWorld>(*loop);
    // The loop's hook owns the world: it lives as long as the loop (or the last collider in it).
    loop->AddPhysicsHook([made](float step) { made->Step(step); });
    worlds.push_back({loop, made});
    return made;
}

// ---------------------------------------------------------------------------------------------------------
// Shapes

namespace {

/// A size within the shape limits; NaN reads as the smallest.
float ShapeSize(float size) {
    return size >= kMinShapeSize ? std::min(size, kMaxShapeSize) : kMinShapeSize;
}

}  // namespace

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
        return body.body->getWorldTransform() * body.compound->getChildTransform(0);
    }
    return impl.own->getWorldTransform();
}

void PhysicsWorld::PlaceOwn(Collider& collider, glm::vec3 position, glm::quat rotation) {
    // A node at NaN or infinity would put a box of NaN into the broadphase tree that every query walks:
    // the collider stays where it was.
    if (!IsFinite(position) || !IsFinite(rotation)) {
        WarnNonFinite(&collider, "Collider", "pose");
        return;
    }
    Collider::Impl& impl = *collider.impl_;
    impl.nodePosition = position;
    impl.nodeRotation = rotation;
    impl.placed = collider.ShapeAt(position, rotation, impl.scale);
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
    Detach(collider);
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
    RigidBody* body = impl.body;
    impl.object = nullptr;
    impl.body = nullptr;
    if (body) {
        if (body->impl_ && body->impl_->collider == &collider) {
            body->impl_->collider = nullptr;
            UpdateBodyShape(*body, true);
        }
    } else {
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
        collider->impl_->attached = attached;
    }
}

void PhysicsWorld::Refilter(btCollisionObject& object) {
    if (!object.getBroadphaseHandle()) return;
    int group = object.getBroadphaseHandle()->m_collisionFilterGroup;
    int mask = object.getBroadphaseHandle()->m_collisionFilterMask;
    int state = object.getActivationState();
    if (auto* body = btRigidBody::upcast(&object)) {
        world.removeRigidBody(body);
        world.addRigidBody(body, group, mask);
    } else {
        world.removeCollisionObject(&object);
        world.addCollisionObject(&object, group, mask);
    }
    object.forceActivationState(state);
}

void PhysicsWorld::Refilter(Collider& collider) {
    if (collider.impl_ && collider.impl_->object) Refilter(*collider.impl_->object);
}

void PhysicsWorld::RefilterAll() {
    for (Collider* collider : colliders) {
        if (collider->impl_->object && !collider->impl_->body) Refilter(*collider->impl_->own);
    }
    for (RigidBody* body : bodies) Refilter(*body->impl_->body);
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
    body.velocity_ = ToGlm(impl.body->getLinearVelocity());
    body.angularVelocity_ = ToGlm(impl.body->getAngularVelocity());
    world.removeRigidBody(impl.body.get());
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
    bool wasKinematic = impl.body->isKinematicObject();
    UpdateBodySettings(body);
    UpdateBodyShape(body, false);
    if (wasKinematic && !body.kinematic_) {
        impl.body->setLinearVelocity(btVector3(0, 0, 0));
        impl.body->setAngularVelocity(btVector3(0, 0, 0));
    }
    if (refilter) Refilter(*impl.body);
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
        if (impl.compound->getNumChildShapes() > 0) {
            impl.compound->getChildShape(0)->calculateLocalInertia(body.mass_, inertia);
            // Parallel axes: the shape's centre may sit away from the centre of mass.
            btVector3 d = impl.compound->getChildTransform(0).getOrigin();
            btScalar d2 = d.length2();
            inertia += btVector3(d2 - d.x() * d.x(), d2 - d.y() * d.y(), d2 - d.z() * d.z()) * body.mass_;
        }
        rigid.setMassProps(body.mass_, inertia);
    }
    rigid.updateInertiaTensor();
}

void PhysicsWorld::UpdateBodyShape(RigidBody& body, bool structural) {
    RigidBody::Impl& impl = *body.impl_;
    Collider* collider = impl.collider;
    glm::vec3 scale = AbsScale(*body.GetNode());
    glm::vec3 offset = collider ? (collider->Center() - body.CenterOfMass()) * scale : glm::vec3(0.0f);
    btTransform child(btQuaternion::getIdentity(), ToBt(offset));
    if (structural) {
        while (impl.compound->getNumChildShapes() > 0) impl.compound->removeChildShapeByIndex(0);
        if (collider) impl.compound->addChildShape(child, collider->impl_->shape);
        impl.body->setUserPointer(collider);
        UpdateBodySettings(body);
        if (impl.body->getBroadphaseHandle()) Refilter(*impl.body);
    } else if (collider && impl.compound->getNumChildShapes() > 0) {
        impl.compound->updateChildTransform(0, child, true);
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
    if (impl.body->getBroadphaseHandle()) world.updateSingleAabb(impl.body.get());
    if (impl.collider) {
        Collider::Impl& c = *impl.collider->impl_;
        c.nodePosition = position;
        c.nodeRotation = rotation;
        c.placed = impl.collider->ShapeAt(position, rotation, c.scale);
    }
}

void PhysicsWorld::ReadBodyBack(RigidBody& body) {
    RigidBody::Impl& impl = *body.impl_;
    Node& node = *body.GetNode();
    btRigidBody& rigid = *impl.body;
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
        c.placed = impl.collider->ShapeAt(position, rotation, c.scale);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Joints

void PhysicsWorld::AddJoint(Joint& joint) {
    joint.impl_ = std::make_unique<Joint::Impl>();
    joint.impl_->world = shared_from_this();
    joint.impl_->index = static_cast<int>(joints.size());
    joints.push_back(&joint);
    BuildJoint(joint);
}

void PhysicsWorld::RemoveJoint(Joint& joint) {
    if (!joint.impl_) return;
    auto keep = shared_from_this();
    DropJoint(joint);
    int index = joint.impl_->index;
    joints[index] = joints.back();
    joints[index]->impl_->index = index;
    joints.pop_back();
    joint.impl_.reset();
}

void PhysicsWorld::JointChanged(Joint& joint) {
    DropJoint(joint);
    BuildJoint(joint);
}

void PhysicsWorld::DropJoint(Joint& joint) {
    if (!joint.impl_->constraint) return;
    world.removeConstraint(joint.impl_->constraint.get());
    joint.impl_->constraint.reset();
    // Bodies held apart by the joint wake up to fall freely.
    for (RigidBody* body : bodies) body->impl_->body->activate(true);
}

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
    btRigidBody& b = other ? *other->impl_->body : btTypedConstraint::getFixedBody();

    // The joint frame in world space: the anchor, with the twist (or primary) axis as X and the swing (or
    // secondary) axis as Y.
    auto* configurable = dynamic_cast<ConfigurableJoint*>(&joint);
    auto* character = dynamic_cast<CharacterJoint*>(&joint);
    bool worldAxes = configurable && configurable->ConfiguredInWorldSpace();
    auto direction = [&](glm::vec3 axis) { return worldAxes ? axis : node.TransformDirection(axis); };
    glm::vec3 x = direction(joint.Axis());
    if (glm::dot(x, x) < 1e-12f) x = node.Right();
    x = glm::normalize(x);
    glm::vec3 y{0.0f, 1.0f, 0.0f};
    if (character) y = node.TransformDirection(character->SwingAxis());
    if (configurable) y = direction(configurable->SecondaryAxis());
    y -= x * glm::dot(x, y);
    if (glm::dot(y, y) < 1e-12f)
        y = glm::abs(x.y) < 0.9f ? glm::vec3(0, 1, 0) - x * x.y : glm::vec3(1, 0, 0) - x * x.x;
    y = glm::normalize(y);
    glm::vec3 z = glm::cross(x, y);
    btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    glm::vec3 anchor = node.TransformPoint(joint.Anchor());
    glm::vec3 connected = anchor;
    if (configurable) {
        Node* otherNode = other ? other->GetNode() : nullptr;
        if (configurable->AutoConfigureConnectedAnchor()) {
            configurable->connectedAnchor_ = otherNode ? otherNode->InverseTransformPoint(anchor) : anchor;
        } else {
            connected = otherNode ? otherNode->TransformPoint(configurable->ConnectedAnchor())
                                  : configurable->ConnectedAnchor();
        }
    }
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
        range(middle == Motion::Free ? Motion::Limited : middle, -ay, ay, lower[1], upper[1]);
        range(configurable->angular_[2], -az, az, lower[2], upper[2]);
        six->setAngularLowerLimit(lower);
        six->setAngularUpperLimit(upper);
        constraint = std::move(six);
    } else {
        constraint = std::make_unique<btFixedConstraint>(a, b, inA, inB);
    }
    world.addConstraint(constraint.get(), !joint.EnableCollision());
    joint.impl_->constraint = std::move(constraint);
    a.activate(true);
    if (other) b.activate(true);
}

void PhysicsWorld::ProjectJoints() {
    for (Joint* joint : joints) {
        auto* configurable = dynamic_cast<ConfigurableJoint*>(joint);
        if (!configurable || configurable->ProjectionMode() != JointProjectionMode::PositionAndRotation)
            continue;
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
        bool move =
            locked(configurable->linear_) && anchor.distance(connected) > configurable->ProjectionDistance();
        float angle =
            glm::degrees(static_cast<float>(current.getRotation().angleShortestPath(target.getRotation())));
        bool turn = locked(configurable->angular_) && angle > configurable->ProjectionAngle();
        if (!move && !turn) continue;
        btTransform projected(turn ? target.getRotation() : current.getRotation());
        projected.setOrigin((move ? connected : anchor) - projected.getBasis() * frameA.getOrigin());
        a.setWorldTransform(projected);
        a.setInterpolationWorldTransform(projected);
        world.updateSingleAabb(&a);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Stepping

void PhysicsWorld::SyncTransforms() {
    // After a scene's worth of static colliders arrived, rebuild the broadphase trees once: queries
    // through a tree grown one insertion at a time cost noticeably more.
    if (addedSinceOptimize_ >= kOptimizeAfter) {
        broadphase.optimize();
        addedSinceOptimize_ = 0;
    }
    for (Collider* collider : colliders) {
        Collider::Impl& impl = *collider->impl_;
        Node& node = *collider->GetNode();
        if (node.Layer() != impl.layer) {
            // Pairs the old layer kept apart must be found again.
            impl.layer = node.Layer();
            if (impl.object) Refilter(*impl.object);
        }
        if (impl.body) continue;
        glm::vec3 scale = AbsScale(node);
        glm::vec3 position = node.Position();
        glm::quat rotation = node.Rotation();
        if (!IsFinite(scale)) {
            WarnNonFinite(collider, "Collider", "pose");
        } else if (scale != impl.scale) {
            impl.nodePosition = position;
            impl.nodeRotation = rotation;
            RebuildShape(*collider, scale);
        } else if (position != impl.nodePosition || rotation != impl.nodeRotation) {
            PlaceOwn(*collider, position, rotation);
        }
    }
    for (RigidBody* body : bodies) {
        RigidBody::Impl& impl = *body->impl_;
        Node& node = *body->GetNode();
        if (impl.collider) {
            glm::vec3 scale = AbsScale(node);
            if (IsFinite(scale) && scale != impl.collider->impl_->scale) RebuildShape(*impl.collider, scale);
        }
        glm::vec3 position = node.Position();
        glm::quat rotation = node.Rotation();
        if (position != impl.nodePosition || rotation != impl.nodeRotation) {
            PlaceBody(*body, position, rotation, !body->kinematic_);
            if (!body->kinematic_) impl.body->activate(true);
        }
    }
    syncedFrame_ = loop_->FrameCount();
    syncedStep_ = loop_->PhysicsStepCount();
}

void PhysicsWorld::SyncIfStale() {
    if (loop_->FrameCount() != syncedFrame_ || loop_->PhysicsStepCount() != syncedStep_) SyncTransforms();
}

void PhysicsWorld::Step(float step) {
    if (delivering_ || step <= 0.0f) return;
    auto keep = shared_from_this();
    SyncTransforms();
    BuildPendingJoints();
    for (RigidBody* body : bodies) {
        RigidBody::Impl& impl = *body->impl_;
        btRigidBody& rigid = *impl.body;
        if (impl.movePosition || impl.moveRotation) {
            glm::vec3 position = impl.movePosition.value_or(impl.nodePosition);
            glm::quat rotation = impl.moveRotation.value_or(impl.nodeRotation);
            PlaceBody(*body, position, rotation, !body->kinematic_);
            rigid.activate(true);
        }
        bool simulated = !body->kinematic_ && rigid.isActive();
        // Forces and contacts may have sped the body past the limit since the last step.
        if (simulated) CapSpeed(rigid);
        impl.preStepVelocity = ToGlm(rigid.getLinearVelocity());
        if (simulated) {
            if (body->drag_ > 0.0f)
                rigid.setLinearVelocity(rigid.getLinearVelocity() / (1.0f + body->drag_ * step));
            if (body->angularDrag_ > 0.0f) {
                rigid.setAngularVelocity(rigid.getAngularVelocity() / (1.0f + body->angularDrag_ * step));
            }
        }
    }
    world.stepSimulation(step, 0, step);
    ProjectJoints();
    for (RigidBody* body : bodies) {
        RigidBody::Impl& impl = *body->impl_;
        bool moved = impl.movePosition || impl.moveRotation;
        impl.movePosition.reset();
        impl.moveRotation.reset();
        btRigidBody& rigid = *impl.body;
        if (body->kinematic_) {
            if (moved) ReadBodyBack(*body);
        } else if (rigid.isActive()) {
            CapSpeed(rigid);
            ReadBodyBack(*body);
        } else if (rigid.getActivationState() == DISABLE_SIMULATION) {
            // Bullet drops a body whose box overflowed and never takes it back by itself; the speed
            // limit keeps that from happening again.
            CapSpeed(rigid);
            rigid.forceActivationState(ACTIVE_TAG);
        }
    }
    syncedFrame_ = loop_->FrameCount();
    syncedStep_ = loop_->PhysicsStepCount();
    CollectContacts();
    DeliverContacts();
}

// ---------------------------------------------------------------------------------------------------------
// Contacts

void PhysicsWorld::CollectContacts() {
    next_.clear();
    int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        int points = manifold->getNumContacts();
        if (points == 0) continue;
        Collider* a = ColliderOf(manifold->getBody0());
        Collider* b = ColliderOf(manifold->getBody1());
        if (!a || !b || !PairAllowed(*a, *b)) continue;
        int deepest = -1;
        float depth = kContactOffset;
        for (int p = 0; p < points; ++p) {
            float distance = manifold->getContactPoint(p).getDistance();
            if (distance < depth) {
                depth = distance;
                deepest = p;
            }
        }
        if (deepest < 0) continue;
        const btManifoldPoint& point = manifold->getContactPoint(deepest);
        Contact contact;
        contact.trigger = a->IsTrigger() || b->IsTrigger();
        contact.a = a;
        contact.b = b;
        contact.pointOnA = ToGlm(point.getPositionWorldOnA());
        contact.pointOnB = ToGlm(point.getPositionWorldOnB());
        contact.normalOnB = ToGlm(point.m_normalWorldOnB);
        if (a->InstanceId() > b->InstanceId()) {
            std::swap(contact.a, contact.b);
            std::swap(contact.pointOnA, contact.pointOnB);
            contact.normalOnB = -contact.normalOnB;
        }
        RigidBody* ba = contact.a->impl_->body;
        RigidBody* bb = contact.b->impl_->body;
        glm::vec3 va = ba ? ba->impl_->preStepVelocity : glm::vec3(0.0f);
        glm::vec3 vb = bb ? bb->impl_->preStepVelocity : glm::vec3(0.0f);
        contact.relativeVelocity = vb - va;
        contact.key = PairKey(*contact.a, *contact.b);
        contact.idA = contact.a->Identity();
        contact.idB = contact.b->Identity();
        next_.push_back(contact);
    }
    std::sort(next_.begin(), next_.end(), [](const Contact& x, const Contact& y) { return x.key < y.key; });
}

void PhysicsWorld::DeliverContacts() {
    events_.clear();
    size_t i = 0;
    size_t j = 0;
    while (i < contacts_.size() || j < next_.size()) {
        if (j == next_.size() || (i < contacts_.size() && contacts_[i].key < next_[j].key)) {
            events_.push_back({contacts_[i++], 2});
        } else if (i == contacts_.size() || next_[j].key < contacts_[i].key) {
            events_.push_back({next_[j++], 0});
        } else {
            // A pair that turned from trigger to solid (or back) ends one kind of contact and starts the
            // other.
            if (contacts_[i].trigger != next_[j].trigger) {
                events_.push_back({contacts_[i], 2});
                events_.push_back({next_[j], 0});
            } else {
                events_.push_back({next_[j], 1});
            }
            ++i;
            ++j;
        }
    }
    contacts_.swap(next_);
    delivering_ = true;
    for (const Event& event : events_) {
        // A collider taken out (or destroyed) by an earlier callback already got its exits; its pointer is
        // only touched once its identity shows it still exists.
        if (!Deliverable(event.contact, 0)) continue;
        Deliver(event.contact, event.phase);
    }
    delivering_ = false;
}

void PhysicsWorld::ExitContactsOf(Collider& collider) {
    for (;;) {
        auto it = std::find_if(contacts_.begin(), contacts_.end(),
                               [&](const Contact& c) { return c.a == &collider || c.b == &collider; });
        if (it == contacts_.end()) return;
        Contact contact = *it;
        contacts_.erase(it);
        Deliver(contact, 2);
    }
}

namespace {

/// Calls a contact callback on every enabled component of a node, as long as the contact may still be
/// delivered: a callback that disables or destroys either collider (even running the frame's destruction
/// there and then) ends the walk, and the other node hears no more of a contact already ended.
template <typename Call>
void ForEachReceiver(const Contact& contact, int phase, Node& node, const char* what, Call&& call) {
    for (int i = 0; Deliverable(contact, phase) && i < node.ComponentCount(); ++i) {
        Component* component = node.ComponentAtIndex(i);
        if (!component || !component->Enabled()) continue;
        FrameLoop::Guard(*component, what, [&] { call(*component); });
    }
}

}  // namespace

void PhysicsWorld::Deliver(const Contact& contact, int phase) {
    Collider& a = *contact.a;
    Collider& b = *contact.b;
    Node& nodeA = *a.GetNode();
    Node& nodeB = *b.GetNode();
    if (contact.trigger) {
        static constexpr const char* kNames[] = {"OnTriggerEnter", "OnTriggerStay", "OnTriggerExit"};
        static constexpr void (Component::*kCalls[])(Collider&) = {
            &Component::OnTriggerEnter, &Component::OnTriggerStay, &Component::OnTriggerExit};
        auto call = kCalls[phase];
        ForEachReceiver(contact, phase, nodeA, kNames[phase], [&](Component& c) { (c.*call)(b); });
        ForEachReceiver(contact, phase, nodeB, kNames[phase], [&](Component& c) { (c.*call)(a); });
        return;
    }
    static constexpr const char* kNames[] = {"OnCollisionEnter", "OnCollisionStay", "OnCollisionExit"};
    static constexpr void (Component::*kCalls[])(const Collision&) = {
        &Component::OnCollisionEnter, &Component::OnCollisionStay, &Component::OnCollisionExit};
    auto call = kCalls[phase];
    Collision onA{&b, &nodeB, contact.pointOnB, contact.normalOnB, contact.relativeVelocity};
    Collision onB{&a, &nodeA, contact.pointOnA, -contact.normalOnB, -contact.relativeVelocity};
    ForEachReceiver(contact, phase, nodeA, kNames[phase], [&](Component& c) { (c.*call)(onA); });
    ForEachReceiver(contact, phase, nodeB, kNames[phase], [&](Component& c) { (c.*call)(onB); });
}

// ---------------------------------------------------------------------------------------------------------
// Queries

namespace {

/// A cast's hits in the caller's buffer, nearest first: what ray and shape casts share.
struct HitBuffer {
    HitBuffer(std::span<RaycastHit> out, float length) : out(out), length(length) {}

    /// Records a hit; returns the fraction beyond which nothing matters any more (the farthest kept hit
    /// once the buffer is full, else closest).
    float Add(const btCollisionObject* object, const btVector3& normal, bool normalInWorldSpace,
              glm::vec3 point, float fraction, float closest) {
        RaycastHit hit;
        hit.collider = PhysicsWorld::ColliderOf(object);
        btVector3 world = normalInWorldSpace ? normal : object->getWorldTransform().getBasis() * normal;
        hit.normal = ToGlm(world.normalized());
        hit.point = point;
        hit.distance = fraction * length;
        InsertHit(out, count, hit);
        return count > 0 && count == static_cast<int>(out.size()) ? out[count - 1].distance / length
                                                                  : closest;
    }

    std::span<RaycastHit> out;
    float length;
    int count = 0;
};

struct RayCallback : btCollisionWorld::RayResultCallback {
    RayCallback(const QueryFilter& filter, std::span<RaycastHit> out, btVector3 from, btVector3 to)
        : filter(filter), hits(out, (to - from).length()), from(from), to(to) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.Accept(static_cast<btCollisionObject*>(proxy->m_clientObject)) != nullptr;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        m_collisionObject = result.m_collisionObject;
        m_closestHitFraction =
            hits.Add(result.m_collisionObject, result.m_hitNormalLocal, normalInWorldSpace,
                     ToGlm(from.lerp(to, result.m_hitFraction)), result.m_hitFraction, m_closestHitFraction);
        return m_closestHitFraction;
    }

    const QueryFilter& filter;
    HitBuffer hits;
    btVector3 from, to;
};

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    SweepCallback(const QueryFilter& filter, std::span<RaycastHit> out, float length)
        : filter(filter), hits(out, length) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.Accept(static_cast<btCollisionObject*>(proxy->m_clientObject)) != nullptr;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        m_closestHitFraction =
            hits.Add(result.m_hitCollisionObject, result.m_hitNormalLocal, normalInWorldSpace,
                     ToGlm(result.m_hitPointLocal), result.m_hitFraction, m_closestHitFraction);
        return m_closestHitFraction;
    }

    const QueryFilter& filter;
    HitBuffer hits;
};

/// Distance between two convex shapes' surfaces (0 or less when they overlap).
bool ConvexOverlap(const btConvexShape& a, const btTransform& ta, const btConvexShape& b,
                   const btTransform& tb) {
    btGjkEpaSolver2::sResults results;
    btVector3 guess = tb.getOrigin() - ta.getOrigin();
    if (guess.fuzzyZero()) guess.setValue(1, 0, 0);
    if (!btGjkEpaSolver2::Distance(&a, ta, &b, tb, guess, results)) return true;
    return results.distance <= a.getMargin() + b.getMargin();
}

/// Squared distance from a point to a collider's placed shape (0 inside).
float Distance2(const Collider& collider, glm::vec3 point) {
    glm::vec3 d = PhysicsWorld::PlacedShape(collider).ClosestPoint(point) - point;
    return glm::dot(d, d);
}

/// Gathers the overlapping colliders in the world's order. Once the buffer is full it keeps the nearest
/// to the query's centre (distances measured only from then on, in the world's scratch buffer), unless
/// the first one found is all the caller wants.
template <typename Test>
struct OverlapCollector : btDbvt::ICollide {
    OverlapCollector(const QueryFilter& filter, std::span<Collider*> out, glm::vec3 center, bool firstOnly,
                     std::vector<float>& distances, Test test)
        : filter(filter),
          out(out),
          capacity(static_cast<int>(out.size())),
          center(center),
          firstOnly(firstOnly),
          distances(distances),
          test(test) {}
    void Process(const btDbvtNode* leaf) override {
        if (count == capacity) return Overflow(leaf);
        Collider* collider = Accepted(leaf);
        if (collider) out[count++] = collider;
    }
    /// The collider of a leaf that the filter and the test accept (null when not).
    Collider* Accepted(const btDbvtNode* leaf) {
        auto* proxy = static_cast<btBroadphaseProxy*>(leaf->data);
        Collider* collider = filter.Accept(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return collider && test(*collider) ? collider : nullptr;
    }
    /// The buffer is full: an accepted collider takes the place of the farthest one held when it is nearer.
    [[gnu::noinline]] void Overflow(const btDbvtNode* leaf) {
        if (firstOnly) return;
        Collider* collider = Accepted(leaf);
        if (!collider) return;
        if (!overflowed) {
            overflowed = true;
            if (distances.size() < out.size()) distances.resize(out.size());
            for (int i = 0; i < count; ++i) distances[i] = Distance2(*out[i], center);
        }
        int farthest = 0;
        for (int i = 1; i < count; ++i) {
            if (distances[i] > distances[farthest]) farthest = i;
        }
        float distance = Distance2(*collider, center);
        if (distance < distances[farthest]) {
            out[farthest] = collider;
            distances[farthest] = distance;
        }
    }
    /// After an overflow, puts what was kept nearest first (ties in the world's order).
    void SortKept() {
        if (!overflowed) return;
        for (int i = 1; i < count; ++i) {
            for (int j = i; j > 0 && distances[j] < distances[j - 1]; --j) {
                std::swap(distances[j], distances[j - 1]);
                std::swap(out[j], out[j - 1]);
            }
        }
    }
    const QueryFilter& filter;
    std::span<Collider*> out;
    int capacity;
    glm::vec3 center;
    bool firstOnly;
    std::vector<float>& distances;
    Test test;
    int count = 0;
    bool overflowed = false;
};

}  // namespace

int PhysicsWorld::RayCast(glm::vec3 from, glm::vec3 to, const QueryFilter& filter,
                          std::span<RaycastHit> results) {
    SyncIfStale();
    RayCallback callback(filter, results, ToBt(from), ToBt(to));
    world.rayTest(callback.from, callback.to, callback);
    return callback.hits.count;
}

int PhysicsWorld::ShapeCast(const btConvexShape& shape, glm::quat rotation, glm::vec3 from, glm::vec3 to,
                            const QueryFilter& filter, std::span<RaycastHit> results) {
    SyncIfStale();
    SweepCallback callback(filter, results, glm::length(to - from));
    world.convexSweepTest(&shape, ToBt(from, rotation), ToBt(to, rotation), callback);
    return callback.hits.count;
}

int PhysicsWorld::Overlap(const btConvexShape& shape, glm::vec3 position, glm::quat rotation,
                          const QueryFilter& filter, std::span<Collider*> results, bool firstOnly) {
    SyncIfStale();
    if (results.empty()) return 0;
    btTransform transform = ToBt(position, rotation);
    btVector3 min, max;
    shape.getAabb(transform, min, max);
    btDbvtVolume volume = btDbvtVolume::FromMM(min, max);
    auto run = [&](auto& collector) {
        for (btDbvt& set : broadphase.m_sets) {
            if (set.m_root && !(firstOnly && collector.count > 0)) {
                set.collideTVNoStackAlloc(set.m_root, volume, dbvtStack_, collector);
            }
        }
        collector.SortKept();
        return collector.count;
    };
    if (shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        float radius = static_cast<const btSphereShape&>(shape).getRadius();
        auto test = [position, radius](const Collider& collider) {
            return Distance2(collider, position) <= radius * radius;
        };
        OverlapCollector<decltype(test)> collector(filter, results, position, firstOnly, overlapDistances_,
                                                   test);
        return run(collector);
    }
    auto test = [&](const Collider& collider) {
        return ConvexOverlap(shape, transform, *collider.impl_->shape, ShapeTransform(collider));
    };
    OverlapCollector<decltype(test)> collector(filter, results, position, firstOnly, overlapDistances_, test);
    return run(collector);
}

}  // namespace engine
