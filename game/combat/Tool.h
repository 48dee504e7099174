#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"

namespace game {

class CharacterMotor;

/// A held tool the motor uses instead of firing (a phone, a radio, a flashlight). The four flags tell the
/// motor how to hold it: whether its normal and its alternate use aim, and whether each is used for as
/// long as it is held (every frame) or once per press. A bare tool does nothing when used.
///
/// Template fields: "HasAiming", "IsContinuous", "HasAlternateAiming", "IsAlternateContinuous" (bools).
class Tool : public engine::ComponentOf<Tool> {
public:
    bool HasAiming = false;
    bool IsContinuous = false;
    bool HasAlternateAiming = false;
    bool IsAlternateContinuous = false;

    virtual ~Tool() = default;
    void Load(const nlohmann::json& fields);

    /// Used this frame while held (continuous tools).
    virtual void ContinuousUse(CharacterMotor* motor, bool isAlternate);
    /// Used once.
    virtual void Use(CharacterMotor* motor, bool isAlternate);
};

}  // namespace game
