// Cover: finding, taking, holding and leaving covers (the cover update and the cover search), sticking to
// the cover, walking along it, into it and out of it, the side the character faces, the cover offsets a
// character steps out with at a corner to aim, aiming over low cover (the cover plane), teleports between
// covers, and the zone's clean and leave.
#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Finite.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quat.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Time.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterListeners.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/Cover.h"
#include "game/ai/Util.h"
#include "game/combat/BaseGun.h"
#include "game/core/GameHelper.h"
#include "game/world/GameWorld.h"

namespace game {

using engine::Log;
using engine::Mathf;

namespace {

constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};

// Gives degrees from +Z towards +X, ignoring height: (1, 0, 0) gives 90 and (0, 0, -1) gives 180.
// A zero or purely vertical direction has no yaw, so the early return settles it as 0.
float YawOf(glm::vec3 direction) {
    if (direction.x == 0.0f && direction.z == 0.0f) return 0.0f;
    return std::atan2(direction.x, direction.z) * Mathf::Rad2Deg;
}

// With no game world this is false, so the offset code below then runs as in an unfinished zone.
bool ZoneCompleted() {
    return GameWorld::Instance && GameWorld::Instance->IsZoneCompleted;
}

const char* OffsetStateName(CoverOffsetState state) {
    switch (state) {
        case CoverOffsetState::None:
            return "None";
        case CoverOffsetState::Entering:
            return "Entering";
        case CoverOffsetState::Using:
            return "Using";
        case CoverOffsetState::Exiting:
            return "Exiting";
    }
    return "None";
}

// Exiting is left out on purpose: an axis on its way back must add nothing to the target position
// in InputMidCoverOffset.
bool EnteringOrUsing(CoverOffsetState state) {
    return state == CoverOffsetState::Entering || state == CoverOffsetState::Using;
}

}  // namespace

// --- queries ------------------------------------------------------------------------------------------

game::Cover* CharacterMotor::Cover() const {
    // The result is null when no cover is held, so callers test it before use.
    return _cover.Main.Get();
}

game::Cover* CharacterMotor::PotentialCover() const {
    return _potentialCover.Get();
}

game::Cover* CharacterMotor::LeftCover() const {
    return _cover.LeftAdjacent.Get();
}

game::Cover* CharacterMotor::RightCover() const {
    return _cover.RightAdjacent.Get();
}

bool CharacterMotor::coverIsTall() const {
    return _cover.IsTall();
}

// A character that crouches behind a tall cover counts as being in low cover. While in cover
// exactly one of IsInTallCover and IsInLowCover holds; outside cover both are false.
bool CharacterMotor::IsInTallCover() const {
    return IsInCover() && coverIsTall() && !_isCrouching;
}

bool CharacterMotor::IsInLowCover() const {
    return IsInCover() && (_isCrouching || !coverIsTall());
}

bool CharacterMotor::IsStandingLeftInCover() const {
    if (!IsInCover()) return false;
    // Direction is used as a sign. With -1 the side yaw lies 90 degrees below the forward yaw, so
    // the difference back to forward is +90 and the character stands left; with +1 it is -90.
    const float forward = _cover.ForwardAngle();
    return Mathf::DeltaAngle(forward + 90.0f * static_cast<float>(_cover.Direction), forward) > 0.0f;
}

// The corner is measured at the character's own height, so a cover on a raised floor has its corners too.
bool CharacterMotor::IsNearLeftCorner() const {
    const game::Cover* cover = Cover();
    if (!cover || !_cover.HasLeftCorner()) return false;
    // The current offset is taken off first, so a character that has stepped out is still measured
    // from its place at the cover and stepping out does not itself change the answer. With a
    // trigger distance of 0.6 and a body radius of 0.4 the limit would be 0.8.
    const glm::vec3 position = GetNode()->Position() - _coverOffset;
    return glm::distance(position, cover->LeftCorner(position.y)) <=
           CoverSettings.CornerAimTriggerDistance + BodyRadius() * 0.5f;
}

bool CharacterMotor::IsNearRightCorner() const {
    const game::Cover* cover = Cover();
    if (!cover || !_cover.HasRightCorner()) return false;
    const glm::vec3 position = GetNode()->Position() - _coverOffset;
    return glm::distance(position, cover->RightCorner(position.y)) <=
           CoverSettings.CornerAimTriggerDistance + BodyRadius() * 0.5f;
}

bool CharacterMotor::IsByAnOpenLeftCorner() const {
    const game::Cover* cover = Cover();
    if (!cover || !cover->OpenLeft) return false;
    const game::Cover* left = LeftCover();
    // A neighbour closes the corner, except a low one beside a tall cover, which leaves room to
    // aim past the tall edge.
    if (left && !(cover->IsTall() && !left->IsTall())) return false;
    return IsNearLeftCorner();
}

bool CharacterMotor::IsByAnOpenRightCorner() const {
    const game::Cover* cover = Cover();
    if (!cover || !cover->OpenRight) return false;
    const game::Cover* right = RightCover();
    if (right && !(cover->IsTall() && !right->IsTall())) return false;
    return IsNearRightCorner();
}

bool CharacterMotor::IsInCoverOffset() const {
    return _sideOffset == CoverOffsetState::Using || _backOffset == CoverOffsetState::Using;
}

bool CharacterMotor::IsInAnySideOffset() const {
    // Unlike IsInCoverOffset this also counts a side step that is still going out or coming back.
    return _sideOffset != CoverOffsetState::None;
}

bool CharacterMotor::IsMovingToCoverOffset() const {
    if (!IsInCover()) return false;
    // InputMidCoverOffset stamps this time when a side step back ends. For a quarter of a second
    // more the character counts as moving, which keeps updateCover and stickToCover from acting on
    // it straight after the animation.
    if (GameHelper::GameTime() - lastCoverOffsetTime < 0.25f) return true;
    const auto moving = [](CoverOffsetState s) {
        return s == CoverOffsetState::Entering || s == CoverOffsetState::Exiting;
    };
    return moving(_sideOffset) || moving(_backOffset);
}

