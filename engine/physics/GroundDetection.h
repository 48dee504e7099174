#pragma once

#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>
#include <span>

#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {

/// What a ground query found below a character's capsule. Kept across frames by GroundDetection, so the
/// ground is held by handles (null once destroyed).
struct GroundHit {
    /// Where the capsule's lower sphere touches the ground (world space).
    glm::vec3 point{0.0f};
    /// Contact normal, from the ground towards the lower sphere's centre: the face normal on a face, a
    /// rounded normal over an edge. Up when there is no ground.
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    /// Normal of the face that carries the contact (the top face of an edge); up when there is no ground.
    glm::vec3 surfaceNormal{0.0f, 1.0f, 0.0f};
    /// Gap between the capsule's lowest point and the ground along the cast (0 when touching or sunk in).
    float distance = 0.0f;
    /// Degrees between the surface normal and the character's up.
    float angle = 0.0f;
    /// The ground's collider (null: no ground).
    Handle<Collider> collider;
    /// The ground collider's attached rigid body (null: static ground or no ground).
    Handle<RigidBody> rigidbody;
    /// Ground was found within the cast distance (plus GroundDetection::kContactOffset).
    bool isOnGround = false;
    /// The ground carries the character: a face flatter than the ground limit, a step, or the solid side
    /// of a ledge whose top is flatter than the limit.
    bool isValidGround = false;
    /// On ground that is a face tilted by at least GroundDetection::kFlatAngle (not an edge).
    bool isOnSlope = false;
    /// The lower sphere rests on an edge whose lower side, below the capsule's axis, is within the step
    /// offset.
    bool isOnStep = false;
    /// Step: how far the edge rises above the ground below the capsule's axis (0 when not on a step).
    float stepHeight = 0.0f;
    /// The lower sphere rests on an edge that is no step, and the capsule's axis is no farther than the
    /// ledge offset beyond it (or the ground below the axis is at the edge's level): still carried.
    bool isOnLedgeSolidSide = false;
    /// As the solid side, with the axis farther than the ledge offset beyond the edge: about to fall.
    bool isOnLedgeEmptySide = false;
    /// Ledge: horizontal distance from the capsule's axis to the edge (0 when not on a ledge).
    float ledgeDistance = 0.0f;

    /// On ground and the ground is valid.
    bool IsGrounded() const { return isOnGround && isValidGround; }
};

/// Ground sensing for a character that stands on a CapsuleCollider of its node (the capsule's axis along
/// the node's up): the lower sphere of the capsule is swept down along the node's up by the cast
/// distance, and what it meets is classified as a face (flat or slope), a step or a ledge. The rigid-body
/// movement of characters reads it every physics step (DetectGround), then moves the body from it.
///
/// Casts and overlaps never report the character itself: colliders of its node and of the nodes below
/// it, and colliders the capsule was told to ignore (Physics::IgnoreCollision). Casts leave them out
/// before any shape test; overlaps gather at most 64 colliders (own ones included) into one buffer shared
/// by every detector. They see the physics world as of the last step (Physics::SyncTransforms for moves
/// made since) and allocate nothing. Main thread only.
///
/// Limits: the capsule's lower sphere finds the ground (a capsule lying on its side finds it below its
/// lower end cap); ground the capsule has sunk into by a radius or more (up to the lower sphere's centre)
/// is not seen. Every setter refuses NaN and infinity (the value stays, with one warning in builds with
/// checks).
///
/// Fields in template files: "castDistance" (0.5), "groundLimit" (60 degrees), "stepOffset" (0.5),
/// "ledgeOffset" (0), "groundMask" and "overlapMask" (layer masks, every layer), "triggerInteraction"
/// (QueryTriggers as a number, 1 Ignore).
class GroundDetection : public ComponentOf<GroundDetection> {
public:
    /// Ground this close below the capsule counts as touched even with a cast distance of 0.
    static constexpr float kContactOffset = 0.01f;
    /// A face tilted by less than this many degrees is flat ground, not a slope.
    static constexpr float kFlatAngle = 1.0f;
    /// A contact normal further than this many degrees from the face normal means an edge.
    static constexpr float kEdgeAngle = 2.5f;
    /// Steps lower than this are the same level: the edge is carried as the solid side of a ledge.
    static constexpr float kStepTolerance = 0.01f;

    GroundDetection() = default;
    /// Copies the settings, not the ground found.
    GroundDetection(const GroundDetection& other);
    ~GroundDetection() override;

    /// Registers "GroundDetection" with the component registry (the App calls it).
    static void RegisterComponentType();

    /// How far below the capsule ground is looked for (0 or more, 0.5 by default).
    float CastDistance() const { return castDistance_; }
    /// Sets the cast distance (negative values give 0).
    void SetCastDistance(float distance);
    /// Steepest walkable face in degrees against up (0..90, 60 by default).
    float GroundLimit() const { return groundLimit_; }
    /// Sets the ground limit (clamped to 0..90).
    void SetGroundLimit(float degrees);
    /// Highest edge above the ground below the capsule's axis that is a step (0 or more, 0.5 by default).
    float StepOffset() const { return stepOffset_; }
    /// Sets the step offset (negative values give 0).
    void SetStepOffset(float offset);
    /// How far the capsule's axis may pass beyond an edge and still be carried (0 or more, 0 by default).
    float LedgeOffset() const { return ledgeOffset_; }
    /// Sets the ledge offset (negative values give 0).
    void SetLedgeOffset(float offset);
    /// Layers the ground casts hit.
    uint32_t GroundMask() const { return groundMask_; }
    /// Sets the ground layers.
    void SetGroundMask(uint32_t mask) { groundMask_ = mask; }
    /// Layers the capsule overlap at a pose tests.
    uint32_t OverlapMask() const { return overlapMask_; }
    /// Sets the overlap layers.
    void SetOverlapMask(uint32_t mask) { overlapMask_ = mask; }
    /// Whether ground casts and overlaps report triggers (Ignore by default).
    QueryTriggers TriggerInteraction() const { return triggerInteraction_; }
    /// Sets the trigger rule of the casts and overlaps.
    void SetTriggerInteraction(QueryTriggers triggers) { triggerInteraction_ = triggers; }

