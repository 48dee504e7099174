#pragma once

namespace game {

/// Where the cover aim is: not aiming, stepping into the aim, aiming.
enum class AimStep { None = 0, Enter = 1, Aiming = 2 };

/// The aim of a character in cover: entering the aim takes a moment (`EnterTime`, or the time given),
/// after which it aims; an aim marked `LeaveAfterAiming` ends by itself once its wait has run out.
/// Outside cover the aim turns free at once.
struct CoverAimState {
    /// Seconds from Enter to Aiming unless the caller gives another wait.
    static constexpr float EnterTime = 0.15f;

    AimStep Step = AimStep::None;
    /// The yaw aimed at (degrees).
    float Angle = 0.0f;
    /// The aim is zoomed.
    bool IsZoomed = false;
    /// Seconds until the next step.
    float TimeLeftForNextStep = 0.0f;
    /// The aim ends once its wait has run out.
    bool LeaveAfterAiming = false;

    /// Counts the wait down: Enter becomes Aiming, and an aim to leave afterwards ends.
    void Update(float dt);
    /// Aiming at once.
    void ImmediateEnter();
    /// Not aiming at once: no wait, no leave mark.
    void ImmediateLeave();
    /// Stops an aim that has not started; an aim under way ends once its wait has run out.
    void Leave();
    /// Aims at once at angle (outside cover).
    void FreeAim(float angle);
    /// Aims at angle from cover: a cover aim not yet started enters with the given wait; one already
    /// aiming only drops its leave mark.
    void CoverAim(float angle, float enterTime = EnterTime);
    /// Turns the aim to angle; an aim under way ends once its wait has run out (one entering goes on).
    void WaitAim(float angle);
};

}  // namespace game
