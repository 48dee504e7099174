#pragma once

#include "game/ai/tasks/EnemyFireTipType.h"
#include "game/hud/EnemyHighTipType.h"

namespace game {

class CharacterMotor;

/// The aim warnings the attack tasks raise for the HUD. Every call does nothing unless the agent is on
/// the enemy side, so a friendly summon running the same graph shows no marks.
class AimWarnings {
public:
    /// Start of an aim or a warning-only run: "EventShowExplosionWarning" when asked, then for the
    /// exclamation mark "EventNormalEnemyAimTarget" with duration + 0.1, for the circle
    /// "EventHighDamageEnemyAimTarget" with a new EnemyHighTipParm (actor, duration, tipType).
    static void AimStart(const CharacterMotor& agent, bool showExplosionWarning, EnemyFireTipType fireTip,
                         EnemyHighTipType tipType, float duration);
    /// An interrupted aim or warning-only run with the exclamation mark: "EventCloseNormalEnemyAimTarget".
    static void AimInterrupted(const CharacterMotor& agent, EnemyFireTipType fireTip);
    /// The exclamation mark of a fire run: "EventNormalEnemyAimTarget" with that warning time, only for
    /// ExclamationMark.
    static void FireMark(const CharacterMotor& agent, EnemyFireTipType fireTip, float seconds);
};

}  // namespace game
