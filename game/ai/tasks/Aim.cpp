/*
 * Holds a character's aim on its target's head until a randomly drawn time has passed. OnStart
 * fixes the duration, places the aim point and raises the warning; OnUpdate moves that point with
 * AimTurn, passes it to the motor and decides whether the run goes on, fails or succeeds. AimTurn
 * works only on its arguments, so another task can use it with an aim point of its own.
 */
#include "game/ai/tasks/Aim.h"

#include <algorithm>
#include <glm/geometric.hpp>

#include "engine/core/Mathf.h"
#include "engine/core/Quat.h"
#include "engine/core/Random.h"
#include "engine/scene/Node.h"
#include "game/ai/Util.h"
#include "game/ai/tasks/AimWarnings.h"
#include "game/combat/BaseGun.h"
#include "game/menu/GuideManager.h"

namespace game {

namespace {

// Turns a toward b by t in direction and length alike (the aim keeps its distance profile).
glm::vec3 SlerpVector(glm::vec3 a, glm::vec3 b, float t) {
    const float lengthA = glm::length(a);
    const float lengthB = glm::length(b);
    // An offset of almost no length has no direction to rotate, so the pair is blended in a
    // straight line. The negated comparisons send NaN lengths this way as well.
    if (!(lengthA > 1e-6f) || !(lengthB > 1e-6f)) return a + (b - a) * t;
    const glm::vec3 from = a / lengthA;
    const glm::vec3 to = b / lengthB;
    const glm::quat turn =
        engine::Quat::Slerp(engine::Quat::Identity(), engine::Quat::FromToRotation(from, to), t);
    // Direction and length are blended separately: from length 4 to length 8 at t = 0.25 the
    // result has length 5 and a quarter of the turn.
    return (turn * from) * (lengthA + (lengthB - lengthA) * t);
}

}  // namespace

void Aim::AimTurn(const CharacterMotor& motor, glm::vec3& currentAim, glm::vec3 target, float rotateSpeed) {
    if (motor.IsInCover() && !motor.IsAimingGun() && !motor.IsAimingTool()) {
        currentAim = target;
        return;
    }
    const glm::vec3 p = motor.GetNode()->Position();
    glm::vec3 a = currentAim - p;
    const glm::vec3 b = target - p;
    // The signed differences are summed, so they can cancel: 10 and -5 give 5 and a smoothed turn,
    // while 10 and -15 give -5 and a snap. A speed of 1 or more, such as the default 6, is clamped
    // to 1 and reaches the target in the smoothed branch too.
    const float horizontal = engine::Mathf::DeltaAngle(Util::HorizontalAngle(a), Util::HorizontalAngle(b));
    const float vertical = engine::Mathf::DeltaAngle(Util::VerticalAngle(a), Util::VerticalAngle(b));
    // Only a turn to one side is smoothed; the other side snaps at once. The graphs are tuned to it.
    if (horizontal + vertical > 0.0f)
        a = SlerpVector(a, b, std::clamp(rotateSpeed, 0.0f, 1.0f));
    else
        a = b;
    currentAim = p + a;
}

void Aim::Fields(engine::TaskFields& fields) {
    fields.Param("TargetMotor", target_);
    fields.Setting("DurationMin", durationMin_);
    fields.Setting("DurationMax", durationMax_);
    fields.Setting("RotateSpeed", rotateSpeed_);
    fields.Setting("WarningGuideDelay", warningGuideDelay_);
    fields.Setting("SendEnemyWarningGuide", sendEnemyWarningGuide_);
    fields.Setting("AimFirstPos", aimFirstPos_);
    fields.Setting("UseFireDelay", useFireDelay_);
    fields.Setting("FireTipType", fireTipType_, EnemyFireTipType::None, EnemyFireTipType::ExclamationMark);
    fields.Setting("TipType", tipType_, EnemyHighTipType::DependOnWeapon, EnemyHighTipType::Strafe);
    fields.Setting("ShowExplosionWarning", showExplosionWarning_);
    fields.Setting("OnlyFireAim", onlyFireAim_);
}

void Aim::OnStart() {
    CharacterMotor& agent = *Agent();
    startTime_ = TaskRules::Now();
    // The aim point starts straight ahead at the target's distance, so a slow turn sweeps in from the
    // agent's facing rather than from the world origin.
    const glm::vec3 position = agent.GetNode()->Position();
    const CharacterMotor* target = TaskRules::Target(target_);
    const float distance = target ? glm::length(target->HeadPosition() - position) : 1.0f;
    currentAim_ = position + agent.GetNode()->Forward() * distance;
    duration_ = engine::Random::Range(durationMin_, durationMax_);
    guideOver_ = false;
    // The extra delay has to be added before AimStart, which passes the duration on to the
    // warning.
    duration_ += TaskRules::TimeSlowFireDelay(agent, useFireDelay_);
    firstAimOver_ = false;
    AimWarnings::AimStart(agent, showExplosionWarning_, fireTipType_, tipType_, duration_);
}

void Aim::OnUpdate() {
    CharacterMotor& agent = *Agent();
    const float now = TaskRules::Now();
    // This stands before the target check, so the guide event can still go out on the tick that
    // fails the run; guideOver_ limits it to once a run.
    if (sendEnemyWarningGuide_ && !guideOver_ && now - startTime_ >= warningGuideDelay_) {
        guideOver_ = true;
        GuideManager::Instance().OnGuideEvent(GuideEvent::EnemyWarning);
    }
    if (!agent.IsAlive || !TaskRules::IsValidTarget(target_)) {
        EndAction(false);
        return;
    }
    const glm::vec3 head = TaskRules::Target(target_)->HeadPosition();
    AimTurn(agent, currentAim_, head, rotateSpeed_);
    agent.InputAim();
    TaskRules::ReadyWeapon(agent);
    // With aimFirstPos_ the motor gets the body target and aim point of the first tick only.
    // currentAim_ keeps turning all the same, so CurrentAim() may differ from what the motor was
    // given.
    if (!aimFirstPos_ || !firstAimOver_) {
        if (!onlyFireAim_) agent.SetBodyTarget(head, rotateSpeed_);
        agent.SetAimTarget(currentAim_);
        firstAimOver_ = true;
    }
    // The friend and reload checks come before the time check, so a run whose time is up still
    // fails if either applies on that tick.
    if (BaseGun* gun = agent.Weapon.Gun(); gun && gun->CheckHitFriend()) {
        EndAction(false);
        return;
    }
    if (agent.IsReloading()) {
        EndAction(false);
        return;
    }
    if (now - startTime_ >= duration_) EndAction(true);
}

void Aim::OnStop(bool interrupted) {
    if (interrupted) AimWarnings::AimInterrupted(*Agent(), fireTipType_);
}

}  // namespace game
