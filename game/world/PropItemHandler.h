#pragma once

#include <memory>

#include "engine/tween/Tween.h"
#include "game/combat/PropBase.h"

namespace game {

class EquipLevelUpItem;

/// A material pick-up: it lies where it fell for 3 s, then flies into the HUD's drop icon
/// (`BattleHUDPanel::ImgDrop`) in 0.6 s, shrinking to 0.3 of its size, and at the end of the flight
/// appends its record to the battle's material cache (`GameMenu::AddLevelCacheItem`), raises
/// "EventUpdateLevelCacheDropCount", shows the reward effect at the icon and plays the coin sound; then
/// it is destroyed. The piece reaches the profile only when a result panel lists it.
///
/// Mended: once the game is back in the menu the pick-up ends at once, a flight under way included, so a
/// battle left early caches nothing and no flight reaches an icon that is gone.
///
/// Template fields: those of `PropBase`.
class PropItemHandler : public engine::ComponentOf<PropItemHandler, PropBase> {
public:
    /// Seconds the pick-up lies before it flies.
    float life = 1.0f;
    /// Game time of `Init`.
    float startTime = 0.0f;
    /// The flight has begun.
    bool isRewarding = false;
    std::shared_ptr<const EquipLevelUpItem> dropInfo;

    /// Arms the pick-up: start time now, lifetime 3 s, not rewarding.
    void Init(std::shared_ptr<const EquipLevelUpItem> info);
    /// The base's frame work, then the flight once the pick-up has lain for its life.
    void OnUpdate() override;
    /// Starts the flight, once.
    void Reward();

private:
    void credit();

    engine::Tween flight;
};

}  // namespace game
