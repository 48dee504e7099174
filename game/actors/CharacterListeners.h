#pragma once

#include <glm/vec3.hpp>

namespace game {

class Cover;
struct Hit;

// The interfaces through which a character's own components hear its motor. The motor gathers every
// component of its object that implements one, once, when it is created, in component order, and calls
// them in that order.

/// Physical events of the body: landing, steps, jumps and teleports.
class ICharacterPhysicsListener {
public:
    virtual ~ICharacterPhysicsListener() = default;
    /// The character touched the ground after a fall.
    virtual void OnLand() = 0;
    /// A foot touched the ground at position.
    virtual void OnFootstep(glm::vec3 position) = 0;
    /// The character jumped.
    virtual void OnJump() = 0;
    /// The character is about to be placed at destination (it still stands where it leaves).
    virtual void OnTeleport(glm::vec3 destination) = 0;
};

/// Weapon changes.
class ICharacterWeaponChangeListener {
public:
    virtual ~ICharacterWeaponChangeListener() = default;
    /// A weapon change began.
    virtual void OnWeaponChangeStart() = 0;
    /// The weapon in hand changed.
    virtual void OnWeaponChange() = 0;
};

/// Zoom and scope changes.
class ICharacterZoomListener {
public:
    virtual ~ICharacterZoomListener() = default;
    virtual void OnZoom() = 0;
    virtual void OnUnzoom() = 0;
    virtual void OnScope() = 0;
    virtual void OnUnscope() = 0;
};

/// Firing streaks of the gun in hand.
class ICharacterGunListener {
public:
    virtual ~ICharacterGunListener() = default;
    virtual void OnStartGunFire() = 0;
    virtual void OnStopGunFire() = 0;
};

/// Hits that this character landed on others.
class ICharacterSuccessfulHitListener {
public:
    virtual ~ICharacterSuccessfulHitListener() = default;
    virtual void OnSuccessfulHit(const Hit& hit) = 0;
};

/// Uses of a held tool.
class ICharacterToolListener {
public:
    virtual ~ICharacterToolListener() = default;
    virtual void OnToolUsed() = 0;
};

/// Changes of walk mode.
class ICharacterWalkListener {
public:
    virtual ~ICharacterWalkListener() = default;
    virtual void OnStop() = 0;
    virtual void OnWalk() = 0;
    virtual void OnRun() = 0;
    virtual void OnSprint() = 0;
};

/// The capsule's heights.
class ICharacterHeightListener {
public:
    virtual ~ICharacterHeightListener() = default;
    /// The height the character has when it stands.
    virtual void OnStandingHeight(float value) = 0;
    /// The capsule's current height.
    virtual void OnCurrentHeight(float value) = 0;
};

/// Entering and leaving cover.
class ICharacterCoverListener {
public:
    virtual ~ICharacterCoverListener() = default;
    virtual void OnEnterCover(Cover* cover) = 0;
    virtual void OnLeaveCover() = 0;
};

/// Death and resurrection.
class ICharacterHealthListener {
public:
    virtual ~ICharacterHealthListener() = default;
    virtual void OnDead() = 0;
    virtual void OnResurrect() = 0;
};

/// Shutdown (stun) and madness states.
class ICharacterActionListener {
public:
    virtual ~ICharacterActionListener() = default;
    virtual void OnEnterShutdown() = 0;
    virtual void OnLeaveShutdown() = 0;
    virtual void OnEnterMadness() = 0;
    virtual void OnLeaveMadness() = 0;
};

/// Recharging (a charge building up in steps of one half).
class ICharacterRechargeListener {
public:
    virtual ~ICharacterRechargeListener() = default;
    /// The charge reached fraction (0..1).
    virtual void OnEnterRecharge(float fraction) = 0;
    virtual void OnExitRecharge() = 0;
};

}  // namespace game
