/*
 * On the result event, copies the menu's wave amounts and credits the coins and diamonds to its
 * battle caches; experience is only copied.
 */
#include "game/hud/WaveResultHandler.h"

#include "game/core/EventDispatcher.h"
#include "game/core/Texts.h"
#include "game/menu/GameMenu.h"

namespace game {

void WaveResultHandler::Awake() {
    EventDispatcher::AddEventListener(Texts::EventUpdateResult, this, &WaveResultHandler::UpdateResult);
}

void WaveResultHandler::OnDestroy() {
    EventDispatcher::RemoveEventListener(Texts::EventUpdateResult, this, &WaveResultHandler::UpdateResult);
}

void WaveResultHandler::UpdateResult() {
    GameMenu* menu = GameMenu::Instance;
    if (!menu) return;
    targetCoin = menu->WaveCacheCoin;
    targetDiamond = menu->WaveCacheDiamond;
    targetExp = menu->WaveCacheExp;
    // The false files the coins under normal kills; the call also adds them to the wallet.
    menu->AddLevelCacheCoin(targetCoin, false, true);
    menu->AddLevelCacheDiamond(targetDiamond, true);
}

}  // namespace game
