/*
 * Reads the kind of a light area and its sight value from template fields.
 */
#include "game/ai/LightZone.h"

#include "game/ai/AISettings.h"

namespace game {

void LightZone::Load(const nlohmann::json& fields) {
    ZoneFields::ReadType(fields, "Type", Type, TypeName);
    AISettings::ReadNonNegative(fields, "Value", Value, TypeName);
}

}  // namespace game
