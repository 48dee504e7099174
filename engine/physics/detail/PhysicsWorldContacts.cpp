// Which colliders of the physics world may touch (the pair rules Bullet is given), and the contact and
// trigger callbacks of those that do.
#include <algorithm>

#include "engine/physics/detail/PhysicsWorld.h"
#include "engine/scene/Component.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Node.h"

namespace engine {

// ---------------------------------------------------------------------------------------------------------
// Pair rules

namespace {

/// Static and kinematic colliders touch only dynamic ones, except that a trigger also sees kinematic ones.
/// A pair with a trigger only ever gives trigger callbacks (a trigger pushes nothing), so it is formed only
/// when some component of either node listens to them: the body parts of a living character (kinematic
/// triggers nobody listens to) cost nothing against the ground, the walls and each other.
bool PairKindAllowed(const Collider& a, RigidBody* ba, const Collider& b, RigidBody* bb) {
    if (!ba && !bb) return false;
    if (a.IsTrigger() || b.IsTrigger()) {
        return ((a.GetNode()->ContactCallbacks() | b.GetNode()->ContactCallbacks()) & kCallbackTrigger) != 0;
    }
    return (ba && !ba->IsKinematic()) || (bb && !bb->IsKinematic());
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
// Contacts

namespace {

/// Contact points deeper than this (or nearer, when apart) count as touching.
constexpr float kContactOffset = 0.01f;

/// True while both colliders of a contact exist (looked up by identity, before either pointer is
/// touched) and, except for an exit, are in the world.
bool Deliverable(const Contact& contact, int phase) {
    if (!Object::Resolve(contact.idA) || !Object::Resolve(contact.idB)) return false;
    return phase == 2 || (contact.a->IsInWorld() && contact.b->IsInWorld());
}

}  // namespace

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

}  // namespace engine