glm::vec3 CharacterMotor::ClosestCoverPosition() const {
    const glm::vec3 position = GetNode()->Position();
    const game::Cover* cover = Cover();
    // Outside cover the character's own position is returned, so callers can add offsets to the
    // result without a separate case.
    return cover ? cover->ClosestPointTo(position, 0.0f, BodyRadius()) : position;
}

glm::vec3 CharacterMotor::CoverAimPosition() const {
    const game::Cover* cover = Cover();
    // The place the character would aim from after stepping out of a tall cover. The left step is
    // longer than the right by half the body radius plus 0.1, which is 0.3 for a radius of 0.4.
    // updateCoverPlane builds its side offsets from the same sums, so the two must change
    // together.
    if (cover && IsInTallCover()) {
        if (IsByAnOpenLeftCorner())
            return ClosestCoverPosition() - cover->Right() * (maxSideOffset + BodyRadius() * 0.5f + 0.1f);
        if (IsByAnOpenRightCorner()) return ClosestCoverPosition() + cover->Right() * maxSideOffset;
    }
    return GetNode()->Position();
}

glm::vec3 CharacterMotor::coverEnterPosition() const {
    if (IsInTallCover()) return CoverAimPosition();
    return GetNode()->Position() - _cover.ForwardDirection() * 0.1f;
}

float CharacterMotor::coverFacingAngle() const {
    // The order decides mixed states: once one axis is Using, the aim angle wins even if the other
    // axis is still Exiting. Failing that, an animated cover pose or a step back takes the angle
    // that the cover dictates.
    if (_sideOffset == CoverOffsetState::Using || _backOffset == CoverOffsetState::Using)
        return _horizontalAngle;
    if (isInAnimatedCover() || _sideOffset == CoverOffsetState::Exiting ||
        _backOffset == CoverOffsetState::Exiting)
        return _cover.FaceAngle(_isCrouching);
    return _horizontalAngle;
}

float CharacterMotor::coverThrowAngle() const {
    const game::Cover* cover = Cover();
    if (!cover) return 0.0f;
    // During a throw the body angle of the throw counts, not the live aim.
    const float angle = _isThrowing ? _throwBodyAngle : _horizontalAngle;
    // In the front half the result is the signed turn from the cover's angle: cover at 90 and
    // throw at 120 gives 30. A throw to the rear has no such pose, so it becomes a plain 90 to the
    // side the character stands on.
    if (cover->IsFrontField(angle, 180.0f)) return Mathf::DeltaAngle(cover->Angle(), angle);
    return _cover.IsStandingRight() ? 90.0f : -90.0f;
}

bool CharacterMotor::isInAnimatedCover() const {
    return IsInCover() && !_isClimbing && !IsAimingGun() && !IsHoldAiming();
}

bool CharacterMotor::isInWalkOrCoverAnimation() const {
    // Without an animator or its parameters the answer is false, which sends setCoverOffsets to
    // the branch that switches offsets without animation.
    if (!animator_ || !_params) return false;
    const auto walking = [this](int tag) {
        for (int walkTag : _params->walkTags)
            if (tag == walkTag) return true;
        return false;
    };
    if (!walking(animator_->GetCurrentAnimatorStateInfo(0).tagHash)) return false;
    // In a transition the next state must be a walk state too, so a cover offset step does not
    // start while the animator is already blending to something else.
    return !animator_->IsInTransition(0) || walking(animator_->GetNextAnimatorStateInfo(0).tagHash);
}

float CharacterMotor::distanceToCover(const game::Cover* cover) const {
    // A missing cover is put very far away, so a missing neighbour fails every comparison with the
    // body radius.
    if (!cover) return 1e9f;
    const glm::vec3 position = GetNode()->Position();
    glm::vec3 delta = cover->ClosestPointTo(position) - position;
    // Height is dropped, so the distance is measured along the ground.
    delta.y = 0.0f;
    return glm::length(delta);
}

void CharacterMotor::clearCover() {
    // The cover must be remembered before Clear loses it. If no cover is held, LastCover keeps its
    // earlier value, and callers that want a free choice reset it themselves.
    if (game::Cover* cover = Cover()) LastCover = cover;
    _cover.Clear();
}

// --- the cover update ---------------------------------------------------------------------------------

