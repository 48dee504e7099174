// Life and death: the start of the death routines, resurrection, the hit-reaction state and the
// successful-hit notice. The kill bookkeeping of a death (rewards, counters, the body) and the hit
// reception's modifiers come with the actor's life-cycle work.
#include "engine/core/Finite.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quat.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterListeners.h"
#include "game/actors/CharacterMotor.h"
#include "game/combat/Hit.h"
#include "game/world/GameWorld.h"

namespace game {

using engine::Log;
using engine::Mathf;
using engine::Quat;

void CharacterMotor::OnHit(Hit hit) {
    // The hit reception (cover, invincibility, blocks, reactions, damage modifiers) comes with the actor's
    // life-cycle work; until then a hit reaches the health as it is.
    if (!IsAlive || IsInvincible) return;
    SendMessage("OnTakenHit", hit);
}

void CharacterMotor::NotifySuccessfulHit(Hit hit) {
    for (ICharacterSuccessfulHitListener* listener : _successfulHitListeners) listener->OnSuccessfulHit(hit);
    SuccessfullyHit.Invoke(hit);
}

void CharacterMotor::enterDeath() {
    IsAlive = false;
    clearCover();
    LastCover = nullptr;
    StopAI();
    for (ICharacterHealthListener* listener : _healthListeners) listener->OnDead();
}

void CharacterMotor::Die(Hit hit) {
    if (!IsAlive) return;
    enterDeath();
    // The rest of the routine (the actor's death, kill rewards and counters, the body's ragdoll or
    // return to the pool) comes with the actor's life-cycle work.
    (void)hit;
}

void CharacterMotor::ForceDead() {
    if (!IsAlive) return;
    enterDeath();
    // The explosion, the body and the world's bookkeeping come with the actor's life-cycle work.
}

void CharacterMotor::Resurrect() {
    if (IsAlive && !_isResurrecting) return;
    _isResurrecting = false;
    _wantsToFire = false;
    _hasFireCondition = false;
    _wantsToAim = false;
    IsAlive = true;
    _postPumpDelay = 0.0f;
    setLayerOnBody(defaultLayer);
    for (ICharacterHealthListener* listener : _healthListeners) listener->OnResurrect();
    // Back at the player's cover point; with no point at the actor's index it stays where it is.
    if (GameWorld::Instance && actor_) {
        const auto& covers = GameWorld::Instance->PlayerCovers;
        const int index = actor_->CurrentCoverIndex;
        if (index >= 0 && index < static_cast<int>(covers.size())) {
            if (engine::Node* point = covers[static_cast<size_t>(index)].Get()) moveBodyTo(point->Position());
        }
    }
    LastCover = nullptr;
    _wantsToImmediatelyUpdatePotentialCover = true;
}

void CharacterMotor::Relive() {
    Resurrect();
}

void CharacterMotor::InputResurrect() {
    if (IsAlive || _isResurrecting) return;
    _isResurrecting = true;
    setTrigger(ParamResurrect);
}

void CharacterMotor::InputGetHit() {
    _isGettingHit = true;
}

void CharacterMotor::CancelGetHit(float wait, bool cancelAnimation) {
    if (!_isGettingHit) return;
    if (cancelAnimation) {
        if (engine::IsFinite(wait)) _getHitWait = wait;
        setTrigger(ParamCancelGetHit);
    }
    _isGettingHit = false;
}

void CharacterMotor::CancelAndPreventGetHit(float wait, bool cancelAnimation) {
    if (engine::IsFinite(wait)) _getHitWait = wait;
    if (_isGettingHit && cancelAnimation) setTrigger(ParamCancelGetHit);
    _isGettingHit = false;
}

}  // namespace game
