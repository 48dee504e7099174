/*
 * Moves the mesh renderer's world box along with the root bone.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include <nlohmann/json.hpp>

#include "engine/template/FieldReader.h"

namespace engine {

Bounds SkinnedMeshRenderer::WorldBounds() const {
    Bounds world = MeshRenderer::WorldBounds();
    // Only the centre shifts: a bone at x 5 and node at x 2 move it by 3.
    if (Node* root = rootBone.Get()) world.center += root->Position() - GetNode()->Position();
    return world;
}

void SkinnedMeshRenderer::Load(const nlohmann::json& fields) {
    MeshRenderer::Load(fields);
    FieldReader::Read(fields, "rootBone", rootBone);
    FieldReader::Read(fields, "updateWhenOffscreen", updateWhenOffscreen);
}

}  // namespace engine