void CharacterMotor::updateCover() {
    // 1. A step to or from a cover offset finishes first.
    if (IsInCover() && IsMovingToCoverOffset()) return;

    // 2. Where the search looks from.
    engine::Node* node = GetNode();
    if (!IsInCover()) _coverOffsetSide = _coverOffsetBack = glm::vec3(0.0f);
    // In cover the search looks from the spot at the cover, not from where the character has
    // stepped out to, so leaning past a corner does not make it lose its cover.
    const glm::vec3 position = node->Position() - (IsInCover() ? _coverOffset : glm::vec3(0.0f));
    const engine::Node* headBone = _head.Get();
    const glm::vec3 head = headBone ? headBone->Position() : node->Position();

    // 3.
    if (!_isGrounded) {
        // In the air the old results are dropped, so the steps below cannot choose from covers
        // found around the place the character jumped from.
        _coverSearch.Clear();
    } else {
        _coverSearch.Update(position, head, _cover, CoverSettings,
                            CoverSettings.EnterDistance + CoverSettings.CornerAimTriggerDistance,
                            CoverSettings.MaxCrouchDistance, 0.0f, BodyRadius());
    }

    // 4. A character in cover keeps it while it still fits (or it slid onto a neighbour).
    const bool wasInCover = IsInCover();
    // A character that stands still and aims is not checked again, so its cover does not change
    // under its aim. The update flag, which InputTeleportCover raises, overrides that.
    if (wasInCover && _isGrounded && (_wantsToImmediatelyUpdatePotentialCover || IsMoving() || !IsAiming()))
        _cover.Maintain(position, _coverSearch);

    // 5. Walking back into a cover after walking out of it (or rolling out of it).
    _potentialCover.Reset();
    bool entered = false;
    if (_needToEnterCoverByWalkingToIt) {
        // moveAwayFromCover has stored the cover just left in LastCover. Resetting it lets Take
        // run without that memory, since walking back into the same cover is the point here.
        LastCover = nullptr;
        // Take is called when no cover is held. If it finds none, the wish to walk back in ends;
        // otherwise the cover is held on trial until the walking direction has been checked.
        if (!IsInCover() && !_cover.Take(position, _coverSearch, LastCover)) {
            _needToEnterCoverByWalkingToIt = false;
        } else if (const game::Cover* cover = Cover()) {
            const glm::vec3 direction = _currentMovement.Direction;
            const float a = YawOf(direction);
            // Walking in needs at least half pace, a real direction, and a yaw inside a 160 degree
            // field, about 80 degrees to each side of the cover's front.
            bool walksIn = _currentMovement.Magnitude >= 0.5f && glm::length(direction) >= 0.01f &&
                           cover->IsFrontField(a, 160.0f);
            if (walksIn && _cover.HasLeftCorner() && cover->IsLeft(a, 0.0f)) {
                const glm::vec3 corner = cover->LeftCorner(position.y);
                // The character must stand more than 0.1 inside the left corner when it walks
                // left. Closer than that, or beyond it, it is on its way past the end of the cover
                // and would leave again at once.
                if (glm::dot(position - corner, cover->Right()) <= 0.1f) walksIn = false;
            }
            if (walksIn && _cover.HasRightCorner() && cover->IsRight(a, 0.0f)) {
                const glm::vec3 corner = cover->RightCorner(position.y);
                // The same test from the other end: the distance inside the right corner is
                // measured along the cover's left.
                if (glm::dot(position - corner, cover->Left()) <= 0.1f) walksIn = false;
            }
            if (walksIn) {
                _coverOffset = glm::vec3(0.0f);
                _needToEnterCoverByWalkingToIt = false;
                entered = !wasInCover;
            } else {
                // The trial ends without touching LastCover, and the walking flag stays set, so
                // the next update tries again.
                _cover.Clear();
            }
        }
    } else if (!IsInCover()) {
        // 6. Outside cover: the cover the character could take, or the one it takes.
        if (_isClimbing || !_isGrounded || !_wantsToTakeCover) {
            // Here the cover is merely reported through PotentialCover; nothing is taken.
            _potentialCover = _coverSearch.FindClosest();
        } else {
            LastCover = nullptr;
            if (_cover.Take(position, _coverSearch, LastCover)) {
                // A cover the character means to climb is given up as soon as it is taken, so that
                // being in cover does not get in the way of the climb.
                if (_wantsToClimbCover && _wantsToClimbCover == Cover()) {
                    _cover.Clear();
                } else {
                    entered = true;
                    if (!_wantsToFaceInADirection) {
                        // A standing character turns to the corner it is near and otherwise keeps
                        // its side; the left corner is tested first and wins on a cover short
                        // enough to be near both. A moving one takes the side its body is already
                        // turned to.
                        if (!IsMoving()) {
                            if (IsNearLeftCorner())
                                _cover.StandLeft();
                            else if (IsNearRightCorner())
                                _cover.StandRight();
                        } else if (Cover()->IsLeft(bodyYaw(), 0.0f)) {
                            _cover.StandLeft();
                        } else {
                            _cover.StandRight();
                        }
                        // Restarting the delay keeps walkInCover from turning an AI character in
                        // low cover again right after it has entered.
                        _directionChangeDelay = CoverSettings.DirectionChangeDelay;
                    }
                    _coverOffset = glm::vec3(0.0f);
                    // The parameters are resolved before they are written, and the immediate
                    // update sets the cover pose at full value so it does not blend in from
                    // outside the cover.
                    resolveAnimatorParameters();
                    updateCoverAnimator(true);
                }
            }
        }
    }

    // 7. Crouching near covers, and what entering a cover does to the aim.
    if (!IsInCover()) {
        // Outside cover only an armed character gets a crouch position, and the search writes
        // _crouchCoverPosition when it finds one.
        const bool armed = _weaponEquipState != WeaponEquipState::Unequipped && !_equippedWeapon.IsNull();
        _hasCrouchCover =
            _wantsToCrouchNearCovers && armed && _coverSearch.FindClosestCrouchPosition(_crouchCoverPosition);
    } else {
        _crouchCoverPosition = position;
        // This goes by the height of the cover alone; a character crouching behind a tall cover
        // still has no crouch cover.
        _hasCrouchCover = !_cover.IsTall();
        if (entered && _wantsToStopAimingWhenEnteringCover) {
            _wantsToAim = false;
            _coverAim.ImmediateLeave();
        }
        // This comes after the leave above, so if both conditions hold the cover aim ends up
        // entered although the wish to aim has been dropped.
        if (entered && _wasAimingGun) _coverAim.ImmediateEnter();
        // A jump asked for in cover is cancelled on each update that gets this far, so it cannot
        // go off later when the character leaves.
        _wantsToJump = false;
    }
}

// --- sticking to the cover and sliding along it ---------------------------------------------------------

void CharacterMotor::stickToCover() {
    // Root motion carries a moving character along the cover, so there is no standing offset to
    // hold. Zero also makes updateCover search from the real position.
    if (IsMoving() || _wantsToSprint) {
        _coverOffset = glm::vec3(0.0f);
        return;
    }
    engine::Node* node = GetNode();
    // The offsets get their values once a step has arrived, so this target pulls a settled
    // character to its place at the corner and one without offsets back to the cover.
    const glm::vec3 target = ClosestCoverPosition() + _coverOffsetBack + _coverOffsetSide;
    const glm::vec3 position = node->Position();
    // The 0.02 dead zone stops endless tiny corrections. During an offset step InputMidCoverOffset
    // moves the body, and easing here as well would pull against it.
    if (glm::distance(position, target) > 0.02f && !IsMovingToCoverOffset()) {
        const glm::vec3 next = Mathf::ExpEase(position, target, 10.0f, engine::Time::DeltaTime());
        const glm::vec3 step = next - position;
        const float length = glm::length(step);
        // An AI character moves only if the way is free. The length test comes first because
        // dividing a step of almost no length would give no usable direction.
        if (isPlayer() || length <= 1e-6f || Util::IsFreeActorMove(position, step / length, length, actor_)) {
            moveBodyTo(next);
            setBodyVelocity(glm::vec3(0.0f));
        }
    }
    // Measured from where the body really is, so a blocked or unfinished approach shows in the
    // offset too. updateCover and the corner tests subtract it to get back to the place at the
    // cover.
    _coverOffset = node->Position() - ClosestCoverPosition();
}

