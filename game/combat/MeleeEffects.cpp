#include "game/combat/MeleeEffects.h"

#include <nlohmann/json.hpp>

#include "engine/template/FieldReader.h"

namespace game {

void MeleeEffects::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "Hit", Hit);
}

}  // namespace game
