/*
 * Makes physics bodies follow an animated skeleton, each bone pairing a body with a target node.
 * While not ragdolled, the bodies are kinematic and moved onto the targets' poses; once ragdolled,
 * they are dynamic and pushed towards those poses by accelerations from Pin(). Enabling the
 * component, switching the state and adding a bone keep the kinematic flags in line with
 * ragdolled_. Each fixed step also records the root's pin velocity under its step number, so
 * readers get the value that matches the motion the bodies show.
 */
#include "engine/physics/ActiveRagdoll.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Finite.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/template/FieldReader.h"

namespace engine {

namespace {

/// The physics step whose result the bodies show now: inside a step the one before it.
int64_t LastSimulatedStep() {
    // With a count of 10 this gives 9 inside a fixed step and 10 outside it; without a loop it
    // gives -1.
    FrameLoop* loop = FrameLoop::Current();
    if (!loop) return -1;
    int64_t steps = loop->PhysicsStepCount();
    return Time::InFixedTimeStep() ? steps - 1 : steps;
}

/// The vector shortened to at most the given length.
glm::vec3 ClampLength(glm::vec3 v, float maxLength) {
    // For example, (6, 8, 0) has length 10, so a limit of 5 halves it to (3, 4, 0).
    float length = glm::length(v);
    return length > maxLength && length > 0.0f ? v * (maxLength / length) : v;
}

}  // namespace

ActiveRagdoll::~ActiveRagdoll() {
    ForgetNonFinite(this);
}

void ActiveRagdoll::SetRagdolled(bool ragdolled) {
    if (ragdolled == ragdolled_) return;
    ragdolled_ = ragdolled;
    // While disabled only the flag changes; OnEnable() applies it to the bodies later.
    if (IsActiveAndEnabled()) ApplyRagdolled();
}

RigidBody* ActiveRagdoll::RootBody() const {
    if (RigidBody* root = rootBody_.Get()) return root;
    return bones_.empty() ? nullptr : bones_.front().body.Get();
}

// A body appears once: adding it again only replaces its target. A null target is accepted, and
// FixedUpdate() then leaves that bone alone.
void ActiveRagdoll::AddBone(RigidBody* body, Node* target) {
    if (!body) return;
    for (RagdollBone& bone : bones_) {
        if (bone.body.Get() == body) {
            bone.target = target;
            return;
        }
    }
    bones_.push_back(RagdollBone{body, target});
    if (IsActiveAndEnabled()) body->SetIsKinematic(!ragdolled_);
}

Node* ActiveRagdoll::GetAnimatedNode(const Node* ragdollNode) const {
    if (!ragdollNode) return nullptr;
    for (const RagdollBone& bone : bones_) {
        RigidBody* body = bone.body.Get();
        if (body && body->GetNode() == ragdollNode) return bone.target.Get();
    }
    return nullptr;
}

void ActiveRagdoll::SetPinWeight(float weight) {
    AssignFinite(pinWeight_, std::clamp(weight, 0.0f, 1.0f), this, "ActiveRagdoll", "PinWeight");
}

void ActiveRagdoll::SetMaxPinSpeed(float speed) {
    // The argument order matters: std::max returns its first argument when that is NaN, so a bad
    // value reaches AssignFinite instead of turning into 0.
    AssignFinite(maxPinSpeed_, std::max(speed, 0.0f), this, "ActiveRagdoll", "MaxPinSpeed");
}

void ActiveRagdoll::SetMaxPinAngularSpeed(float degreesPerSecond) {
    AssignFinite(maxPinAngularSpeed_, std::max(degreesPerSecond, 0.0f), this, "ActiveRagdoll",
                 "MaxPinAngularSpeed");
}

// Looks for the slot stamped with the step the bodies show now, and gives zero if neither matches.
glm::vec3 ActiveRagdoll::RootPinVelocity() const {
    int64_t step = LastSimulatedStep();
    for (int i = 0; i < 2; ++i) {
        if (pinSteps_[i] == step) return pins_[i];
    }
    return glm::vec3(0.0f);
}

void ActiveRagdoll::Load(const nlohmann::json& fields) {
    FieldReader::Read(fields, "isRagdolled", ragdolled_);
    FieldReader::Read(fields, "isConnected", connected_);
    FieldReader::Read(fields, "rootBody", rootBody_);
    if (auto list = fields.find("bones"); list != fields.end() && !list->is_null()) {
        if (!list->is_array()) {
            Log::Warning("Field 'bones' of 'ActiveRagdoll' in '{}' is not a list; the ragdoll has no bones",
                         FieldReader::CurrentSource());
        } else {
            // Sized before any entry is read: the references recorded point into this storage until the
            // build resolves them.
            bones_.assign(list->size(), RagdollBone{});
            for (size_t i = 0; i < list->size(); ++i) {
                const nlohmann::json& entry = (*list)[i];
                if (!entry.is_object()) {
                    Log::Warning(
                        "Field 'bones[{}]' of 'ActiveRagdoll' in '{}' is not an object with \"body\" "
                        "and \"target\"; the entry is skipped",
                        i, FieldReader::CurrentSource());
                    continue;
                }
                FieldReader::Read(entry, "body", bones_[i].body);
                FieldReader::Read(entry, "target", bones_[i].target);
            }
        }
    }
    // Read into locals first, so that loaded values pass through the same limits as the setters'.
    float weight = pinWeight_, speed = maxPinSpeed_, angular = maxPinAngularSpeed_;
    if (FieldReader::Read(fields, "pinWeight", weight)) SetPinWeight(weight);
    if (FieldReader::Read(fields, "maxPinSpeed", speed)) SetMaxPinSpeed(speed);
    if (FieldReader::Read(fields, "maxPinAngularSpeed", angular)) SetMaxPinAngularSpeed(angular);
}

void ActiveRagdoll::OnEnable() {
    ApplyRagdolled();
}

void ActiveRagdoll::ApplyRagdolled() {
    for (RagdollBone& bone : bones_) {
        if (RigidBody* body = bone.body.Get()) body->SetIsKinematic(!ragdolled_);
    }
}

// Runs once per fixed step, and needs a positive step because Pin() divides by it.
void ActiveRagdoll::FixedUpdate() {
    const float step = Time::DeltaTime();
    if (!(step > 0.0f)) return;
    RigidBody* root = RootBody();
    const glm::vec3 gravity = Physics::Gravity();
    glm::vec3 rootPin(0.0f);
    bool rootDriven = false;
    for (RagdollBone& bone : bones_) {
        RigidBody* body = bone.body.Get();
        Node* target = bone.target.Get();
        if (!body || !target || !body->IsActiveAndEnabled()) continue;
        glm::vec3 position = target->Position();
        glm::quat rotation = target->Rotation();
        // A broken pose (NaN from a bad curve) would spread into the whole puppet through its joints.
        if (!IsFinite(position) || !IsFinite(rotation)) continue;
        if (!ragdolled_) {
            if (body->IsKinematic()) {
                body->MovePosition(position);
                body->MoveRotation(rotation);
            }
            continue;
        }
        // A disconnected ragdoll falls freely, without any pull towards the animation.
        if (!connected_ || body->IsKinematic()) continue;
        glm::vec3 pin = Pin(*body, position, rotation, gravity, step);
        if (body == root) {
            rootPin = pin;
            rootDriven = true;
        }
    }
    // Latest first; the one before stays for readers inside this step, before the world simulates it.
    const int64_t current = LastSimulatedStep() + 1;
    // If step 10 follows step 9, slot 0 moves to slot 1 and 10 takes slot 0. A second run within
    // the same step overwrites slot 0 only, so the older value survives.
    if (pinSteps_[0] != current) {
        pins_[1] = pins_[0];
        pinSteps_[1] = pinSteps_[0];
    }
    // Storing zero when the root was not driven stops an earlier velocity from passing for this
    // step's.
    pins_[0] = rootDriven ? rootPin : glm::vec3(0.0f);
    pinSteps_[0] = current;
}

// Computes the velocities that would close the gap to the target within one step, scaled by the
// pin weight and capped, then the accelerations that reach them. Returns the linear velocity aimed
// for.
glm::vec3 ActiveRagdoll::Pin(RigidBody& body, glm::vec3 position, glm::quat rotation, glm::vec3 gravity,
                             float step) const {
    Node& node = *body.GetNode();
    glm::quat current = node.Rotation();
    glm::vec3 center = body.WorldCenterOfMass();
    // Where the centre of mass lies once the node stands on the target's pose.
    glm::quat turn = rotation * glm::inverse(current);
    // The turn pivots about the node's origin, so the offset of the centre of mass is rotated
    // along with it.
    glm::vec3 goal = position + turn * (center - node.Position());
    // A gap of 0.1 with weight 0.5 and step 0.02 gives 0.1 * 25 = 2.5 per second before the cap.
    glm::vec3 velocity = ClampLength((goal - center) * (pinWeight_ / step), maxPinSpeed_);
    glm::vec3 acceleration = (velocity - body.Velocity()) / step;
    // The simulation adds gravity itself, so it is taken off here to keep the body from sagging
    // below its target.
    if (body.UseGravity()) acceleration -= gravity;
    if (!IsFinite(acceleration)) return glm::vec3(0.0f);
    body.AddForce(acceleration, ForceMode::Acceleration);

    // A quaternion and its negative are the same rotation; a positive w picks the shorter way, so
    // a turn of 240 degrees becomes 120 the other way.
    if (turn.w < 0.0f) turn = -turn;
    glm::vec3 axis(turn.x, turn.y, turn.z);
    float sinHalf = glm::length(axis);
    glm::vec3 spin(0.0f);
    // Too small a turn has no usable axis. The spin then stays zero, and the torque below only
    // brakes the rotation the body already has.
    if (sinHalf > 1e-6f) {
        float angle = 2.0f * std::atan2(sinHalf, turn.w);
        // Dividing by sinHalf makes the axis unit length.
        spin = ClampLength(axis * (angle * pinWeight_ / (sinHalf * step)), glm::radians(maxPinAngularSpeed_));
    }
    glm::vec3 angular = (spin - body.AngularVelocity()) / step;
    if (IsFinite(angular)) body.AddTorque(angular, ForceMode::Acceleration);
    return velocity;
}

}  // namespace engine
