#pragma once

#include <memory>
#include <vector>

#include "engine/scene/Handle.h"
#include "engine/scene/Node.h"
#include "game/combat/Hit.h"

namespace game {

class BuffData;
class EffectHandler;

/// One live buff of an actor's buff manager: an attached (passive) buff or a running one.
struct DynamicBuffData {
    /// The definition.
    std::shared_ptr<const BuffData> StaticData;
    /// The object that caused the buff; not set for attached buffs.
    engine::Handle<engine::Node> Sender;
    /// The hit that caused the buff, its attacker overwritten by the sender; all zero without one.
    Hit CachedHit;
    /// Game time of the add or of the last refresh.
    float AddTime = 0.0f;
    /// Game time of the last entry or tick (running buffs) or of the last cycle (attached buffs).
    float LastTriggerTime = -1000.0f;
    /// The buff's lasting visual effects.
    std::vector<engine::Handle<EffectHandler>> Effects;
    /// Attached buffs: the first update has run.
    bool FirstTriggerOver = false;
    /// Seconds the buff lasts from AddTime; negative: it never expires.
    float RealDuration = 0.0f;
    /// The actor or prop object a summoning buff made.
    engine::Handle<engine::Node> SummonBuffSlave;
};

}  // namespace game
