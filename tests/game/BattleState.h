#pragma once

#include "engine/scene/Node.h"
#include "game/menu/GameMenu.h"
#include "tests/game/BattleState.h"

namespace game::test {

/// Puts the battle in the running state (the menu's state Playing) or out of it (Ready), making the
/// main-menu controller when there is none: the battle world runs while the menu says so.
inline GameMenu* SetBattleRunning(bool running) {
    GameMenu* menu = GameMenu::Instance;
    if (!menu) menu = engine::Node::Create("Menu")->AddComponent<GameMenu>();
    menu->state = running ? GameState::Playing : GameState::Ready;
    return menu;
}

}  // namespace game::test
