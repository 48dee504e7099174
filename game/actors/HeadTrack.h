#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "engine/scene/Handle.h"
#include "engine/scene/Node.h"

namespace game {

class Actor;

/// Turns a humanoid's spine and head toward a look point after the animation pose is applied, within
/// angle limits: the spine bones share the body weight's part of the turn, the head takes the rest by the
/// head weight. Angles are the pitch (x, positive looks down) and yaw (y) of the look direction in the
/// character's frame, in degrees, -180..180; every angle and weight eases toward its target by `smooth` x
/// frame time. A look point outside the limits (behind the character) fades both weights to 0 with
/// `cancelTrackOutOfAngle`.
///
/// The turns are added to the bones' current pose: call `UpdateHeadTrack` once a frame on a freshly
/// animated pose (the aim IK's owner puts the bones back before the next animation pass). Two-float
/// offsets are (yaw, pitch) in degrees.
class HeadTrack {
public:
    explicit HeadTrack(Actor* actor);
    HeadTrack(const HeadTrack&) = delete;
    HeadTrack& operator=(const HeadTrack&) = delete;
    virtual ~HeadTrack() = default;

    /// Finds the head and up to four spine bones above the hips (with `autoFindBones`), makes the forward
    /// reference "FWRF" on the head and measures the head height. An empty spine logs "Headtrack Spines
    /// missing".
    void OnStart();
    /// Looks toward the look point (only while the actor lives).
    void UpdateHeadTrack();
    /// The look point for this frame: the target angles of the temporary look point (while its time runs;
    /// it counts down) or of `currentLookPosition`, eased; 100 units from the head point.
    glm::vec3 GetLookPoint();
    /// Keeps a look target (read by nobody yet).
    void SetLookTarget(engine::Node* target);
    /// Looks at this point for that many seconds, before `currentLookPosition`.
    void SetTemporaryLookPoint(glm::vec3 point, float time);
    /// Rotations, angles and weights back to 0.
    void ResetValues();
    /// The character's position raised by `headHeight` along its up.
    glm::vec3 headPoint() const;

    /// Called when the owner is enabled; nothing to do here.
    virtual void OnEnableHook() {}
    /// Turns the spine and head toward the point with the weights.
    virtual void SetLookAtPosition(glm::vec3 point, float headWeight, float bodyWeight);
    /// Forgets the look target, only when it is that one.
    virtual void RemoveLookTarget(engine::Node* target);
    /// Whether head tracking is to be skipped (never here).
    virtual bool IgnoreHeadTrack() const { return false; }

    bool considerHeadAnimationForward = false;
    glm::vec3 upDownAxis{1.0f, 0.0f, 0.0f};
    float strafeHeadWeight = 0.6f;
    float strafeBodyWeight = 0.6f;
    float aimingHeadWeight = 0.8f;
    float aimingBodyWeight = 0.8f;
    float freeHeadWeight = 0.6f;
    float freeBodyWeight = 0.6f;
    float smooth = 10.0f;
    glm::vec2 defaultOffsetSpine{0.0f};
    glm::vec2 defaultOffsetHead{0.0f};
    glm::vec2 offsetSpine{0.0f};
    glm::vec2 offsetHead{0.0f};
    bool cancelTrackOutOfAngle = true;
    /// Yaw limits (min, max), degrees.
    glm::vec2 horizontalAngleLimit{-100.0f, 100.0f};
    /// Pitch limits (min, max), degrees.
    glm::vec2 verticalAngleLimit{-80.0f, 80.0f};
    bool autoFindBones = true;
    engine::Handle<engine::Node> head;
    /// From the head's parent down toward the hips.
    std::vector<engine::Handle<engine::Node>> spine;
    glm::vec3 currentLookPosition{0.0f};
    glm::quat currentLookRotation{1.0f, 0.0f, 0.0f, 0.0f};
    /// The eased look angles of GetLookPoint.
    float yRotation = 0.0f;
    float xRotation = 0.0f;
    float currentHeadWeight = 0.0f;
    float currentBodyWeight = 0.0f;
    bool IsStrafing = false;
    float headHeight = 1.0f;
    engine::Handle<engine::Node> simpleTarget;
    glm::vec3 temporaryLookPoint{0.0f};
    float temporaryLookTime = 0.0f;
    /// The eased look angles the bones turn by.
    float yAngle = 0.0f;
    float xAngle = 0.0f;
    engine::Handle<engine::Node> forwardReference;

private:
    Actor* actor_ = nullptr;
};

}  // namespace game
