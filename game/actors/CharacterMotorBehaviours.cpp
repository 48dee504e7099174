#include "game/actors/CharacterMotorBehaviours.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/template/FieldReader.h"
#include "game/actors/CharacterMotor.h"

namespace game {

void CharacterMotor::RegisterStateBehaviours() {
    engine::StateBehaviourRegistry::Register<CharacterRollState>("CharacterRoll");
    engine::StateBehaviourRegistry::Register<CharacterHitReactionState>("CharacterHitReaction");
    engine::StateBehaviourRegistry::Register<CharacterJumpState>("CharacterJump");
    engine::StateBehaviourRegistry::Register<CharacterResurrectState>("CharacterResurrect");
    engine::StateBehaviourRegistry::Register<CharacterProcessEndState>("CharacterProcessEnd");
    engine::StateBehaviourRegistry::Register<CharacterTeleportEndState>("CharacterTeleportEnd");
    engine::StateBehaviourRegistry::Register<CharacterWeaponGrabState>("CharacterWeaponGrab");
    engine::StateBehaviourRegistry::Register<CharacterWeaponUnequipState>("CharacterWeaponUnequip");
    engine::StateBehaviourRegistry::Register<CharacterReloadState>("CharacterReload");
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

void CharacterWeaponGrabState::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&,
                                            int) {
    if (CharacterMotor* motor = CharacterMotor::Get(&animator)) motor->InputGrabWeapon();
}

void CharacterWeaponGrabState::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&,
                                           int) {
    if (CharacterMotor* motor = CharacterMotor::Get(&animator)) motor->InputFinishEquip();
}

void CharacterWeaponUnequipState::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&,
                                              int) {
    if (CharacterMotor* motor = CharacterMotor::Get(&animator)) motor->InputUnequip();
}

void CharacterReloadState::Load(const nlohmann::json& settings) {
    engine::FieldReader::Read(settings, "Type", Type);
    engine::FieldReader::Read(settings, "End", End);
}

void CharacterReloadState::OnStateEnter(engine::Animator&, const engine::AnimatorStateInfo&, int) {
    CharacterMotor::ReloadEndTime = End;
}

void CharacterReloadState::OnStateUpdate(engine::Animator&, const engine::AnimatorStateInfo& state, int) {
    CharacterMotor::ReloadTime = state.normalizedTime;
}

void CharacterCoverOffsetState::Load(const nlohmann::json& settings) {
    engine::FieldReader::Read(settings, "IgnoreWhilePaused", IgnoreWhilePaused);
}

void CharacterCoverOffsetState::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&,
                                             int) {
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
    finished_ = progress >= 1.0f;
    motor->InputMidCoverOffset(IgnoreWhilePaused, phase_, progress);
}

void CharacterCoverOffsetState::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&,
                                            int) {
    if (finished_) return;
    finished_ = true;
    if (CharacterMotor* motor = CharacterMotor::Get(&animator))
        motor->InputMidCoverOffset(false, phase_, 1.0f);
}

}  // namespace game
