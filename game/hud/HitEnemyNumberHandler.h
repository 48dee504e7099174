#pragma once

#include "engine/scene/Component.h"

namespace game {

/// A floating damage number, taken from the pool whenever a character other than the player loses
/// health. So far `Init` keeps what it is told; the label, its colour, the jump and the shrink-away come
/// with the HUD work.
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
