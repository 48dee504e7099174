/*
 * Hides listed nodes on enable and runs one routine per node to show it again after its own delay.
 */
#include "game/combat/DelayActive.h"

#include "engine/core/Log.h"
#include "engine/scene/Routine.h"
#include "engine/scene/RoutineWaits.h"
#include "engine/template/FieldReader.h"
#include "game/combat/NodeList.h"

namespace game {

void DelayActive::Load(const nlohmann::json& fields) {
    ReadNodeList(fields, "Gos", Gos);
    engine::FieldReader::Read(fields, "Delays", Delays);
    if (Gos.size() != Delays.size())
        engine::Log::Warning(
            "DelayActive in '{}': {} objects in \"Gos\" but {} \"Delays\"; only pairs are shown later",
            engine::FieldReader::CurrentSource(), Gos.size(), Delays.size());
}

void DelayActive::OnEnable() {
    // Stopping at the shorter list keeps both indexes valid: three nodes with two delays start two
    // routines.
    for (size_t i = 0; i < Gos.size() && i < Delays.size(); ++i) StartRoutine(showLater(Gos[i], Delays[i]));
}

engine::Routine DelayActive::showLater(engine::Handle<engine::Node> node, float delay) {
    if (engine::Node* target = node.Get()) target->SetActive(false);
    co_await engine::WaitSeconds(delay);
    // The handle is resolved again because the node may have gone during the wait.
    if (engine::Node* target = node.Get()) target->SetActive(true);
}

}  // namespace game