// Root motion moves the character along the cover only: its part along the cover's left or right,
// signed by the way the movement goes.
void CharacterMotor::moveInCover(glm::vec3 rootVelocity) {
    const game::Cover* cover = Cover();
    const float speed = glm::length(rootVelocity);
    if (!cover || speed <= Mathf::Epsilon || !IsMoving()) {
        // With nothing to move by, sideways speed is stopped, but vertical speed is kept so that
        // falling goes on.
        const glm::vec3 velocity = body_->Velocity();
        setBodyVelocity(glm::vec3(0.0f, velocity.y, 0.0f));
        return;
    }
    const glm::vec3 left = cover->Left();
    const glm::vec3 right = cover->Right();
    const glm::vec3 side = glm::dot(rootVelocity, left) > glm::dot(rootVelocity, right) ? left : right;
    glm::vec3 direction = _currentMovement.Direction;
    const float length = glm::length(direction);
    direction = length > 1e-6f ? direction / length : glm::vec3(0.0f);
    // Near 1 when the wanted direction agrees with the root motion, and negative when it opposes
    // it, which reverses the slide. With root motion of 2 straight along the side and a level
    // direction 60 degrees off it, this is 0.5 and the speed is 1 times MoveMultiplier. The stair
    // term counts only when the direction has a vertical part.
    const float along = glm::dot(direction, rootVelocity / speed + kUp * MoveStairFactor);
    applyVelocityToTheGround(side * (MoveMultiplier * glm::dot(side, rootVelocity) * along));
}

void CharacterMotor::standAtCornerInTallCover() {
    // A wish to face a given direction takes precedence over turning to the corner.
    if (!IsInTallCover() || _wantsToFaceInADirection) return;
    if (IsNearLeftCorner())
        _cover.StandLeft();
    else if (IsNearRightCorner())
        _cover.StandRight();
}

// --- walking in cover: along it, onto a neighbour, out of it
// ------------------------------------------------

void CharacterMotor::moveAwayFromCover(glm::vec3 direction) {
    _isMovingAwayFromCover = true;
    // Halfway between the wanted direction and straight back from the cover, so walking off at an
    // angle still gains distance from the wall. The cover's direction must be read before
    // clearCover below.
    _moveFromCoverDirection = Mathf::Lerp(direction, -_cover.ForwardDirection(), 0.5f);
    _moveFromCoverPosition = GetNode()->Position();
    // From now on updateCover tries to take a cover again as soon as the character walks towards
    // one.
    _needToEnterCoverByWalkingToIt = true;
    clearCover();
}

void CharacterMotor::walkInCover(float& magnitude, float& intensity) {
    game::Cover* cover = Cover();
    if (!cover) return;
    const glm::vec3 direction = _currentMovement.Direction;
    const float a = YawOf(direction);
    // ExitBack is the width of the cone behind the character that leads out of the cover. With 120
    // the field is 240, so directions up to 120 degrees from the front stay in.
    const float field = 360.0f - CoverSettings.ExitBack;
    const float radius = BodyRadius();

    // 1. The player never walks out of the cover the battle world gives it.
    bool exitRule = true;
    if (isPlayer()) {
        GameWorld* world = GameWorld::Instance;
        if (world && actor_ && world->GetPlayerCover(actor_->CurrentCoverIndex) == cover) return;
    } else {
        // 2. and 3. An AI character slides onto a neighbour it walks toward.
        auto deltaRule = [&](const game::Cover* next) {
            return std::abs(Mathf::DeltaAngle(a, next->Angle())) <
                   std::abs(Mathf::DeltaAngle(a, cover->Angle())) + 0.1f;
        };
        const bool wasTall = cover->IsTall();
        bool applies = false;
        if (game::Cover* left = LeftCover(); left && left->IsFrontField(a, field) && left->IsLeft(a, 5.0f)) {
            // A character that aims from the corner and has already stepped out more than 0.1 to
            // the left counts as having reached the neighbour, whatever the distance.
            const bool cornerAim = IsAiming() && IsNearLeftCorner() && cover->IsLeft(a, 0.0f) &&
                                   glm::dot(cover->Left(), _coverOffset) > 0.1f;
            if (cornerAim || distanceToCover(left) <= radius ||
                !(distanceToCover(cover) < distanceToCover(left))) {
                // Set even when the angles then refuse the slide. That skips both the right
                // neighbour and the exit rule, so a character right beside a neighbour stays put
                // and does not walk out.
                applies = true;
                if (left->Angle() > cover->Angle() || deltaRule(left)) {
                    _cover.MoveToLeftAdjacent();
                    // The side offset was measured along the old cover, so it must not be carried
                    // over to the new one.
                    _sideOffset = CoverOffsetState::None;
                    _coverOffsetSide = _coverOffsetSideTarget = glm::vec3(0.0f);
                    // Coming from low to tall cover, the character turns back to the side it aims
                    // at. The negative margin makes the test looser, so it also passes for an aim
                    // slightly to the left.
                    if (!wasTall && left->IsTall() && left->IsRight(_horizontalAngle, -30.0f))
                        _cover.StandRight();
                }
            }
        }
        // The right neighbour is tried when the left one did not apply, so one call makes one
        // slide at most.
        if (!applies) {
            if (game::Cover* right = RightCover();
                right && right->IsFrontField(a, field) && right->IsRight(a, 5.0f)) {
                const bool cornerAim = IsNearRightCorner() && cover->IsRight(a, 0.0f) &&
                                       glm::dot(cover->Right(), _coverOffset) > 0.1f;
                if (cornerAim || distanceToCover(right) <= radius ||
                    !(distanceToCover(cover) < distanceToCover(right))) {
                    applies = true;
                    if (right->Angle() < cover->Angle() || deltaRule(right)) {
                        _cover.MoveToRightAdjacent();
                        _sideOffset = CoverOffsetState::None;
                        _coverOffsetSide = _coverOffsetSideTarget = glm::vec3(0.0f);
                        if (!wasTall && right->IsTall() && right->IsLeft(_horizontalAngle, -30.0f))
                            _cover.StandLeft();
                    }
                }
            }
        }
        exitRule = !applies;
    }

    // 4. Walking back out of the front field, or past a corner with no neighbour while aiming there,
    // leaves the cover.
    if (exitRule) {
        const bool outOfField = !cover->IsFrontField(a, field);
        const bool pastLeft = IsAiming() && cover->IsLeft(a, 0.0f) && IsNearLeftCorner() && !LeftCover();
        const bool pastRight = IsAiming() && cover->IsRight(a, 0.0f) && IsNearRightCorner() && !RightCover();
        if (outOfField || pastLeft || pastRight) {
            // This clears the cover, so the function has to return before the steps that work with
            // it.
            moveAwayFromCover(direction);
            return;
        }
    }
    if (isPlayer()) return;

    // 5. An AI character in cover walks at full pace and turns to the side it walks to.
    cover = Cover();
    if (!cover) return;
    magnitude = 1.0f;
    const glm::vec3 origin = GetNode()->Position() + kUp * (CurrentHeight() * 0.2f);
    // The probe starts at a fifth of the character's height and reaches past the body by
    // ObstacleDistance. If the way is blocked, the character does not turn towards it.
    const bool free = Util::IsFree(GetNode(), origin, direction, radius + ObstacleDistance, false, true);
    if (free && !IsAimingGun() && !_wantsToFaceInADirection && !IsRolling() &&
        (_directionChangeDelay <= 0.0f || _cover.IsTall())) {
        if (cover->IsLeft(a, 0.0f) && _cover.IsStandingRight()) {
            _cover.StandLeft();
            _directionChangeDelay = CoverSettings.DirectionChangeDelay;
        } else if (cover->IsRight(a, 0.0f) && _cover.IsStandingLeft()) {
            _cover.StandRight();
            _directionChangeDelay = CoverSettings.DirectionChangeDelay;
        }
    }
    // While the turn delay runs and the character is not aiming, intensity stays at 0 and comes
    // back to 1 when the delay is over.
    intensity = (_directionChangeDelay > 0.0f && !IsAiming()) ? 0.0f : 1.0f;
}

