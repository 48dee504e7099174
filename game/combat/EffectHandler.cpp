/*
 * Places a pooled effect at an actor's effect point and returns it to the pool. Spawn gets the
 * node, Init hides it and schedules DoDelayActive, and LateUpdate keeps an attached effect on its
 * point. The hub is needed both to spawn and to despawn.
 */
#include "game/combat/EffectHandler.h"

#include <nlohmann/json.hpp>

#include "engine/core/Quat.h"
#include "engine/scene/Node.h"
#include "engine/template/FieldReader.h"
#include "game/actors/Actor.h"
#include "game/combat/FaceToBattleCamera.h"
#include "game/world/BattleManager.h"

namespace game {

void EffectHandler::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "Delay", Delay);
    engine::FieldReader::Read(fields, "EP", EP);
    engine::FieldReader::Read(fields, "Life", Life);
    engine::FieldReader::Read(fields, "Attach", Attach);
    engine::FieldReader::Read(fields, "FaceToCamera", FaceToCamera);
}

EffectHandler* EffectHandler::Spawn(const std::string& path, const Actor* owner) {
    BattleManager* hub = BattleManager::Current.get();
    if (!hub || path.empty()) return nullptr;
    engine::Node* effect = hub->GameFxSpawner(path, glm::vec3(0.0f), engine::Quat::Identity());
    if (!effect) return nullptr;
    EffectHandler* handler = effect->GetComponent<EffectHandler>();
    // The added handler has default fields, so such an effect uses point "ef_00" and a Life of 3
    // seconds.
    if (!handler) handler = effect->AddComponent<EffectHandler>();
    handler->Init(owner ? owner->EffectPoint(handler->EP) : nullptr);
    // Life counts from the spawn, not from the showing: Delay 1 and Life 3 leave about 2 visible
    // seconds.
    if (handler->Life > 0.0f) hub->GameFxDespawner(effect, handler->Life);
    return handler;
}

void EffectHandler::Init(engine::Node* effectPoint) {
    cacheEP = effectPoint;
    GetNode()->SetActive(false);
    // A call left from an earlier use of the handler would otherwise show the effect too soon.
    CancelCall("DoDelayActive");
    DelayCall("DoDelayActive", Delay, [this] { DoDelayActive(); });
}

void EffectHandler::DoDelayActive() {
    engine::Node* point = cacheEP.Get();
    if (!point) return;
    GetNode()->SetPositionAndRotation(point->Position(), point->Rotation());
    GetNode()->SetActive(true);
}

void EffectHandler::DespawnNow() {
    if (BattleManager::Current) BattleManager::Current->GameFxDespawner(GetNode(), 0.0f);
}

void EffectHandler::LateUpdate() {
    if (Attach) {
        engine::Node* point = cacheEP.Get();
        if (point && point->ActiveInHierarchy()) {
            GetNode()->SetPositionAndRotation(point->Position(), point->Rotation());
        } else {
            DespawnNow();
            // The node has just been handed back, so it must not be turned to the camera as well.
            return;
        }
    }
    if (FaceToCamera) FaceToBattleCamera::FaceBattleCamera(*GetNode());
}

}  // namespace game
