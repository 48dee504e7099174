/*
 * Reads the sight distance from a template, with 0 as its lower bound.
 */
#include "game/ai/AISight.h"

#include "game/combat/CombatFields.h"

namespace game {

void AISight::Load(const nlohmann::json& fields) {
    CombatFields::AtLeast(fields, "AISight", "Distance", Distance, 0.0f);
}

}  // namespace game