// --- facing in cover
// ----------------------------------------------------------------------------------------

void CharacterMotor::adjustBodyAngleDiffInCover() {
    const game::Cover* cover = Cover();
    if (!cover) return;
    // A long turn goes round the way that keeps the character's face off the cover.
    if (std::abs(_horizontalAngleDiff) > 100.0f && !IsAiming()) {
        // Adding or taking 360 keeps the final heading and changes only the way round. With the
        // cover at 0, the body at -60 and a turn of +120, f is 60 and the turn becomes -240, so
        // the body reaches 60 through its back and not past the wall.
        const float f = Mathf::DeltaAngle(bodyYaw(), cover->Angle());
        if (_horizontalAngleDiff > 0.0f && f > 40.0f)
            _horizontalAngleDiff -= 360.0f;
        else if (_horizontalAngleDiff < 0.0f && f < -40.0f)
            _horizontalAngleDiff += 360.0f;
    }
    // When aiming, the aim angle may change the side or even the cover; otherwise just the way
    // round of the turn is adjusted.
    if (IsAiming() && !_coverAim.LeaveAfterAiming)
        updateCoverDirection(_horizontalAngle);
    else
        modifyBodyAngleDiffInCover();
}

void CharacterMotor::modifyBodyAngleDiffInCover() {
    const game::Cover* cover = Cover();
    if (!cover) return;
    const float radius = BodyRadius();
    const float yaw = bodyYaw();
    if (!_cover.IsStandingRight()) {
        // A half turn beside a touching neighbour is made to go the negative way: +180 becomes
        // -180 here, while the right-hand case below leaves -180 alone because its limit is -181.
        if (_horizontalAngleDiff > 179.0f && RightCover() && distanceToCover(RightCover()) <= radius)
            _horizontalAngleDiff -= 360.0f;
        else if (_horizontalAngleDiff > 90.0f && IsInTallCover() && cover->IsFront(yaw, 0.0f))
            _horizontalAngleDiff -= 360.0f;
    } else {
        if (_horizontalAngleDiff < -181.0f && LeftCover() && distanceToCover(LeftCover()) <= radius)
            _horizontalAngleDiff += 360.0f;
        else if (_horizontalAngleDiff < -90.0f && IsInTallCover() && cover->IsFront(yaw, 0.0f))
            _horizontalAngleDiff += 360.0f;
    }
}

