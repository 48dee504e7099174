/*
 * Turns anchor names into nodes through the battle world and adds them to a shared list within one
 * start call. With no names or no world it fails and leaves the list untouched.
 */
#include "game/ai/tasks/GetPathPoint.h"

#include "engine/scene/Node.h"
#include "game/world/GameWorld.h"

namespace game {

void GetPathPoint::Fields(engine::TaskFields& fields) {
    fields.Setting("PathPointNames", pathPointNames_);
    fields.Param("targetList", targetList_);
}

void GetPathPoint::OnStart() {
    GameWorld* world = GameWorld::Instance;
    if (pathPointNames_.empty() || !world) {
        EndAction(false);
        return;
    }
    // Works on a copy, so earlier entries stay in front.
    NodeList list = targetList_.Value();
    list.reserve(list.size() + pathPointNames_.size());
    for (const std::string& name : pathPointNames_) list.emplace_back(world->GetAnchorById(name));
    targetList_.SetValue(std::move(list));
    EndAction(true);
}

}  // namespace game
