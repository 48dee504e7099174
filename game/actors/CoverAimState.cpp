/*
 * Runs a cover aim through its steps on one countdown: Update acts only once the wait is spent,
 * and the other methods set the step, the wait and the leave mark it reads.
 */
#include "game/actors/CoverAimState.h"

namespace game {

void CoverAimState::Update(float dt) {
    if (TimeLeftForNextStep > 0.0f) TimeLeftForNextStep -= dt;
    // With a wait of 0.15 and a dt of 0.1, the first call leaves 0.05 and returns here; the second
    // goes below zero and takes the step.
    if (TimeLeftForNextStep > 0.0f) return;
    TimeLeftForNextStep = 0.0f;
    if (Step == AimStep::Enter) {
        Step = AimStep::Aiming;
    } else if (Step == AimStep::Aiming && LeaveAfterAiming) {
        Step = AimStep::None;
        LeaveAfterAiming = false;
    }
}

void CoverAimState::ImmediateEnter() {
    Step = AimStep::Aiming;
    TimeLeftForNextStep = 0.0f;
    LeaveAfterAiming = false;
}

void CoverAimState::ImmediateLeave() {
    Step = AimStep::None;
    TimeLeftForNextStep = 0.0f;
    LeaveAfterAiming = false;
}

void CoverAimState::Leave() {
    if (Step == AimStep::Enter) {
        ImmediateLeave();
    } else if (Step == AimStep::Aiming) {
        // Only marked here: the aim goes on until an Update finds the wait spent.
        LeaveAfterAiming = true;
    }
}

void CoverAimState::FreeAim(float angle) {
    Angle = angle;
    ImmediateEnter();
}

void CoverAimState::CoverAim(float angle, float enterTime) {
    Angle = angle;
    if (Step == AimStep::None) {
        Step = AimStep::Enter;
        TimeLeftForNextStep = enterTime;
        LeaveAfterAiming = false;
    } else if (Step == AimStep::Aiming) {
        LeaveAfterAiming = false;
    }
}

void CoverAimState::WaitAim(float angle) {
    Angle = angle;
    if (Step == AimStep::Aiming) LeaveAfterAiming = true;
}

}  // namespace game
