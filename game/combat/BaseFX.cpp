/*
 * Carries a pooled entity from binding to its end, with the battle hub driving it. Awake binds the
 * object, the first FixedUpdate calls DoStart, which schedules the lifetime through DoDestroy, and
 * the hub's timed callback leads to OnDestroy. ForceDestroy takes the same route with its own
 * delay. Reset cancels what is still scheduled before the entity is used again.
 */
#include "game/combat/BaseFX.h"

#include <algorithm>
#include <glm/geometric.hpp>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Time.h"
#include "game/actors/Actor.h"
#include "game/core/audio/SoundFX.h"
#include "game/world/BattleManager.h"

namespace game {

BaseFX::BaseFX() : Id(nextId_++) {}

void BaseFX::Awake(engine::Node* object) {
    gameObject = object;
    CurTransform = object;
    Collider = object ? object->GetComponent<engine::Collider>() : nullptr;
    // For a box, half the diagonal is used: a size of (2, 2, 1) has length 3 and gives 1.5. With
    // another or no collider Radius keeps its value.
    if (auto* sphere = dynamic_cast<engine::SphereCollider*>(Collider))
        Radius = sphere->Radius();
    else if (auto* capsule = dynamic_cast<engine::CapsuleCollider*>(Collider))
        Radius = capsule->Radius();
    else if (auto* box = dynamic_cast<engine::BoxCollider*>(Collider))
        Radius = glm::length(box->Size()) * 0.5f;
    if (IsClearTrails && object)
        for (engine::TrailRenderer* trail : object->GetComponentsInChildren<engine::TrailRenderer>(true))
            trail->Clear();
    DoAwake();
}

void BaseFX::Update() {
    if (!isDestroyWaiting && IsStarted) DoUpdate();
}

void BaseFX::FixedUpdate(float deltaTime) {
    if (isDestroyWaiting || !IsActived || IsDestroyed) return;
    if (!IsStarted) {
        IsStarted = true;
        DoStart();
    }
    BattleManager* hub = BattleManager::Current.get();
    // The delay runs only while sounds are enabled. With 0.05 left and steps of 0.02 the sound
    // plays on the third step; a delay of 0 plays on the first.
    if (autoPlaySound && playDelay >= 0.0f && Sound && hub && hub->IsEnableSounds) {
        playDelay -= deltaTime;
        if (playDelay <= 0.0f) {
            autoPlaySound = false;
            Sound->Play();
        }
    }
    DoFixedUpdate(deltaTime);
}

void BaseFX::DoStart() {
    startedTime = engine::Time::GameTime();
    if (!IsForever) {
        DestroyTrigger = BulletDestroyTrigger::Life;
        DoDestroy(life);
    }
}

void BaseFX::DoDestroy(float t) {
    BattleManager* hub = BattleManager::Current.get();
    if (!hub) return;
    // The earlier schedule goes first, so one end at most is pending. The callback captures this,
    // so the entity must stay alive until it fires or is removed.
    hub->RemoveDestroyItem(destroyId);
    destroyId = -1;
    engine::Node* object = gameObject.Get();
    if (object && object->ActiveInHierarchy())
        destroyId = hub->AddDestroyItem(DestroyType::Object, object, t, [this] { onDestroyCallback(); });
}

void BaseFX::onDestroyCallback() {
    OnDestroyNotify();
    OnDestroy();
}

void BaseFX::OnDestroy() {
    if (Actor* parent = Parent.Get()) {
        engine::Node* object = gameObject.Get();
        auto& childs = parent->Childs;
        childs.erase(std::remove_if(childs.begin(), childs.end(),
                                    [object](const engine::Handle<engine::Node>& child) {
                                        return child.Get() == object;
                                    }),
                     childs.end());
    }
    // The handler runs while the entity is still registered and not yet marked destroyed.
    OnDestroyHandler();
    isDestroyWaiting = false;
    UnRegister();
    IsDestroyed = true;
}

void BaseFX::ForceDestroy(float delay) {
    // A normal lifetime leaves this flag off and the entity ticks to its end; a forced end freezes
    // it during the delay.
    isDestroyWaiting = true;
    DestroyTrigger = BulletDestroyTrigger::Force;
    DoDestroy(delay);
}

void BaseFX::Register() {
    if (BattleManager* hub = BattleManager::Current.get()) hub->AddFx(this);
}

void BaseFX::UnRegister() {
    if (BattleManager* hub = BattleManager::Current.get()) hub->RemoveFx(this);
}

void BaseFX::Reset(engine::Node* object) {
    gameObject = object;
    CurTransform = object;
    isDestroyWaiting = false;
    IsStarted = false;
    IsForever = false;
    Collider = nullptr;
    IsActived = false;
    IsDestroyed = false;
    Owner.Reset();
    Sound.reset();
    Parent.Reset();
    DestroyTrigger = BulletDestroyTrigger::Life;
    life = 5.0f;
    // Otherwise the old callback could end the entity in its next life.
    if (destroyId > 0) {
        if (BattleManager* hub = BattleManager::Current.get()) hub->RemoveDestroyItem(destroyId);
        destroyId = -1;
    }
}

}  // namespace game
