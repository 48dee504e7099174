#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {
class Node;
}

namespace game {

class Actor;

/// The registry of live actors: an actor registers while it is enabled and unregisters when it is
/// disabled or despawned (so before it goes); the AI's target queries walk the list.
class Actors {
public:
    /// Adds the actor to the list when it is not there and maps its object to it.
    static void Register(Actor* actor);
    /// Removes the actor from the list and its object's entry, when present.
    static void Unregister(Actor* actor);
    /// The registered actors, in registration order.
    static const std::vector<Actor*>& All();
    static int Count();
    /// The list element at index (null outside the list).
    static Actor* Get(int index);
    /// The actor of an object; null when unknown. Most objects asked about are not actors (the owner of a
    /// body part is found by asking each ancestor in turn), so a bit per hashed object answers those
    /// without touching the map.
    static Actor* Get(const engine::Node* object) {
        if (!object) return nullptr;
        const uint32_t slot = SlotOf(object);
        if (!(mayHold_[slot / 64] >> (slot % 64) & 1u)) return nullptr;
        return Find(object);
    }

private:
    static constexpr uint32_t SlotBits = 11;
    static uint32_t SlotOf(const engine::Node* object) {
        const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(object));
        return static_cast<uint32_t>((bits * 0x9E3779B97F4A7C15ull) >> (64 - SlotBits));
    }
    static Actor* Find(const engine::Node* object);
    /// Sets again the bits of the mapped objects (after one leaves, its bit may be shared).
    static void Refilter();
    /// One bit per slot, set for every mapped object's slot; a clear bit means no actor there.
    static std::array<uint64_t, (1u << SlotBits) / 64> mayHold_;

    struct Registry {
        std::vector<Actor*> list;
        std::unordered_map<const engine::Node*, Actor*> byObject;
    };
    static Registry& registry();
};

}  // namespace game
