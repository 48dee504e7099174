#include "game/ai/GrassZone.h"

#include <nlohmann/json.hpp>

#include "engine/template/FieldReader.h"

namespace game {

void GrassZone::Load(const nlohmann::json& fields) {
    using engine::FieldReader;
    FieldReader::Read(fields, "Type", Type);
    FieldReader::Read(fields, "DefaultValue", DefaultValue);
    FieldReader::Read(fields, "AlertValue", AlertValue);
}

}  // namespace game
