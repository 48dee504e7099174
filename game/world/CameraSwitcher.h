#pragma once

#include "engine/scene/Component.h"

namespace game {

/// A camera-turning volume of a zone: when the current player enters it, the battle camera's horizontal
/// target becomes the volume's own yaw and the switcher turns itself off. The zone's points list it
/// (`ZoneTemplateInfo::Switchers`) and the zone's end switches its object off.
///
/// Template fields: none; the target is the node's rotation about the vertical axis.
class CameraSwitcher : public engine::ComponentOf<CameraSwitcher> {
public:
    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
