/*
 * Keeps the enabled listeners in two shared containers that Add and Remove update together: a list
 * in joining order for going through all of them, and a map for finding one by its object.
 */
#include "game/combat/AIListeners.h"

#include <algorithm>

#include "game/combat/AIListener.h"

namespace game {

std::vector<AIListener*>& AIListeners::list() {
    static std::vector<AIListener*> listeners;
    return listeners;
}

std::unordered_map<const engine::Node*, AIListener*>& AIListeners::map() {
    static std::unordered_map<const engine::Node*, AIListener*> byObject;
    return byObject;
}

AIListener* AIListeners::Get(const engine::Node* object) {
    if (!object) return nullptr;
    auto it = map().find(object);
    return it == map().end() ? nullptr : it->second;
}

void AIListeners::Add(AIListener* listener) {
    if (!listener) return;
    auto& listeners = list();
    // Adding the same listener twice keeps its first place in the list; the scan is linear in the
    // number of listeners.
    if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
    // The map holds one listener per object, so a second one on the same node replaces the first
    // here while both stay in the list.
    map()[listener->GetNode()] = listener;
}

void AIListeners::Remove(AIListener* listener) {
    auto& listeners = list();
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
    auto it = map().find(listener->GetNode());
    // Erases the entry only if it is still this listener's. If A and then B joined for one node,
    // the map holds B, and removing A must leave B findable.
    if (it != map().end() && it->second == listener) map().erase(it);
}

}  // namespace game
