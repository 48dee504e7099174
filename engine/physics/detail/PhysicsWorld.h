#pragma once
// Private to engine/physics: the physics world of a frame loop, and the world's side of colliders, bodies
// and joints (their Impl records), the pair rules it gives Bullet and the contacts it delivers.

#include <array>
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/Ray.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/detail/BulletBridge.h"

namespace engine {

class FrameLoop;

/// A velocity shortened to RigidBody::kMaxSpeed when it is faster (also when its squared length
/// overflows); a non-finite one becomes zero.
inline glm::vec3 CappedSpeed(glm::vec3 velocity) {
    constexpr float kMax2 = RigidBody::kMaxSpeed * RigidBody::kMaxSpeed;
    if (glm::dot(velocity, velocity) <= kMax2) return velocity;
    return UnitDirection(velocity) * RigidBody::kMaxSpeed;
}

/// Storage for a collider's Bullet shape, rebuilt in place when its size changes (no heap).
union ShapeStorage {
    ShapeStorage() {}
    ~ShapeStorage() {}
    btBoxShape box;
    btSphereShape sphere;
    btCapsuleShape capsule;
    btCapsuleShapeX capsuleX;
    btCapsuleShapeZ capsuleZ;
};

/// A collider in the physics world.
struct Collider::Impl {
    std::shared_ptr<PhysicsWorld> world;
    ShapeStorage storage;
    btConvexShape* shape = nullptr;
    /// The object of a collider that is not its body's shape.
    std::unique_ptr<btCollisionObject> own;
    /// The object in the world: own, or the rigid body whose shape this collider is.
    btCollisionObject* object = nullptr;
    /// The body whose shape this collider is (null: static).
    RigidBody* body = nullptr;
    /// The body of this collider's node or nearest ancestor (null: static geometry).
    RigidBody* attached = nullptr;
    /// World shape as the physics world last placed it.
    ColliderShape placed;
    /// Node pose and scale last read.
    glm::vec3 nodePosition{0.0f};
    glm::quat nodeRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{-1.0f};
    int layer = 0;
    /// The node's trigger listeners as last read (kCallbackTrigger or 0): pairs are refiltered when it
    /// changes, as trigger pairs without a listener are never formed.
    unsigned triggerListener = 0;
    int index = -1;

    ~Impl() {
        if (shape) shape->~btConvexShape();
    }
};

/// A rigid body in the physics world.
struct RigidBody::Impl {
    std::shared_ptr<PhysicsWorld> world;
    /// The body's shape for a solid collider or one off the centre of mass (the collider's shape at its
    /// offset), and without a collider (empty); a trigger on the centre of mass is the body's shape itself.
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    /// The collider that gives the shape (null: none).
    Collider* collider = nullptr;
    /// Node pose last written by or read into the world.
    glm::vec3 nodePosition{0.0f};
    glm::quat nodeRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 preStepVelocity{0.0f};
    std::optional<glm::vec3> movePosition;
    std::optional<glm::quat> moveRotation;
    int index = -1;
    /// The body's leaf in the world's tree of query-only bodies (null: the body is in Bullet's world).
    btDbvtNode* queryLeaf = nullptr;
    /// What the leaf points to, as a broadphase leaf does: the walks of the queries read both alike.
    btBroadphaseProxy queryProxy;
    /// Bullet's filter group and mask of the body while it was in Bullet's world.
    int filterGroup = btBroadphaseProxy::StaticFilter;
    int filterMask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;
    /// A query-only body's poses at its last step, turned into its kinematic velocity only when something
    /// reads it (Bullet worked it out at every step for every kinematic body).
    btTransform stepFrom;
    btTransform stepTo;
    float stepTime = 0.0f;
    bool velocityStale = false;
};

/// A joint in the physics world.
struct Joint::Impl {
    std::shared_ptr<PhysicsWorld> world;
    std::unique_ptr<btTypedConstraint> constraint;
    int index = -1;
};

/// Lets Bullet pair only what the collision matrix, the ignored pairs and the body rules allow.
class PhysicsDispatcher : public btCollisionDispatcher {
public:
    PhysicsDispatcher(btCollisionConfiguration* config, PhysicsWorld& world)
        : btCollisionDispatcher(config), world_(world) {}
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;

private:
    PhysicsWorld& world_;
};

/// Broadphase filter with the same rules.
class PhysicsPairFilter : public btOverlapFilterCallback {
public:
    explicit PhysicsPairFilter(PhysicsWorld& world) : world_(world) {}
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;

private:
    PhysicsWorld& world_;
};

/// Bullet's world, refreshing at each step only the boxes of the bodies it moves itself: static colliders
/// and kinematic bodies get theirs whenever they are placed, so refreshing them again at every step (as
/// Bullet does for every awake object) only repeated the work.
class PhysicsDynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void updateAabbs() override;
    /// Bullet's pairs, then the pairs of query-only bodies with the colliders that listen to them.
    void performDiscreteCollisionDetection() override;

