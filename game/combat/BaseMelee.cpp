#include "game/combat/BaseMelee.h"

#include <nlohmann/json.hpp>

#include "engine/template/FieldReader.h"

namespace game {

void BaseMelee::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "Type", Type);
}

}  // namespace game
