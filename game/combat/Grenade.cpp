#include "game/combat/Grenade.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/Finite.h"
#include "engine/core/Mathf.h"
#include "engine/template/FieldReader.h"
#include "game/actors/Actor.h"

namespace game {

void Grenade::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "WeaponId", WeaponId);
    engine::FieldReader::Read(fields, "Timer", Timer);
    engine::FieldReader::Read(fields, "Bounciness", Bounciness);
    if (!(Timer >= 0.0f) || !engine::IsFinite(Timer)) Timer = 3.0f;
    if (!engine::IsFinite(Bounciness)) Bounciness = 0.3f;
    Bounciness = std::clamp(Bounciness, 0.0f, 1.0f);
    engine::FieldReader::Read(fields, "ExplosionPreviewRadius", ExplosionPreviewRadius);
    if (!(ExplosionPreviewRadius >= 0.0f) || !engine::IsFinite(ExplosionPreviewRadius))
        ExplosionPreviewRadius = 2.5f;
}

void Grenade::Activate(float delay, Actor* attacker) {
    if (!(delay > engine::Mathf::Epsilon)) {
        _isActivated = true;
        _isActivating = false;
        _timer = Timer;
    } else {
        _isActivating = true;
        _activateTimer = delay;
    }
    _attacker = attacker;
}

void Grenade::Fly(glm::vec3 origin, glm::vec3 velocity, float gravity) {
    if (!engine::IsFinite(origin) || !engine::IsFinite(velocity) || !engine::IsFinite(gravity)) return;
    _isFlying = true;
    GetNode()->SetPosition(origin);
    _velocity = velocity;
    _gravity = gravity;
}

}  // namespace game
