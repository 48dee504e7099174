#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/combat/IMeleeListener.h"

namespace engine {
class Node;
class Template;
}  // namespace engine

namespace game {

/// A melee weapon's effects: a new instance of `Attack` when a hit window opens and of `Moment` at the
/// swing's key moment, each made without a parent at the component's position and destroyed after 4 s;
/// `Hit` is the impact the hit character's effects spawn (it travels with the hits). Disabling the
/// component destroys what it made that is still there.
///
/// Template fields (resource paths of templates; "" none): "Attack", "Hit", "Moment".
class MeleeEffects : public engine::ComponentOf<MeleeEffects>, public IMeleeListener {
public:
    std::shared_ptr<const engine::Template> Attack;
    std::shared_ptr<const engine::Template> Hit;
    std::shared_ptr<const engine::Template> Moment;

    MeleeEffects() = default;
    MeleeEffects(const MeleeEffects& other);
    MeleeEffects& operator=(const MeleeEffects&) = delete;

    void Load(const nlohmann::json& fields);
    void LateUpdate() override;
    void OnDisable() override;

    void OnMeleeAttack() override;
    void OnMeleeHit() override {}
    void OnMeleeMoment() override;

    /// Effects made that are still listed.
    int SpawnedCount() const { return static_cast<int>(_spawned.size()); }

private:
    void create(const std::shared_ptr<const engine::Template>& prefab);

    std::vector<engine::Handle<engine::Node>> _spawned;
};

}  // namespace game
