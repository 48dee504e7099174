#pragma once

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
    /// The actor of an object; null when unknown.
    static Actor* Get(const engine::Node* object);

private:
    struct Registry {
        std::vector<Actor*> list;
        std::unordered_map<const engine::Node*, Actor*> byObject;
    };
    static Registry& registry();
};

}  // namespace game
