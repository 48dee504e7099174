#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

/// Draws a mesh with its materials (one per submesh). The mesh is set directly or named: a named mesh is
/// looked up in the mesh library when first needed, so a template may name a mesh registered later.
/// Template fields: the renderer's, and "mesh" (a mesh name).
class MeshRenderer : public ComponentOf<MeshRenderer, Renderer> {
public:
    /// The mesh drawn (the named one once registered; null when none).
    std::shared_ptr<Mesh> SharedMesh() const;
    /// Draws this mesh.
    void SetSharedMesh(std::shared_ptr<Mesh> mesh);
    /// The name of the mesh drawn.
    const std::string& MeshName() const { return meshName_; }
    /// Draws the mesh of this name.
    void SetMeshName(std::string name);

    void Load(const nlohmann::json& fields);

protected:
    Bounds DrawnBounds() const override;

private:
    std::string meshName_;
    mutable std::shared_ptr<Mesh> mesh_;
};

}  // namespace engine
