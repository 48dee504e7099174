#include "game/ai/LightZone.h"

#include <nlohmann/json.hpp>

#include "engine/template/FieldReader.h"

namespace game {

void LightZone::Load(const nlohmann::json& fields) {
    using engine::FieldReader;
    FieldReader::Read(fields, "Type", Type);
    FieldReader::Read(fields, "Value", Value);
}

}  // namespace game
