#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Handle.h"
#include "engine/scene/Node.h"
#include "game/combat/BaseGun.h"
#include "game/combat/BaseMelee.h"
#include "game/combat/Flashlight.h"
#include "game/combat/Phone.h"
#include "game/combat/Radio.h"
#include "game/combat/Tool.h"

namespace game {

/// How a weapon makes its holder aim: on the aim wish (Input), always, or always with an immediate turn.
enum class WeaponAiming : int {
    Input = 0,
    Always = 1,
    AlwaysImmediateTurn = 2,
};

/// The kind of tool a weapon item is.
enum class ToolType : int {
    None = 0,
    Radio = 1,
    Phone = 2,
    Flashlight = 3,
};

/// One weapon a character can hold, copied by value (the inventory keeps one per slot, the motor the one
/// in hand). The components of its items are looked up once per right-hand item and cached: every
/// accessor first refreshes the cache when `RightItem` is no longer the item it was built from.
///
/// Template fields (as an object under the motor's weapon field): "RightItem", "LeftItem",
/// "RightHolster", "LeftHolster", "Shield" (node paths), "PreferSwapping", "IsDualWielding", "IsHeavy"
/// (movement capped at 0.5, no jump or roll), "PreventCovers", "PreventClimbing", "PreventArmLowering"
/// (bools), "Aiming" (0 input, 1 always, 2 always with an immediate turn), "Level" (int).
class WeaponDescription {
public:
    /// The weapon object in the right hand; none means no weapon.
    engine::Handle<engine::Node> RightItem;
    /// The left-hand object (a second gun or a melee weapon).
    engine::Handle<engine::Node> LeftItem;
    engine::Handle<engine::Node> RightHolster;
    engine::Handle<engine::Node> LeftHolster;
    /// Shown while the weapon is equipped.
    engine::Handle<engine::Node> Shield;
    bool PreferSwapping = true;
    bool IsDualWielding = false;
    /// Heavy weapon: movement capped at 0.5, no jump or roll.
    bool IsHeavy = false;
    /// The holder cannot stay in cover.
    bool PreventCovers = false;
    bool PreventClimbing = false;
    /// The weapon-blocked check is skipped.
    bool PreventArmLowering = false;
    WeaponAiming Aiming = WeaponAiming::Input;

    /// Reads the fields above by name.
    void Load(const nlohmann::json& fields);

    /// The record with every object none, `PreferSwapping` true and everything else zero.
    static WeaponDescription Default() { return WeaponDescription(); }

    /// True when `RightItem` is none (or destroyed).
    bool IsNull() const { return !RightItem; }
    /// Both right items are none, or they are the same object.
    bool IsTheSame(const WeaponDescription& other) const;

    /// The gun component of `RightItem` / `LeftItem`, or null.
    BaseGun* Gun() const;
    BaseGun* LeftGun() const;
    /// The melee component of `RightItem` / `LeftItem`, or null.
    BaseMelee* RightMelee() const;
    BaseMelee* LeftMelee() const;
    /// A right melee component exists.
    bool HasMelee() const { return RightMelee() != nullptr; }
    /// The components of `RightItem` (the flashlight also among its children), or null.
    game::Tool* Tool() const;
    game::Phone* Phone() const;
    game::Radio* Radio() const;
    game::Flashlight* Flashlight() const;
    /// Phone when a phone is found, else radio, else flashlight, else none.
    game::ToolType ToolType() const;

    /// The weapon level.
    int Level() const { return level_; }
    void SetLevel(int level) { level_ = level; }

private:
    /// Rebuilds the cache when `RightItem` changed since it was built.
    void refresh() const;

    int level_ = 0;
    // The cache: the right item it was built from, and what was found.
    mutable bool cached_ = false;
    mutable engine::Handle<engine::Node> cacheItem_;
    mutable engine::Handle<BaseGun> gun_;
    mutable engine::Handle<BaseGun> leftGun_;
    mutable engine::Handle<BaseMelee> rightMelee_;
    mutable engine::Handle<BaseMelee> leftMelee_;
    mutable engine::Handle<game::Tool> tool_;
    mutable engine::Handle<game::Phone> phone_;
    mutable engine::Handle<game::Radio> radio_;
    mutable engine::Handle<game::Flashlight> flashlight_;
    mutable game::ToolType toolType_ = game::ToolType::None;
};

}  // namespace game
