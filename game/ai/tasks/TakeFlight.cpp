#include "game/ai/tasks/TakeFlight.h"

namespace game {

void TakeFlight::Fields(engine::TaskFields& fields) {
    fields.Setting("Height", height_);
    fields.Setting("Speed", speed_);
}

void TakeFlight::OnStart() {
    arriveHeight_ = 0.0f;
    // Every run climbs higher: the graphs run it once, before the fight.
    Agent()->SetEngineForce(Agent()->EngineForce() + height_);
    EndAction(true);
}

}  // namespace game
