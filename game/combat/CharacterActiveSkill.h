#pragma once

#include <memory>

#include "engine/scene/Component.h"
#include "game/actors/ComponentHandle.h"

namespace game {

class Actor;
class ActiveSkillInfo;
class CharacterMotor;

/// A character's active skill: the skill's record, its energy, which fills by one for every wave the
/// player clears, and its charges. The HUD's skill button uses a charge, which triggers the skill's buffs
/// on the character's buff manager; a skill that can be cancelled stays in use until the button is pressed
/// again or the use ends by itself. A passive skill is used by the buff engine instead of the player and
/// attaches its buff at every energy check while its charges are full.
///
/// After every energy check the charges are at most the record's `MaxCount` (a `MaxCount` below 1 counts
/// as 1) and the energy at most its `MaxEnergy`, equal to it while the charges are full. Every operation
/// but `Init` and `ReplaceSkill` does nothing while no skill is set. The slot listens to "EventOnWaveClear"
/// from the object's pool spawn to its despawn.
class CharacterActiveSkill : public engine::ComponentOf<CharacterActiveSkill> {
public:
    /// The record of the current skill; none before the first skill.
    std::shared_ptr<const ActiveSkillInfo> CachedActiveSkillInfo;
    /// A skill is set.
    bool HasSkill = false;
    /// Energy toward the next charge.
    int CurrentEnergy = 0;
    /// Charges available.
    int CurrentCount = 0;
    /// A cancellable use is running.
    bool IsUsing = false;

    CharacterActiveSkill();

    /// Binds the slot to the actor and its motor and clears its current skill.
    void Init(Actor* actor);
    /// Sets the skill of the id from the skill table (an id the table lacks changes nothing): no energy,
    /// one charge, "EventOnChangeActiveSkill", an energy check, then the ChangeActiveSkill buff event.
    void ReplaceSkill(int skillId);
    /// One energy for a cleared wave.
    void OnWaveClear();
    /// count energy at once.
    void AddEnergy(int count);
    /// Uses a charge of an active skill whose use conditions hold.
    void UseSkill();
    /// Uses a charge of a passive skill (the buff engine's call).
    void UsePassiveSkill();
    /// Ends a cancellable use that is running and fires the CancelSkill buff event.
    void CancelSkill();
    /// Marks a use that ended by itself as over (no buff event).
    void CancelSkillPassivity();
    /// True when every health-fraction condition of the record holds for the actor (no conditions: true);
    /// conditions of other kinds count for nothing. False without a skill.
    bool CheckCanUseCondition() const;
    /// Turns energy into charges (several at once when there is enough), keeps a full skill's bar full and
    /// attaches a full passive skill's buff, then raises "EventOnUpdateActiveSkill".
    void CheckEnergy();
    /// Takes a charge (a full skill's bar restarts from empty), fires the ActiveSkillTrigger buff event with
    /// the skill's buffs and then ActiveSkillUse, and marks a cancellable skill in use ("EventOnUsingSkill").
    void DoSkillUse();

    /// Pool messages: the wave-clear subscription lives from spawn to despawn.
    void OnSpawned();
    void OnDespawned();
    void OnDestroy() override;

    /// The actor the slot belongs to; none before Init.
    Actor* Owner() const { return owner_.Get(); }
    CharacterMotor* Motor() const { return motor_.Get(); }

private:
    /// The record's `MaxCount`, at least 1.
    int maxCount() const;
    void subscribe();
    void unsubscribe();

    ComponentHandle<Actor> owner_;
    ComponentHandle<CharacterMotor> motor_;
    bool subscribed_ = false;
};

}  // namespace game
