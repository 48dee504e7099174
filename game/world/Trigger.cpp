/*
 * Fires one event with the unit's Id on the player's first contact, then destroys its own node.
 * Contacts before Init are ignored.
 */
#include "game/world/Trigger.h"

#include "engine/physics/Collider.h"
#include "engine/scene/Object.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Texts.h"

namespace game {

void Trigger::Init(const UnitInfo& unit) {
    unitInfo = unit;
    hasUnitInfo = true;
}

void Trigger::OnTriggerEnter(engine::Collider& other) {
    if (!hasUnitInfo || isTriggered) return;
    engine::Node* node = other.GetNode();
    if (!node || !node->CompareTag(Texts::TagPlayer)) return;
    // Set before the event, so a contact arising while listeners run cannot raise it twice.
    isTriggered = true;
    EventDispatcher::TriggerEvent(Texts::EventOnTrigger, unitInfo.Id);
    engine::Object::Destroy(GetNode());
}

}  // namespace game