    PhysicsWorld* owner = nullptr;
};

/// Which colliders a query accepts.
struct QueryFilter {
    uint32_t layerMask = Physics::kAllLayers;
    bool hitTriggers = true;
    /// The collider of an object when the query accepts it, else null.
    Collider* Accept(const btCollisionObject* object) const;
};

/// One touching pair of colliders, a before b by instance id.
struct Contact {
    uint64_t key = 0;
    Collider* a = nullptr;
    Collider* b = nullptr;
    /// Identities of a and b: a callback may destroy either while the contacts are delivered.
    ObjectId idA;
    ObjectId idB;
    bool trigger = false;
    glm::vec3 pointOnA{0.0f};
    glm::vec3 pointOnB{0.0f};
    /// Normal on b pointing towards a.
    glm::vec3 normalOnB{0.0f};
    /// Velocity of b minus velocity of a before the step.
    glm::vec3 relativeVelocity{0.0f};
};

/// The physics world of one frame loop.
class PhysicsWorld : public std::enable_shared_from_this<PhysicsWorld> {
public:
    explicit PhysicsWorld(FrameLoop& loop);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The world of the current frame loop; made (and hooked into the loop's physics steps) when create.
    static std::shared_ptr<PhysicsWorld> Current(bool create);
    /// The collider of a Bullet object (null for a body without collider).
    static Collider* ColliderOf(const btCollisionObject* object) {
        return static_cast<Collider*>(object->getUserPointer());
    }

    void AddCollider(Collider& collider);
    /// Takes the collider out; with deliverExits its current contacts end with exit callbacks.
    void RemoveCollider(Collider& collider, bool deliverExits);
    /// Shape, centre or (with flagsChanged) trigger flag changed.
    void ColliderChanged(Collider& collider, bool flagsChanged);
    void AddBody(RigidBody& body);
    /// Takes the body out; with refreshNode its collider goes back to being static.
    void RemoveBody(RigidBody& body, bool refreshNode);
    /// Mass, gravity, constraints, centre of mass or (with refilter) the kinematic flag changed.
    void BodyChanged(RigidBody& body, bool refilter);
    void AddJoint(Joint& joint);
    void RemoveJoint(Joint& joint);
    void JointChanged(Joint& joint);

    /// One physics step: node poses in, simulation, poses out, contact callbacks.
    void Step(float step);
    /// Reads every collider's and body's node pose into the world.
    void SyncTransforms();
    /// Syncs unless it already happened in this frame and physics step.
    void SyncIfStale();

    /// True when two colliders may touch and their touch can give something: a push (one side dynamic, both
    /// solid) or a trigger callback (one side a trigger, some component of either node overriding one); not
    /// for colliders of one body, of layers apart or of an ignored pair.
    bool PairAllowed(const Collider& a, const Collider& b) const;

    int RayCast(glm::vec3 from, glm::vec3 to, const QueryFilter& filter, std::span<RaycastHit> results);
    int ShapeCast(const btConvexShape& shape, glm::quat rotation, glm::vec3 from, glm::vec3 to,
                  const QueryFilter& filter, std::span<RaycastHit> results);
    /// Colliders overlapping a convex shape (sphere: exact test against the placed shapes). A buffer too
    /// short keeps the colliders nearest to position, nearest first; with firstOnly the first one found
    /// ends the query.
    /// The pairs of listening colliders with query-only bodies, tested for contact as Bullet tests its own
    /// (in the step's collision detection, with Bullet's contact algorithms and manifolds).
    void CollideQueryOnly();
    /// Number of those pairs (as of the last step).
    int QueryPairCount() const { return static_cast<int>(queryPairs_.size()); }
    /// Works out a query-only body's kinematic velocity from its last step, if not done yet.
    static void SettleVelocity(RigidBody::Impl& body);
    int Overlap(const btConvexShape& shape, glm::vec3 position, glm::quat rotation, const QueryFilter& filter,
                std::span<Collider*> results, bool firstOnly = false);
    /// Whether a collider that is not static, accepted by the filter and outside ignore's subtree, has its
    /// broadphase box in min..max.
    bool AnyMovingIn(glm::vec3 min, glm::vec3 max, const QueryFilter& filter, const Node* ignore);
    /// A collider's world shape as the world last placed it.
    static const ColliderShape& PlacedShape(const Collider& collider) { return collider.impl_->placed; }
    /// Brings the boxes of the query-only tree up to date with its leaves (when a leaf moved).
    void RefitQueryTree();
    /// The roots of the trees a query with the filter walks: Bullet's two broadphase sets, and the
    /// query-only bodies unless the query skips triggers (each of them is one, so it could find none).
    std::array<const btDbvtNode*, 3> QueryRoots(const QueryFilter& filter) {
        if (!filter.hitTriggers) return {broadphase.m_sets[0].m_root, broadphase.m_sets[1].m_root, nullptr};
        RefitQueryTree();
        return {broadphase.m_sets[0].m_root, broadphase.m_sets[1].m_root, queryTree.m_root};
    }
    /// Refilters every object (after the collision matrix changed).
    void RefilterAll();
    /// Refilters a collider's object (after its ignored pairs changed).
    void Refilter(Collider& collider);
    /// Moves a collider's placed shape to a node pose, keeping the sizes its last rebuild gave it.
    static void MovePlaced(Collider& collider, glm::vec3 position, glm::quat rotation);
    /// Bullet transform of a collider's shape in the world.
    static btTransform ShapeTransform(const Collider& collider);
    /// Builds a Bullet shape for a collider's world shape in storage (its sizes kept in limits); returns it.
    static btConvexShape* BuildShape(const ColliderShape& shape, ShapeStorage& storage);
    /// Keeps a shape's half extents, radius and half height between the smallest and largest shape size
    /// (a NaN size becomes the smallest).
    static void KeepInLimits(ColliderShape& shape);

    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
    bool queriesHitTriggers = true;
    /// Bit j of row i: layers i and j collide.
    uint32_t layerMatrix[32];
    /// Pairs of collider instance ids (smaller first) that ignore each other.
    std::vector<uint64_t> ignoredPairs;
    /// Changes with every change of the static colliders (Physics::StaticCollidersVersion).
    uint64_t staticVersion = 1;
    std::vector<Collider*> colliders;
    std::vector<RigidBody*> bodies;
    std::vector<Joint*> joints;
    /// Room for the hits of the casts that return them all.
    std::vector<RaycastHit> scratchHits;

    btDefaultCollisionConfiguration config;
    PhysicsDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    PhysicsDynamicsWorld world;
    PhysicsPairFilter pairFilter;
    /// Query-only bodies (see WantsQueryOnly), each a leaf with its exact box: placing one only writes its
    /// box, and the tree is refitted once before the next walk instead of re-inserting every moved leaf.
    btDbvt queryTree;

    static uint64_t PairKey(const Collider& a, const Collider& b);

private:
    /// A node's world scale as shapes take it: a mirrored node gives its shapes positive sizes.
    static glm::vec3 AbsScale(const Node& node);
    void RefreshNode(Node& node);
    void Attach(Collider& collider, RigidBody* body);
    void Detach(Collider& collider);
    void RebuildShape(Collider& collider, glm::vec3 scale);
    void PlaceOwn(Collider& collider, glm::vec3 position, glm::quat rotation);
    /// Where the body's collider sits from its centre of mass, in the body's frame (zero without one).
    static glm::vec3 ShapeOffset(const RigidBody& body);
    void UpdateBodyShape(RigidBody& body, bool structural);
    /// Whether a body is query-only: a kinematic trigger whose node listens to no trigger callback and
    /// that no joint holds. Such a body can form a pair only with a collider that listens, so it lives out
    /// of Bullet's world, in a tree of its own that the queries walk too.
    bool WantsQueryOnly(const RigidBody& body) const;
    /// Moves a body out of Bullet's world or back into it when WantsQueryOnly changed.
    void UpdateQueryOnly(RigidBody& body);
    /// The box of a query-only body's leaf.
    static btDbvtVolume QueryLeafVolume(const btCollisionObject& object);
    /// Puts a query-only body's leaf where the body is (the tree is refitted before it is walked).
    void PlaceQueryLeaf(RigidBody& body);
    /// Takes out the query-only pairs an object is in (freeing their algorithms and manifolds).
    void DropQueryPairsOf(const btCollisionObject* object);
    /// Keeps the list of listening colliders when a collider's trigger listeners change.
    void SetListening(Collider& collider, bool listening);
    void UpdateMass(RigidBody& body);
    void UpdateAttached(Node& node);
    void UpdateBodySettings(RigidBody& body);
    void PlaceBody(RigidBody& body, glm::vec3 position, glm::quat rotation, bool teleport);
    void ReadBodyBack(RigidBody& body);
    void BuildJoint(Joint& joint);
    void DropJoint(Joint& joint);
    void DropJointsOf(RigidBody& body);
    void BuildPendingJoints();
    /// Moves bodies that drifted off their projecting joints back onto them.
    void ProjectJoints();
    void CollectContacts();
    void DeliverContacts();
    void ExitContactsOf(Collider& collider);
    void Deliver(const Contact& contact, int phase);
    void Refilter(btCollisionObject& object);

    FrameLoop* loop_;
    int64_t syncedFrame_ = -1;
    int64_t syncedStep_ = -1;
    std::vector<Contact> contacts_;
    std::vector<Contact> next_;
    /// Phases of the contacts to deliver: indices into events_ (0 enter, 1 stay, 2 exit).
    struct Event {
        Contact contact;
        int phase;
    };
    std::vector<Event> events_;
    btNodeStack dbvtStack_;
    /// Distances of the colliders an overlap keeps once its buffer is full.
    std::vector<float> overlapDistances_;
    bool delivering_ = false;
    bool queryTreeDirty_ = false;
    /// Leaves placed since the last refit, whose paths up are refitted alone while they are few (a character
    /// or two moving among standing ones); with more, or once the tree's shape changed, all of it is.
    std::vector<btDbvtNode*> movedLeaves_;
    static constexpr size_t kFewMovedLeaves = 64;
    bool refitAll_ = false;
    /// The query-only tree's nodes, parents before children, for the whole refit.
    std::vector<btDbvtNode*> refitOrder_;
    /// Colliders whose node listens to trigger callbacks: the only ones query-only bodies pair with.
    std::vector<Collider*> listeners_;
    /// A listening collider's object and a query-only body's object whose boxes meet, with the contact
    /// algorithm Bullet's dispatcher gave them; sorted by the two pointers.
    struct QueryPair {
        btCollisionObject* listener;
        btCollisionObject* part;
        btCollisionAlgorithm* algorithm;
        bool seen;
    };
    std::vector<QueryPair> queryPairs_;
    int addedSinceOptimize_ = 0;
};

}  // namespace engine
