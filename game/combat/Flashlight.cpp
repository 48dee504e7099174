/*
 * Drives a light from a use mark that lasts one update.
 */
#include "game/combat/Flashlight.h"

namespace game {

void Flashlight::Awake() {
    _light = GetComponent<engine::Light>();
}

void Flashlight::Update() {
    if (engine::Light* light = _light.Get()) light->SetEnabled(_isOn);
    _isOn = false;
}

void Flashlight::ContinuousUse(CharacterMotor*, bool) {
    _isOn = true;
}

bool Flashlight::IsTurnedOn() const {
    const engine::Light* light = _light.Get();
    // After Update clears the mark, the light's own state still answers.
    return _isOn || (light && light->Enabled());
}

}  // namespace game
