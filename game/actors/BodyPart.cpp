#include "game/actors/BodyPart.h"

#include <nlohmann/json.hpp>
#include <string>

#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/template/FieldReader.h"
#include "game/core/GamePoolManager.h"

namespace game {

void BodyPart::Load(const nlohmann::json& fields) {
    using engine::FieldReader;
    FieldReader::Read(fields, "Owner", Owner);
    const auto list = fields.find("effects");
    if (list == fields.end() || list->is_null()) return;
    if (!list->is_array()) {
        // Read as a whole to have the reader's warning for a value of the wrong type.
        std::vector<std::string> wrong;
        FieldReader::Read(fields, "effects", wrong);
        return;
    }
    // Sized first: each entry records its handle's address until the tree is built.
    effects.assign(list->size(), engine::Handle<engine::Node>());
    for (size_t i = 0; i < list->size(); ++i) {
        const std::string key = "effects[" + std::to_string(i) + "]";
        FieldReader::Read(nlohmann::json{{key, (*list)[i]}}, key, effects[i]);
    }
}

void BodyPart::Awake() {
    engine::Node* node = GetNode();
    _collider = node->GetComponent<engine::Collider>();
    _rigidBody = node->GetComponent<engine::RigidBody>();
}

void BodyPart::OnDestroy() {
    GamePoolManager& pools = GamePoolManager::Instance();
    for (const engine::Handle<engine::Node>& handle : effects) {
        engine::Node* effect = handle.Get();
        // Only the pool's own objects are handed back; one the template carries goes with the part.
        if (!effect || !pools.IsSpawned(effect)) continue;
        effect->SetParent(nullptr);
        pools.Despawn(effect, 0.0f, true);
    }
    effects.clear();
}

glm::vec3 BodyPart::Offset() const {
    const Actor* owner = Owner.Get();
    const glm::vec3 position = GetNode()->Position();
    return owner ? position - owner->GetNode()->Position() : position;
}

}  // namespace game
