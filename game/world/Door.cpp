/*
 * Turns two broadcast events into door clips by comparing the id each event carries with the
 * door's unit record. `Awake` subscribes and `OnDestroy` unsubscribes, while `Init` supplies the
 * record separately, so the handlers check for it first.
 */
#include "game/world/Door.h"

#include "engine/anim/Animation.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Texts.h"

namespace game {

void Door::Awake() {
    if (!animatioin) animatioin = GetNode()->GetComponent<engine::Animation>();
    EventDispatcher::AddEventListener(Texts::EventOpenDoor, this, &Door::OnOpenDoor);
    EventDispatcher::AddEventListener(Texts::EventOnTrigger, this, &Door::OnTrigger);
    subscribed_ = true;
}

void Door::OnDestroy() {
    // Without an earlier `Awake` there is nothing to remove, and clearing the flag makes a
    // repeated call do nothing.
    if (!subscribed_) return;
    subscribed_ = false;
    EventDispatcher::RemoveEventListener(Texts::EventOpenDoor, this, &Door::OnOpenDoor);
    EventDispatcher::RemoveEventListener(Texts::EventOnTrigger, this, &Door::OnTrigger);
}

void Door::Init(const UnitInfo& unit) {
    unitInfo = unit;
    hasUnitInfo = true;
}

void Door::OnOpenDoor(int doorId) {
    if (hasUnitInfo && doorId == unitInfo.Id) Play("OpenDoor");
}

void Door::OnTrigger(int triggerId) {
    if (hasUnitInfo && triggerId == unitInfo.CloseByTrigger) Play("CloseDoor");
}

void Door::Play(const char* clip) {
    if (engine::Animation* animation = animatioin.Get()) animation->Play(clip);
}

}  // namespace game
