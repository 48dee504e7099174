/*
 * Filters heard alerts by hostility, side, life and frame, then wakes the character by telling
 * first its actor and then the graph owners its motor lists.
 */
#include "game/ai/AIAlertReceiver.h"

#include "engine/ai/GraphOwner.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/GeneratedAlert.h"

namespace game {

void AIAlertReceiver::Awake() {
    _actor = GetComponent<game::Actor>();
    _motor = GetComponent<CharacterMotor>();
}

bool AIAlertReceiver::Wakes(const GeneratedAlert& alert) const {
    if (!alert.IsHostile) return false;
    const game::Actor* self = _actor.Get();
    if (!self) return false;
    const game::Actor* source = alert.Actor.Get();
    return !source || source->Side != self->Side;
}

void AIAlertReceiver::OnAlert(const GeneratedAlert& alert) {
    if (!IsActiveAndEnabled() || !Wakes(alert)) return;
    CharacterMotor* motor = _motor.Get();
    if (motor && !motor->IsAlive) return;
    // A broadcast reaches a character once per collider in range: wake it once.
    const int64_t frame = engine::Time::FrameCount();
    if (frame == _lastFrame) return;
    // Recorded only after the other checks have passed, so a friendly noise does not use up the
    // frame: a hostile alert later in the same frame still wakes the character.
    _lastFrame = frame;
    // Wakes returns false without an actor, so _actor is set here. The motor may be missing, and
    // then only the actor is told.
    _actor->OnAlerted();
    if (!motor) return;
    for (const auto& owner : motor->BTOs)
        if (engine::GraphOwner* graph = owner.Get()) graph->SendEvent("OnAlert");
    for (const auto& owner : motor->FSMOs)
        if (engine::GraphOwner* graph = owner.Get()) graph->SendEvent("OnAlert");
}

}  // namespace game
