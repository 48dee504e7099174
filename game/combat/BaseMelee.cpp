/*
 * Reads a melee weapon's settings from its template, with unusable times replaced by defaults, and
 * resolves which effect component the weapon uses.
 */
#include "game/combat/BaseMelee.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/template/FieldReader.h"
#include "game/combat/MeleeEffects.h"

namespace game {

void BaseMelee::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "Type", Type);
    engine::FieldReader::Read(fields, "Damage", Damage);
    engine::FieldReader::Read(fields, "Cooldown", Cooldown);
    engine::FieldReader::Read(fields, "DamageResponseWaitTime", DamageResponseWaitTime);
    // Negating `>=` also catches NaN, which a plain `Cooldown < 0.0f` would let through.
    if (!(Cooldown >= 0.0f)) {
        engine::Log::Warning("BaseMelee field 'Cooldown' must be 0 or more; 0.5 is kept");
        Cooldown = 0.5f;
    }
    if (!(DamageResponseWaitTime >= 0.0f)) {
        engine::Log::Warning("BaseMelee field 'DamageResponseWaitTime' must be 0 or more; 0 is kept");
        DamageResponseWaitTime = 0.0f;
    }
}

game::MeleeEffects* BaseMelee::MeleeEffects() const {
    // The flag decides, not a null test: after `SetMeleeEffects(nullptr)` the answer is none, not
    // the object's own component.
    if (!_meleeEffectsSet) return GetComponent<game::MeleeEffects>();
    return _meleeEffects.Get();
}

void BaseMelee::SetMeleeEffects(game::MeleeEffects* effects) {
    _meleeEffects = effects;
    _meleeEffectsSet = true;
}

}  // namespace game
