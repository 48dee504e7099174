#pragma once

#include <nlohmann/json_fwd.hpp>

#include "game/actors/ComponentHandle.h"
#include "game/ai/AIItemBase.h"

namespace game {

class Actor;
class CharacterInventory;
class CharacterMotor;
class DarkZone;

/// Lets an AI character light the flashlight it carries. It counts the dark zones the character stands
/// in and tells its own object when light is first needed ("OnNeedLight", on entering the first zone) and
/// when it no longer is ("OnDontNeedLight", on leaving the last one); whoever drives the character (its
/// graph) answers with the orders below.
///
/// Orders (named messages to the character's object): "ToTurnOnLight" (use the item held), "ToLight"
/// (take the flashlight of the inventory in hand, then use it), "ToUnlight" (stop using it),
/// "ToHideFlashlight" (put the flashlight away, taking back the weapon held before it, and stop using it).
/// Each frame of use while the character lives, a flashlight in hand is lit through its own use, and any
/// other tool in hand is used through the motor once the weapon change is over. A flashlight lights only
/// in the frames it is used, so "ToUnlight" turns it off on the next frame.
///
/// Disabled (gone, or back in the pool), it forgets the zones and the orders: the next life starts in the
/// light. A leave without an enter (a zone left after such a reset) is ignored.
///
/// Template fields (component "AIFlashlight"): those of AIItemBase.
class AIFlashlight : public AIItemBase<AIFlashlight> {
public:
    AIFlashlight();

    void Load(const nlohmann::json& fields);
    void Awake() override;
    void Update() override;
    void OnDisable() override;

    // Orders.
    void ToTurnOnLight() { _isUsing = true; }
    void ToLight();
    void ToUnlight() { _isUsing = false; }
    void ToHideFlashlight();
    // Reports of the dark zones.
    void OnEnterDarkness(DarkZone* zone);
    void OnLeaveDarkness(DarkZone* zone);

    /// The dark zones the character stands in.
    int DarkCount() const { return _darkCount; }
    /// The item is to be used each frame.
    bool IsUsing() const { return _isUsing; }

    /// Takes the inventory's flashlight in hand (see AIItemBase for which slot), unless the component is
    /// inactive or the flashlight in hand is already lit; false when nothing was asked of the motor.
    bool EquipFlashlight();

private:
    CharacterInventory* inventory() const;

    ComponentHandle<Actor> _actor;
    ComponentHandle<CharacterMotor> _motor;
    int _darkCount = 0;
    bool _isUsing = false;
    /// The slot in hand before the flashlight was taken, taken back when it is hidden; -1 for none.
    int _previousSlot = -1;
};

}  // namespace game
