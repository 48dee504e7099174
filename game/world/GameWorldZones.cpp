// The battle world's zone chain, the loading of a zone's points and covers, the zone changes and the
// point and cover queries.

#include "engine/scene/Node.h"
#include "game/ai/Cover.h"
#include "game/world/GameWorld.h"

namespace game {

Cover* GameWorld::GetPlayerCover(int coverIdx) const {
    if (coverIdx < 0 || coverIdx >= static_cast<int>(PlayerCovers.size())) return nullptr;
    const engine::Node* point = PlayerCovers[static_cast<size_t>(coverIdx)].Get();
    if (!point) return nullptr;
    auto it = PlayerCoversDict.find(point->InstanceId());
    return it == PlayerCoversDict.end() ? nullptr : it->second.Get();
}

}  // namespace game
