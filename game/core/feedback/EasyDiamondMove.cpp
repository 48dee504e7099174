/*
 * Turns two reward events into bursts of icons under this node. Each event starts its own Spawn
 * routine with its own prefab, so bursts can overlap. Every icon made receives the parameter
 * through the "Init" message and takes over from there.
 */
#include "game/core/feedback/EasyDiamondMove.h"

#include "engine/scene/RoutineWaits.h"
#include "engine/template/FieldReader.h"
#include "game/core/EventDispatcher.h"

namespace game {

void EasyDiamondMove::Start() {
    EventDispatcher::AddEventListener("EventSpawnUIDiamonds", this, &EasyDiamondMove::Play);
    EventDispatcher::AddEventListener("EventSpawnUIExpValues", this, &EasyDiamondMove::PlayExp);
    listening_ = true;
}

void EasyDiamondMove::OnDestroy() {
    // The object can be destroyed before Start has run, and then there is no listener to remove.
    if (!listening_) return;
    EventDispatcher::RemoveEventListener("EventSpawnUIDiamonds", this, &EasyDiamondMove::Play);
    EventDispatcher::RemoveEventListener("EventSpawnUIExpValues", this, &EasyDiamondMove::PlayExp);
}

void EasyDiamondMove::Play(const EasyDiamondParameter& parameter) {
    StartRoutine(Spawn(DiamondSpawnerPrefab, parameter));
}

void EasyDiamondMove::PlayExp(const EasyDiamondParameter& parameter) {
    // The event's parameter is const, so the flag is changed on a copy.
    EasyDiamondParameter exp = parameter;
    exp.IsLevelFly = false;
    StartRoutine(Spawn(ExpSpawerPrefab, exp));
}

// Both arguments are held by value because the routine goes on after the event call has returned.
// Icons are spaced by the wait: a Count of 10 puts nine waits, about 0.18 s, between first and
// last. Zero or less spawns nothing.
engine::Routine EasyDiamondMove::Spawn(std::shared_ptr<const engine::Template> prefab,
                                       EasyDiamondParameter parameter) {
    for (int i = 0; i < parameter.Count; ++i) {
        if (prefab) {
            engine::Node* icon =
                prefab->Instantiate(parameter.SpawnPosition, glm::quat(1, 0, 0, 0), GetNode());
            if (icon != nullptr) icon->SendMessage("Init", parameter);
        }
        co_await engine::WaitSeconds(0.02f);
    }
}

void EasyDiamondMove::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "DiamondSpawnerPrefab", DiamondSpawnerPrefab);
    engine::FieldReader::Read(fields, "ExpSpawerPrefab", ExpSpawerPrefab);
}

}  // namespace game
