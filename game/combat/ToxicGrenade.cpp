#include "game/combat/ToxicGrenade.h"

#include "game/actors/CharacterMotor.h"
#include "game/combat/CombatFields.h"
#include "game/combat/DamageBuff.h"

namespace game {

void ToxicGrenade::Load(const nlohmann::json& fields) {
    Grenade::Load(fields);
    CombatFields::Finite(fields, "ToxicGrenade", "DamageMultiplier", DamageMultiplier);
    CombatFields::AtLeast(fields, "ToxicGrenade", "Duration", Duration, 0.0f);
}

void ToxicGrenade::Apply(engine::Node* target, glm::vec3 closestPoint, glm::vec3 normal) {
    Grenade::Apply(target, closestPoint, normal);
    if (!target || !target->GetComponent<CharacterMotor>()) return;
    // An idle modifier is used again; a running one (or none) gets a new one beside it.
    DamageBuff* buff = target->GetComponent<DamageBuff>();
    if (!buff || buff->Enabled()) buff = target->AddComponent<DamageBuff>();
    buff->Duration = Duration;
    buff->Multiplier = DamageMultiplier;
    if (!buff->IsRunning()) buff->Launch();
}

}  // namespace game
