/*
 * Resolves the mesh to draw from a pointer or a library name, and reports that mesh's bounds as
 * its own, or default bounds while there is none.
 */
#include "engine/render/MeshRenderer.h"

#include <nlohmann/json.hpp>

#include "engine/template/FieldReader.h"

namespace engine {

std::shared_ptr<Mesh> MeshRenderer::SharedMesh() const {
    // Retried on each call until found; after that the pointer is kept, even if the library
    // changes.
    if (!mesh_ && !meshName_.empty()) mesh_ = Mesh::Find(meshName_);
    return mesh_;
}

void MeshRenderer::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
    meshName_ = mesh ? mesh->Name() : std::string();
    mesh_ = std::move(mesh);
}

void MeshRenderer::SetMeshName(std::string name) {
    meshName_ = std::move(name);
    mesh_ = nullptr;
}

void MeshRenderer::Load(const nlohmann::json& fields) {
    LoadRenderer(fields);
    std::string name;
    if (FieldReader::Read(fields, "mesh", name)) SetMeshName(std::move(name));
}

Bounds MeshRenderer::DrawnBounds() const {
    auto mesh = SharedMesh();
    return mesh ? mesh->GetBounds() : Bounds{};
}

}  // namespace engine
