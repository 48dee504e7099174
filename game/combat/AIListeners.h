#pragma once

#include <unordered_map>
#include <vector>

namespace engine {
class Node;
}

namespace game {

class AIListener;

/// The registry of the enabled AI listeners: a list, and their objects' listeners by object. A listener
/// joins when it is enabled and leaves when it is disabled (so also before it is destroyed).
class AIListeners {
public:
    /// The registered listener of the object, null when none.
    static AIListener* Get(const engine::Node* object);
    /// Every registered listener, in the order they joined.
    static const std::vector<AIListener*>& All() { return list(); }

    /// Registers the listener (once) under its object.
    static void Add(AIListener* listener);
    /// Takes the listener out of both.
    static void Remove(AIListener* listener);

private:
    static std::vector<AIListener*>& list();
    static std::unordered_map<const engine::Node*, AIListener*>& map();
};

}  // namespace game
