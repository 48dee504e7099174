#include "game/combat/Gun.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/template/FieldReader.h"
#include "game/combat/WeaponPowerType.h"
#include "game/core/GameHelper.h"
#include "game/data/IBattleWorld.h"
#include "game/data/StaticDatas.h"
#include "game/data/WeaponInfo.h"
#include "game/world/GameWorld.h"

namespace game {

void Gun::Load(const nlohmann::json& fields) {
    BaseGun::Load(fields);
    engine::FieldReader::Read(fields, "MagazineSize", MagazineSize);
    engine::FieldReader::Read(fields, "LoadedBullets", LoadedBullets);
    engine::FieldReader::Read(fields, "BulletInventory", BulletInventory);
    MagazineSize = std::max(0, MagazineSize);
    LoadedBullets = std::clamp(LoadedBullets, 0, MagazineSize);
    BulletInventory = std::max(0, BulletInventory);
}

bool Gun::LoadMagazine() {
    if (BulletInventory <= 0 || IsFullyLoaded()) return false;
    const int moved = std::min(MagazineSize - LoadedBullets, BulletInventory);
    LoadedBullets += moved;
    BulletInventory -= moved;
    return true;
}

bool Gun::LoadBullet() {
    if (BulletInventory <= 0 || IsFullyLoaded()) return false;
    ++LoadedBullets;
    --BulletInventory;
    return true;
}

void Gun::LoadBuff() {
    // The weapon's star buffs come with the combat work.
}

float Gun::GetTalentHeadShotFactor() const {
    const TalentInfluenceData& talents = *GameWorld::CurrentInfluences().TalentProperty;
    std::shared_ptr<const game::WeaponInfo> info = WeaponInfo();
    const WeaponPowerType power = info ? GameHelper::GetWeaponPowerType(*info) : WeaponPowerType::None;
    float factor = talents.DefaultCritDamage;
    if (power == WeaponPowerType::Middle) factor += talents.MiddleWeaponCritDamage;
    if (power == WeaponPowerType::Heavy) factor += talents.HeavyWeaponCritDamage;
    return factor;
}

int Gun::GetMaxInventory() const {
    const BattleInfluences& influences = GameWorld::CurrentInfluences();
    std::shared_ptr<const game::WeaponInfo> info = WeaponInfo();
    const int reserve = info ? info->BulletInventory : 0;
    const float factor = 1.0f + influences.TalentProperty->DefaultAmmoFactor +
                         influences.EquipProperty->DefaultAmmoFactor +
                         influences.WeaponWidgetProperty->DefaultAmmoFactor;
    int b = GameHelper::FloorToInt(factor * static_cast<float>(reserve));
    if (StaticDatas::DefaultGunInventoryFactor > 0.0f)
        b = GameHelper::FloorToInt(StaticDatas::DefaultGunInventoryFactor * static_cast<float>(b));
    const bool heavy = info && GameHelper::GetWeaponPowerType(*info) == WeaponPowerType::Heavy;
    return GameHelper::SaturatingAdd(
        b, influences.TalentProperty->DefaultBulletInventory +
               (heavy ? influences.TalentProperty->HeavyWeaponMasterBulletInventory : 0));
}

// Resetting the firing state comes with the combat work.
void Gun::OnRelive() {
    std::shared_ptr<const game::WeaponInfo> info = WeaponInfo();
    if (GameWorld::CurrentInfluences().BuffProperty->UnlimitedAmmo || (info && info->UnlimitedAmmo))
        BulletInventory = StaticDatas::UnlimitedAmmoCount;
    else
        BulletInventory = std::max(BulletInventory, GameHelper::FloorToInt(static_cast<float>(GetMaxInventory()) * 0.5f));
    LoadedBullets = MagazineSize;
}

}  // namespace game
