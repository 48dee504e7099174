#pragma once

#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/render/MeshRenderer.h"
#include "engine/scene/Handle.h"

namespace engine {

/// A mesh bent by bones: the mesh and materials of a mesh renderer, the bone nodes and the root bone the
/// bounds follow. Template fields: the mesh renderer's, "rootBone" (a node path),
/// "updateWhenOffscreen".
class SkinnedMeshRenderer : public ComponentOf<SkinnedMeshRenderer, MeshRenderer> {
public:
    /// The bone nodes, in the mesh's bone order.
    std::vector<Handle<Node>> bones;
    /// The node the bounds are taken around (null: the renderer's node).
    Handle<Node> rootBone;
    /// Keep bending the mesh while no camera sees it.
    bool updateWhenOffscreen = false;

    Bounds WorldBounds() const override;
    void Load(const nlohmann::json& fields);
};

}  // namespace engine
