/*
 * Keeps a map from scene object to its enabled shield marker, so a lookup by object needs no
 * search through components.
 */
#include "game/combat/BulletShield.h"

#include <unordered_map>

#include "engine/scene/Node.h"

namespace game {

namespace {

std::unordered_map<const engine::Node*, BulletShield*>& registry() {
    static std::unordered_map<const engine::Node*, BulletShield*> shields;
    return shields;
}

}  // namespace

BulletShield* BulletShield::Get(const engine::Node* object) {
    auto found = registry().find(object);
    return found == registry().end() ? nullptr : found->second;
}

bool BulletShield::Contains(const engine::Node* object) {
    return registry().contains(object);
}

void BulletShield::OnEnable() {
    registry()[GetNode()] = this;
}

void BulletShield::OnDisable() {
    auto found = registry().find(GetNode());
    // A marker enabled later on the same object takes over the entry, so a marker may erase it
    // only while it still holds it.
    if (found != registry().end() && found->second == this) registry().erase(found);
}

}  // namespace game
