/*
 * Fills the zone's kind and its two sight values from template JSON, using readers shared with
 * other code.
 */
#include "game/ai/DarkZone.h"

#include "game/ai/AISettings.h"

namespace game {

void DarkZone::Load(const nlohmann::json& fields) {
    ZoneFields::ReadType(fields, "Type", Type, TypeName);
    AISettings::ReadNonNegative(fields, "DefaultValue", DefaultValue, TypeName);
    AISettings::ReadNonNegative(fields, "AlertValue", AlertValue, TypeName);
}

}  // namespace game
