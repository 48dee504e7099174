/*
 * Turns the entering, playing and leaving of animator states into calls on the character motor.
 * The short behaviours report a state's start or end at once. The reload and cover offset ones
 * read settings, follow the normalised time and keep a flag per entry, so that the finish goes to
 * the motor from a pass, or the exit deals with a state left early. Reload callbacks also tell an
 * entry from the newer one that replaces it.
 */
#include "game/actors/CharacterMotorBehaviours.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/template/FieldReader.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Texts.h"

namespace game {

// A controller's data names a behaviour by this string, not by its class, so a changed string no
// longer matches the controllers.
void CharacterMotor::RegisterStateBehaviours() {
    engine::StateBehaviourRegistry::Register<CharacterRollState>("CharacterRoll");
    engine::StateBehaviourRegistry::Register<CharacterHitReactionState>("CharacterHitReaction");
    engine::StateBehaviourRegistry::Register<CharacterJumpState>("CharacterJump");
    engine::StateBehaviourRegistry::Register<CharacterResurrectState>("CharacterResurrect");
    engine::StateBehaviourRegistry::Register<CharacterProcessEndState>("CharacterProcessEnd");
    engine::StateBehaviourRegistry::Register<CharacterTeleportEndState>("CharacterTeleportEnd");
    engine::StateBehaviourRegistry::Register<CharacterWeaponEquipState>("CharacterWeaponEquip");
    engine::StateBehaviourRegistry::Register<CharacterWeaponUnequipState>("CharacterWeaponUnequip");
    engine::StateBehaviourRegistry::Register<ReloadAnimation>("ReloadAnimation");
    engine::StateBehaviourRegistry::Register<CharacterCoverOffsetState>("CharacterCoverOffset");
}

void CharacterRollState::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
    if (CharacterMotor* motor = CharacterMotor::Get(&animator)) motor->InputEndRoll();
}

void CharacterHitReactionState::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&,
                                             int) {
    if (CharacterMotor* motor = CharacterMotor::Get(&animator)) motor->InputGetHit();
}

void CharacterHitReactionState::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&,
                                            int) {
    if (CharacterMotor* motor = CharacterMotor::Get(&animator)) motor->CancelGetHit(0.3f, false);
}

void CharacterJumpState::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
    if (CharacterMotor* motor = CharacterMotor::Get(&animator)) motor->InputEndJump();
}

void CharacterResurrectState::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
    if (CharacterMotor* motor = CharacterMotor::Get(&animator)) motor->Resurrect();
}

void CharacterProcessEndState::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&,
                                           int) {
    if (CharacterMotor* motor = CharacterMotor::Get(&animator)) motor->InputProcessEnd();
}

void CharacterTeleportEndState::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&,
                                            int) {
    if (CharacterMotor* motor = CharacterMotor::Get(&animator)) motor->InputEndTeleport();
}

void CharacterWeaponEquipState::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&,
                                            int) {
    CharacterMotor* motor = CharacterMotor::Get(&animator);
    if (!motor) return;
    // Grabbing comes first, so that the equip does not finish with an empty hand. It is also
    // called when the clip's event already did it, so a second grab must do no harm.
    motor->InputGrabWeapon();
    motor->InputFinishEquip();
}

void CharacterWeaponUnequipState::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&,
                                              int) {
    if (CharacterMotor* motor = CharacterMotor::Get(&animator)) motor->InputUnequip();
}

void ReloadAnimation::Load(const nlohmann::json& settings) {
    engine::FieldReader::Read(settings, "Type", Type);
    engine::FieldReader::Read(settings, "End", End);
    // A load that never reaches its end would keep the gun loading for good: it ends with the state.
    if (!(End > 0.0f && End <= 1.0f)) {
        // The test is a negated range so that a NaN is caught as well. An End of 1.5 is kept in
        // _givenEnd for the report, and the load then ends at 1.
        _invalidEnd = true;
        _givenEnd = End;
        End = 1.0f;
    }
}

void ReloadAnimation::ReportInvalidEnd(const std::string& controller, const std::string& state, float given) {
    static std::set<std::pair<std::string, std::string>> reported;
    if (!reported.emplace(controller, state).second) return;
    engine::Log::Warning(
        "Animator controller '{}', state '{}': the reload End {} is outside (0, 1]; the load ends at 1",
        controller, state, given);
}

