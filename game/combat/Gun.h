#pragma once

#include <nlohmann/json_fwd.hpp>

#include "game/combat/BaseGun.h"

namespace game {

/// The game's gun: a magazine and a reserve of bullets. A magazine load moves as many bullets from the
/// reserve as the magazine takes; a bullet load moves one.
///
/// Known limits: the battle figures (damage, rates, magazine size and reserve from the weapon record,
/// levels, talents, equipment, buffs and attachments), the attachments and skins, the star buffs of
/// `LoadBuff` and the refill on relive come with the combat work.
///
/// Template fields: "MagazineSize" (bullets a full magazine holds, >= 0), "LoadedBullets" (in the
/// magazine, 0..MagazineSize), "BulletInventory" (reserve, >= 0), and those of `BaseGun`.
class Gun : public engine::ComponentOf<Gun, BaseGun> {
public:
    int MagazineSize = 10;
    int LoadedBullets = 10;
    int BulletInventory = 10000;

    void Load(const nlohmann::json& fields) override;

    int BulletsLeft() const override { return BulletInventory; }
    void SetBulletsLeft(int value) override { BulletInventory = value; }
    int LoadedBulletsLeft() const override { return LoadedBullets; }
    void SetLoadedBulletsLeft(int value) override { LoadedBullets = value; }
    /// Reserve left and the magazine not full.
    bool CanLoad() const override { return BulletInventory > 0 && !IsFullyLoaded(); }
    bool IsFullyLoaded() const override { return LoadedBullets >= MagazineSize; }
    /// Neither loaded nor reserve bullets.
    bool Empty() const override { return LoadedBullets <= 0 && BulletInventory <= 0; }
    /// Moves min(room, reserve) bullets into the magazine; false when the reserve is empty or the
    /// magazine full.
    bool LoadMagazine() override;
    /// Moves one bullet; false when the reserve is empty or the magazine full.
    bool LoadBullet() override;
    void Consume() override { --LoadedBullets; }
    void LoadBuff() override;
};

}  // namespace game
