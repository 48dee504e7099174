// The physics world of a frame loop: made with the loop's first collider, body or setting, stepped in its
// physics steps.
#include "engine/physics/detail/PhysicsWorld.h"

#include <algorithm>

#include "engine/core/Finite.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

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

/// Keeps a body's linear velocity within RigidBody::kMaxSpeed.
void CapSpeed(btRigidBody& rigid) {
    const btVector3& velocity = rigid.getLinearVelocity();
    if (velocity.length2() > RigidBody::kMaxSpeed * RigidBody::kMaxSpeed || !IsFinite(ToGlm(velocity)))
        rigid.setLinearVelocity(ToBt(CappedSpeed(ToGlm(velocity))));
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// World

void PhysicsDynamicsWorld::updateAabbs() {
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* object = m_collisionObjects[i];
        if (object->isActive() && !object->isStaticOrKinematicObject()) updateSingleAabb(object);
    }
}

void PhysicsDynamicsWorld::performDiscreteCollisionDetection() {
    btDiscreteDynamicsWorld::performDiscreteCollisionDetection();
    if (owner) owner->CollideQueryOnly();
}

PhysicsWorld::PhysicsWorld(FrameLoop& loop)
    : dispatcher(&config, *this),
      world(&dispatcher, &broadphase, &solver, &config),
      pairFilter(*this),
      loop_(&loop) {
    world.owner = this;
    movedLeaves_.reserve(kFewMovedLeaves);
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
    for (const QueryPair& pair : queryPairs_) {
        pair.algorithm->~btCollisionAlgorithm();
        dispatcher.freeCollisionAlgorithm(pair.algorithm);
    }
    world.owner = nullptr;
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
        unsigned listener = node.ContactCallbacks() & kCallbackTrigger;
        if (node.Layer() != impl.layer || listener != impl.triggerListener) {
            // Pairs the old layer kept apart, or trigger pairs nobody listened to, must be found again.
            if (node.Layer() != impl.layer && !impl.attached) ++staticVersion;
            impl.layer = node.Layer();
            if (listener != impl.triggerListener) SetListening(*collider, listener != 0);
            impl.triggerListener = listener;
            if (impl.object) Refilter(*impl.object);
            // A body part that gained a listener joins Bullet's world; one that lost its last leaves it.
            if (impl.body) UpdateQueryOnly(*impl.body);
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
        if (impl.queryLeaf) {
            // What Bullet's step would save of a kinematic body's motion: the velocity is worked out from
            // these poses when read. Its contacts are all trigger contacts, which carry no velocity.
            if (!btFuzzyZero(step)) {
                impl.stepFrom = rigid.getInterpolationWorldTransform();
                impl.stepTo = rigid.getWorldTransform();
                impl.stepTime = step;
                impl.velocityStale = true;
                rigid.setInterpolationWorldTransform(impl.stepTo);
            }
            continue;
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

}  // namespace engine
