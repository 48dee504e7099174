/*
 * Turns a posed character's spine and head toward a world point. OnStart comes first, since it
 * gathers the bones and the head height used afterwards. UpdateHeadTrack then runs two stages:
 * GetLookPoint eases one pair of angles and both weights and converts the angles back into a world
 * point, and SetLookAtPosition measures that point again, eases a second pair of angles and
 * rotates the bones by them. With both stages easing, the bones follow a sudden change of target
 * through two filters in series.
 */
#include "game/actors/HeadTrack.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Finite.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quat.h"
#include "engine/scene/Component.h"
#include "engine/scene/Time.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"

namespace game {

using engine::Mathf;
using engine::Quat;

namespace {

/// Pitch (x, positive down) and yaw (y) of a direction in degrees; (0, 0) for a zero direction.
glm::vec2 LookAngles(glm::vec3 direction) {
    const float length = glm::length(direction);
    // The negated test also catches a NaN length, which a plain "length <= 1e-6f" would let
    // through to the division.
    if (!(length > 1e-6f) || !std::isfinite(length)) return glm::vec2(0.0f);
    const glm::vec3 d = direction / length;
    // Local forward is +z, so (1, 0, 1) gives yaw 45 and pitch 0, while (0, -1, 1) gives pitch 45,
    // looking down. The clamp keeps rounding from pushing asin outside its domain.
    return {std::asin(std::clamp(-d.y, -1.0f, 1.0f)) * Mathf::Rad2Deg, std::atan2(d.x, d.z) * Mathf::Rad2Deg};
}

engine::Animator* AnimatorOf(const Actor& actor) {
    if (CharacterMotor* motor = actor.Motor(); motor && motor->Animator()) return motor->Animator();
    return actor.GetNode()->GetComponent<engine::Animator>();
}

}  // namespace

HeadTrack::HeadTrack(Actor* actor) : actor_(actor) {}

void HeadTrack::OnStart() {
    if (!actor_) return;
    engine::Node* node = actor_->GetNode();
    if (autoFindBones) {
        engine::Animator* animator = AnimatorOf(*actor_);
        engine::Node* headBone =
            animator ? animator->GetBoneTransform(engine::HumanBodyBones::Head) : nullptr;
        engine::Node* hips = animator ? animator->GetBoneTransform(engine::HumanBodyBones::Hips) : nullptr;
        head = headBone;
        spine.clear();
        if (headBone) {
            // A repeated OnStart keeps the existing reference node instead of adding another one
            // under the head.
            if (!forwardReference) {
                engine::Node* reference = engine::Node::Create("FWRF", headBone);
                reference->SetLocalPosition(glm::vec3(0.0f));
                // Takes the character's facing at this moment; as a child of the head, the node
                // later shows how far the animation has turned the head away from it.
                reference->SetRotation(node->Rotation());
                forwardReference = reference;
            }
            // Stops at the hips, at the character's own node or after four bones, so the pelvis
            // and the root are never turned.
            for (engine::Node* bone = headBone->Parent();
                 bone && bone != hips && bone != node && spine.size() < 4; bone = bone->Parent()) {
                spine.emplace_back(bone);
            }
        }
    }
    headHeight = head ? glm::distance(node->Position(), head->Position()) : 1.0f;
    if (spine.empty()) engine::Log::Warning("Headtrack Spines missing");
}

// Uses the fixed height instead of the animated head bone, so head motion in the animation does
// not shake the measured angles.
glm::vec3 HeadTrack::headPoint() const {
    if (!actor_) return glm::vec3(0.0f);
    const engine::Node* node = actor_->GetNode();
    return node->Position() + node->Up() * headHeight;
}

void HeadTrack::UpdateHeadTrack() {
    // A dead character returns before GetLookPoint, so the temporary look's timer and the eased
    // values stand still too.
    if (!actor_ || !actor_->IsAlive()) return;
    const glm::vec3 point = GetLookPoint();
    SetLookAtPosition(point, currentHeadWeight, currentBodyWeight);
}

glm::vec3 HeadTrack::GetLookPoint() {
    if (!actor_) return currentLookPosition;
    const engine::Node* node = actor_->GetNode();
    const float dt = engine::Time::DeltaTime();
    glm::vec3 target = currentLookPosition;
    if (temporaryLookTime > 0.0f) {
        target = temporaryLookPoint;
        temporaryLookTime -= dt;
    }
    const glm::vec3 from = headPoint();
    const glm::quat rotation = node->Rotation();
    glm::vec2 angles = LookAngles(glm::inverse(rotation) * (target - from));
    const bool outside = angles.y < horizontalAngleLimit.x || angles.y > horizontalAngleLimit.y ||
                         angles.x < verticalAngleLimit.x || angles.x > verticalAngleLimit.y;
    float headWeight = IsStrafing ? strafeHeadWeight : freeHeadWeight;
    float bodyWeight = IsStrafing ? strafeBodyWeight : freeBodyWeight;
    // With the default limits a target at yaw 120 is outside: the angles ease back to 0 while the
    // weights fade. With the flag off, the clamps below hold the yaw at 100 instead.
    if (cancelTrackOutOfAngle && outside) {
        angles = glm::vec2(0.0f);
        headWeight = 0.0f;
        bodyWeight = 0.0f;
    }
    // At smooth 10 and a frame of 0.02 s the factor is 0.2, so a fifth of the remaining gap closes
    // in that frame.
    const float factor = smooth * dt;
    currentHeadWeight = Mathf::Lerp(currentHeadWeight, headWeight, factor);
    currentBodyWeight = Mathf::Lerp(currentBodyWeight, bodyWeight, factor);
    xRotation =
        std::clamp(Mathf::Lerp(xRotation, angles.x, factor), verticalAngleLimit.x, verticalAngleLimit.y);
    yRotation =
        std::clamp(Mathf::Lerp(yRotation, angles.y, factor), horizontalAngleLimit.x, horizontalAngleLimit.y);
    // Pitch is applied first, about the character's right axis, then yaw about its up axis; this
    // matches how LookAngles splits a direction.
    const glm::quat look = Quat::AngleAxis(yRotation, node->Up()) * Quat::AngleAxis(xRotation, node->Right());
    return from + look * node->Forward() * 100.0f;
}

void HeadTrack::SetLookAtPosition(glm::vec3 point, float headWeight, float bodyWeight) {
    // A NaN point has to be stopped here, because it would enter xAngle and yAngle and stay there
    // through the easing.
    if (!actor_ || !engine::IsFinite(point)) return;
    const engine::Node* node = actor_->GetNode();
    const glm::quat rotation = node->Rotation();
    const glm::vec3 from = headPoint();
    currentLookRotation = Quat::LookRotation(point - from, node->Up());
    glm::vec2 angles = LookAngles(glm::inverse(rotation) * (point - from));
    if (considerHeadAnimationForward && forwardReference) {
        // Takes off the turn the animation already gives the head, so that it is not added a
        // second time.
        angles -= LookAngles(glm::inverse(rotation) * forwardReference->Forward());
    }
    const float factor = smooth * engine::Time::DeltaTime();
    xAngle = std::clamp(Mathf::Lerp(xAngle, angles.x + offsetSpine.y, factor), verticalAngleLimit.x,
                        verticalAngleLimit.y);
    yAngle = std::clamp(Mathf::Lerp(yAngle, angles.y + offsetSpine.x, factor), horizontalAngleLimit.x,
                        horizontalAngleLimit.y);

    const glm::vec3 up = node->Up();
    const glm::vec3 pitchAxis = rotation * upDownAxis;
    if (!spine.empty()) {
        // With four bones, body weight 0.6 and yAngle 40, each bone turns 40 * 0.15 = 6 degrees,
        // 24 in total.
        const float share = bodyWeight / static_cast<float>(spine.size());
        const glm::quat turn =
            Quat::AngleAxis(yAngle * share, up) * Quat::AngleAxis(xAngle * share, pitchAxis);
        // The lowest bone first: each carries the ones above it, and their turns add up.
        for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
            engine::Node* bone = it->Get();
            if (!bone) continue;
            // Multiplying on the left turns the bone about world axes, so the bones' own axis
            // conventions do not matter.
            const glm::quat turned = turn * bone->Rotation();
            if (engine::IsFinite(turned)) bone->SetRotation(turned);
        }
    }
    if (engine::Node* headBone = head.Get()) {
        // The head inherits the spine's turn and adds a part of the rest: in the example above, 40
        // * 0.4 = 16 degrees, times head weight 0.6 gives 9.6. Without a spine it starts from the
        // full angle.
        const float spineShare = spine.empty() ? 0.0f : bodyWeight;
        const float yaw = (yAngle * (1.0f - spineShare) + offsetHead.x) * headWeight;
        const float pitch = (xAngle * (1.0f - spineShare) + offsetHead.y) * headWeight;
        const glm::quat turned =
            Quat::AngleAxis(yaw, up) * Quat::AngleAxis(pitch, pitchAxis) * headBone->Rotation();
        if (engine::IsFinite(turned)) headBone->SetRotation(turned);
    }
}

void HeadTrack::SetLookTarget(engine::Node* target) {
    simpleTarget = target;
}

void HeadTrack::RemoveLookTarget(engine::Node* target) {
    if (simpleTarget.Get() == target) simpleTarget = nullptr;
}

void HeadTrack::SetTemporaryLookPoint(glm::vec3 point, float time) {
    // A time of 0 or less is accepted and ends a running temporary look, since GetLookPoint tests
    // for a time above 0.
    if (!engine::IsFinite(point) || !std::isfinite(time)) return;
    temporaryLookPoint = point;
    temporaryLookTime = time;
}

// Leaves the look points, the timer and the offsets as they are; the next update eases in again
// from the animated pose.
void HeadTrack::ResetValues() {
    xRotation = yRotation = 0.0f;
    xAngle = yAngle = 0.0f;
    currentHeadWeight = currentBodyWeight = 0.0f;
}

}  // namespace game