namespace {

/// True for a pass of a reload state that is blending into itself, made by the entry being replaced (the
/// newer entry's time is the blend's destination time).
bool IsReplacedEntry(const engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) {
    if (!animator.IsInTransition(layer)) return false;
    const engine::AnimatorStateInfo current = animator.GetCurrentAnimatorStateInfo(layer);
    const engine::AnimatorStateInfo next = animator.GetNextAnimatorStateInfo(layer);
    // During a self-blend both names match and only the time tells the entries apart: with the
    // newer entry at 0.05, a pass at 0.9 is the replaced one. Equal times count as the newer
    // entry.
    return current.shortNameHash == state.shortNameHash && next.shortNameHash == state.shortNameHash &&
           state.normalizedTime != next.normalizedTime;
}

}  // namespace

void ReloadAnimation::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
    // Without this reset a second load in the same state would neither report its end nor be
    // cancelled.
    _ended = false;
    CharacterMotor* motor = CharacterMotor::Get(&animator);
    if (!motor) return;
    motor->SetReloadEndTime(End);
    // Clears the time left by the previous load, which could already be past End.
    motor->SetReloadTime(0.0f);
    // The HUD's reload ring is the player's.
    if (motor->Actor() && motor->Actor()->IsPlayer())
        EventDispatcher::TriggerEvent(Texts::EventStartReloadBulllet);
}

void ReloadAnimation::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state,
                                    int layer) {
    CharacterMotor* motor = CharacterMotor::Get(&animator);
    // Without the second test the replaced entry's late time would overwrite the new one's and
    // could end the next bullet at once.
    if (!motor || IsReplacedEntry(animator, state, layer)) return;
    motor->SetReloadTime(state.normalizedTime);
    // With End 0.8, a pass at 0.79 only stores the time, one at 0.81 ends the load, and later ones
    // stop at _ended.
    if (_ended || state.normalizedTime < End) return;
    _ended = true;  // before the call: the next bullet's entry starts afresh inside it
    switch (Type) {
        case ReloadType::Magazine:
            motor->InputEndMagazineLoad();
            break;
        case ReloadType::Bullet:
            motor->InputEndBulletLoad();
            break;
        case ReloadType::Pump:
            motor->InputEndPump();
            break;
    }
}

void ReloadAnimation::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state,
                                  int layer) {
    CharacterMotor* motor = CharacterMotor::Get(&animator);
    if (!motor) return;
    // The entry replaced by the state's own next entry: the state goes on.
    if (animator.GetCurrentAnimatorStateInfo(layer).shortNameHash == state.shortNameHash) return;
    // Left before End, a magazine or bullet load is cancelled. A pump has no cancel: it gets
    // InputEndPump below, even if a pass has already sent it.
    if (!_ended) {
        if (Type == ReloadType::Magazine) motor->InputCancelMagazineLoad();
        if (Type == ReloadType::Bullet) motor->InputCancelBulletLoad();
    }
    if (Type == ReloadType::Pump) motor->InputEndPump();
}

void CharacterCoverOffsetState::Load(const nlohmann::json& settings) {
    engine::FieldReader::Read(settings, "IgnoreWhilePaused", IgnoreWhilePaused);
}

void CharacterCoverOffsetState::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&,
                                             int) {
    // Read once, so a change of direction during the move does not alter the phase: -1 gives 3,
    // while 0, 1 or a missing parameter gives 1.
    phase_ = animator.HasParameter("CoverOffsetDirection") && animator.GetInteger("CoverOffsetDirection") < 0
                 ? 3
                 : 1;
    finished_ = false;
}

void CharacterCoverOffsetState::OnStateUpdate(engine::Animator& animator,
                                              const engine::AnimatorStateInfo& state, int) {
    if (finished_) return;
    CharacterMotor* motor = CharacterMotor::Get(&animator);
    if (!motor) return;
    const float progress = std::min(1.0f, std::max(0.0f, state.normalizedTime));
    // Set before the call, and the clamp makes a time of 1.3 report exactly 1, so the motor gets
    // the end once and later passes stop above.
    finished_ = progress >= 1.0f;
    motor->InputMidCoverOffset(IgnoreWhilePaused, phase_, progress);
}

void CharacterCoverOffsetState::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&,
                                            int) {
    if (finished_) return;
    // The final report passes false instead of IgnoreWhilePaused, so a pause does not hold back
    // the end of a move cut short.
    finished_ = true;
    if (CharacterMotor* motor = CharacterMotor::Get(&animator))
        motor->InputMidCoverOffset(false, phase_, 1.0f);
}

}  // namespace game
