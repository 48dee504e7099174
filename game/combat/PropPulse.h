#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "game/combat/WeaponPowerType.h"

namespace engine {
class Collider;
class Node;
}  // namespace engine

namespace game {

class Actor;

/// One pulse of an area prop (damage area, lava, adsorption field, wormhole): it finds the characters
/// around the prop, hits each once (as an area blast from the prop's owner, carrying the owner's pass-on
/// buff ids) and, for the pull fields, pulls every body found toward the centre. The props keep their
/// own timing; this is the shared walk.
///
/// The walk reads a copy of the query results, so a hit whose receiver starts a query of its own (a kill
/// that explodes) does not change whom the pulse reaches. Allocates nothing once the id list has grown.
class PropPulse {
public:
    struct Settings {
        /// Radius of the query around the prop.
        float QueryRadius = 1.0f;
        /// Layers of the query.
        uint32_t LayerMask = 0;
        /// Damage of one hit.
        float Damage = 0.0f;
        game::WeaponPowerType PowerType = game::WeaponPowerType::None;
        bool IgnoreHitAnim = false;
        /// A pull field: acts on actors of another group only, hits only living ones, gives 0 damage
        /// beyond `DamageRadius`, and pulls.
        bool IsPull = false;
        float DamageRadius = 0.0f;
        float Force = 0.0f;
        /// Pull only in the horizontal plane.
        bool IgnoreYForce = false;
    };

    /// Queries into `buffer` (the shared `Util::Colliders`, or a prop's own), copies the results out and
    /// walks them: actorIds is cleared and collects the unique ids hit. A prop without an owner filters no
    /// group and passes on no ids.
    static void Run(engine::Node& prop, Actor* owner, const Settings& settings, std::vector<int>& actorIds,
                    std::span<engine::Collider*> buffer);
    /// The layers of the damage areas (characters) and of the pull fields (characters and corpses).
    static uint32_t DamageLayers();
    static uint32_t PullLayers();
};

}  // namespace game
