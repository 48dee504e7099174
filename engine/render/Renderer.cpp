/*
 * Keeps a renderer's material slots, sorting, shadow settings and box, and fills them from
 * template fields. A slot's own flag tells a shared material from the renderer's private copy; Own
 * makes that copy on first request, and the shared setters drop it again. WorldBounds carries the
 * local box to world space for the visibility pass, which the renderer joins in OnEnable and
 * leaves in OnDisable.
 */
#include "engine/render/Renderer.h"

#include <nlohmann/json.hpp>

#include "engine/core/Finite.h"
#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SortingLayer.h"
#include "engine/template/FieldReader.h"

namespace engine {

Renderer::Renderer() = default;

// The visible and seen flags are not copied: the new renderer starts unseen and gets its
// visibility from its own first pass.
Renderer::Renderer(const Renderer& other)
    : Component(other),
      slots_(other.slots_),
      shadowCastingMode_(other.shadowCastingMode_),
      receiveShadows_(other.receiveShadows_),
      sortingLayerId_(other.sortingLayerId_),
      sortingOrder_(other.sortingOrder_),
      bounds_(other.bounds_),
      boundsOverride_(other.boundsOverride_) {
    // Copying the slots copied only pointers, so instances are cloned here; otherwise changing one
    // renderer's material would change the other's.
    for (Slot& slot : slots_) {
        if (slot.own && slot.material) slot.material = std::make_shared<Material>(*slot.material);
    }
}

Renderer::~Renderer() {
    ForgetNonFinite(this);
}

std::shared_ptr<Material> Renderer::SharedMaterial() const {
    return slots_.empty() ? nullptr : slots_[0].material;
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (slots_.empty()) slots_.emplace_back();
    slots_[0] = {std::move(material), false};
}

std::vector<std::shared_ptr<Material>> Renderer::SharedMaterials() const {
    std::vector<std::shared_ptr<Material>> materials;
    materials.reserve(slots_.size());
    for (const Slot& slot : slots_) materials.push_back(slot.material);
    return materials;
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    slots_.clear();
    for (auto& material : materials) slots_.push_back({std::move(material), false});
}

// The first call swaps the shared material for a copy, so "Stone" becomes "Stone (Instance)";
// later calls return that same copy. The raw pointer is good only while something, normally the
// slot, still holds the material.
Material* Renderer::Own(Slot& slot) {
    if (!slot.material) return nullptr;
    if (!slot.own) {
        slot.material = std::make_shared<Material>(*slot.material);
        slot.material->SetName(slot.material->Name() + " (Instance)");
        slot.own = true;
    }
    return slot.material.get();
}

Material* Renderer::GetMaterial() {
    return slots_.empty() ? nullptr : Own(slots_[0]);
}

// Empty slots give null entries, so indexes match the slots. Every filled slot becomes an
// instance, even if the caller only reads it.
std::vector<Material*> Renderer::Materials() {
    std::vector<Material*> materials;
    materials.reserve(slots_.size());
    for (Slot& slot : slots_) materials.push_back(Own(slot));
    return materials;
}

void Renderer::SetMaterial(std::shared_ptr<Material> material) {
    if (slots_.empty()) slots_.emplace_back();
    // Taken as the renderer's own without copying, so GetMaterial returns this very object. A
    // caller that also gives it to another renderer shares every change.
    slots_[0] = {std::move(material), true};
}

bool Renderer::IsInstanced(int slot) const {
    return slot >= 0 && slot < MaterialCount() && slots_[slot].own;
}

void Renderer::SetSortingLayerID(int id) {
    if (!SortingLayer::IsValid(id)) {
        Log::Warning("Renderer on '{}': no sorting layer has id {}", Name(), id);
        return;
    }
    sortingLayerId_ = id;
}

const std::string& Renderer::SortingLayerName() const {
    return SortingLayer::IdToName(sortingLayerId_);
}

void Renderer::SetSortingLayerName(std::string_view name) {
    int id = SortingLayer::NameToId(name);
    if (id < 0) {
        Log::Warning("Renderer on '{}': no sorting layer is named '{}'", Name(), name);
        return;
    }
    sortingLayerId_ = id;
}

Bounds Renderer::LocalBounds() const {
    return boundsOverride_ ? bounds_ : DrawnBounds();
}

void Renderer::SetLocalBounds(const Bounds& bounds) {
    if (!IsFinite(bounds.center) || !IsFinite(bounds.extents)) {
        WarnNonFinite(this, "Renderer", "localBounds");
        return;
    }
    bounds_ = bounds;
    boundsOverride_ = true;
}

Bounds Renderer::ToWorld(const Bounds& local) const {
    const glm::mat4& world = GetNode()->LocalToWorld();
    glm::vec3 center = glm::vec3(world * glm::vec4(local.center, 1.0f));
    // The box around the transformed box: each world axis gathers the absolute reach of every local axis.
    glm::vec3 extents(0.0f);
    // With a quarter turn about z, extents (1, 2, 3) become (2, 1, 3). The absolute values keep
    // opposite signs from cancelling, and scale is included because it is part of the matrix
    // columns.
    for (int axis = 0; axis < 3; ++axis) extents += glm::abs(glm::vec3(world[axis])) * local.extents[axis];
    return {center, extents};
}

Bounds Renderer::WorldBounds() const {
    return ToWorld(LocalBounds());
}

void Renderer::LoadRenderer(const nlohmann::json& fields) {
    std::vector<std::string> paths;
    std::string path;
    if (FieldReader::Read(fields, "material", path)) paths.push_back(path);
    FieldReader::Read(fields, "materials", paths);
    // Without either field the present slots stay; an empty "materials" list leaves none.
    if (fields.contains("material") || fields.contains("materials")) {
        slots_.clear();
        for (const std::string& entry : paths) {
            auto material = Material::LoadShared(entry);
            if (!material) Log::Warning("Renderer on '{}': material '{}' not found", Name(), entry);
            // A material that was not found still takes a slot, as null, so the ones after it keep
            // their indexes.
            slots_.push_back({std::move(material), false});
        }
    }
    // Read as an int so that the range can be checked before the cast; a refused value leaves the
    // mode as it was.
    int mode = static_cast<int>(shadowCastingMode_);
    if (FieldReader::Read(fields, "shadowCastingMode", mode)) {
        if (mode >= 0 && mode <= 3) {
            shadowCastingMode_ = static_cast<ShadowCastingMode>(mode);
        } else {
            Log::Warning("Renderer: shadowCastingMode {} is outside 0..3", mode);
        }
    }
    FieldReader::Read(fields, "receiveShadows", receiveShadows_);
    std::string layer;
    if (FieldReader::Read(fields, "sortingLayer", layer)) SetSortingLayerName(layer);
    int layerId = 0;
    // Applied after the name, so a valid id wins when both fields are given.
    if (FieldReader::Read(fields, "sortingLayerID", layerId)) SetSortingLayerID(layerId);
    FieldReader::Read(fields, "sortingOrder", sortingOrder_);
    auto box = fields.find("bounds");
    if (box != fields.end() && box->is_object()) {
        glm::vec3 center(0.0f);
        glm::vec3 size(0.0f);
        FieldReader::Read(*box, "center", center);
        FieldReader::Read(*box, "size", size);
        // Size is the full side and extents are half of it: (2, -4, 6) gives (1, 2, 3), a negative
        // side counting as positive.
        SetLocalBounds({center, glm::abs(size) * 0.5f});
    }
}

void Renderer::OnEnable() {
    // Makes the next pass report this renderer's state even if it is the same as before.
    seen_ = false;
    RenderSystem::Current(true)->Add(*this);
}

void Renderer::OnDisable() {
    // Asks without creating, so that turning off after the loop has gone does not need a system.
    if (RenderSystem* system = RenderSystem::Current(false)) system->Remove(*this);
}

}  // namespace engine
