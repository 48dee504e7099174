/*
 * A timed pull field: `Load` keeps the template's duration, `Init` derives this life's duration
 * from it and starts the clock, and `LateUpdate` fires pulses until the time is up.
 * `PropPulse::Run` does the hitting and pulling with `IsPull` set.
 */
#include "game/combat/PropWormhole.h"

#include <nlohmann/json.hpp>

#include "engine/scene/Node.h"
#include "engine/template/FieldReader.h"
#include "game/actors/Actor.h"
#include "game/ai/Util.h"
#include "game/combat/PropPulse.h"
#include "game/core/GameHelper.h"
#include "game/world/BattleManager.h"

namespace game {

void PropWormhole::Load(const nlohmann::json& fields) {
    using engine::FieldReader;
    FieldReader::Read(fields, "WormholeRadius", WormholeRadius);
    FieldReader::Read(fields, "WormholeDamageInterval", WormholeDamageInterval);
    FieldReader::Read(fields, "WormholeDuration", WormholeDuration);
    FieldReader::Read(fields, "WormholeForce", WormholeForce);
    FieldReader::Read(fields, "WormholeDamage", WormholeDamage);
    FieldReader::Read(fields, "WormholeDamageRadius", WormholeDamageRadius);
    FieldReader::Read(fields, "IsIgnoreYForce", IsIgnoreYForce);
    // `Init` overwrites `WormholeDuration`, so the unscaled value is kept here: 3 seconds with a
    // factor of 2 gives 6 on every reuse, not 6 and then 12.
    templateDuration = WormholeDuration;
}

void PropWormhole::Init(engine::Node* attacker) {
    Actor* actor = attacker ? attacker->GetComponent<Actor>() : nullptr;
    owner = actor;
    // From the template's duration, so a reused prop does not multiply the factor of its earlier lives.
    WormholeDuration = templateDuration * (actor ? actor->SlaveLifeFactor() : 1.0f);
    initTime = GameHelper::GameTime();
    lastDamageTime = initTime;
    actorIds.clear();
    // Assigned rather than multiplied, so reuse does not make the scale grow.
    GetNode()->SetLocalScale(glm::vec3(WormholeRadius));
    initOver = true;
}

void PropWormhole::LateUpdate() {
    if (!initOver) return;
    const float now = GameHelper::GameTime();
    // With an interval of 0.2 and a duration of 3 there are about 15 pulses, the first after 0.2
    // seconds.
    if (now - lastDamageTime >= WormholeDamageInterval) {
        lastDamageTime = now;
        PropPulse::Settings settings;
        settings.QueryRadius = WormholeRadius;
        settings.LayerMask = PropPulse::PullLayers();
        settings.Damage = WormholeDamage;
        settings.PowerType = WeaponPowerType::None;
        settings.IgnoreHitAnim = false;
        settings.IsPull = true;
        settings.DamageRadius = WormholeDamageRadius;
        settings.Force = WormholeForce;
        settings.IgnoreYForce = IsIgnoreYForce;
        PropPulse::Run(*GetNode(), Owner(), settings, actorIds, Util::Colliders);
    }
    if (now - initTime >= WormholeDuration) {
        // Stops further pulses until the next `Init`.
        initOver = false;
        if (BattleManager::Current) BattleManager::Current->GameFxDespawner(GetNode(), 0.0f);
    }
}

}  // namespace game
