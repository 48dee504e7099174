#include "game/combat/BaseGun.h"

#include <nlohmann/json.hpp>

#include "engine/template/FieldReader.h"
#include "game/data/ScopeInfo.h"
#include "game/data/StaticDatas.h"

namespace game {

void BaseGun::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "Type", Type);
    engine::FieldReader::Read(fields, "SubId", SubId);
    engine::FieldReader::Read(fields, "ShootType", ShootType);
    engine::FieldReader::Read(fields, "ScopeId", ScopeId);
    engine::FieldReader::Read(fields, "Scope", Scope);
    engine::FieldReader::Read(fields, "LeftHandDefault", LeftHandDefault);
    engine::FieldReader::Read(fields, "FireOnKeyUp", FireOnKeyUp);
    engine::FieldReader::Read(fields, "IsAimOutOfCover", IsAimOutOfCover);
}

bool BaseGun::AutoScope() const {
    return ScopeInfo != nullptr && Type == WeaponType::Sniper;
}

void BaseGun::UpdateScopeInfo() {
    ScopeInfo.reset();
    if (ScopeId < 1) return;
    auto found = StaticDatas::ScopeInfos.find(ScopeId);
    if (found != StaticDatas::ScopeInfos.end()) ScopeInfo = found->second;
}

void BaseGun::SetupRaycastThisFrame(glm::vec3 origin, glm::vec3 target) {
    _hasCustomRaycast = true;
    _customRaycastOrigin = origin;
    _customRaycastTarget = target;
}

void BaseGun::Init() {
    UpdateScopeInfo();
}

void BaseGun::UpdateManually() {}

void BaseGun::OnInvisible() {}

void BaseGun::OnVisible() {}

}  // namespace game
