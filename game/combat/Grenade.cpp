#include "game/combat/Grenade.h"

#include <nlohmann/json.hpp>

#include "engine/template/FieldReader.h"

namespace game {

void Grenade::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "WeaponId", WeaponId);
}

}  // namespace game
