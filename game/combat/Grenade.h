#pragma once

#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"
#include "game/actors/ComponentHandle.h"

namespace game {

class Actor;

/// A thrown grenade, such as the ones held in a character's hands. The thrower's motor activates it (its
/// fuse starts at once or after a delay) and sends it flying from the throw origin; here it remembers
/// both. Its fuse, its flight along the bouncing path, the blast preview and the blast come with the
/// combat work.
///
/// Template fields: "WeaponId" (the throwable's weapon record), "Timer" (fuse seconds, >= 0; also how
/// long a planned path runs), "Bounciness" (share of the speed kept at a bounce, 0..1),
/// "ExplosionPreviewRadius" (radius of the blast marker the player's throw preview shows, >= 0).
class Grenade : public engine::ComponentOf<Grenade> {
public:
    int WeaponId = 0;
    float Timer = 3.0f;
    float Bounciness = 0.3f;
    float ExplosionPreviewRadius = 2.5f;

    void Load(const nlohmann::json& fields);

    /// Arms the grenade: at once for a delay not above the smallest positive float, else after delay
    /// seconds; remembers the attacker.
    void Activate(float delay, Actor* attacker);
    /// Starts the ballistic flight from origin with that velocity and gravity: the grenade moves there.
    void Fly(glm::vec3 origin, glm::vec3 velocity, float gravity);

    bool IsActivated() const { return _isActivated; }
    bool IsActivating() const { return _isActivating; }
    bool IsFlying() const { return _isFlying; }
    Actor* Attacker() const { return _attacker.Get(); }
    glm::vec3 Velocity() const { return _velocity; }
    float FlightGravity() const { return _gravity; }

private:
    bool _isActivated = false;
    bool _isActivating = false;
    float _activateTimer = 0.0f;
    float _timer = 0.0f;
    bool _isFlying = false;
    glm::vec3 _velocity{0.0f};
    float _gravity = 0.0f;
    ComponentHandle<Actor> _attacker;
};

}  // namespace game