void CharacterMotor::updateCoverDirection(float angle) {
    // 1.
    game::Cover* cover = Cover();
    // An angle that is not finite would make every comparison below meaningless, so the side is
    // left as it is.
    if (!cover || _wantsToFaceInADirection || !engine::IsFinite(angle)) return;
    const bool moving = IsMoving();
    const float radius = BodyRadius();
    const bool zoomed = _wantsToZoom || _wantedToZoom;

    // From low cover onto a neighbour while wishing to aim the character steps back from the tall one.
    auto slide = [&](bool right) {
        const bool wasTall = cover->IsTall();
        if (right)
            _cover.MoveToRightAdjacent();
        else
            _cover.MoveToLeftAdjacent();
        const game::Cover* now = Cover();
        // The back offset goes straight to Using, with no Entering step and no animation.
        if (!wasTall && now && now->IsTall() && _wantsToAim) _backOffset = CoverOffsetState::Using;
    };

    if (!moving && IsNearLeftCorner()) {
        // 2. Standing at a corner faces it.
        _cover.StandLeft();
    } else if (!moving && IsNearRightCorner()) {
        _cover.StandRight();
    } else if (cover->IsRight(angle, 0.0f)) {
        // 3. Aiming to the right of the cover.
        if (IsInTallCover()) {
            if (_cover.IsStandingLeft()) {
                if (moving) {
                    if (cover->IsRight(angle, 50.0f)) _cover.StandRight();
                } else if ((cover->IsRight(angle, 20.0f) &&
                            (!IsAimingGun() || !zoomed || IsByAnOpenRightCorner())) ||
                           cover->IsRight(angle, 60.0f)) {
                    _cover.StandRight();
                }
            }
        } else {
            const game::Cover* right = RightCover();
            if (right && distanceToCover(right) <= radius) {
                // Touching a neighbour, the character belongs to whichever cover's angle is closer
                // to the aim, with ties going to the neighbour. If its own cover fits better it
                // turns away from the neighbour.
                if (std::abs(Mathf::DeltaAngle(angle, right->Angle())) <
                    std::abs(Mathf::DeltaAngle(angle, cover->Angle())) + 0.1f) {
                    _cover.StandRight();
                    slide(true);
                } else {
                    _cover.StandLeft();
                }
            } else {
                _cover.StandRight();
            }
        }
    } else if (cover->IsLeft(angle, 0.0f)) {
        // 4. Mirrored, to the left.
        if (IsInTallCover()) {
            if (_cover.IsStandingRight()) {
                if (moving) {
                    if (cover->IsLeft(angle, 50.0f)) _cover.StandLeft();
                } else if ((cover->IsLeft(angle, 20.0f) &&
                            (!IsAimingGun() || !zoomed || IsByAnOpenLeftCorner())) ||
                           cover->IsLeft(angle, 60.0f)) {
                    _cover.StandLeft();
                }
            }
        } else {
            const game::Cover* left = LeftCover();
            if (left && distanceToCover(left) <= radius) {
                if (std::abs(Mathf::DeltaAngle(angle, left->Angle())) <
                    std::abs(Mathf::DeltaAngle(angle, cover->Angle())) + 0.1f) {
                    _cover.StandLeft();
                    slide(false);
                } else {
                    _cover.StandRight();
                }
            } else if (cover->IsLeft(angle, 20.0f)) {
                _cover.StandLeft();
            }
        }
    }

    // 5. In tall cover a turn that would face the wall goes round the other way.
    cover = Cover();
    if (cover && IsInTallCover()) {
        const float yaw = bodyYaw();
        if (_cover.IsStandingRight() && _horizontalAngleDiff > 90.0f && !cover->IsFront(yaw, 0.0f))
            _horizontalAngleDiff -= 360.0f;
        else if (_cover.IsStandingLeft() && _horizontalAngleDiff < -90.0f && !cover->IsFront(yaw, 0.0f))
            _horizontalAngleDiff += 360.0f;
    }
}

// --- cover offsets
// ------------------------------------------------------------------------------------------

void CharacterMotor::setCoverOffsets(bool useSide, glm::vec3 side, bool useBack, glm::vec3 back) {
    // 1.
    if (!IsInCover()) {
        // updateCover zeroes the offset values themselves once it finds the character outside
        // cover.
        _sideOffset = _backOffset = CoverOffsetState::None;
        return;
    }
    // An AI character finishes its step before it takes new offsets. A player in mid-step goes on,
    // and the last branch below then settles the offsets at once.
    if ((!isPlayer() && IsMovingToCoverOffset()) || IsAvoiding) return;

    // A controller without the cover offset move gets its offsets without one.
    const bool walkOrCover = !IsMovingToCoverOffset() && isInWalkOrCoverAnimation();
    if (walkOrCover && IsMoving()) {
        // 2. Moving: the offsets switch at once.
        _sideOffset = useSide ? CoverOffsetState::Using : CoverOffsetState::None;
        _coverOffsetSide = _coverOffsetSideTarget = useSide ? side : glm::vec3(0.0f);
        _backOffset = useBack ? CoverOffsetState::Using : CoverOffsetState::None;
        _coverOffsetBack = _coverOffsetBackTarget = useBack ? back : glm::vec3(0.0f);
    } else if (walkOrCover && _params->hasMoveCoverOffset) {
        // Standing: a step out or back, played by the cover offset move.
        bool stepOut = (useSide && _sideOffset == CoverOffsetState::None) ||
                       (useBack && _backOffset == CoverOffsetState::None);
        bool stepBack = (!useSide && _sideOffset == CoverOffsetState::Using) ||
                        (!useBack && _backOffset == CoverOffsetState::Using);
        // No step out is played in low cover, or when the character is already out to the side.
        if (stepOut && (IsInLowCover() || _sideOffset == CoverOffsetState::Using)) stepOut = false;
        // An aiming character stays out; the step back waits until it stops aiming.
        if (stepBack && IsAiming()) stepBack = false;
        if (stepOut || stepBack) {
            setInt(ParamCoverOffsetDirection, stepOut ? 1 : -1);
            setTrigger(ParamCornerAim);
            // Aiming stays blocked until InputMidCoverOffset reports the side step past its middle
            // or the move finished.
            _canAimInThisOffsetAnimationOrIsAtTheEndOfIt = false;
            if (useSide) _coverOffsetSideIsRight = glm::dot(side, Cover()->Right()) > 0.0f;
            // The step is interpolated from this fixed start.
            _initialOffsetPosition = GetNode()->Position();
        }
        // A step changes only the state and the target. The value follows when InputMidCoverOffset
        // finishes the move, except for an axis already Using, which takes a new offset directly.
        auto axis = [&](CoverOffsetState& state, glm::vec3& value, glm::vec3& target, bool use, glm::vec3 v) {
            if (use && state == CoverOffsetState::Using) {
                value = target = v;
            } else if (stepOut && use && state == CoverOffsetState::None) {
                state = CoverOffsetState::Entering;
                target = v;
            } else if (stepBack && !use && state == CoverOffsetState::Using) {
                state = CoverOffsetState::Exiting;
                target = glm::vec3(0.0f);
            }
        };
        axis(_sideOffset, _coverOffsetSide, _coverOffsetSideTarget, useSide, side);
        axis(_backOffset, _coverOffsetBack, _coverOffsetBackTarget, useBack, back);
    } else {
        // 3. Without animation the states change at once.
        auto axis = [](CoverOffsetState& state, glm::vec3& value, glm::vec3& target, bool use, glm::vec3 v) {
            if (use && (state == CoverOffsetState::Entering || state == CoverOffsetState::None ||
                        state == CoverOffsetState::Exiting)) {
                state = CoverOffsetState::Using;
                value = target = v;
            } else if (use) {
                // Already Using, so just the place is refreshed; the state needs no change.
                value = target = v;
            } else if (state == CoverOffsetState::Using || state == CoverOffsetState::Entering) {
                state = CoverOffsetState::None;
                value = target = glm::vec3(0.0f);
            }
        };
        axis(_sideOffset, _coverOffsetSide, _coverOffsetSideTarget, useSide, side);
        axis(_backOffset, _coverOffsetBack, _coverOffsetBackTarget, useBack, back);
    }
}

