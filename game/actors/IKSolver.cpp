/*
 * Bends a three-joint limb so that its end reaches a target, using the law of cosines rather than
 * iteration. SetIKPosition finds where the middle joint belongs, turns the upper bone toward that
 * place, then turns the middle bone toward the target from wherever its pivot has landed. The
 * weight starts at 0, so SetIKWeight has to raise it before the position and rotation calls have
 * any effect. A hint serves one solve and must be set before it, and the end rotation comes after
 * the position, because turning the upper bones carries the end bone along.
 */
#include "game/actors/IKSolver.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Finite.h"
#include "engine/core/Quat.h"
#include "engine/scene/Node.h"

namespace game {

using engine::HumanBodyBones;
using engine::Quat;

namespace {

struct Limb {
    HumanBodyBones upper, lower, end;
    const char* endTag;
    const char* middleTag;
};

Limb LimbOf(engine::AvatarIKGoal goal) {
    switch (goal) {
        case engine::AvatarIKGoal::LeftFoot:
            return {HumanBodyBones::LeftUpperLeg, HumanBodyBones::LeftLowerLeg, HumanBodyBones::LeftFoot,
                    "LeftFoot", "LeftHint"};
        case engine::AvatarIKGoal::RightFoot:
            return {HumanBodyBones::RightUpperLeg, HumanBodyBones::RightLowerLeg, HumanBodyBones::RightFoot,
                    "RightFoot", "RightHint"};
        case engine::AvatarIKGoal::LeftHand:
            return {HumanBodyBones::LeftUpperArm, HumanBodyBones::LeftLowerArm, HumanBodyBones::LeftHand,
                    "LeftHand", "LeftHint"};
        // The right hand shares the final return, which also gives a defined result for a value
        // outside the four cases.
        case engine::AvatarIKGoal::RightHand:
            break;
    }
    return {HumanBodyBones::RightUpperArm, HumanBodyBones::RightLowerArm, HumanBodyBones::RightHand,
            "RightHand", "RightHint"};
}

/// Any unit vector perpendicular to v (v of unit length).
glm::vec3 AnyPerpendicular(glm::vec3 v) {
    // The cross product shrinks toward zero when v is nearly parallel to the axis, so a steep v
    // uses x instead of y.
    const glm::vec3 axis = std::abs(v.y) < 0.9f ? glm::vec3(0.0f, 1.0f, 0.0f) : glm::vec3(1.0f, 0.0f, 0.0f);
    return glm::normalize(glm::cross(v, axis));
}

/// Turns a bone so that the direction from its pivot along `from` comes to lie along `to`, blended by the
/// weight; a turn that is not finite is skipped.
void TurnBone(engine::Node& bone, glm::vec3 from, glm::vec3 to, float weight) {
    if (!(glm::dot(from, from) > 1e-12f) || !(glm::dot(to, to) > 1e-12f)) return;
    const glm::quat current = bone.Rotation();
    // The turn is applied in world space on top of the current rotation, so the bone's own axes
    // need not point along the limb.
    const glm::quat turned = Quat::FromToRotation(from, to) * current;
    const glm::quat blended = Quat::Slerp(current, turned, weight);
    if (engine::IsFinite(blended)) bone.SetRotation(blended);
}

}  // namespace

IKSolver::IKSolver(engine::Node* rootNode, engine::Node* rootBoneNode, engine::Node* middleBoneNode,
                   engine::Node* endBoneNode)
    : root(rootNode), rootBone(rootBoneNode), middleBone(middleBoneNode), endBone(endBoneNode) {
    middleTag = middleBoneNode ? middleBoneNode->Name() : "Middle";
    endTag = endBoneNode ? endBoneNode->Name() : "End";
    CreateBones();
}

IKSolver::IKSolver(engine::Animator* animator, engine::AvatarIKGoal goal) {
    const Limb limb = LimbOf(goal);
    endTag = limb.endTag;
    middleTag = limb.middleTag;
    // The tags are already set here, but the bone handles stay empty, so IsValid is false and the
    // solving calls return early.
    if (!animator || !animator->IsHuman()) return;
    root = animator->GetNode();
    rootBone = animator->GetBoneTransform(limb.upper);
    middleBone = animator->GetBoneTransform(limb.lower);
    endBone = animator->GetBoneTransform(limb.end);
    CreateBones();
}

bool IKSolver::IsValid() const {
    return rootBone && middleBone && endBone;
}

void IKSolver::CreateBones() {
    // endBoneRef doubles as the mark that the nodes exist, which makes a second call harmless.
    if (!root || !IsValid() || endBoneRef) return;
    auto hidden = [](const std::string& name, engine::Node* parent) {
        engine::Node* node = engine::Node::Create(name, parent);
        node->SetActive(false);
        return node;
    };
    endBoneRef = hidden(endTag + "Ref", root.Get());
    middleBoneRef = hidden(middleTag + "Ref", root.Get());
    // Each offset hangs under its reference, so a local pose given to it shifts the goal that
    // AnimationToIK reads.
    endBoneOffset = hidden(endTag + "Offset", endBoneRef.Get());
    middleBoneOffset = hidden(middleTag + "Offset", middleBoneRef.Get());
}

void IKSolver::SetIKWeight(float weight) {
    // std::clamp would pass NaN through, since its comparisons are false; infinities do end up at
    // 0 or 1.
    if (std::isnan(weight)) return;
    _weight = std::clamp(weight, 0.0f, 1.0f);
}

void IKSolver::AnimationToIK() {
    if (!IsValid() || !endBoneRef || !middleBoneRef || !endBoneOffset || !middleBoneOffset) return;
    // Both references are placed before the offsets are read, because the offsets move with them.
    // The hint precedes the position, which consumes it, and the rotation goes last so that the
    // limb's turns do not disturb it.
    endBoneRef->SetPositionAndRotation(endBone->Position(), endBone->Rotation());
    middleBoneRef->SetPositionAndRotation(middleBone->Position(), middleBone->Rotation());
    SetIKHintPosition(middleBoneOffset->Position());
    SetIKPosition(endBoneOffset->Position());
    SetIKRotation(endBoneOffset->Rotation());
}

void IKSolver::SetIKPosition(glm::vec3 target) {
    if (!(_weight > 0.0f) || !IsValid() || !engine::IsFinite(target)) {
        // The hint is dropped on a refused solve too, so an old one cannot steer a later call.
        hintPosition.reset();
        return;
    }
    engine::Node& upper = *rootBone;
    engine::Node& middle = *middleBone;
    engine::Node& end = *endBone;
    const glm::vec3 r = upper.Position();
    const glm::vec3 m = middle.Position();
    const glm::vec3 e = end.Position();
    const float a = glm::length(m - r);
    const float b = glm::length(e - m);
    const float distance = glm::length(target - r);
    if (!(a > 1e-6f) || !(b > 1e-6f) || !(distance > 1e-6f) || !std::isfinite(distance)) {
        hintPosition.reset();
        return;
    }
    const glm::vec3 direction = (target - r) / distance;
    // For lengths 3 and 4, a target 10 away gives c = 6.993 and one 0.5 away gives 1.001. This
    // keeps a triangle possible and, with the distance check above, c above zero for the division
    // below.
    const float c = std::clamp(distance, std::abs(a - b) * 1.001f, (a + b) * 0.999f);

    // The side the middle joint goes to: toward the hint, else the side the limb bends to now (the
    // middle joint's offset from the root-to-end line).
    const glm::vec3 reach = e - r;
    // The double cross product gives the middle joint's side of the line: root at the origin,
    // middle at (0, 1, 1) and end at (0, 0, 2) yield (0, 4, 0).
    glm::vec3 hint = hintPosition ? *hintPosition - r : glm::cross(reach, glm::cross(reach, e - m));
    // Removes the part along the target direction, leaving the pure sideways part.
    glm::vec3 side = hint - direction * glm::dot(hint, direction);
    // Reached when the hint lies on the target line or the limb is straight; the upper bone's own
    // lean decides then, and failing that an arbitrary perpendicular.
    if (!(glm::dot(side, side) > 1e-12f) || !engine::IsFinite(side)) {
        const glm::vec3 bend = (m - r) - direction * glm::dot(m - r, direction);
        side = glm::dot(bend, bend) > 1e-12f ? bend : AnyPerpendicular(direction);
    }
    side = glm::normalize(side);

    // For a = 3, b = 4 and c = 5, along is 1.8 and across is 2.4: the middle joint is 3 from the
    // root and 4 from the end.
    const float along = (a * a + c * c - b * b) / (2.0f * c);
    const float across = std::sqrt(std::max(0.0f, a * a - along * along));
    const glm::vec3 middleTarget = r + direction * along + side * across;
    const glm::vec3 endTarget = r + direction * c;

    TurnBone(upper, m - r, middleTarget - r, _weight);
    // Read again because the upper bone's turn has moved the joints below it; m and e are out of
    // date from here on.
    const glm::vec3 middleNow = middle.Position();
    TurnBone(middle, end.Position() - middleNow, endTarget - middleNow, _weight);
    hintPosition.reset();
}

void IKSolver::SetIKRotation(glm::quat rotation) {
    if (!(_weight > 0.0f) || !endBone || !engine::IsFinite(rotation)) return;
    const glm::quat blended = Quat::Slerp(endBone->Rotation(), rotation, _weight);
    if (engine::IsFinite(blended)) endBone->SetRotation(blended);
}

void IKSolver::SetIKHintPosition(glm::vec3 position) {
    // A point that is not finite leaves an earlier hint in place.
    if (engine::IsFinite(position)) hintPosition = position;
}

}  // namespace game
