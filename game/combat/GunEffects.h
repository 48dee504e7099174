#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/actors/ComponentHandle.h"
#include "game/combat/IGunListener.h"

namespace engine {
class Node;
class ParticleSystem;
class Template;
}  // namespace engine

namespace game {

class BaseGun;

/// A gun's effects: the reload and empty-pull effects spawned from the battle's pool, the muzzle flash
/// and the shell particles made once under the gun's `Aim` and `ShellPoint` and replayed at every shot
/// (each volley's particles start after its delay), and the impact templates its hits carry to their
/// receivers (`Hit.Effects`). The spawned effects are listed with the game time their life ends; the
/// list drops them once their life is over (the pool may then hand them to someone else) or they are
/// gone, so it stays as long as the effects alive.
///
/// When it starts in a battle it holds room in the battle's pool for the impact effects its hits can have
/// alive at once, by the gun's fire rate: (the effect's life x `Rate` + 1) x `BulletsPerShot`, at most 64,
/// for "HitActor" (when blood is shown) and "HitAttach" (which the hit character spawns, for their
/// handler's life, else 3 s) and, for a gun that fires projectiles, "HitScene" (0.5 s); so a steady battle
/// takes them from the pool instead of making them. It gives the room back when destroyed.
///
/// Known limits: at most 8 delayed particle starts wait at once (a frame catching up more volleys plays
/// the rest at once); disabling the component leaves spawned effects to their life.
///
/// Template fields (resource paths of templates; "" none): "Eject", "Rechamber", "Pump", "EmptyFire"
/// (spawned for 4, 4, 4 and 3 s), "Fire" (muzzle flash), "Shell" (shell particles), "HitActor" (impact on a
/// character), "HitScene" (impact on scenery), "HitAttach" (effect left on the hit character);
/// "DontPlayFireParticle" (bool: the flash object shows at each shot without playing its particles).
class GunEffects : public engine::ComponentOf<GunEffects>, public IGunListener {
public:
    std::shared_ptr<const engine::Template> Eject;
    std::shared_ptr<const engine::Template> Rechamber;
    std::shared_ptr<const engine::Template> Fire;
    bool DontPlayFireParticle = false;
    std::shared_ptr<const engine::Template> Pump;
    std::shared_ptr<const engine::Template> EmptyFire;
    std::shared_ptr<const engine::Template> Shell;
    std::shared_ptr<const engine::Template> HitActor;
    std::shared_ptr<const engine::Template> HitScene;
    std::shared_ptr<const engine::Template> HitAttach;

    GunEffects() = default;
    GunEffects(const GunEffects& other);
    GunEffects& operator=(const GunEffects&) = delete;

    void Load(const nlohmann::json& fields);
    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

    void OnEject() override;
    void OnRechamber() override;
    void OnPump() override;
    void OnFire(float delay) override;
    void OnCeaseFire() override;
    void OnEmptyFire() override;

    /// The muzzle flash object and its particles (made at the first shot).
    engine::Node* FireEffectGo() const { return _fireEffectGo.Get(); }
    engine::ParticleSystem* FireEffect() const;
    /// The shell object and its particles.
    engine::Node* ShellEffectGo() const { return _shellEffectGo.Get(); }
    engine::ParticleSystem* ShellEffect() const;
    /// Spawned effects still within their life.
    int SpawnedCount() const { return static_cast<int>(_spawned.size()); }

private:
    struct Spawned {
        engine::Handle<engine::Node> node;
        float endTime = 0.0f;
    };
    struct PendingPlay {
        ComponentHandle<engine::ParticleSystem> particles;
        float dueTime = 0.0f;
        int64_t frame = 0;
    };

    struct Reserved {
        std::shared_ptr<const engine::Template> prefab;
        int count = 0;
    };

    void spawn(const std::shared_ptr<const engine::Template>& prefab, float life);
    /// Holds (or gives back) the room for the impact effects in the battle's pool.
    void reserveImpacts(bool hold);
    void playAfter(engine::ParticleSystem* particles, float delay);

    ComponentHandle<BaseGun> _gun;
    engine::Handle<engine::Node> _fireEffectGo;
    ComponentHandle<engine::ParticleSystem> _fireEffect;
    engine::Handle<engine::Node> _shellEffectGo;
    ComponentHandle<engine::ParticleSystem> _shellEffect;
    std::vector<Spawned> _spawned;
    std::array<PendingPlay, 8> _pending{};
    int _pendingCount = 0;
    /// The room held, and the pool that holds it (0: none).
    std::array<Reserved, 3> _reserved{};
    int _reservedIn = 0;
};

}  // namespace game
