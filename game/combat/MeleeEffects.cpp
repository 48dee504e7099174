/*
 * Spawns effect templates on melee events and follows the instances through handles. A new
 * instance is listed and given a timed destruction at once; LateUpdate drops handles that no
 * longer resolve, and OnDisable destroys what is left.
 */
#include "game/combat/MeleeEffects.h"

#include <nlohmann/json.hpp>

#include "engine/scene/Node.h"
#include "engine/scene/Object.h"
#include "engine/template/FieldReader.h"
#include "engine/template/Template.h"

namespace game {

// Leaves _spawned out, so a copy starts with an empty list and cannot destroy the effects of its
// source when it is disabled.
MeleeEffects::MeleeEffects(const MeleeEffects& other)
    : engine::ComponentOf<MeleeEffects>(other),
      IMeleeListener(other),
      Attack(other.Attack),
      Hit(other.Hit),
      Moment(other.Moment) {}

void MeleeEffects::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "Attack", Attack);
    engine::FieldReader::Read(fields, "Hit", Hit);
    engine::FieldReader::Read(fields, "Moment", Moment);
}

void MeleeEffects::create(const std::shared_ptr<const engine::Template>& prefab) {
    if (!prefab) return;
    engine::Node* effect = prefab->Instantiate(GetNode()->Position(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    if (!effect) return;
    effect->SetActive(true);
    _spawned.emplace_back(effect);
    engine::Object::Destroy(effect, 4.0f);
}

void MeleeEffects::OnMeleeAttack() {
    create(Attack);
}

void MeleeEffects::OnMeleeMoment() {
    create(Moment);
}

void MeleeEffects::LateUpdate() {
    // Runs from the back, so erasing an entry does not shift those still to be visited.
    for (int i = static_cast<int>(_spawned.size()) - 1; i >= 0; --i)
        if (!_spawned[static_cast<size_t>(i)].Get()) _spawned.erase(_spawned.begin() + i);
}

void MeleeEffects::OnDisable() {
    for (const auto& effect : _spawned)
        if (engine::Node* node = effect.Get()) engine::Object::Destroy(node);
    _spawned.clear();
}

}  // namespace game
