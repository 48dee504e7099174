#pragma once

#include "engine/scene/Component.h"

namespace game {

/// A floating damage number, taken from the pool whenever a character other than the player loses
/// health. So far `Init` keeps what it is told and plays the grow and shrink-away after which the number
/// goes back to its pool (0.7 s); the label, its colour and the jump come with the HUD work.
class HitEnemyNumberHandler : public engine::ComponentOf<HitEnemyNumberHandler> {
public:
    /// The hit struck the head.
    bool IsHeadKill = false;
    /// The damage shown.
    double Damage = 0.0;

    /// Called right after the number is taken from the pool.
    void Init(bool isHeadKill, double damage);
};

}  // namespace game
