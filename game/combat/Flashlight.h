#pragma once

#include "engine/render/Light.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/combat/Tool.h"

namespace game {

/// A held flashlight (also found below a weapon item). Its light shines only while the motor keeps using
/// it: each use marks the current frame, and each frame update turns the light on exactly when the mark
/// is set and then clears the mark, so a frame without a use turns it off.
class Flashlight : public engine::ComponentOf<Flashlight, Tool> {
public:
    void Awake() override;
    void Update() override;
    void ContinuousUse(CharacterMotor* motor, bool isAlternate) override;

    /// Used this frame, or the light still on.
    bool IsTurnedOn() const;

private:
    bool _isOn = false;
    engine::Handle<engine::Light> _light;
};

}  // namespace game
