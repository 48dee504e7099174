#pragma once

#include "engine/scene/Component.h"
#include "game/data/UnitInfo.h"

namespace game {

/// A one-shot trigger volume unit of a map, placed by the battle world's `LoadObstacles`, which hands it
/// its unit record. The first time the player (an object tagged "Player") enters it, it raises
/// "EventOnTrigger" with its unit id and destroys its object. Anything else entering it, and everything
/// before it has its record, does nothing.
///
/// Template fields: none; the volume is a trigger collider of its node.
class Trigger : public engine::ComponentOf<Trigger> {
public:
    /// The trigger's unit record and whether it was given one.
    UnitInfo unitInfo;
    bool hasUnitInfo = false;
    /// Set off already.
    bool isTriggered = false;

    void Init(const UnitInfo& unit);
    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
