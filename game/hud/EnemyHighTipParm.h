#pragma once

#include "game/actors/ComponentHandle.h"
#include "game/hud/EnemyHighTipType.h"

namespace game {

class Actor;

/// The argument of the high-damage warning "EventHighDamageEnemyAimTarget": who aims, for how long the
/// mark lasts and what kind it is. The AI tasks make one per warning; the HUD's enemy indicators read it
/// (the indicators come with the battle HUD's work). The actor is held weakly: a warning may outlive it.
class EnemyHighTipParm {
public:
    EnemyHighTipParm() = default;
    EnemyHighTipParm(game::Actor* actor, float duration, EnemyHighTipType type);

    /// The attacking actor (null once it is gone).
    ComponentHandle<game::Actor> Actor;
    /// Seconds the warning lasts.
    float Duration = 0.0f;
    /// The kind of the warning.
    EnemyHighTipType Type = EnemyHighTipType::DependOnWeapon;
};

}  // namespace game
