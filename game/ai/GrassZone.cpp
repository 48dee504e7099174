/*
 * Reads the kind and the two sight values of a grass area from its template fields.
 */
#include "game/ai/GrassZone.h"

namespace game {

void GrassZone::Load(const nlohmann::json& fields) {
    ZoneFields::ReadType(fields, "Type", Type, TypeName);
    ZoneFields::ReadValue(fields, "DefaultValue", DefaultValue, TypeName);
    ZoneFields::ReadValue(fields, "AlertValue", AlertValue, TypeName);
}

}  // namespace game
