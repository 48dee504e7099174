#pragma once

#include <cstdint>

#include "engine/scene/Component.h"
#include "game/actors/ComponentHandle.h"
#include "game/combat/IAlertListener.h"

namespace game {

class Actor;
class CharacterMotor;

/// What an AI character makes of the noises its `AIListener` hears: a hostile alert raised by another
/// side wakes it. The actor learns it is alerted (`Actor.OnAlerted`: its sight then reads the markers'
/// alerted values) and each of its graphs (the motor's behaviour trees, then its state machines) gets the
/// event "OnAlert". Friendly noise (the character's own side, or an alert that is not hostile) changes
/// nothing; an alert no actor is credited with counts as another side's. However many of the character's
/// colliders a broadcast reaches, the character wakes once per frame. A dead character hears nothing.
///
/// It sits on the character's root beside the `AIListener` (which finds it at creation). No fields.
class AIAlertReceiver : public engine::ComponentOf<AIAlertReceiver>, public IAlertListener {
public:
    void Awake() override;
    void OnAlert(const GeneratedAlert& alert) override;

    /// True when the alert would wake this character: hostile, and raised by another side (or by no actor).
    bool Wakes(const GeneratedAlert& alert) const;

private:
    ComponentHandle<game::Actor> _actor;
    ComponentHandle<CharacterMotor> _motor;
    int64_t _lastFrame = -1;
};

}  // namespace game
