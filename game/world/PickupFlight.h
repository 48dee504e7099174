#pragma once

#include <glm/vec3.hpp>
#include <string>

#include "engine/tween/Tween.h"

namespace engine {
class Image;
class Node;
}  // namespace engine

namespace game {

/// What the coin, diamond, equipment and material pick-ups share: where a flight ends, the flight itself,
/// the show at the HUD icon when the loot is credited, and the end of a pick-up the battle has left.
/// Pick-ups come from resources, not from the pool, so the base prop's despawn cannot take them back: a
/// pick-up ends itself here, its flight with it.
struct PickupFlight {
    /// Seconds of the flight and the share of its size the pick-up keeps at its end.
    static constexpr float Duration = 0.6f;
    static constexpr float EndScale = 0.3f;
    /// How far in front of the battle camera the HUD icon's point is taken.
    static constexpr float TargetDepth = 5.0f;
    /// Life of the effect shown at the icon, and its scale there.
    static constexpr float RewardEffectLife = 2.0f;
    static constexpr float RewardEffectScale = 50.0f;

    /// True once the game is back in the menu (a headless battle without a menu never is).
    static bool BackInMenu();
    /// The world point the pick-up flies to: the icon's screen point (through the menu's UI camera) 5
    /// units in front of the battle camera; the world origin without an icon or a battle camera.
    static glm::vec3 Target(const engine::Image* icon);
    /// Starts the flight: the node's body (if any) turns kinematic and its collider off, the node shrinks to
    /// 0.3 of its scale and moves to target over 0.6 s; the move's end calls arrived. Both tweens end quietly
    /// with the node.
    static engine::Tween Fly(engine::Node* node, glm::vec3 target, std::function<void()> arrived);
    /// The show of a credit at the icon: effectPath spawned at it (2 s), parented to it, scaled 50 and put
    /// on the "UI" layer with its children; then "Audio/coin" once. Without an icon only the sound.
    static void ShowCredit(const std::string& effectPath, engine::Image* icon);
    /// Ends a pick-up at once: its flight stopped (nothing credited) and its node destroyed.
    static void End(engine::Node* node, engine::Tween& flight);
};

}  // namespace game
