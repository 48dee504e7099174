/*
 * Writes the name of whatever this node hits to the log, or an empty name when the collision
 * carries no node.
 */
#include "game/screens/ColliderTest.h"

#include "engine/core/Log.h"
#include "engine/scene/Collision.h"
#include "engine/scene/Node.h"

namespace game {

void ColliderTest::OnCollisionEnter(const engine::Collision& collision) {
    engine::Log::Error("collision.gameObject: " + (collision.node ? collision.node->Name() : std::string()));
}

}  // namespace game
