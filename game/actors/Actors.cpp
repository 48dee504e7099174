/*
 * Keeps the registered actors in a list for walking and in a map from node to actor, with a filter
 * of 2048 bits in front of the map. Register and Unregister keep the three in step: a clear bit
 * must mean that the map has no entry, while a set bit may be a chance match that Find settles in
 * the map.
 */
#include "game/actors/Actors.h"

#include <algorithm>

#include "game/actors/Actor.h"

namespace game {

std::array<uint64_t, (1u << Actors::SlotBits) / 64> Actors::mayHold_{};

Actors::Registry& Actors::registry() {
    static Registry instance;
    return instance;
}

void Actors::Register(Actor* actor) {
    if (!actor) return;
    Registry& r = registry();
    if (std::find(r.list.begin(), r.list.end(), actor) == r.list.end()) r.list.push_back(actor);
    if (const engine::Node* object = actor->GetNode()) {
        // When two actors share a node, the latest registration takes the entry; both stay in the
        // list.
        r.byObject[object] = actor;
        const uint32_t slot = SlotOf(object);
        mayHold_[slot / 64] |= uint64_t{1} << (slot % 64);
    }
}

void Actors::Unregister(Actor* actor) {
    if (!actor) return;
    Registry& r = registry();
    if (auto found = std::find(r.list.begin(), r.list.end(), actor); found != r.list.end())
        r.list.erase(found);
    // Only the actor's own entry goes: another actor registered on the object since keeps it.
    if (const engine::Node* object = actor->GetNode()) {
        if (auto entry = r.byObject.find(object); entry != r.byObject.end() && entry->second == actor) {
            r.byObject.erase(entry);
            // Slots can be shared: two nodes in slot 130 both use bit 2 of word 2, so clearing
            // that bit for one would hide the other from Get.
            Refilter();
        }
    }
}

void Actors::Refilter() {
    mayHold_.fill(0);
    for (const auto& entry : registry().byObject) {
        const uint32_t slot = SlotOf(entry.first);
        mayHold_[slot / 64] |= uint64_t{1} << (slot % 64);
    }
}

const std::vector<Actor*>& Actors::All() {
    return registry().list;
}

int Actors::Count() {
    return static_cast<int>(registry().list.size());
}

Actor* Actors::Get(int index) {
    const auto& list = registry().list;
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<std::size_t>(index)];
}

Actor* Actors::Find(const engine::Node* object) {
    const auto& byObject = registry().byObject;
    auto found = byObject.find(object);
    return found == byObject.end() ? nullptr : found->second;
}

}  // namespace game
