#include "game/ai/LightZone.h"

namespace game {

void LightZone::Load(const nlohmann::json& fields) {
    ZoneFields::ReadType(fields, "Type", Type, TypeName);
    ZoneFields::ReadValue(fields, "Value", Value, TypeName);
}

}  // namespace game
