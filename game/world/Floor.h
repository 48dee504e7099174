#pragma once

#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace game {

/// A storey of a battle scene that shows only while the player stands within its box: at creation it
/// keeps its box collider and the direct children active at that moment; while the battle is playing and
/// the zone is not completed it switches those children off when the player leaves the box's bounds and
/// on again when the player comes back. Once the zone is completed a hidden floor shows again wherever
/// the player is. A floor without a box collider counts the player as outside; without a player nothing
/// changes.
///
/// Template fields: "visible" (bool, default true: the children are shown when the floor is created).
class Floor : public engine::ComponentOf<Floor> {
public:
    bool visible = true;
    engine::Handle<engine::BoxCollider> _collider;
    std::vector<engine::Handle<engine::Node>> childs;

    void Load(const nlohmann::json& fields);
    void Awake() override;
    void Update() override;

private:
    void Show(bool show);
};

}  // namespace game
