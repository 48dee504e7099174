#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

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

/// "CharacterWeaponEquip": an equip state. Its event "InputGrabWeapon" puts the weapon in the hand; when
/// the state is left the weapon is in hand (if the event did not come) and the equip ends.
class CharacterWeaponEquipState : public engine::StateMachineBehaviourOf<CharacterWeaponEquipState> {
public:
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
};

/// "CharacterWeaponUnequip": the weapon is put away when its state is left.
class CharacterWeaponUnequipState : public engine::StateMachineBehaviourOf<CharacterWeaponUnequipState> {
public:
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
};

/// The kind of load a reload state plays.
enum class ReloadType : int { Magazine = 0, Bullet = 1, Pump = 2 };

/// "ReloadAnimation": a reload state of kind "Type" (0 magazine, 1 bullet, 2 pump) whose load ends at the
/// normalised time "End" (in (0, 1]; another value plays as 1 and the motor reports it, naming the
/// controller and the state). Entering keeps End as the motor's reload end time (and tells the HUD that
/// the player's reload started); each pass keeps the state's time as the motor's reload time; at End the
/// load ends (`InputEndMagazineLoad`, `InputEndBulletLoad`, `InputEndPump`, once per entry); leaving before
/// End cancels it (`InputCancelMagazineLoad`, `InputCancelBulletLoad`), and leaving a pump ends the pump.
/// A state that blends into itself (the next bullet of a bullet-by-bullet load) counts as one that goes
/// on: the passes and the exit of the entry it replaces are not its own.
class ReloadAnimation : public engine::StateMachineBehaviourOf<ReloadAnimation> {
public:
    ReloadType Type = ReloadType::Magazine;
    float End = 1.0f;

    void Load(const nlohmann::json& settings) override;
    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
    void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state,
                       int layer) override;
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;

    /// The file's End was outside (0, 1] (End is 1 then); GivenEnd is what the file said.
    bool HadInvalidEnd() const { return _invalidEnd; }
    float GivenEnd() const { return _givenEnd; }
    /// The warning for such a state, once per controller and state.
    static void ReportInvalidEnd(const std::string& controller, const std::string& state, float given);

private:
    bool _invalidEnd = false;
    float _givenEnd = 1.0f;
    bool _ended = false;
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
