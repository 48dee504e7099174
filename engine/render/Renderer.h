#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"

namespace engine {

/// How a renderer takes part in shadows.
enum class ShadowCastingMode { Off = 0, On = 1, TwoSided = 2, ShadowsOnly = 3 };

/// What every kind of renderer shares: materials, bounds, shadows, sorting and whether a camera sees it.
///
/// Materials: each slot holds the asset's shared material until something asks for the renderer's own
/// (GetMaterial, Materials, SetMaterial): then the slot gets an instance, a copy made once, that only this
/// renderer uses; changing it changes no other renderer. SharedMaterial always gives what the slot holds
/// (the instance once there is one). Copying a renderer (Instantiate) copies its instances, so clones never
/// share one, and keeps sharing the shared ones.
///
/// Visibility: once a frame (the camera phase) a renderer that is enabled on an active node is visible when
/// an enabled camera whose culling mask has the node's layer holds part of its world bounds; receivers
/// (VisibilityReceiver) hear of the changes.
///
/// Template fields of every renderer: "materials" (resource paths) or "material" (one path),
/// "shadowCastingMode" (0..3), "receiveShadows", "sortingLayer" (name) or "sortingLayerID", "sortingOrder",
/// "bounds" ({"center": [x, y, z], "size": [x, y, z]} in the node's space, overriding the computed box).
class Renderer : public Component {
public:
    Renderer();
    Renderer(const Renderer& other);
    Renderer& operator=(const Renderer&) = delete;
    ~Renderer() override;

    /// Number of material slots.
    int MaterialCount() const { return static_cast<int>(slots_.size()); }
    /// What the first slot holds (null without slots).
    std::shared_ptr<Material> SharedMaterial() const;
    /// Puts a shared material in the first slot (making it when there is none).
    void SetSharedMaterial(std::shared_ptr<Material> material);
    /// What every slot holds.
    std::vector<std::shared_ptr<Material>> SharedMaterials() const;
    /// Replaces every slot with shared materials.
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    /// The renderer's own material of the first slot, made from the shared one on first use (null without
    /// slots or with an empty one).
    Material* GetMaterial();
    /// The renderer's own material of every slot (made as GetMaterial does).
    std::vector<Material*> Materials();
    /// Puts a material of the renderer's own in the first slot (making it when there is none).
    void SetMaterial(std::shared_ptr<Material> material);
    /// True when the slot holds the renderer's own material.
    bool IsInstanced(int slot) const;

    ShadowCastingMode ShadowCasting() const { return shadowCastingMode_; }
    void SetShadowCasting(ShadowCastingMode mode) { shadowCastingMode_ = mode; }
    bool ReceiveShadows() const { return receiveShadows_; }
    void SetReceiveShadows(bool receive) { receiveShadows_ = receive; }
    /// Sorting layer id (SortingLayer ids; 0 "Default").
    int SortingLayerID() const { return sortingLayerId_; }
    /// Sets the sorting layer by id (an id no layer has is refused with a warning).
    void SetSortingLayerID(int id);
    /// The sorting layer's name.
    const std::string& SortingLayerName() const;
    /// Sets the sorting layer by name (an unknown name is refused with a warning).
    void SetSortingLayerName(std::string_view name);
    /// Order within the sorting layer (higher draws later).
    int SortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }

    /// The box in the node's space: the configured one, else what the renderer draws.
    Bounds LocalBounds() const;
    /// Fixes the box in the node's space (a box that is not finite is refused: the renderer keeps its box).
    void SetLocalBounds(const Bounds& bounds);
    /// Back to the box of what the renderer draws.
    void ResetLocalBounds() { boundsOverride_ = false; }
    /// The world-space box around the renderer.
    virtual Bounds WorldBounds() const;
    /// True when a camera saw the renderer in the last visibility pass.
    bool IsVisible() const { return visible_; }

    /// Reads the fields every renderer shares.
    void LoadRenderer(const nlohmann::json& fields);
    void OnEnable() override;
    void OnDisable() override;

protected:
    /// The box of what the renderer draws, in the node's space.
    virtual Bounds DrawnBounds() const { return {}; }
    /// A box in the node's space carried to world space.
    Bounds ToWorld(const Bounds& local) const;

private:
    friend class RenderSystem;
    struct Slot {
        std::shared_ptr<Material> material;
        bool own = false;
    };
    Material* Own(Slot& slot);

    std::vector<Slot> slots_;
    ShadowCastingMode shadowCastingMode_ = ShadowCastingMode::On;
    bool receiveShadows_ = true;
    int sortingLayerId_ = 0;
    int sortingOrder_ = 0;
    Bounds bounds_;
    bool boundsOverride_ = false;
    bool visible_ = false;
    bool seen_ = false;  // been through a visibility pass since it came on
};

}  // namespace engine
