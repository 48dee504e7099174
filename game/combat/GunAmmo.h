#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/ComponentHandle.h"

namespace engine {
class Text;
}

namespace game {

/// A text label showing the motor's equipped gun: its name, a blank and its loaded bullets. The text is
/// rewritten only when it changes (into a kept buffer, so a steady frame allocates nothing); with no gun in
/// hand the label keeps its last text. While a battle runs the label is hidden for a dead motor with
/// `HideWhenDead`; otherwise it shows, unless there is no gun and `HideWhenNone`.
///
/// Template fields: "Motor" (node path of the character's motor), "HideWhenDead" (bool, default true),
/// "HideWhenNone" (bool, default false).
class GunAmmo : public engine::ComponentOf<GunAmmo> {
public:
    engine::Handle<CharacterMotor> Motor;
    bool HideWhenDead = true;
    bool HideWhenNone = false;

    void Load(const nlohmann::json& fields);
    void Awake() override;
    void LateUpdate() override;

private:
    ComponentHandle<engine::Text> _text;
    std::string _buffer;
};

}  // namespace game
