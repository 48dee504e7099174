#pragma once

#include "engine/scene/Component.h"
#include "game/actors/ComponentHandle.h"
#include "game/data/profile/UserData.h"

namespace game {

class BattleHUDPanel;

/// The main-menu controller, a component that lives for the whole run. What it holds so far is what the
/// battle's player controls read: the battle HUD and the centred-crosshair option. The menu screens, the
/// wallet, the menu-battle flow and the frame tick come with the main menu's own work.
class GameMenu : public engine::ComponentOf<GameMenu> {
public:
    /// The controller while one exists.
    static inline GameMenu* Instance = nullptr;

    /// The battle HUD; none until the HUD is made.
    ComponentHandle<game::BattleHUDPanel> BattleHUDPanel;

    /// The profile's centred-crosshair option (`UserData::IsCenterCrosshair`), read and written.
    bool IsCenterCrosshair() const { return UserData::IsCenterCrosshair; }
    void SetIsCenterCrosshair(bool value) { UserData::IsCenterCrosshair = value; }

    void Awake() override { Instance = this; }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }
};

}  // namespace game
