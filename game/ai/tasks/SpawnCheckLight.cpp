/*
 * Spawns pooled effects and binds each to the actor's effect point named by its handler. Those
 * that start are collected and written to the blackboard at the end, replacing the previous list.
 */
#include "game/ai/tasks/SpawnCheckLight.h"

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "game/actors/Actor.h"
#include "game/combat/EffectHandler.h"
#include "game/world/BattleManager.h"

namespace game {

void SpawnCheckLight::Fields(engine::TaskFields& fields) {
    fields.Setting("Effects", effects_);
    fields.Param("LightGOs", lightGOs_);
}

void SpawnCheckLight::OnStart() {
    NodeList lights;
    BattleManager* hub = BattleManager::Current.get();
    const Actor* actor = Agent()->Actor();
    for (const std::string& path : effects_) {
        // Without a battle manager or an actor nothing is spawned, yet an empty list is still
        // written below.
        if (!hub || !actor) break;
        engine::Node* effect = hub->GameFxSpawner(path, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        if (!effect) {
            engine::Log::Warning("SpawnCheckLight: no effect from \"{0}\"", path);
            continue;
        }
        EffectHandler* handler = effect->GetComponent<EffectHandler>();
        if (!handler) {
            engine::Log::Warning(
                "SpawnCheckLight: effect \"{0}\" has no EffectHandler; it goes back to the pool", path);
            // The effect has already left the pool, so each path that gives up on it must hand it
            // back.
            hub->GameFxDespawner(effect, 0.0f);
            continue;
        }
        auto point = actor->EPDic.find(handler->EP);
        // A missing entry and a point whose node is gone both end up as null.
        engine::Node* ep = point == actor->EPDic.end() ? nullptr : point->second.Get();
        if (!ep) {
            engine::Log::Warning(
                "SpawnCheckLight: the actor has no effect point \"{0}\" for effect \"{1}\"; it "
                "goes back to the pool",
                handler->EP, path);
            hub->GameFxDespawner(effect, 0.0f);
            continue;
        }
        handler->Init(ep);
        // A positive Life books the return to the pool now; the effect is still listed below.
        if (handler->Life > 0.0f) hub->GameFxDespawner(effect, handler->Life);
        lights.emplace_back(effect);
    }
    lightGOs_.SetValue(std::move(lights));
    EndAction(true);
}

}  // namespace game