void CharacterMotor::InputMidCoverOffset(bool ignoreWhilePaused, int phase, float progress) {
    if (!operational_ || !engine::IsFinite(progress)) return;
    GameWorld* world = GameWorld::Instance;
    // While the world is suspended the player's progress can be ignored, but the final report at 1
    // still gets through, so the step cannot stay stuck halfway.
    if (isPlayer() && world && world->IsSuspended && ignoreWhilePaused && progress < 1.0f) return;
    const bool entering =
        _sideOffset == CoverOffsetState::Entering || _backOffset == CoverOffsetState::Entering;
    const bool exiting = _sideOffset == CoverOffsetState::Exiting || _backOffset == CoverOffsetState::Exiting;
    // Phase 1 belongs to the step out and phase 3 to the step back. A late report from one must
    // not finish the other.
    if ((phase == 3 && entering) || (phase == 1 && exiting)) return;
    progress = Mathf::Clamp01(progress);

    const bool done = ZoneCompleted();
    const bool moving = IsMoving();
    if (!moving && !done && IsInCover()) {
        // An Exiting axis adds nothing, so a step back heads for the plain position at the cover.
        const glm::vec3 target = ClosestCoverPosition() +
                                 (EnteringOrUsing(_sideOffset) ? _coverOffsetSideTarget : glm::vec3(0.0f)) +
                                 (EnteringOrUsing(_backOffset) ? _coverOffsetBackTarget : glm::vec3(0.0f));
        const glm::vec3 position = GetNode()->Position();
        // Interpolating from the stored start makes the place depend on progress alone, however
        // often this is called. For a step of 0.8, progress 0.25 puts the body 0.2 along the way.
        const glm::vec3 next = _initialOffsetPosition + (target - _initialOffsetPosition) * progress;
        const glm::vec3 step = next - position;
        const float length = glm::length(step);
        if (isPlayer() || length <= 1e-6f || Util::IsFreeActorMove(position, step / length, length, actor_)) {
            moveBodyTo(next);
            setBodyVelocity(glm::vec3(0.0f));
        }
        // From the middle of a side step out the character is far enough past the edge to aim.
        if (_sideOffset == CoverOffsetState::Entering && progress > 0.5f)
            _canAimInThisOffsetAnimationOrIsAtTheEndOfIt = true;
    }
    // Moving off or the end of the zone completes the step at any progress, so no axis is left
    // Entering or Exiting.
    if (progress >= 1.0f || moving || done) {
        if (_sideOffset == CoverOffsetState::Exiting) {
            // Starts the quarter second in which IsMovingToCoverOffset still answers true.
            lastCoverOffsetTime = GameHelper::GameTime();
            _sideOffset = CoverOffsetState::None;
            _coverOffsetSide = _coverOffsetSideTarget = glm::vec3(0.0f);
        } else if (_sideOffset == CoverOffsetState::Entering) {
            _sideOffset = CoverOffsetState::Using;
            _coverOffsetSide = _coverOffsetSideTarget;
        }
        if (_backOffset == CoverOffsetState::Exiting) {
            _backOffset = CoverOffsetState::None;
            _coverOffsetBack = _coverOffsetBackTarget = glm::vec3(0.0f);
        } else if (_backOffset == CoverOffsetState::Entering) {
            _backOffset = CoverOffsetState::Using;
            _coverOffsetBack = _coverOffsetBackTarget;
        }
        _canAimInThisOffsetAnimationOrIsAtTheEndOfIt = true;
        // Having arrived outside the tall cover, the character goes straight into the cover aim.
        if (IsInTallCover() && IsInCoverOffset()) _coverAim.ImmediateEnter();
    }
}

void CharacterMotor::InputClearCoverOffset() {
    Log::Debug("InputLeaveCover:{}", OffsetStateName(_sideOffset));
    // The body is not moved here. With the offsets at zero, stickToCover eases a standing
    // character back to the cover.
    _sideOffset = _backOffset = CoverOffsetState::None;
    _coverOffsetSide = _coverOffsetBack = glm::vec3(0.0f);
    _coverOffsetSideTarget = _coverOffsetBackTarget = glm::vec3(0.0f);
}

// --- aiming over the cover
// ----------------------------------------------------------------------------------

