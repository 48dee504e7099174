// Locomotion and turning: the movement command becomes the local movement and the walk mode, root
// motion becomes the body's velocity along the ground, the ground is probed (slopes, falls, landings),
// the roll and the jump run, footsteps are found from the feet, and the body turns toward the angle it
// wants with the animated turn step.
#include <algorithm>
#include <cmath>

#include "engine/core/Finite.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quat.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Time.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterListeners.h"
#include "game/actors/CharacterMotor.h"
#include "game/core/GameHelper.h"
#include "game/core/Layers.h"
#include "game/data/ActorInfo.h"

namespace game {

using engine::Log;
using engine::Mathf;
using engine::Quat;

namespace {

constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
/// Above this climb angle (degrees) the upward velocity shrinks toward MaxSlope.
constexpr float kClimbCap = 26.0f;

// The yaw is measured from +z toward +x, so (1, 0, 0) gives 90 and (0, 0, -1) gives 180. Height is
// ignored and a zero vector gives 0.
float YawOf(glm::vec3 direction) {
    return std::atan2(direction.x, direction.z) * Mathf::Rad2Deg;
}

glm::vec3 HorizontalAt(float degrees) {
    const float r = degrees * Mathf::Deg2Rad;
    return {std::sin(r), 0.0f, std::cos(r)};
}

bool OwnNode(const engine::Node* hit, const engine::Node* self) {
    return hit && (hit == self || hit->IsChildOf(*self));
}

}  // namespace

// --- walking ------------------------------------------------------------------------------------------

void CharacterMotor::updateWalk() {
    const float dt = engine::Time::DeltaTime();
    if (_directionChangeDelay > 0.0f) _directionChangeDelay -= dt;

    _currentMovement = _inputMovement;
    if (_weaponEquipState != WeaponEquipState::Unequipped && _equippedWeapon.IsHeavy)
        _currentMovement.Magnitude = std::min(_currentMovement.Magnitude, 0.5f);

    // Walking out of a cover keeps steering away from it until half a unit is made.
    if (!IsInCover() && _isMovingAwayFromCover) {
        if (!_currentMovement.IsMoving()) {
            _currentMovement.Direction = _moveFromCoverDirection;
            _currentMovement.Magnitude = 0.5f;
        } else {
            const glm::vec3 sum = _currentMovement.Direction + _moveFromCoverDirection;
            const float length = glm::length(sum);
            if (length > 1e-6f) _currentMovement.Direction = sum / length;
        }
        if (glm::dot(GetNode()->Position() - _moveFromCoverPosition, _moveFromCoverDirection) > 0.5f)
            _isMovingAwayFromCover = false;
    } else if (IsInCover()) {
        _isMovingAwayFromCover = false;
    }

    const glm::vec3 direction = _currentMovement.Direction;
    // A direction shorter than about 0.32 (its square is at most 0.1) counts as standing even
    // while the command says it is moving.
    const bool standing = glm::dot(direction, direction) <= 0.1f || !_currentMovement.IsMoving();
    if (standing) {
        _wasMovingInCover = false;
        _localMovementTarget = glm::vec3(0.0f);
        if (_lastWalkMode != WalkMode::None) {
            _lastWalkMode = WalkMode::None;
            for (ICharacterWalkListener* listener : _walkListeners) listener->OnStop();
        }
        standAtCornerInTallCover();
    } else {
        float intensity = 1.0f;
        float magnitude = _currentMovement.Magnitude;
        if (IsInCover()) walkInCover(magnitude, intensity);
        if ((!IsInCover() || isPlayer()) && !_isClimbing) {
            // Magnitudes under 0.75 walk, under 1.5 run and from 1.5 sprint, so out of cover the
            // 0.5 cap of a heavy weapon keeps the character at a walk. The listeners hear of
            // changes, not of each frame.
            const WalkMode mode = magnitude < 0.75f  ? WalkMode::Walk
                                  : magnitude < 1.5f ? WalkMode::Run
                                                     : WalkMode::Sprint;
            if (mode != _lastWalkMode) {
                _lastWalkMode = mode;
                for (ICharacterWalkListener* listener : _walkListeners) {
                    if (mode == WalkMode::Walk)
                        listener->OnWalk();
                    else if (mode == WalkMode::Run)
                        listener->OnRun();
                    else
                        listener->OnSprint();
                }
            }
        }
        // The body's yaw is taken off the movement's yaw, which makes the target relative to the
        // body: with the body at 90 degrees and the movement along +x the result is (0, 0, 1)
        // times the magnitude, straight ahead.
        _localMovementTarget = HorizontalAt(YawOf(direction) - bodyYaw()) * (magnitude * intensity);
        _wasMovingInCover = IsInCover() && glm::length(_localMovementTarget) > Mathf::Epsilon;
    }

    _localMovement = Mathf::ExpEase(_localMovement, _localMovementTarget, 8.0f, dt);
    // Reads the target and not the eased value, so it changes at once. A target length of 0.25
    // gives 0.5, and from 0.5 upward it stays at 1; moveAndRotate() multiplies the ground speed by
    // it.
    _movementInput = std::clamp(2.0f * glm::length(_localMovementTarget), 0.0f, 1.0f);
}

// --- velocity along the ground ------------------------------------------------------------------------

void CharacterMotor::applyVelocityToTheGround(glm::vec3 velocity) {
    if (!(actor_ && actor_->Info && actor_->Info->IsHelicopter)) velocity.y = 0.0f;
    if (_isOnSlope && _isGrounded) {
        const glm::vec3 cross = glm::cross(_groundNormal, kUp);
        const float crossLength = glm::length(cross);
        if (crossLength > 1e-6f) {
            const glm::vec3 axis = cross / crossLength;
            // This is the turn that takes the up axis onto the ground normal, so a level velocity
            // comes to lie in the plane of the slope with its length kept. On a 25 degree slope a
            // speed of 2 straight uphill rises at about 0.85.
            glm::vec3 rotated = Quat::AngleAxis(-_slope, axis) * velocity;
            const float length = glm::length(rotated);
            if (length > Mathf::Epsilon) {
                // The climb is that of the path and not of the slope: straight uphill it equals
                // _slope, across the slope it is 0 and downhill it is negative. The cap therefore
                // leaves crossing and descending at full speed.
                const float climb = std::asin(std::clamp(rotated.y / length, -1.0f, 1.0f)) * Mathf::Rad2Deg;
                if (climb >= kClimbCap) {
                    // Past the climb cap the way up is held at the cap and slows to nothing at MaxSlope. A
                    // MaxSlope at or below the cap leaves no room to slow down in: the character stops.
                    const float room = MaxSlope - kClimbCap;
                    // With a MaxSlope of 46, a climb of 36 degrees is halfway through the room of
                    // 20 and gives a scale of 0.5; from 46 on the scale is 0.
                    const float scale =
                        room > 1e-3f ? 1.0f - Mathf::Clamp01((climb - kClimbCap) / room) : 0.0f;
                    rotated = (Quat::AngleAxis(-kClimbCap, axis) * velocity) * scale;
                }
            }
            velocity = glm::length(rotated) <= Mathf::Epsilon ? glm::vec3(0.0f) : rotated;
        }
    }
    setBodyVelocity(velocity);
}

// --- ground -------------------------------------------------------------------------------------------

void CharacterMotor::updateGround() {
    if (_ignoreFallTimer >= Mathf::Epsilon && _ignoreFallTimer > 0.0f) {
        _isGrounded = true;
    } else if (_groundProbeFrame != engine::Time::FrameCount()) {
        // The roll step and the vertical step both follow the ground; the world they probe is the same
        // within a frame (its queries see the last physics step), so one probe serves both.
        _groundProbeFrame = engine::Time::FrameCount();
        findGroundAndSlope(GroundThreshold);
    }
    // A landing needs at least 0.3 second in the air, so a short drop stays silent. LateUpdate()
    // zeroes _nogroundTimer after this has run, which is why the air time can still be read here.
    // The next jump then waits 0.2 second.
    if (_isGrounded && !_wasGrounded && IsAlive && _nogroundTimer >= 0.3f) {
        for (ICharacterPhysicsListener* listener : _physicsListeners) listener->OnLand();
        _nextJumpTimer = 0.2f;
        Landed.Invoke();
    }
    _wasGrounded = _isGrounded;
}

// Returns whether ground lies within the threshold below the node, and sets _isGrounded,
// _isOnSlope, _slope and _groundNormal. The cast starts 0.4 higher so that ground slightly above
// the feet is met too, and the same 0.4 is added to the reach. On a miss _slope and _groundNormal
// keep their old values.
bool CharacterMotor::findGroundAndSlope(float threshold) {
    _isGrounded = false;
    _isOnSlope = false;
    engine::Node* node = GetNode();
    const glm::vec3 origin = node->Position() + kUp * 0.4f;
    const float radius = BodyRadius();
    const uint32_t mask = static_cast<uint32_t>(Layers::Get().SceneLayerMasks);
    const float reach = threshold + 0.4f;
    engine::RaycastHit hits[8];
    const engine::RaycastHit* ground = nullptr;
    // What the probe could meet: static colliders (unchanged while their version holds) and anything that
    // moves within the cast's box.
    const float side = useSphereDetectSlope ? radius : 0.0f;
    const glm::vec3 start = useSphereDetectSlope ? origin + kUp * radius : origin;
    const uint64_t scenery = engine::Physics::StaticCollidersVersion();
    GroundProbe& probe = _groundProbe;
    // The stored result is reused while the inputs are exactly equal, so a character that has
    // moved casts again. probe.valid must be tested before the layer: it guarantees that
    // probe.collider is set, and the layer test dereferences it.
    if (probe.valid && probe.origin == origin && probe.sphere == useSphereDetectSlope &&
        probe.radius == radius && probe.reach == reach && probe.mask == mask && probe.scenery == scenery &&
        ((mask >> probe.collider->GetNode()->Layer()) & 1u) &&
        !engine::Physics::AnyMovingColliderIn(start - glm::vec3(side, reach + side, side),
                                              start + glm::vec3(side), mask, engine::QueryTriggers::Ignore,
                                              node)) {
        hits[0].point = probe.point;
        hits[0].normal = probe.normal;
        ground = &hits[0];
    } else {
        int count = 0;
        if (useSphereDetectSlope) {
            count = engine::Physics::SphereCastNonAlloc(start, radius, -kUp, hits, reach, mask,
                                                        engine::QueryTriggers::Ignore);
        } else {
            count = engine::Physics::RaycastNonAlloc(origin, -kUp, hits, reach, mask,
                                                     engine::QueryTriggers::Ignore);
        }
        for (int i = 0; i < count; ++i) {
            if (!OwnNode(hits[i].GetNode(), node)) {
                ground = &hits[i];
                break;
            }
        }
        // Ground with a rigid body can move without the static version changing, so it is cast
        // anew in each probe. A miss is not kept either.
        probe.valid = ground && ground->collider && !ground->collider->AttachedRigidbody();
        probe.sphere = useSphereDetectSlope;
        probe.origin = origin;
        probe.radius = radius;
        probe.reach = reach;
        probe.mask = mask;
        probe.scenery = scenery;
        probe.collider = ground ? ground->collider : nullptr;
        if (ground) {
            probe.point = ground->point;
            probe.normal = ground->normal;
        }
    }
    if (!ground) return false;

    const float up = glm::dot(kUp, ground->normal);
    // A normal within about 8 degrees of straight up (cosine over 0.99) counts as level.
    _slope = up > 0.99f ? 0.0f : std::acos(std::clamp(up, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    _isOnSlope = _slope > 20.0f;
    _groundNormal = ground->normal;
    _isGrounded = true;

    // Snap down onto the ground (a small step down is followed rather than fallen).
    if (!_wantsToJump && !_isFalling && _jumpTimer > 0.1f) {
        // Taking off the 0.4 leaves how far the ground lies below the node. A slope is allowed a
        // small gap on top: at 40 degrees it is (40 - 20) / 200 = 0.1. The correction goes at no
        // more than 0.5 unit a second, 0.01 in a step of 0.02, so the body sinks smoothly instead
        // of snapping at once.
        float d = glm::distance(origin, ground->point) - 0.4f;
        if (_isOnSlope) d -= (_slope - 20.0f) / 200.0f;
        if (d > Mathf::Epsilon)
            moveBodyTo(node->Position() - kUp * std::min(d, 0.5f * GameHelper::deltaTime()));
    }
    return true;
}

// A plain yes or no that leaves the ground state alone. updateVertical() asks it with
// FallThreshold before starting a fall, so a fast descent close to the ground does not become one.
bool CharacterMotor::findGround(float threshold) const {
    const engine::Node* node = GetNode();
    engine::RaycastHit hits[8];
    const int count = engine::Physics::RaycastNonAlloc(
        node->Position() + kUp * 0.2f, -kUp, hits, threshold + 0.2f,
        static_cast<uint32_t>(Layers::Get().SceneLayerMasks), engine::QueryTriggers::Ignore);
    for (int i = 0; i < count; ++i) {
        if (!OwnNode(hits[i].GetNode(), node)) return true;
    }
    return false;
}

// Takes the first foreign collider that overlaps a sphere near the capsule's foot. The edge is the
// sphere's centre clamped into that collider's bounding box: the nearest point of the box, or the
// centre itself if it lies inside. When nothing is found, edge is left untouched.
bool CharacterMotor::findEdge(float extra, glm::vec3& edge) const {
    const engine::Node* node = GetNode();
    const float radius = BodyRadius();
    const float bottom = capsule_->Center().y - capsule_->Height() * 0.5f;
    const glm::vec3 center = node->Position() + kUp * (bottom - radius);
    engine::Collider* found[64];
    const int count = engine::Physics::OverlapSphereNonAlloc(
        center, radius + extra, found, engine::Physics::kAllLayers, engine::QueryTriggers::Ignore);
    for (int i = 0; i < count; ++i) {
        if (OwnNode(found[i]->GetNode(), node)) continue;
        const engine::Bounds bounds = found[i]->GetBounds();
        edge = glm::clamp(center, bounds.Min(), bounds.Max());
        return true;
    }
    return false;
}

// --- the vertical step: jumps and falls ---------------------------------------------------------------

void CharacterMotor::updateVertical() {
    const float dt = engine::Time::DeltaTime();
    if (_jumpTimer < 999.0f) _jumpTimer += dt;
    if (_ignoreFallTimer > 0.0f) _ignoreFallTimer -= dt;
    if (_ignoreJumpTimer > 0.0f) _ignoreJumpTimer -= dt;

    updateGround();
    const bool heavy = _weaponEquipState != WeaponEquipState::Unequipped && _equippedWeapon.IsHeavy;
    if (heavy) _isIntendingToJump = false;

    const float verticalVelocity = body_->Velocity().y;
    if (!_isGrounded) {
        if (verticalVelocity < -5.0f) _isJumping = false;
    } else {
        if (_nextJumpTimer > 0.0f) _nextJumpTimer -= dt;
        // _wantsToJump lasts one frame, as clearWishes() drops it. It is turned into
        // _isIntendingToJump, which holds over the frames the body needs to turn toward
        // _jumpAngle.
        if (!IsInCover() && !_isClimbing && !_isJumping && _nextJumpTimer < Mathf::Epsilon && _wantsToJump)
            _isIntendingToJump = true;
    }

    if (!_isGrounded || _ignoreJumpTimer > Mathf::Epsilon) {
        _isIntendingToJump = false;
    } else if (_isIntendingToJump && std::abs(Mathf::DeltaAngle(bodyYaw(), _jumpAngle)) < 10.0f) {
        // The trigger and the notices go out once, while the velocity below is set again on each
        // frame until the feet leave the ground and the intent is dropped. It replaces what
        // applyGravity() took off earlier in the frame.
        if (!_isJumping) {
            setTrigger(ParamJump);
            _jumpTimer = 0.0f;
            _isJumping = true;
            for (ICharacterPhysicsListener* listener : _physicsListeners) listener->OnJump();
            Jumped.Invoke();
        }
        setFloat(ParamJumpSpeed, _jumpForwardMultiplier);
        glm::vec3 velocity = HorizontalAt(_jumpAngle) * (_jumpForwardMultiplier * JumpSettings.Speed);
        velocity.y = JumpSettings.Strength;
        setBodyVelocity(velocity);
    } else if (_isGrounded) {
        _isJumping = false;
    }

    // Falls.
    if (_ignoreFallTimer > Mathf::Epsilon) {
        _isFalling = false;
    } else if (!_isFalling) {
        // A jump has to come down faster than 4 before it can count as a fall, so the top of its
        // arc stays a jump; without a jump a speed over 1 is enough.
        const bool dropping =
            (!_isJumping && verticalVelocity < -1.0f) || (_isJumping && verticalVelocity < -4.0f);
        if (dropping && !findGround(FallThreshold)) {
            setTrigger(ParamFall);
            _isFalling = true;
        }
    } else if (_isGrounded) {
        _isFalling = false;
    }

    // A fall off an edge is pushed clear of it, so the capsule does not hang on the corner.
    if (_isFalling) {
        // The push goes at 3 units a second away from the point found, and at most doubles the
        // distance to it in one frame. Under 0.01 the offset gives no dependable direction, so
        // nothing is moved.
        glm::vec3 edge;
        if (findEdge(0.1f, edge)) {
            engine::Node* node = GetNode();
            glm::vec3 offset = node->Position() - edge;
            const float length = glm::length(offset);
            if (length > 0.01f)
                moveBodyTo(node->Position() +
                           offset / length * std::min(3.0f * GameHelper::deltaTime(), length));
        }
    }
}

// --- the roll -----------------------------------------------------------------------------------------

void CharacterMotor::updateRolling() {
    if (_weaponEquipState != WeaponEquipState::Unequipped && _equippedWeapon.IsHeavy)
        _isIntendingToRoll = false;
    updateGround();
    // The intent stays set while the body turns toward _rollAngle, and the roll starts once less
    // than 60 degrees are left. _isRolling then makes updateCommon() leave out aiming and firing.
    if (_isIntendingToRoll && !_isRolling && std::abs(Mathf::DeltaAngle(bodyYaw(), _rollAngle)) < 60.0f) {
        setTrigger(ParamRoll);
        _isRolling = true;
        _isIntendingToRoll = false;
    }
}

// --- footsteps ----------------------------------------------------------------------------------------

void CharacterMotor::updateFeet() {
    if (!IsAlive) return;
    if (!_isGrounded || _isFalling || _isJumping || _isClimbing) {
        // Off the ground the memory of both feet is wiped, so a foot raised before a jump does not
        // count as a step on landing.
        _hasRaisedLeftFoot = _hasRaisedRightFoot = false;
        _previousLeftFootHeight = _previousRightFootHeight = 0.0f;
        _previousLeftFootDirection = _previousRightFootDirection = 0.0f;
        return;
    }
    engine::Node* node = GetNode();
    const float scale = node->LossyScale().y;
    const float tolerance = 0.005f * scale;
    _feetLevel = 0.14f * scale;
    auto step = [&](engine::Node* foot, float& previousHeight, float& previousDirection, bool& raised) {
        if (!foot) return;
        const float height = foot->Position().y - node->Position().y;
        float direction = previousDirection;
        if (height > previousHeight + tolerance)
            direction = 1.0f;
        else if (height < previousHeight - tolerance)
            direction = -1.0f;
        // At scale 1 a foot counts as raised above 0.19 and as set down below 0.14; the gap keeps
        // a foot that trembles near one height from giving steps. The step is reported if the foot
        // is moving down and the character has been grounded for over 0.2 second. The raised mark
        // is cleared either way.
        if (height > _feetLevel + 0.05f * scale && !raised) {
            raised = true;
        } else if (raised && height < _feetLevel) {
            raised = false;
            if (direction < 0.0f && _groundTimer > 0.2f) {
                const glm::vec3 position = foot->Position();
                for (ICharacterPhysicsListener* listener : _physicsListeners) listener->OnFootstep(position);
                Stepped.Invoke();
            }
        }
        previousHeight = height;
        previousDirection = direction;
    };
    step(_leftFoot.Get(), _previousLeftFootHeight, _previousLeftFootDirection, _hasRaisedLeftFoot);
    step(_rightFoot.Get(), _previousRightFootHeight, _previousRightFootDirection, _hasRaisedRightFoot);
}

// --- turning ------------------------------------------------------------------------------------------

void CharacterMotor::updateBodyAngleDiff() {
    // The first state that applies picks the angle, in the order throw, jump, roll, cover, with
    // _horizontalAngle as the fallback. The result is the signed difference that turn() and
    // turnImmediately() use up.
    float wanted = _horizontalAngle;
    if (_isThrowing) {
        wanted = _throwBodyAngle;
    } else if (_isIntendingToJump || _isJumping) {
        wanted = _jumpAngle;
    } else if (_isIntendingToRoll || _isRolling) {
        wanted = _rollAngle;
    } else if (IsInCover()) {
        _horizontalAngleDiff = Mathf::DeltaAngle(bodyYaw(), coverFacingAngle());
        adjustBodyAngleDiffInCover();
        return;
    }
    _horizontalAngleDiff = Mathf::DeltaAngle(bodyYaw(), wanted);
}

void CharacterMotor::turn(float speed) {
    if (IsIgnoreBodyRotation) return;
    const float dt = engine::Time::DeltaTime();
    // The exponential takes the same share of the difference over a given time whatever the frame
    // rate. Speed 10 over 0.1 second gives 1 - exp(-0.6), about 0.45, so 90 degrees become about
    // 49. The clamp rules out overshooting.
    const float step = _horizontalAngleDiff * Mathf::Clamp01(1.0f - std::exp(-0.6f * speed * dt));
    if (!engine::IsFinite(step)) return;
    engine::Node* node = GetNode();
    node->SetRotation(Quat::AngleAxis(step, kUp) * node->Rotation());
    // What was turned is taken off the difference, so bodyYaw() plus the rest still names the same
    // target for updateAnimatedTurnStep().
    _horizontalAngleDiff -= step;
}

void CharacterMotor::turnImmediately() {
    if (IsIgnoreBodyRotation) return;
    if (!engine::IsFinite(_horizontalAngleDiff)) return;
    engine::Node* node = GetNode();
    node->SetRotation(Quat::AngleAxis(_horizontalAngleDiff, kUp) * node->Rotation());
    _horizontalAngleDiff = 0.0f;
}

// Tracks the turn as the animation shows it: _currentAnimatedAngle is the angle it last settled
// on, _currentStep the size of the running step and _stepCursor its progress from 0 to 1. A
// difference below _minAnimatedStep starts no step, and one above _maxAnimatedStep is cut to it.
void CharacterMotor::updateAnimatedTurnStep() {
    const float bdt = GameHelper::deltaTime();
    const float target = bodyYaw() + _horizontalAngleDiff;
    float d = Mathf::DeltaAngle(_currentAnimatedAngle, target);
    const float g = d >= 0.0f ? 1.0f : -1.0f;
    if (_stepDuration > 0.0f) _stepCursor += bdt / _stepDuration;
    // g carries the sign of the difference, so this holds when the target has moved to the other
    // side; the step then begins again.
    if (g * _currentStep < 0.0f) {
        _stepCursor = 0.0f;
        _currentStep = 0.0f;
    }
    if (std::abs(d) > _maxAnimatedStep) {
        d = g * _maxAnimatedStep;
    } else if (std::abs(d) < _minAnimatedStep) {
        _stepCursor = 0.0f;
        _currentStep = 0.0f;
        d = 0.0f;
    }
    if (g * _currentStep < g * d) {
        // When the step grows, its progress is scaled so that the angle already covered stays the
        // same: 30 degrees at 0.5 becomes 60 degrees at 0.25, both 15.
        _stepCursor = d != 0.0f ? (_currentStep / d) * _stepCursor : 0.0f;
        _currentStep = d;
    }
    if (_stepCursor >= 1.0f) {
        _currentAnimatedAngle = target;
        _stepCursor = 0.0f;
    }
}

// --- climbing and vaulting ----------------------------------------------------------------------------

void CharacterMotor::startClimb() {
    // No driver of the game asks for a climb; the refusal rules and the capsule and animation parameters
    // are kept so the controllers and the capsule behave when one does.
    _wantsToClimbCover = nullptr;
}

// updateCapsule() reads _climbTime for the collider and the height during a climb, so it has to be
// back at 0 before another climb begins.
void CharacterMotor::updateClimb() {
    const float dt = engine::Time::DeltaTime();
    _climbTime += dt;
    if (_climbTime >= 1.0f) {
        _isClimbing = false;
        _isVaulting = false;
        _climbTime = 0.0f;
    }
}

}  // namespace game
