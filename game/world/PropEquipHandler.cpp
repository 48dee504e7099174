/*
 * Carries an equipment pick-up from landing to credit. The frame work compares game time with the
 * start time and, once the life is over, starts a flight whose end calls back to cache the piece
 * and destroy the node. Frame work and callback both end the pick-up without credit once the game
 * is back in the menu.
 */
#include "game/world/PropEquipHandler.h"

#include "engine/scene/Object.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameHelper.h"
#include "game/core/Texts.h"
#include "game/data/RoleEquipInfo.h"
#include "game/hud/BattleHUDPanel.h"
#include "game/menu/GameMenu.h"
#include "game/world/PickupFlight.h"

namespace game {

namespace {

engine::Image* DropIcon() {
    GameMenu* menu = GameMenu::Instance;
    BattleHUDPanel* hud = menu ? menu->BattleHUDPanel.Get() : nullptr;
    return hud ? hud->ImgDrop.Get() : nullptr;
}

}  // namespace

void PropEquipHandler::Init(std::shared_ptr<const RoleEquipInfo> info) {
    dropInfo = std::move(info);
    startTime = GameHelper::GameTime();
    life = 3.0f;
    isRewarding = false;
}

void PropEquipHandler::OnUpdate() {
    PropBase::OnUpdate();
    if (PickupFlight::BackInMenu()) {
        PickupFlight::End(GetNode(), flight);
        return;
    }
    if (GameHelper::GameTime() - startTime >= life) Reward();
}

void PropEquipHandler::Reward() {
    // The life test stays true in every frame of the flight, so without this flag each frame would
    // start another one.
    if (isRewarding) return;
    isRewarding = true;
    flight = PickupFlight::Fly(GetNode(), PickupFlight::Target(DropIcon()), [this] { credit(); });
}

void PropEquipHandler::credit() {
    if (PickupFlight::BackInMenu()) {
        PickupFlight::End(GetNode(), flight);
        return;
    }
    if (GameMenu* menu = GameMenu::Instance) menu->AddLevelCacheEquip(dropInfo);
    // Raised after the piece is handed to the cache, so a listener that reads the cache finds it
    // there.
    EventDispatcher::TriggerEvent(Texts::EventUpdateLevelCacheDropCount);
    PickupFlight::ShowCredit("Effects/RawArts/common/effects_reward_01_03", DropIcon());
    engine::Object::Destroy(GetNode());
}

}  // namespace game
