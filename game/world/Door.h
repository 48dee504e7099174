#pragma once

#include "engine/anim/Animation.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/data/UnitInfo.h"

namespace game {

/// A door unit of a map, placed by the battle world's `LoadObstacles`, which hands it its unit record.
/// It opens (clip "OpenDoor") on "EventOpenDoor" with its unit id, raised once per door id of a cleared
/// wave, and closes (clip "CloseDoor") on "EventOnTrigger" with the id of the trigger that closes it
/// (`UnitInfo::CloseByTrigger`). Until it has its record it ignores both events.
///
/// Template fields: none; its clips play on the `Animation` of its own node.
class Door : public engine::ComponentOf<Door> {
public:
    /// The door's unit record and whether it was given one.
    UnitInfo unitInfo;
    bool hasUnitInfo = false;
    /// The door's clip player.
    engine::Handle<engine::Animation> animatioin;

    void Init(const UnitInfo& unit);
    void OnOpenDoor(int doorId);
    void OnTrigger(int triggerId);

    void Awake() override;
    void OnDestroy() override;

private:
    void Play(const char* clip);
    bool subscribed_ = false;
};

}  // namespace game
