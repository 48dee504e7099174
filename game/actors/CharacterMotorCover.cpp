// Cover as the main step needs it until the cover work: the queries answer "outside cover", the cover
// search finds nothing, and the commands do their part that needs no cover geometry (wishes, leaving,
// teleporting to a point). The cover search, offsets, the cover plane and walking along a cover come
// with the cover work.
#include "engine/core/Finite.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quat.h"
#include "engine/physics/RigidBody.h"
#include "game/actors/CharacterListeners.h"
#include "game/actors/CharacterMotor.h"
#include "game/core/GameHelper.h"

namespace game {

using engine::Log;
using engine::Mathf;
using engine::Quat;

bool CharacterMotor::coverIsTall() const {
    return false;  // the cover's height comes with the cover work
}

bool CharacterMotor::IsInTallCover() const {
    return IsInCover() && coverIsTall() && !_isCrouching;
}

bool CharacterMotor::IsInLowCover() const {
    return IsInCover() && (_isCrouching || !coverIsTall());
}

bool CharacterMotor::IsStandingLeftInCover() const {
    return IsInCover() && _cover.Direction < 0;
}

bool CharacterMotor::IsNearLeftCorner() const {
    return false;
}

bool CharacterMotor::IsNearRightCorner() const {
    return false;
}

bool CharacterMotor::IsInCoverOffset() const {
    return false;
}

bool CharacterMotor::IsInAnySideOffset() const {
    return false;
}

bool CharacterMotor::IsMovingToCoverOffset() const {
    return false;
}

glm::vec3 CharacterMotor::ClosestCoverPosition() const {
    return GetNode()->Position();
}

glm::vec3 CharacterMotor::CoverAimPosition() const {
    return GetNode()->Position();
}

glm::vec3 CharacterMotor::coverEnterPosition() const {
    return GetNode()->Position();
}

float CharacterMotor::coverFacingAngle() const {
    return _horizontalAngle;
}

float CharacterMotor::coverThrowAngle() const {
    return 0.0f;
}

void CharacterMotor::clearCover() {
    if (_cover.Main) LastCover = _cover.Main;
    _cover.Clear();
}

void CharacterMotor::updateCover() {
    // Outside cover the offsets are cleared; the search itself comes with the cover work.
    _coverOffsetSide = _coverOffsetBack = glm::vec3(0.0f);
    _potentialCover = nullptr;
}

void CharacterMotor::updateCoverPlane() {
    if (!IsInCover()) _isAimingThroughCoverPlane = false;
}

void CharacterMotor::stickToCover() {}

void CharacterMotor::standAtCornerInTallCover() {}

void CharacterMotor::walkInCover(float& magnitude, float& intensity) {
    (void)magnitude;
    (void)intensity;
}

void CharacterMotor::moveInCover(glm::vec3 rootVelocity) {
    // Sliding along the cover comes with the cover work; until then only the vertical velocity is kept.
    (void)rootVelocity;
    const glm::vec3 velocity = body_->Velocity();
    setBodyVelocity(glm::vec3(0.0f, velocity.y, 0.0f));
}

void CharacterMotor::InputTeleportCover(game::Cover* cover) {
    // The cover's corner as the destination comes with the cover work.
    (void)cover;
    LastCover = nullptr;
    clearCover();
    startTransportCoverTime = GameHelper::GameTime();
    IsTeleportPoint = false;
    _wantsToImmediatelyUpdatePotentialCover = true;
    _wantsToTakeCover = true;
    LastCover = nullptr;
}

void CharacterMotor::InputTeleportPosition(glm::vec3 position) {
    if (!engine::IsFinite(position)) return;
    if (!IsInLowCover()) InputClearCoverOffset();
    clearCover();
    for (ICharacterPhysicsListener* listener : _physicsListeners) listener->OnTeleport(position);
    moveBodyTo(position);
    IsTeleportPoint = true;
}

void CharacterMotor::InputLeaveTeleportPosition(glm::vec3 position) {
    InputTeleportPosition(position);
    IsTeleportPoint = false;
}

void CharacterMotor::InputZoneClean() {
    IsHoldFire = false;
    _wantsToFire = false;
    _hasFireCondition = false;
    _wouldTurnImmediately = true;
    _wantsToAim = false;
}

void CharacterMotor::InputZoneLeave() {
    const glm::vec3 ahead = VirtualHead() + GetNode()->Forward();
    SetBodyTarget(ahead, _bodyTurnSpeed);
    SetAimTarget(ahead);
    if (!IsInLowCover()) InputClearCoverOffset();
    _wantsToTakeCover = false;
    clearCover();
}

void CharacterMotor::InputMidCoverOffset(bool ignoreWhilePaused, int phase, float progress) {
    (void)ignoreWhilePaused;
    (void)phase;
    (void)progress;
}

void CharacterMotor::InputClearCoverOffset() {
    _coverOffsetSide = _coverOffsetBack = glm::vec3(0.0f);
}

}  // namespace game
