/*
 * Turns the aim states of the attack tasks into HUD events without keeping any state: each call
 * filters by the agent's side and the tip type, then triggers the matching events.
 */
#include "game/ai/tasks/AimWarnings.h"

#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/tasks/TaskRules.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Texts.h"
#include "game/hud/EnemyHighTipParm.h"

namespace game {

void AimWarnings::AimStart(const CharacterMotor& agent, bool showExplosionWarning, EnemyFireTipType fireTip,
                           EnemyHighTipType tipType, float duration) {
    if (!TaskRules::IsEnemySide(agent)) return;
    Actor* actor = agent.Actor();
    // This does not depend on the fire tip, so an aim without a mark can raise it too.
    if (showExplosionWarning) EventDispatcher::TriggerEvent(Texts::EventShowExplosionWarning);
    if (fireTip == EnemyFireTipType::ExclamationMark) {
        // The mark gets slightly more time than the aim, 2.1 for an aim of 2, while the circle
        // below gets the duration unchanged.
        EventDispatcher::TriggerEvent(Texts::EventNormalEnemyAimTarget, actor, duration + 0.1f);
    } else if (fireTip == EnemyFireTipType::CircleTimer) {
        EventDispatcher::TriggerEvent(Texts::EventHighDamageEnemyAimTarget,
                                      EnemyHighTipParm(actor, duration, tipType));
    }
}

void AimWarnings::AimInterrupted(const CharacterMotor& agent, EnemyFireTipType fireTip) {
    // Only the exclamation mark is taken back; an interrupted circle sends nothing from here.
    if (fireTip != EnemyFireTipType::ExclamationMark || !TaskRules::IsEnemySide(agent)) return;
    EventDispatcher::TriggerEvent(Texts::EventCloseNormalEnemyAimTarget, agent.Actor());
}

void AimWarnings::FireMark(const CharacterMotor& agent, EnemyFireTipType fireTip, float seconds) {
    if (fireTip != EnemyFireTipType::ExclamationMark || !TaskRules::IsEnemySide(agent)) return;
    EventDispatcher::TriggerEvent(Texts::EventNormalEnemyAimTarget, agent.Actor(), seconds);
}

}  // namespace game