void CharacterMotor::updateCoverPlane() {
    if (ZoneCompleted()) return;
    const game::Cover* cover = Cover();
    const bool armed = _weaponEquipState != WeaponEquipState::Unequipped && _equippedWeapon.Gun();
    // 1.
    if (!cover || !armed || _isLoadingBullet || _isLoadingMagazine || _willReloadAfterPump) {
        _isAimingThroughCoverPlane = false;
        _hasCoverPlaneAngle = false;
        setCoverOffsets(false, glm::vec3(0.0f), false, glm::vec3(0.0f));
        return;
    }

    // 2. Whether the character aims over the cover.
    const float angle = _horizontalAngle;
    const float vertical = _verticalAngle;
    const bool wasSet = _isAimingThroughCoverPlane;
    bool set = false;
    if (cover->IsFrontField(angle, 180.0f)) {
        set = true;
        _hasCoverPlaneAngle = true;
        _coverPlaneAngle = angle;
    }
    if (IsInLowCover()) {
        const glm::vec3 origin = GunOrigin();
        if (!set && cover->IsInFront(origin, true) &&
            cover->IsFrontField(angle, std::clamp(2.0f * vertical, 0.0f, 70.0f) + 190.0f)) {
            set = true;
            // The angle is remembered up to a vertical angle of 20 when stepped back and 25
            // otherwise; beyond that aiming over the cover still holds, but no angle is kept.
            const float limit = EnteringOrUsing(_backOffset) ? 20.0f : 25.0f;
            if (vertical <= limit) {
                _hasCoverPlaneAngle = true;
                _coverPlaneAngle = angle;
            }
        }
        if (!set && vertical < -8.0f && origin.y < cover->Top() + 0.1f) set = true;
        // Once set, a lower limit holds it: aiming over starts below -8 and lasts until the angle
        // is back at -5, so small movements around one limit do not switch it on and off.
        if (!set && wasSet && vertical < -5.0f) set = true;
    } else if (!set && _hasCoverPlaneAngle && std::abs(Mathf::DeltaAngle(_coverPlaneAngle, angle)) <= 5.0f) {
        set = true;
    }
    if (!set) _hasCoverPlaneAngle = false;
    _isAimingThroughCoverPlane = set;

    // 3. Stepping out at an open corner of a tall cover to aim past it.
    const bool aiming = IsAimingGun() || IsHoldAiming();
    if (aiming && set && IsInTallCover() && !IsMoving()) {
        const game::Cover* left = LeftCover();
        const game::Cover* right = RightCover();
        // A neighbour turned 30 degrees or more to this side stands in the way of the step: with
        // the cover at 0, one at -40 prevents it and one at -20 does not.
        const bool leftTurnsIn = left && Mathf::DeltaAngle(cover->Angle(), left->Angle()) <= -30.0f;
        const bool rightTurnsIn = right && Mathf::DeltaAngle(cover->Angle(), right->Angle()) >= 30.0f;
        if (IsByAnOpenLeftCorner() && !leftTurnsIn) {
            setCoverOffsets(true, -cover->Right() * (maxSideOffset + BodyRadius() * 0.5f + 0.1f), false,
                            glm::vec3(0.0f));
            return;
        }
        if (IsByAnOpenRightCorner() && !rightTurnsIn) {
            setCoverOffsets(true, cover->Right() * maxSideOffset, false, glm::vec3(0.0f));
            return;
        }
    } else if (IsInTallCover() && IsMoving()) {
        // While moving in tall cover the present offsets are kept, neither renewed nor withdrawn.
        return;
    }
    // In the remaining cases, low cover included, any offset is withdrawn.
    setCoverOffsets(false, glm::vec3(0.0f), false, glm::vec3(0.0f));
}

// --- the cover's animation parameters
// -----------------------------------------------------------------------

void CharacterMotor::updateCoverAnimator(bool immediate) {
    const float dt = engine::Time::DeltaTime();
    setBool(ParamIsInCover, IsInCover());
    setBool(ParamIsInLowCover, IsInLowCover());
    setBool(ParamIsInTallLeftCover, IsInTallCover() && IsStandingLeftInCover());
    setBool(ParamIsInTallCoverBack, IsInTallCover() && !_isAimingThroughCoverPlane);
    // A mirrored character plays left as right, so the sign is flipped to match the pose on
    // screen.
    const float direction = static_cast<float>(_isMirrored ? -_cover.Direction : _cover.Direction);
    const float height = IsInTallCover() && !_isCrouching ? 1.0f : 0.0f;
    // On entering a cover the values are set outright; on later updates they are damped, the
    // height faster than the side.
    if (immediate) {
        setFloat(ParamCoverDirection, direction);
        setFloat(ParamCoverHeight, height);
    } else {
        setFloatDamped(ParamCoverDirection, direction, 0.2f, dt);
        setFloatDamped(ParamCoverHeight, height, 0.1f, dt);
    }
    setFloat(ParamThrowAngle, IsInCover() ? coverThrowAngle() : 0.0f);
}

// --- teleports and zones
// ------------------------------------------------------------------------------------

void CharacterMotor::InputTeleportCover(game::Cover* cover) {
    if (!cover) return;
    LastCover = nullptr;
    // Leaving the cover first means InputTeleportPosition no longer finds the character in low
    // cover, so it resets the offsets as well.
    clearCover();
    startTransportCoverTime = GameHelper::GameTime();
    // The left corner is the goal if it is open, otherwise the right one.
    InputTeleportPosition(cover->OpenLeft ? cover->LeftCornerPosition : cover->RightCornerPosition);
    // InputTeleportPosition has just set this flag, so it has to be cleared after the call.
    IsTeleportPoint = false;
    // These flags make the next updates look for and take a cover at the place of arrival.
    _wantsToImmediatelyUpdatePotentialCover = true;
    _wantsToTakeCover = true;
    // Reset again at the end because clearCover has stored the old cover, which would otherwise be
    // passed on as the last one.
    LastCover = nullptr;
}

void CharacterMotor::InputTeleportPosition(glm::vec3 position) {
    if (!engine::IsFinite(position)) return;
    // A character in low cover keeps its offset state through the teleport; in other cases a step
    // in progress is dropped.
    if (!IsInLowCover()) {
        _sideOffset = _backOffset = CoverOffsetState::None;
        _coverOffsetSide = _coverOffsetBack = _coverOffsetSideTarget = _coverOffsetBackTarget =
            glm::vec3(0.0f);
    }
    clearCover();
    // Listeners hear of the teleport after the cover is gone and before the body moves, so they
    // can still read the old position.
    for (ICharacterPhysicsListener* listener : _physicsListeners) listener->OnTeleport(position);
    moveBodyTo(position);
    IsTeleportPoint = true;
}

void CharacterMotor::InputLeaveTeleportPosition(glm::vec3 position) {
    InputTeleportPosition(position);
    IsTeleportPoint = false;
}

void CharacterMotor::InputZoneClean() {
    // Aiming and firing are called off, but the cover and its offsets are kept; leaving them is up
    // to InputZoneLeave.
    IsHoldFire = false;
    _coverAim.ImmediateLeave();
    _wantsToFire = false;
    _hasFireCondition = false;
    _wouldTurnImmediately = true;
    _wantsToAim = false;
}

void CharacterMotor::InputZoneLeave() {
    // Both targets go to a point straight ahead of the head, so the character leaves the zone
    // looking forward and not at its last target.
    const glm::vec3 ahead = VirtualHead() + GetNode()->Forward();
    SetBodyTarget(ahead);
    SetAimTarget(ahead);
    if (!IsInLowCover()) {
        _sideOffset = _backOffset = CoverOffsetState::None;
        _coverOffsetSide = _coverOffsetBack = _coverOffsetSideTarget = _coverOffsetBackTarget =
            glm::vec3(0.0f);
    }
    // Without this updateCover could take the same cover again right after it is cleared below.
    _wantsToTakeCover = false;
    clearCover();
}

}  // namespace game
