#include "game/combat/GunEffects.h"

#include <nlohmann/json.hpp>

#include "engine/template/FieldReader.h"

namespace game {

void GunEffects::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "HitActor", HitActor);
    engine::FieldReader::Read(fields, "HitAttach", HitAttach);
}

}  // namespace game
