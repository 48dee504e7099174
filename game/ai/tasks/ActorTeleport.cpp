/*
 * Chooses one node from a list of the battle world and jumps the character to it in a single step.
 * OnStart picks the index, keeps a handle to the node and ends the run early when the list is
 * empty, the node is gone or the character is already close enough. OnUpdate resolves the handle
 * again, gives the motor its facing and the position, and ends the run. The index and the random
 * bag outlive a run, so successive runs work through the list.
 */
#include "game/ai/tasks/ActorTeleport.h"

#include <glm/geometric.hpp>

#include "engine/scene/Node.h"
#include "game/actors/CharacterMotor.h"
#include "game/core/MathUtils.h"
#include "game/world/GameWorld.h"

namespace game {

const char* ActorTeleport::ModeName(TeleportMode mode) {
    switch (mode) {
        case TeleportMode::Progressive:
            return "Progressive";
        case TeleportMode::Random:
            return "Random";
    }
    return "Unknown";
}

void ActorTeleport::Fields(engine::TaskFields& fields) {
    fields.Param("TargetMotor", target_);
    fields.Param("teleportMode", teleportMode_);
    // A mode given as a plain number must name a mode (a linked one is the variable's business).
    if (fields.Reading() && !teleportMode_.IsLinked()) {
        const int mode = static_cast<int>(teleportMode_.Value());
        if (mode < 0 || mode > static_cast<int>(TeleportMode::Random)) {
            fields.Problem("teleportMode", "bad value " + std::to_string(mode) + " (out of range 0 to " +
                                               std::to_string(static_cast<int>(TeleportMode::Random)) + ")");
            teleportMode_.SetValue(TeleportMode::Random);
        }
    }
    fields.Param("keepDistance", keepDistance_);
    fields.Setting("FactToTarget", factToTarget_);
    fields.Setting("Aim", aim_);
    fields.Setting("RotateSpeed", rotateSpeed_);
    fields.Setting("UsePatrolPoints", usePatrolPoints_);
}

std::string ActorTeleport::Label() const {
    return std::string(ModeName(teleportMode_.Value())) + " Teleport";
}

void ActorTeleport::OnStart() {
    CharacterMotor* agent = Agent();
    GameWorld* world = GameWorld::Instance;
    const NodeList* list =
        world ? (usePatrolPoints_ ? &world->EnemyPatrolPoints : &world->EnemyTeleportPoints) : nullptr;
    const int count = list ? static_cast<int>(list->size()) : 0;
    if (count == 0) {
        EndAction(false);
        return;
    }
    if (count == 1) {
        // A single point needs neither mode nor bag, and a bag left from a longer list stays
        // untouched here.
        index_ = 0;
    } else if (teleportMode_.Value() == TeleportMode::Random) {
        // The list is taken afresh at every run; a bag drawn for a longer one would index past its end.
        if (bagCount_ != count) randomIndexs_.clear();
        if (randomIndexs_.empty()) {
            MathUtils::GetRandomIndexs(count, count, randomIndexs_);
            bagCount_ = count;
        }
        // The bag is used up from the front and redrawn only when empty, so the picks follow the
        // drawn order.
        index_ = randomIndexs_.front();
        randomIndexs_.erase(randomIndexs_.begin());
    } else {
        // With four points the index goes from -1 to 0 on the first run and from 3 back to 0.
        // After the list shrinks from six to four, an old index of 5 gives 6 % 4 = 2, still in
        // range.
        index_ = ((index_ + 1) % count + count) % count;
    }
    point_ = (*list)[static_cast<size_t>(index_)];
    const engine::Node* point = point_.Get();
    if (!point) {
        Warn("List game object is null on Patrol Action Task.", "Execution");
        EndAction(false);
        return;
    }
    // The distance counts height too, so a point straight above the character is not taken as
    // reached.
    if (glm::distance(agent->GetNode()->Position(), point->Position()) <= keepDistance_.Value())
        EndAction(true);
}

void ActorTeleport::OnUpdate() {
    CharacterMotor* agent = Agent();
    const engine::Node* point = point_.Get();
    if (!point) {
        EndAction(false);
        return;
    }
    const glm::vec3 p = point->Position();
    // The target only decides where the body faces; the destination stays the point, which is also
    // faced when there is no usable target.
    const CharacterMotor* target =
        factToTarget_ && !target_.IsUnset() && !target_.IsEmpty() ? target_.Value().Get() : nullptr;
    const engine::Node* targetNode = target ? target->GetNode() : nullptr;
    agent->SetBodyTarget(targetNode ? targetNode->Position() : p, rotateSpeed_);
    if (aim_) agent->InputAim();
    agent->InputTeleportPosition(p);
    EndAction(true);
}

}  // namespace game
