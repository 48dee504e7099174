/*
 * Records the local positions of a list of nodes in Awake and writes them back in OnEnable,
 * matching the two lists by index.
 */
#include "game/combat/HeadShotEffectHandler.h"

#include "game/combat/NodeList.h"

namespace game {

void HeadShotEffectHandler::Load(const nlohmann::json& fields) {
    ReadNodeList(fields, "ResetObjects", ResetObjects);
}

void HeadShotEffectHandler::Awake() {
    _positions.clear();
    for (const auto& handle : ResetObjects) {
        const engine::Node* node = handle.Get();
        // A missing node still gets an entry, so later indexes keep matching.
        _positions.push_back(node ? node->LocalPosition() : glm::vec3(0.0f));
    }
}

void HeadShotEffectHandler::OnEnable() {
    // Before Awake has run there are no positions, and nothing is moved.
    for (size_t i = 0; i < ResetObjects.size() && i < _positions.size(); ++i) {
        if (engine::Node* node = ResetObjects[i].Get()) node->SetLocalPosition(_positions[i]);
    }
}

}  // namespace game
