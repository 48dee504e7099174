/*
 * Regroups scene objects by name prefix. Load fills the two root handles and the prefix list,
 * which Start then uses in a single pass. Only direct children are tested, so anything deeper
 * travels with its parent.
 */
#include "game/world/Group.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/template/FieldReader.h"

namespace game {

void Group::Load(const nlohmann::json& fields) {
    using engine::FieldReader;
    FieldReader::Read(fields, "natureRoot", natureRoot);
    FieldReader::Read(fields, "SceneRoot", SceneRoot);
    FieldReader::Read(fields, "natureNames", natureNames);
}

void Group::Start() {
    engine::Node* nature = natureRoot.Get();
    engine::Node* scene = SceneRoot.Get();
    if (!nature || !scene) return;
    // The children first: moving one changes the indices of those after it.
    std::vector<engine::Node*> children;
    children.reserve(static_cast<size_t>(scene->ChildCount()));
    for (int i = 0; i < scene->ChildCount(); ++i) children.push_back(scene->GetChild(i));
    for (engine::Node* child : children) {
        const std::string& name = child->Name();
        engine::Log::Debug(name);
        // The match is case-sensitive: "Tree" takes "Tree_01" but not "tree_01". An empty prefix
        // would match every name.
        for (const std::string& prefix : natureNames) {
            if (!name.starts_with(prefix)) continue;
            child->SetParent(nature);
            break;
        }
    }
}

}  // namespace game
