#include "game/combat/GunEffects.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/render/ParticleSystem.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/template/FieldReader.h"
#include "engine/template/Template.h"
#include "game/combat/BaseGun.h"
#include "game/combat/EffectHandler.h"
#include "game/core/GamePoolManager.h"
#include "game/core/SpawnPool.h"
#include "game/data/StaticDatas.h"
#include "game/world/BattleManager.h"

namespace game {

namespace {

constexpr glm::quat kNoRotation(1.0f, 0.0f, 0.0f, 0.0f);

// Makes the flash or shell object once under its point; none without a point or a template.
void MakeOnce(const std::shared_ptr<const engine::Template>& prefab, engine::Node* point,
              engine::Handle<engine::Node>& go, ComponentHandle<engine::ParticleSystem>& particles) {
    if (!prefab || !point || particles.Get()) return;
    if (!go.Get()) {
        engine::Node* made = prefab->Instantiate(point);
        if (!made) return;
        made->SetLocalPosition(glm::vec3(0.0f));
        made->SetLocalRotation(kNoRotation);
        go = made;
    }
    particles = go.Get()->GetComponentInChildren<engine::ParticleSystem>(true);
}

/// The most impact effects of one template a gun holds room for, whatever its rate says.
constexpr int kMostImpactsAlive = 64;
/// Seconds the hit character keeps an impact without a life of its own, and a projectile its scenery hit.
constexpr float kActorImpactLife = 3.0f;
constexpr float kSceneImpactLife = 0.5f;

/// Seconds a spawned impact of the template stays out: its handler's life, else the spawner's.
float LifeOf(const engine::Template& prefab, float spawnerLife) {
    const auto* handler = prefab.Prototype().GetComponent<EffectHandler>();
    return handler && handler->Life > 0.0f ? handler->Life : spawnerLife;
}

}  // namespace

// The flash and shell objects, the lists and the pending plays belong to one gun: a copy makes its own.
GunEffects::GunEffects(const GunEffects& other)
    : engine::ComponentOf<GunEffects>(other),
      IGunListener(other),
      Eject(other.Eject),
      Rechamber(other.Rechamber),
      Fire(other.Fire),
      DontPlayFireParticle(other.DontPlayFireParticle),
      Pump(other.Pump),
      EmptyFire(other.EmptyFire),
      Shell(other.Shell),
      HitActor(other.HitActor),
      HitScene(other.HitScene),
      HitAttach(other.HitAttach) {}

engine::ParticleSystem* GunEffects::FireEffect() const {
    return _fireEffect.Get();
}

engine::ParticleSystem* GunEffects::ShellEffect() const {
    return _shellEffect.Get();
}

void GunEffects::Load(const nlohmann::json& fields) {
    using engine::FieldReader;
    FieldReader::Read(fields, "Eject", Eject);
    FieldReader::Read(fields, "Rechamber", Rechamber);
    FieldReader::Read(fields, "Fire", Fire);
    FieldReader::Read(fields, "DontPlayFireParticle", DontPlayFireParticle);
    FieldReader::Read(fields, "Pump", Pump);
    FieldReader::Read(fields, "EmptyFire", EmptyFire);
    FieldReader::Read(fields, "Shell", Shell);
    FieldReader::Read(fields, "HitActor", HitActor);
    FieldReader::Read(fields, "HitScene", HitScene);
    FieldReader::Read(fields, "HitAttach", HitAttach);
}

void GunEffects::Awake() {
    _gun = GetComponent<BaseGun>();
    // Room for what a gun spawns within a life: reserved once, so a shot never grows the list.
    _spawned.reserve(16);
}

void GunEffects::Start() {
    const SpawnPool* pool = GamePoolManager::Instance().entityPool();
    if (_reservedIn != 0 || !pool) return;
    reserveImpacts(true);
    _reservedIn = pool->InstanceId();
}

// Only the pool that holds the room gives it back: a battle's pool made since starts without it.
void GunEffects::OnDestroy() {
    const SpawnPool* pool = GamePoolManager::Instance().entityPool();
    if (_reservedIn != 0 && pool && pool->InstanceId() == _reservedIn) reserveImpacts(false);
    _reservedIn = 0;
}

void GunEffects::reserveImpacts(bool hold) {
    GamePoolManager& pools = GamePoolManager::Instance();
    if (!hold) {
        for (Reserved& held : _reserved) {
            if (held.prefab && held.count > 0) pools.Unreserve(held.prefab, held.count);
            held = Reserved{};
        }
        return;
    }
    const BaseGun* gun = _gun.Get();
    if (!gun) return;
    // One impact per ray of every volley, each out for its life.
    auto alive = [gun](const engine::Template& prefab, float spawnerLife) {
        const double volleys = std::floor(static_cast<double>(LifeOf(prefab, spawnerLife)) * gun->Rate) + 1.0;
        const double count = volleys * std::max(1, gun->BulletsPerShot);
        return static_cast<int>(std::min(count, static_cast<double>(kMostImpactsAlive)));
    };
    size_t next = 0;
    auto take = [&](const std::shared_ptr<const engine::Template>& prefab, float spawnerLife) {
        if (!prefab) return;
        const int count = alive(*prefab, spawnerLife);
        pools.Reserve(prefab, count);
        _reserved[next++] = {prefab, count};
    };
    if (StaticDatas::OpenGreenBlood) take(HitActor, kActorImpactLife);
    take(HitAttach, kActorImpactLife);
    if (gun->Bullet) take(HitScene, kSceneImpactLife);
}

void GunEffects::spawn(const std::shared_ptr<const engine::Template>& prefab, float life) {
    if (!prefab || !BattleManager::Current) return;
    engine::Node* effect =
        BattleManager::Current->GameFxSpawner(prefab, GetNode()->Position(), kNoRotation, life);
    if (effect && life > 0.0f) _spawned.push_back({effect, engine::Time::GameTime() + life});
}

void GunEffects::OnEject() {
    spawn(Eject, 4.0f);
}

void GunEffects::OnRechamber() {
    spawn(Rechamber, 4.0f);
}

void GunEffects::OnPump() {
    spawn(Pump, 4.0f);
}

void GunEffects::OnEmptyFire() {
    spawn(EmptyFire, 3.0f);
}

void GunEffects::playAfter(engine::ParticleSystem* particles, float delay) {
    if (_pendingCount == static_cast<int>(_pending.size())) {
        particles->Play(true);
        return;
    }
    _pending[static_cast<size_t>(_pendingCount++)] = {particles, engine::Time::GameTime() + delay,
                                                      engine::Time::FrameCount()};
}

void GunEffects::OnFire(float delay) {
    BaseGun* gun = _gun.Get();
    MakeOnce(Fire, gun ? gun->Aim.Get() : nullptr, _fireEffectGo, _fireEffect);
    MakeOnce(Shell, gun ? gun->ShellPoint.Get() : nullptr, _shellEffectGo, _shellEffect);
    engine::Node* flash = _fireEffectGo.Get();
    if (engine::ParticleSystem* particles = _fireEffect.Get(); flash && particles) {
        if (!flash->ActiveSelf()) flash->SetActive(true);
        if (!DontPlayFireParticle) playAfter(particles, delay);
    }
    engine::Node* shell = _shellEffectGo.Get();
    if (engine::ParticleSystem* particles = _shellEffect.Get(); shell && particles) {
        if (!shell->ActiveSelf()) shell->SetActive(true);
        playAfter(particles, delay);
    }
}

void GunEffects::OnCeaseFire() {
    if (engine::Node* flash = _fireEffectGo.Get(); flash && flash->ActiveSelf()) flash->SetActive(false);
    if (engine::Node* shell = _shellEffectGo.Get(); shell && shell->ActiveSelf()) shell->SetActive(false);
}

// A delayed start waits at least for the next frame, as a wait of game seconds does.
void GunEffects::Update() {
    const float now = engine::Time::GameTime();
    const int64_t frame = engine::Time::FrameCount();
    int kept = 0;
    for (int i = 0; i < _pendingCount; ++i) {
        PendingPlay& entry = _pending[static_cast<size_t>(i)];
        if (entry.frame < frame && entry.dueTime <= now) {
            if (engine::ParticleSystem* particles = entry.particles.Get()) particles->Play(true);
            continue;
        }
        _pending[static_cast<size_t>(kept++)] = entry;
    }
    _pendingCount = kept;
}

void GunEffects::LateUpdate() {
    const float now = engine::Time::GameTime();
    for (int i = static_cast<int>(_spawned.size()) - 1; i >= 0; --i) {
        const Spawned& entry = _spawned[static_cast<size_t>(i)];
        if (!entry.node.Get() || entry.endTime <= now) _spawned.erase(_spawned.begin() + i);
    }
}

}  // namespace game
