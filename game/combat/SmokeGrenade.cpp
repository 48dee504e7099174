#include "game/combat/SmokeGrenade.h"

#include "game/actors/CharacterMotor.h"
#include "game/combat/CombatFields.h"
#include "game/combat/VisionBuff.h"

namespace game {

void SmokeGrenade::Load(const nlohmann::json& fields) {
    Grenade::Load(fields);
    CombatFields::Finite(fields, "SmokeGrenade", "VisionMultiplier", VisionMultiplier);
    CombatFields::AtLeast(fields, "SmokeGrenade", "Duration", Duration, 0.0f);
}

void SmokeGrenade::Apply(engine::Node* target, glm::vec3 closestPoint, glm::vec3 normal) {
    Grenade::Apply(target, closestPoint, normal);
    if (!target || !target->GetComponent<CharacterMotor>()) return;
    // An idle modifier is used again; a running one (or none) gets a new one beside it.
    VisionBuff* buff = target->GetComponent<VisionBuff>();
    if (!buff || buff->Enabled()) buff = target->AddComponent<VisionBuff>();
    buff->Duration = Duration;
    buff->Multiplier = VisionMultiplier;
    if (!buff->IsRunning()) buff->Launch();
}

}  // namespace game
