#include "game/combat/Gun.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/template/FieldReader.h"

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

}  // namespace game