    /// The capsule of the node (null without one: nothing is detected).
    CapsuleCollider* Capsule() const;

    /// Detects ground at the node's pose with the cast distance; the record it replaces becomes the
    /// previous one (unless ResetGroundInfo already did so since the last detection). True when on ground.
    bool DetectGround();
    /// Forgets the ground: the current record becomes the previous one (once until the next
    /// DetectGround, which then keeps it) and the current record reads no ground.
    void ResetGroundInfo();
    /// The ground below the capsule placed at a pose, looked for within distance (negative: 0; infinite:
    /// Physics::kMaxCastDistance); the detector's own records stay as they are. True when on ground; a
    /// non-finite pose or a NaN distance finds nothing.
    bool ComputeGroundHit(glm::vec3 position, glm::quat rotation, GroundHit& hit, float distance) const;
    /// The same at the node's current pose.
    bool ComputeGroundHit(GroundHit& hit, float distance) const;
    /// Sweeps the capsule from the node's pose along direction, starting margin back (so that ground it
    /// already touches is found), up to distance ahead. hit.distance is measured from the node's pose (0
    /// for ground within the margin). Ground layers and trigger rule. False for a zero or non-finite
    /// direction, a NaN distance or a non-finite margin.
    bool FindGround(glm::vec3 direction, RaycastHit& hit, float distance, float margin = 0.05f) const;
    /// Colliders the capsule overlaps when placed at a pose (overlap layers and trigger rule), into
    /// results; returns how many were written.
    int OverlapCapsule(glm::vec3 position, glm::quat rotation, std::span<Collider*> results) const;
    /// Colliders touching a capsule of cap centres bottom and top and a radius, into results; returns how
    /// many were written.
    int OverlapCapsule(glm::vec3 bottom, glm::vec3 top, float radius, std::span<Collider*> results,
                       uint32_t layerMask, QueryTriggers triggers) const;
    /// True for colliders the casts never report: on this node or below it, or ignored by the capsule.
    bool IsOwnCollider(const Collider& collider) const;

    /// The ground record of the last detection.
    const GroundHit& GetGroundHit() const { return hit_; }
    /// The record before it.
    const GroundHit& GetPrevGroundHit() const { return prevHit_; }
    /// Ground was found.
    bool IsOnGround() const { return hit_.isOnGround; }
    /// The ground carries the character.
    bool IsValidGround() const { return hit_.isValidGround; }
    /// On ground and the ground is valid.
    bool IsGrounded() const { return hit_.IsGrounded(); }
    /// The previous record was on ground.
    bool WasOnGround() const { return prevHit_.isOnGround; }
    /// The previous record was on valid ground.
    bool WasGrounded() const { return prevHit_.IsGrounded(); }
    /// Contact point with the ground.
    glm::vec3 GroundPoint() const { return hit_.point; }
    /// Contact normal (rounded over edges).
    glm::vec3 GroundNormal() const { return hit_.normal; }
    /// Normal of the face carrying the contact.
    glm::vec3 SurfaceNormal() const { return hit_.surfaceNormal; }
    /// Gap below the capsule.
    float GroundDistance() const { return hit_.distance; }
    /// Degrees between the surface normal and up.
    float GroundAngle() const { return hit_.angle; }
    /// The ground's collider (null: none, or destroyed since).
    Collider* GroundCollider() const;
    /// The ground's rigid body (null: static ground or none).
    RigidBody* GroundRigidbody() const;
    /// On a tilted face.
    bool IsOnSlope() const { return hit_.isOnSlope; }
    /// On a step.
    bool IsOnStep() const { return hit_.isOnStep; }
    /// Height of the step.
    float StepHeight() const { return hit_.stepHeight; }
    /// On the carrying side of a ledge.
    bool IsOnLedgeSolidSide() const { return hit_.isOnLedgeSolidSide; }
    /// On the falling side of a ledge.
    bool IsOnLedgeEmptySide() const { return hit_.isOnLedgeEmptySide; }
    /// Horizontal distance from the axis to the ledge's edge.
    float LedgeDistance() const { return hit_.ledgeDistance; }

    /// Reads the fields of a template entry.
    void Load(const nlohmann::json& fields);
    void Awake() override;

private:
    float castDistance_ = 0.5f;
    float groundLimit_ = 60.0f;
    float stepOffset_ = 0.5f;
    float ledgeOffset_ = 0.0f;
    uint32_t groundMask_ = Physics::kAllLayers;
    uint32_t overlapMask_ = Physics::kAllLayers;
    QueryTriggers triggerInteraction_ = QueryTriggers::Ignore;
    mutable Handle<CapsuleCollider> capsule_;
    mutable bool warnedNoCapsule_ = false;
    GroundHit hit_;
    GroundHit prevHit_;
    /// ResetGroundInfo moved the record into the previous one since the last detection.
    bool shiftedSinceDetect_ = false;
};

}  // namespace engine
