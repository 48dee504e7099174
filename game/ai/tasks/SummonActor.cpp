#include "game/ai/tasks/SummonActor.h"

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "game/world/GameWorld.h"

namespace game {

void SummonActor::Fields(engine::TaskFields& fields) {
    fields.Setting("ActorId", actorId_);
    fields.Setting("ActorCount", actorCount_);
    fields.Setting("useEnemySummonPoint", useEnemySummonPoint_);
}

std::string SummonActor::Label() const {
    return "Summon:" + std::to_string(actorId_) + " Count:" + std::to_string(actorCount_);
}

void SummonActor::OnStart() {
    GameWorld* world = GameWorld::Instance;
    CharacterMotor* agent = Agent();
    if (world) {
        for (int i = 0; i < actorCount_; ++i) {
            glm::vec3 position = agent->GetNode()->Position();
            glm::quat rotation = agent->GetNode()->Rotation();
            if (useEnemySummonPoint_) {
                // The points are used in turn by every summoner of the zone: the head goes to the back.
                // A zone without summon points (or whose points are gone) has nowhere to put the summon.
                engine::Node* point = nullptr;
                if (!world->EnemySummonPoints.empty()) {
                    engine::Handle<engine::Node> head = world->EnemySummonPoints.front();
                    world->EnemySummonPoints.pop_front();
                    world->EnemySummonPoints.push_back(head);
                    point = head.Get();
                }
                if (!point) {
                    engine::Log::Warning("SummonActor: no summon point for actor {0}; the summon is skipped",
                                         actorId_);
                    continue;
                }
                position = point->Position();
                rotation = point->Rotation();
            }
            world->SpawnActor(agent->Actor(), actorId_, position, rotation, true);
        }
    }
    EndAction(true);
}

}  // namespace game
