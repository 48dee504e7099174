#include "game/combat/BaseGun.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/Finite.h"
#include "engine/scene/Time.h"
#include "engine/template/FieldReader.h"
#include "game/actors/CharacterMotor.h"
#include "game/core/GameHelper.h"
#include "game/data/GameDataManager.h"
#include "game/data/ScopeInfo.h"
#include "game/data/StaticDatas.h"
#include "game/data/WeaponInfo.h"
#include "game/world/GameWorld.h"

namespace game {

void BaseGun::Load(const nlohmann::json& fields) {
    using engine::FieldReader;
    FieldReader::Read(fields, "WeaponId", WeaponId);
    FieldReader::Read(fields, "Type", Type);
    FieldReader::Read(fields, "SubId", SubId);
    FieldReader::Read(fields, "ShootType", ShootType);
    FieldReader::Read(fields, "Rate", Rate);
    FieldReader::Read(fields, "Distance", Distance);
    FieldReader::Read(fields, "Damage", Damage);
    FieldReader::Read(fields, "AutoReload", AutoReload);
    FieldReader::Read(fields, "ReloadWithMagazines", ReloadWithMagazines);
    FieldReader::Read(fields, "CanInterruptBulletLoad", CanInterruptBulletLoad);
    FieldReader::Read(fields, "PumpAfterFinalLoad", PumpAfterFinalLoad);
    FieldReader::Read(fields, "PumpAfterBulletLoad", PumpAfterBulletLoad);
    FieldReader::Read(fields, "PumpAfterFire", PumpAfterFire);
    FieldReader::Read(fields, "FireOnKeyUp", FireOnKeyUp);
    FieldReader::Read(fields, "IsAimOutOfCover", IsAimOutOfCover);
    FieldReader::Read(fields, "IsSprintIK", IsSprintIK);
    FieldReader::Read(fields, "FireDuration", FireDuration);
    FieldReader::Read(fields, "Aim", Aim);
    FieldReader::Read(fields, "ScopeId", ScopeId);
    FieldReader::Read(fields, "Scope", Scope);
    FieldReader::Read(fields, "LeftHandDefault", LeftHandDefault);
    if (auto it = fields.find("Recoil"); it != fields.end() && it->is_object()) {
        FieldReader::Read(*it, "Vertical", Recoil.Vertical);
        FieldReader::Read(*it, "Horizontal", Recoil.Horizontal);
        FieldReader::Read(*it, "RecoveryRate", Recoil.RecoveryRate);
        FieldReader::Read(*it, "ShakeIntensity", Recoil.ShakeIntensity);
        FieldReader::Read(*it, "ShakeTime", Recoil.ShakeTime);
    }
    // A gun that never waits between volleys would fire every frame without end; one that reaches
    // nowhere, or a streak that lasts a negative time, means nothing.
    if (!(Rate > 0.0f) || !engine::IsFinite(Rate)) Rate = 7.0f;
    if (!(Distance >= 0.0f) || !engine::IsFinite(Distance)) Distance = 50.0f;
    if (!(FireDuration >= 0.0f) || !engine::IsFinite(FireDuration)) FireDuration = 0.6f;
}

std::shared_ptr<const game::WeaponInfo> BaseGun::WeaponInfo() const {
    if (!_weaponInfo && !_weaponInfoLooked) {
        _weaponInfoLooked = true;
        const auto& table = GameDataManager::WeaponInfoDic;
        auto it = table.find(WeaponId);
        if (it != table.end()) _weaponInfo = it->second;
    }
    return _weaponInfo;
}

void BaseGun::SetWeaponInfo(std::shared_ptr<const game::WeaponInfo> info) {
    _weaponInfo = std::move(info);
    _weaponInfoLooked = true;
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

void BaseGun::Init() {
    UpdateScopeInfo();
}

void BaseGun::RefreshData() {}

void BaseGun::SetupRaycastThisFrame(glm::vec3 origin, glm::vec3 target) {
    if (!engine::IsFinite(origin) || !engine::IsFinite(target)) return;
    _isUsingCustomRaycast = true;
    _customRaycastOrigin = origin;
    _customRaycastTarget = target;
}

void BaseGun::AddErrorThisFrame(float degrees) {
    if (engine::IsFinite(degrees)) _additionalError += degrees;
}

void BaseGun::SetBaseErrorMultiplierThisFrame(float multiplier) {
    if (engine::IsFinite(multiplier)) _errorMultiplier = multiplier;
}

void BaseGun::Reset() {
    _fireWait = 0.0f;
    _lastFireElaspe = 0.0f;
}

void BaseGun::NotifyMagazineLoadStart() {
    OnMagazineLoadStart();
}

void BaseGun::NotifyMagazineLoadEnd() {
    // The visible cartridge and magazine come with the combat work.
}

void BaseGun::NotifyBulletLoadStart() {
    OnBulletLoadStart();
}

void BaseGun::NotifyPumpStart() {
    OnPumpStart();
}

void BaseGun::NotifyPump() {
    OnPumped();
}

void BaseGun::NotifyEject() {
    // The shell ejection effect comes with the combat work.
}

void BaseGun::NotifyRechamber() {
    // The rechamber sound comes with the combat work.
}

void BaseGun::OnInvisible() {}

void BaseGun::OnVisible() {}

glm::vec3 BaseGun::Origin() const {
    const engine::Node* aim = Aim.Get();
    return (aim ? aim : GetNode())->Position();
}

glm::vec3 BaseGun::Direction() const {
    const engine::Node* aim = Aim.Get();
    return (aim ? aim : GetNode())->Forward();
}

glm::vec3 BaseGun::RaycastOrigin() const {
    return _isUsingCustomRaycast ? _customRaycastOrigin : Origin();
}

glm::vec3 BaseGun::RaycastTarget() const {
    return _isUsingCustomRaycast ? _customRaycastTarget : Origin() + Direction() * Distance;
}

void BaseGun::UpdateManually() {
    _hasManuallyUpdated = true;
    if (!_hasUpdatedThisFrame) frame();
}

void BaseGun::LateUpdate() {
    if (!GameWorld::Instance || GameWorld::Instance->IsSuspended) return;
    if (_hasManuallyUpdated) {
        // The holder's motor has run this frame's update already.
        _hasManuallyUpdated = false;
        _hasUpdatedThisFrame = false;
        return;
    }
    _hasUpdatedThisFrame = true;
    frame();
}

void BaseGun::frame() {
    _hasJustFired = false;
    const float dt = GameHelper::deltaTime();
    CharacterMotor* holder = Character.Get();
    if (_isGoingToFire) _isFiringOnNextUpdate = true;
    _fireWait -= dt;

    if (_isFiringOnNextUpdate && _isAllowed && _fireWait < 0.0f) {
        const float interval = 1.0f / Rate;
        bool anyFired = false;
        // A rate above the frame rate catches up several volleys in one frame.
        while (_fireWait < 0.0f) {
            bool primary = false;
            if (LoadedBulletsLeft() > 0) primary = fire();
            if (primary) {
                Consume();
                _hasJustFired = true;
                if (holder) {
                    holder->KeepAiming();
                    if (PumpAfterFire) holder->InputPump(0.1f);
                    holder->InputRecoil(Recoil.Vertical, Recoil.Horizontal);
                }
                anyFired = true;
            }
            _isGoingToFire = false;
            _fireWait += interval;
        }
        if (anyFired) {
            if (_lastFireElaspe <= 0.0f || ShootType == game::ShootType::Once) {
                if (holder) holder->NotifyStartGunFire(this);
            }
            _lastFireElaspe = FireDuration;
            if (holder) ++holder->FiredCount;
        }
    }

    if (_lastFireElaspe > 0.0f) {
        _lastFireElaspe -= engine::Time::DeltaTime();
        if (_lastFireElaspe < 0.0f) {
            _lastFireElaspe = 0.0f;
            if (holder) holder->NotifyStopGunFire(this);
        }
    }

    _isFiringOnNextUpdate = false;
    _isUsingCustomRaycast = false;
    if (_fireWait < 0.0f) _fireWait = 0.0f;
    _additionalError = 0.0f;
    _errorMultiplier = 1.0f;
}

}  // namespace game
