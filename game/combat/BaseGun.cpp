#include "game/combat/BaseGun.h"

#include <nlohmann/json.hpp>

#include "engine/template/FieldReader.h"

namespace game {

void BaseGun::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "Type", Type);
    engine::FieldReader::Read(fields, "SubId", SubId);
    engine::FieldReader::Read(fields, "ShootType", ShootType);
    engine::FieldReader::Read(fields, "Aim", Aim);
    engine::FieldReader::Read(fields, "LeftHandDefault", LeftHandDefault);
}

void BaseGun::Init() {}

void BaseGun::UpdateManually() {}

void BaseGun::OnInvisible() {}

void BaseGun::OnVisible() {}

}  // namespace game
