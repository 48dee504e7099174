#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/anim/StateMachineBehaviour.h"

namespace game {

class CharacterMotor;

// The animator state behaviours the characters' controllers name (see CharacterMotor.h for the list).
// Each finds its motor through the motor's animator map at the moment it runs, so a behaviour of an
// animator with no spawned motor does nothing.

/// "CharacterRoll": the roll ends when its state is left.
class CharacterRollState : public engine::StateMachineBehaviourOf<CharacterRollState> {
public:
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
};

/// "CharacterHitReaction": the hit reaction lasts while its state plays.
class CharacterHitReactionState : public engine::StateMachineBehaviourOf<CharacterHitReactionState> {
public:
    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
};

/// "CharacterJump": the jump ends when its state is left.
class CharacterJumpState : public engine::StateMachineBehaviourOf<CharacterJumpState> {
public:
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
};

/// "CharacterResurrect": the character lives again when its resurrection state ends.
class CharacterResurrectState : public engine::StateMachineBehaviourOf<CharacterResurrectState> {
public:
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
};

/// "CharacterProcessEnd": a scripted process ends when its state is left.
class CharacterProcessEndState : public engine::StateMachineBehaviourOf<CharacterProcessEndState> {
public:
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
};

/// "CharacterTeleportEnd": the character leaves its teleport point when its state is left.
class CharacterTeleportEndState : public engine::StateMachineBehaviourOf<CharacterTeleportEndState> {
public:
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
};

/// "CharacterWeaponGrab": the weapon is in hand on entering, equipped on leaving.
class CharacterWeaponGrabState : public engine::StateMachineBehaviourOf<CharacterWeaponGrabState> {
public:
    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
};

/// "CharacterWeaponUnequip": the weapon is put away when its state is left.
class CharacterWeaponUnequipState : public engine::StateMachineBehaviourOf<CharacterWeaponUnequipState> {
public:
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
};

/// "CharacterReload": a reload state of kind "Type" (0 magazine, 1 bullet, 2 pump) ending at the
/// normalised time "End". It keeps the shared reload times; its end and cancel calls come with the
/// weapon work.
class CharacterReloadState : public engine::StateMachineBehaviourOf<CharacterReloadState> {
public:
    int Type = 0;
    float End = 1.0f;
    void Load(const nlohmann::json& settings) override;
    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
    void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state,
                       int layer) override;
};

/// "CharacterCoverOffset": the cover offset move a character steps out of its cover with at a corner
/// (and back), started by the trigger "CornerAim". Each pass tells the motor how far the move is
/// (`InputMidCoverOffset`): the phase is 1 stepping out and 3 stepping back, as "CoverOffsetDirection"
/// said when the state began; the progress is the state's normalised time. A move cut short still ends:
/// leaving the state reports progress 1. Setting "IgnoreWhilePaused" (true): the player's move holds
/// while the battle world is suspended.
class CharacterCoverOffsetState : public engine::StateMachineBehaviourOf<CharacterCoverOffsetState> {
public:
    bool IgnoreWhilePaused = true;
    void Load(const nlohmann::json& settings) override;
    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
    void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state,
                       int layer) override;
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;

private:
    int phase_ = 1;
    bool finished_ = false;
};

}  // namespace game
