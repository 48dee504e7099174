/*
 * Turns darkness reports and light orders into weapon changes and item use on the character's
 * motor. The reports only move a counter and send messages; the orders set a flag that Update
 * reads each frame to use whatever is in hand. Taking the flashlight remembers the slot it
 * replaced, and hiding it takes that slot back.
 */
#include "game/ai/AIFlashlight.h"

#include <nlohmann/json.hpp>

#include "engine/scene/Node.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/WeaponDescription.h"
#include "game/ai/DarkZone.h"
#include "game/combat/CharacterInventory.h"
#include "game/combat/Flashlight.h"

namespace game {

namespace {

// The test FindItemSlot gets; a weapon that carries its flashlight on a child object passes too.
bool HasFlashlight(const WeaponDescription& weapon) {
    return weapon.Flashlight() != nullptr;
}

/// The slot holding the same right item as weapon, -1 for none.
int SlotOf(const CharacterInventory& inventory, const WeaponDescription& weapon) {
    // Without this, empty hands would match a slot whose right item is none, since both sides are
    // null.
    if (weapon.IsNull()) return -1;
    for (const auto& [slot, each] : inventory.WeaponDic) {
        if (each.RightItem.Get() == weapon.RightItem.Get()) return slot;
    }
    return -1;
}

}  // namespace

AIFlashlight::AIFlashlight() {
    // Messages need no receiver, so a name that differs from the sender's goes unnoticed.
    RegisterMessage("ToTurnOnLight", &AIFlashlight::ToTurnOnLight);
    RegisterMessage("ToLight", &AIFlashlight::ToLight);
    RegisterMessage("ToUnlight", &AIFlashlight::ToUnlight);
    RegisterMessage("ToHideFlashlight", &AIFlashlight::ToHideFlashlight);
    RegisterMessage("OnEnterDarkness", &AIFlashlight::OnEnterDarkness);
    RegisterMessage("OnLeaveDarkness", &AIFlashlight::OnLeaveDarkness);
}

void AIFlashlight::Load(const nlohmann::json& fields) {
    LoadItem(fields, "AIFlashlight");
}

void AIFlashlight::Awake() {
    _actor = GetNode()->GetComponent<Actor>();
    _motor = GetNode()->GetComponent<CharacterMotor>();
}

void AIFlashlight::OnDisable() {
    _darkCount = 0;
    _isUsing = false;
    _previousSlot = -1;
}

CharacterInventory* AIFlashlight::inventory() const {
    const Actor* actor = _actor.Get();
    if (CharacterInventory* inventory = actor ? actor->Inventory.Get() : nullptr) return inventory;
    return GetNode()->GetComponent<CharacterInventory>();
}

void AIFlashlight::OnEnterDarkness(DarkZone*) {
    // Overlapping zones report once: entering two counts 1, 2 and sends only at 1; leaving both
    // counts 1, 0 and sends only at 0.
    if (++_darkCount == 1) Message("OnNeedLight");
}

void AIFlashlight::OnLeaveDarkness(DarkZone*) {
    if (_darkCount <= 0) return;
    if (--_darkCount == 0) Message("OnDontNeedLight");
}

bool AIFlashlight::EquipFlashlight() {
    CharacterMotor* motor = _motor.Get();
    CharacterInventory* items = inventory();
    if (!IsActiveAndEnabled() || !motor || !items) return false;
    const game::Flashlight* held = motor->EquippedWeapon().Flashlight();
    if (held && held->IsTurnedOn()) return false;
    const int slot = FindItemSlot(*items, HasFlashlight);
    if (slot < 0) return false;
    const int wanted = motor->IsEquipped ? SlotOf(*items, motor->Weapon) : -1;
    // With a rifle in slot 1 and the flashlight in slot 3, the first call stores 1. A repeat while
    // the light is still off finds 3 in hand and keeps the 1.
    if (wanted != slot) _previousSlot = wanted;
    motor->IsEquipped = true;
    motor->InputTakeWeapon(slot);
    return true;
}

void AIFlashlight::ToLight() {
    // The result is ignored because false also means the flashlight in hand is already lit, and it
    // must stay in use to remain so.
    EquipFlashlight();
    _isUsing = true;
}

void AIFlashlight::ToHideFlashlight() {
    // Cleared before the early return, so use stops even when no flashlight is in hand.
    _isUsing = false;
    CharacterMotor* motor = _motor.Get();
    CharacterInventory* items = inventory();
    if (!motor || !motor->IsEquipped || !motor->Weapon.Flashlight()) return;
    // The weapon the flashlight replaced comes back; without one the hands are emptied.
    if (items && _previousSlot >= 0 && items->WeaponDic.contains(_previousSlot))
        motor->InputTakeWeapon(_previousSlot);
    else
        motor->IsEquipped = false;
    _previousSlot = -1;
}

void AIFlashlight::Update() {
    const Actor* actor = _actor.Get();
    CharacterMotor* motor = _motor.Get();
    if (!_isUsing || !actor || !motor || !actor->IsAlive()) return;
    const WeaponDescription held = motor->EquippedWeapon();
    // A flashlight is used even during a weapon change; other tools wait for its end.
    if (game::Flashlight* light = held.Flashlight())
        light->ContinuousUse(motor, false);
    else if (!motor->IsChangingWeapon() && held.Tool())
        motor->InputUseTool();
}

}  // namespace game
