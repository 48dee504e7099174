#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace game {

/// Sorts a scene's objects at its first frame: each direct child of `SceneRoot`, in order, has its name
/// written to the debug log, and one whose name starts with one of `natureNames` (the first that matches)
/// moves under `natureRoot`, keeping its place in the world. Nothing happens unless both roots are set.
///
/// Template fields: "natureRoot", "SceneRoot" (node references), "natureNames" (list of name prefixes).
class Group : public engine::ComponentOf<Group> {
public:
    engine::Handle<engine::Node> natureRoot;
    engine::Handle<engine::Node> SceneRoot;
    std::vector<std::string> natureNames;

    void Load(const nlohmann::json& fields);
    void Start() override;
};

}  // namespace game
