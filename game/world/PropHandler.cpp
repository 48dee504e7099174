/*
 * Carries a coin or diamond pick-up from landing to credit. The drop type picks the HUD image,
 * which serves first as the flight's target and then as the place of the reward effect. The frame
 * work starts the flight when the life is over, and the flight's end calls back to credit the
 * cache and destroy the node.
 */
#include "game/world/PropHandler.h"

#include "engine/scene/Object.h"
#include "engine/ui/Image.h"
#include "game/core/GameHelper.h"
#include "game/menu/GameMenu.h"
#include "game/world/PickupFlight.h"

namespace game {

namespace {

/// The HUD image a pick-up of that type flies to; none for the types that fly nowhere.
engine::Image* Icon(DropType type) {
    GameMenu* menu = GameMenu::Instance;
    if (!menu) return nullptr;
    if (type == DropType::Coin) return menu->ImgCoin.Get();
    if (type == DropType::Diamond) return menu->ImgDiamond.Get();
    return nullptr;
}

}  // namespace

void PropHandler::Init(const DropInfo& info) {
    dropInfo = info;
    startTime = GameHelper::GameTime();
    life = info.Life;
    isRewarding = false;
}

void PropHandler::OnUpdate() {
    PropBase::OnUpdate();
    // Tested before the life, so a pick-up whose time runs out in the menu starts no flight.
    if (PickupFlight::BackInMenu()) {
        PickupFlight::End(GetNode(), flight);
        return;
    }
    if (GameHelper::GameTime() - startTime >= life) Reward();
}

void PropHandler::Reward() {
    if (isRewarding) return;
    isRewarding = true;
    // The target is worked out once, here; the flight does not follow the image if the camera
    // moves meanwhile.
    flight = PickupFlight::Fly(GetNode(), PickupFlight::Target(Icon(dropInfo.Type)), [this] { credit(); });
}

void PropHandler::credit() {
    if (PickupFlight::BackInMenu()) {
        PickupFlight::End(GetNode(), flight);
        return;
    }
    // Without a menu, or with another drop type, nothing is credited or shown and the node is just
    // destroyed.
    GameMenu* menu = GameMenu::Instance;
    if (menu && dropInfo.Type == DropType::Diamond) {
        menu->AddLevelCacheDiamond(dropInfo.RewardCount, false);
        PickupFlight::ShowCredit("Effects/RawArts/common/effects_reward_02_03", Icon(dropInfo.Type));
    } else if (menu && dropInfo.Type == DropType::Coin) {
        menu->AddLevelCacheCoin(dropInfo.RewardCount, dropInfo.IsHeadKill, false);
        PickupFlight::ShowCredit("Effects/RawArts/common/effects_reward_01_03", Icon(dropInfo.Type));
    }
    engine::Object::Destroy(GetNode());
}

}  // namespace game
