#pragma once

#include <glm/vec3.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/actors/ComponentHandle.h"

namespace engine {
class Collider;
class Template;
}  // namespace engine

namespace game {

class Actor;
class WeaponInfo;

/// A thrown grenade. The thrower's motor activates it (its fuse starts at once or after a delay) and
/// sends it flying from the throw origin; it follows the bouncing path (`GrenadePath::Step`), shows a
/// blast preview near the end of its fuse and explodes into explosion hits on every character of another
/// group than the thrower's within its radius, whatever their distance from the centre, with the
/// weapon's buffs. It explodes once: from the fuse, from `ExplodeOnCollision` when an enemy comes within
/// the radius in flight, or from `OnHit` (a player's shot); never before it is activated.
///
/// Template fields (one place, with their ranges): "WeaponId" (the throwable's weapon record), "WhiteScreen"
/// (bool: the blast flashes the HUD), "Explosion" and "ExplosionPreview" (template paths),
/// "ExplosionPreviewRadius" (>= 0, 5), "ExplosionRadius" (>= 0, 4.5), "CenterDamage" (150),
/// "IgnorePlayerDamage" (bool), "Bounciness" (0..1, 0.3), "Timer" (fuse seconds >= 0, 3; also how long a
/// planned path runs), "ShakeDuration" (>= 0, 0.5), "ShakeIntensity" (100), "PreviewTime" (>= 0, 0),
/// "ExplosionForce" (0), "ExplodeOnCollision" (bool). A value out of range keeps the default with a warning
/// naming the field.
class Grenade : public engine::ComponentOf<Grenade> {
public:
    int WeaponId = 0;
    bool WhiteScreen = false;
    std::shared_ptr<const engine::Template> Explosion;
    float ExplosionPreviewRadius = 5.0f;
    float ExplosionRadius = 4.5f;
    float CenterDamage = 150.0f;
    bool IgnorePlayerDamage = false;
    float Bounciness = 0.3f;
    float Timer = 3.0f;
    float ShakeDuration = 0.5f;
    float ShakeIntensity = 100.0f;
    std::shared_ptr<const engine::Template> ExplosionPreview;
    float PreviewTime = 0.0f;
    float ExplosionForce = 0.0f;
    bool ExplodeOnCollision = false;

    /// The throwable's record, looked up at start; none when the table lacks the id.
    std::shared_ptr<const game::WeaponInfo> WeaponInfo;

    /// The live, activated grenades (their order is the order they were activated in).
    static std::vector<Grenade*>& GrenadeList();

    virtual ~Grenade() = default;
    Grenade() = default;
    Grenade(const Grenade& other);

    void Load(const nlohmann::json& fields);
    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    /// Arms the grenade: at once for a delay not above the smallest positive float, else after delay
    /// seconds; remembers the attacker.
    void Activate(float delay, Actor* attacker);
    /// Starts the flight from origin with that velocity and gravity: the object moves there, joins the
    /// "Missile" layer with a sphere collider of radius 0.5 at its centre, shows the marker under it and
    /// enters `GameWorld::FlyingGrenade`.
    void Fly(glm::vec3 origin, glm::vec3 velocity, float gravity);
    /// A player's shot detonates the grenade at once (an activated one).
    void OnHit();
    /// The blast (once, and only when activated). The blast effect's `Alert`, when its template has one,
    /// is credited to the thrower (its `Generator`); the template itself keeps the generator it had.
    void Explode();

    bool IsActivated() const { return _isActivated; }
    bool IsActivating() const { return _isActivating; }
    bool IsFlying() const { return _isFlying; }
    bool HasExploded() const { return _hasExploded; }
    float FuseLeft() const { return _timer; }
    Actor* Attacker() const;
    glm::vec3 Velocity() const { return _velocity; }
    float FlightGravity() const { return _gravity; }
    engine::Node* Preview() const { return _preview.Get(); }

protected:
    /// Delivers the blast to one character's object: an "OnHit" explosion hit with the damage by the
    /// attacker's group. Variants add their timed modifiers after it.
    virtual void Apply(engine::Node* target, glm::vec3 closestPoint, glm::vec3 normal);

private:
    void becomeActivated();
    void updatePreview();
    void destroyPreview();
    bool enemyWithinRadius();

    bool _hasExploded = false;
    bool _isActivated = false;
    bool _isActivating = false;
    float _activateTimer = 0.0f;
    float _timer = 0.0f;
    bool _isFlying = false;
    bool _inList = false;
    glm::vec3 _velocity{0.0f};
    float _gravity = 0.0f;
    ComponentHandle<Actor> _attacker;
    engine::Handle<engine::Node> _preview;
};

}  // namespace game
