#pragma once

#include "engine/scene/Node.h"
#include "engine/ui/Image.h"
#include "game/hud/BattleHUDPanel.h"
#include "game/menu/GameMenu.h"

namespace game::test {

/// A main menu whose battle HUD holds a hidden scope image: what the player's controls read of the HUD.
/// The menu already made (by `SetBattleRunning`) is the one that gets the HUD.
inline void CreateMenuWithScopeHud(GameMenu*& menu, BattleHUDPanel*& hud) {
    menu = GameMenu::Instance ? GameMenu::Instance : engine::Node::Create("Menu")->AddComponent<GameMenu>();
    engine::Node* menuNode = menu->GetNode();
    hud = engine::Node::Create("HUD", menuNode)->AddComponent<BattleHUDPanel>();
    engine::Node* scope = engine::Node::Create("ImgScope", hud->GetNode());
    hud->ImgScope = scope->AddComponent<engine::Image>();
    scope->SetActive(false);
    menu->BattleHUDPanel = hud;
}

}  // namespace game::test
