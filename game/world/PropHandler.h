#pragma once

#include "engine/tween/Tween.h"
#include "game/combat/PropBase.h"
#include "game/world/DropInfo.h"

namespace game {

/// A coin or diamond pick-up: it lies where it fell for its life, then flies into the HUD's coin or
/// diamond image (`GameMenu::ImgCoin`, `ImgDiamond`) in 0.6 s, shrinking to 0.3 of its size, and at the
/// end of the flight credits the battle's coin or diamond cache, shows the reward effect at the image and
/// plays the coin sound; then it is destroyed. Nothing has to touch it. A pick-up of another type (none,
/// HP) flies to the world origin and credits nothing.
///
/// Mended: once the game is back in the menu the pick-up ends at once, a flight under way included, so a
/// battle left early credits nothing and no flight reaches an image that is gone.
///
/// Template fields: those of `PropBase`.
class PropHandler : public engine::ComponentOf<PropHandler, PropBase> {
public:
    /// Seconds the pick-up lies before it flies.
    float life = 1.0f;
    /// Game time of `Init`.
    float startTime = 0.0f;
    /// The flight has begun.
    bool isRewarding = false;
    DropInfo dropInfo;

    /// Arms the pick-up: start time now, lifetime `DropInfo.Life`, not rewarding.
    void Init(const DropInfo& info);
    /// The base's frame work, then the flight once the pick-up has lain for its life.
    void OnUpdate() override;
    /// Starts the flight, once.
    void Reward();

private:
    void credit();

    engine::Tween flight;
};

}  // namespace game
