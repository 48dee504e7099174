#pragma once

#include "game/actors/ComponentHandle.h"

namespace game {

class Actor;

/// An actor's buffs: a plain object, a new one at every `Actor::Init`. So far it binds its owner and
/// answers every query as with no running buff (flags false, sums at their starting value). The attached
/// and running buffs, their triggers, the per-frame tick and the default attached buffs come with the
/// buff engine.
class ActorBuffManager {
public:
    /// Binds the owner and resets the hide-mesh, transparency and blindness counters.
    void Init(Actor* actor);
    /// The per-frame tick of the owner's buffs.
    void OnUpdate();
    /// Ends every running buff.
    void OnDestroy();

    /// The actor the buffs belong to; none before Init.
    Actor* Owner() const { return owner_.Get(); }

    // Flags: true when a running buff has the type.
    bool IsFear() const { return false; }
    bool IsBeChicken() const { return false; }
    bool IsFrozen() const { return false; }
    bool IsLoseControl() const { return false; }
    bool IsInvincible() const { return false; }
    bool IsClairvoyance() const { return false; }
    bool IsBigHead() const { return false; }
    bool IsPlayerChicken() const { return false; }
    bool HasReliveBuff() const { return false; }
    bool IsOneHitKillTriggerOther() const { return false; }

    // Sums of the running buffs' affect values of one type, starting at 1.
    float GetSlaveLifeFactor() const { return 1.0f; }
    float ActorScaleFactor() const { return 1.0f; }
    float GetDamageOverflowFactor() const { return 1.0f; }
    float GetActorAttackFactor() const { return 1.0f; }
    float GetHeadKillAttackFactor() const { return 1.0f; }
    // Starting at 0.
    float GetReloadSpeed() const { return 0.0f; }
    float GetWeaponAttackFactor() const { return 0.0f; }
    float GetMagazineSizeFactor() const { return 0.0f; }
    float CoinFactor() const { return 0.0f; }
    float GetAdditionBuffDuration() const { return 0.0f; }
    float GetAdditionalBuffDurationSpecial() const { return 0.0f; }
    float GetExplosionDamageReduction() const { return 0.0f; }
    /// Sum of the rounded affect values of the additional-throw type.
    int GetAdditionalThrowMax() const { return 0; }
    /// 1 plus the affect values of the buff-chance type, at least 0.
    float GetBuffProbFactor() const { return 1.0f; }
    /// Product of (1 - affect value) over the slow-down type, starting at 1, at least 0.
    float GetSlowDown() const { return 1.0f; }

private:
    ComponentHandle<Actor> owner_;
    int hideMeshCount_ = 0;
    int transparentCount_ = 0;
    int blindCount_ = 0;
};

}  // namespace game
