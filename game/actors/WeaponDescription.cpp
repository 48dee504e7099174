/*
 * Fills a weapon record from its template fields and answers which components its hand items
 * carry. Each component accessor goes through refresh, which searches the items again only when
 * the right one has changed, and then returns what the cache holds. The cache members are mutable
 * so that the const accessors can fill them.
 */
#include "game/actors/WeaponDescription.h"

#include <nlohmann/json.hpp>

#include "engine/template/FieldReader.h"

namespace game {

void WeaponDescription::Load(const nlohmann::json& fields) {
    using engine::FieldReader;
    FieldReader::Read(fields, "RightItem", RightItem);
    FieldReader::Read(fields, "LeftItem", LeftItem);
    FieldReader::Read(fields, "RightHolster", RightHolster);
    FieldReader::Read(fields, "LeftHolster", LeftHolster);
    FieldReader::Read(fields, "Shield", Shield);
    FieldReader::Read(fields, "PreferSwapping", PreferSwapping);
    FieldReader::Read(fields, "IsDualWielding", IsDualWielding);
    FieldReader::Read(fields, "IsHeavy", IsHeavy);
    FieldReader::Read(fields, "PreventCovers", PreventCovers);
    FieldReader::Read(fields, "PreventClimbing", PreventClimbing);
    FieldReader::Read(fields, "PreventArmLowering", PreventArmLowering);
    FieldReader::Read(fields, "Aiming", Aiming);
    FieldReader::Read(fields, "Level", level_);
}

// Only the right-hand objects count: the same gun at level 1 in one record and level 3 in the
// other is still the same weapon.
bool WeaponDescription::IsTheSame(const WeaponDescription& other) const {
    return RightItem.Get() == other.RightItem.Get();
}

void WeaponDescription::refresh() const {
    engine::Node* right = RightItem.Get();
    // cached_ forces the first build even when RightItem is none. Both sides are null then and
    // would match, so a record with only a LeftItem would never get its left gun or melee.
    if (cached_ && cacheItem_.Get() == right) return;
    cached_ = true;
    cacheItem_ = right;
    engine::Node* left = LeftItem.Get();
    gun_ = right ? right->GetComponent<BaseGun>() : nullptr;
    rightMelee_ = right ? right->GetComponent<BaseMelee>() : nullptr;
    tool_ = right ? right->GetComponent<game::Tool>() : nullptr;
    phone_ = right ? right->GetComponent<game::Phone>() : nullptr;
    radio_ = right ? right->GetComponent<game::Radio>() : nullptr;
    flashlight_ = right ? right->GetComponentInChildren<game::Flashlight>(true) : nullptr;
    leftGun_ = left ? left->GetComponent<BaseGun>() : nullptr;
    leftMelee_ = left ? left->GetComponent<BaseMelee>() : nullptr;
    // The order decides when several are found: a radio with a flashlight among its children is
    // Radio. An item with only a game::Tool component stays None, although Tool() returns it.
    if (phone_)
        toolType_ = game::ToolType::Phone;
    else if (radio_)
        toolType_ = game::ToolType::Radio;
    else if (flashlight_)
        toolType_ = game::ToolType::Flashlight;
    else
        toolType_ = game::ToolType::None;
}

BaseGun* WeaponDescription::Gun() const {
    refresh();
    return gun_.Get();
}

BaseGun* WeaponDescription::LeftGun() const {
    refresh();
    return leftGun_.Get();
}

BaseMelee* WeaponDescription::RightMelee() const {
    refresh();
    return rightMelee_.Get();
}

BaseMelee* WeaponDescription::LeftMelee() const {
    refresh();
    return leftMelee_.Get();
}

game::Tool* WeaponDescription::Tool() const {
    refresh();
    return tool_.Get();
}

game::Phone* WeaponDescription::Phone() const {
    refresh();
    return phone_.Get();
}

game::Radio* WeaponDescription::Radio() const {
    refresh();
    return radio_.Get();
}

game::Flashlight* WeaponDescription::Flashlight() const {
    refresh();
    return flashlight_.Get();
}

game::ToolType WeaponDescription::ToolType() const {
    refresh();
    return toolType_;
}

}  // namespace game
