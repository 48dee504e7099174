/*
 * Appends buff ids in order to a hit's inline array; a full array stays unchanged.
 */
#include "game/combat/HitBuffIds.h"

#include "engine/core/Log.h"

namespace game {

void HitBuffIds::push_back(int id) {
    if (size_ == Capacity) {
        engine::Log::Warning("Hit: buff id {} dropped, a hit carries at most {} buff ids", id, Capacity);
        return;
    }
    ids_[size_++] = id;
}

}  // namespace game
