/*
 * Measures the straight distance between the player's and the agent's nodes, height included, and
 * keeps it for Label.
 */
#include "game/ai/tasks/CheckDistancePlayer.h"

#include <glm/geometric.hpp>

#include "game/actors/Actor.h"
#include "game/ai/tasks/ConditionText.h"
#include "game/world/GameWorld.h"

namespace game {

void CheckDistancePlayer::Fields(engine::TaskFields& fields) {
    fields.Setting("CheckDis", checkDis_);
}

std::string CheckDistancePlayer::OnAwake() {
    if (GameWorld::Instance) player_ = GameWorld::Instance->CurrentPlayer.Get();
    return {};
}

std::string CheckDistancePlayer::Label() const {
    return "Distance " + ConditionText::Of(distance_);
}

bool CheckDistancePlayer::OnCheck() {
    const Actor* player = player_.Get();
    // Leaves distance_ untouched, so the label goes on showing the last measured value.
    if (!player) return false;
    distance_ = glm::distance(player->GetNode()->Position(), Agent()->GetNode()->Position());
    // Strict: a player at exactly CheckDis does not pass.
    return distance_ < checkDis_;
}

}  // namespace game
