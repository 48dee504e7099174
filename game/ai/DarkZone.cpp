#include "game/ai/DarkZone.h"

namespace game {

void DarkZone::Load(const nlohmann::json& fields) {
    ZoneFields::ReadType(fields, "Type", Type, TypeName);
    ZoneFields::ReadValue(fields, "DefaultValue", DefaultValue, TypeName);
    ZoneFields::ReadValue(fields, "AlertValue", AlertValue, TypeName);
}

}  // namespace game
