/*
 * A timed damage patch: `Init` fixes the damage and starts two timers on the game clock, and
 * `LateUpdate` checks them. The pulse timer hands the work to `PropPulse::Run`, and the lifetime
 * timer ends the patch. Outside that span `initOver` is false and frames do nothing.
 */
#include "game/combat/PropLaya.h"

#include <nlohmann/json.hpp>

#include "engine/scene/Node.h"
#include "engine/template/FieldReader.h"
#include "game/actors/Actor.h"
#include "game/combat/PropPulse.h"
#include "game/core/GameHelper.h"
#include "game/world/BattleManager.h"

namespace game {

void PropLaya::Load(const nlohmann::json& fields) {
    using engine::FieldReader;
    FieldReader::Read(fields, "DamageInterval", DamageInterval);
    FieldReader::Read(fields, "DamageRadius", DamageRadius);
    FieldReader::Read(fields, "DamageDuration", DamageDuration);
    FieldReader::Read(fields, "DamageFactor", DamageFactor);
}

void PropLaya::Init(engine::Node* attacker, float attack) {
    owner = attacker ? attacker->GetComponent<Actor>() : nullptr;
    initTime = GameHelper::GameTime();
    // Counting from now puts the first pulse one full interval after `Init`, not on its first
    // frame.
    lastDamageTime = initTime;
    actorIds.clear();
    initOver = true;
    damage = DamageFactor * attack;
}

void PropLaya::LateUpdate() {
    if (!initOver) return;
    const float now = GameHelper::GameTime();
    if (now - lastDamageTime >= DamageInterval) {
        // Restarting from now means a long frame gives one pulse, with no catching up.
        lastDamageTime = now;
        PropPulse::Settings settings;
        settings.QueryRadius = DamageRadius;
        settings.LayerMask = PropPulse::DamageLayers();
        settings.Damage = damage;
        settings.PowerType = WeaponPowerType::Heavy;
        settings.IgnoreHitAnim = false;
        PropPulse::Run(*GetNode(), Owner(), settings, actorIds, colliders);
    }
    // Checked after the pulse, so one due on the final frame still lands.
    if (now - initTime >= DamageDuration) {
        initOver = false;
        if (BattleManager::Current) BattleManager::Current->GameFxDespawner(GetNode(), 0.0f);
    }
}

Actor* PropLaya::Owner() const {
    return owner.Get();
}

}  // namespace game
