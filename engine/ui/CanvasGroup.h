#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"

namespace engine {

/// Fades and gates a UI subtree: its alpha multiplies the alpha of every graphic below, a group that is
/// not interactable makes the selectables below inert, and one that does not block lets pointer rays
/// pass through its graphics. A group that ignores its parent groups starts the chain afresh.
class CanvasGroup : public ComponentOf<CanvasGroup> {
public:
    /// Alpha multiplied into the subtree's graphics (0..1).
    float Alpha() const { return alpha_; }
    /// Sets the alpha (clamped to 0..1; NaN becomes 0 with a warning).
    void SetAlpha(float alpha);
    /// Whether the selectables below react.
    bool interactable = true;
    /// Whether the graphics below are hit by pointer rays.
    bool blocksRaycasts = true;
    /// Start the chain here instead of multiplying the parent groups in.
    bool ignoreParentGroups = false;

    /// The alpha of the groups above and on a node (1 when none).
    static float GroupAlpha(const Node& node);
    /// False when an enabled group on or above the node is not interactable.
    static bool GroupsAllowInteraction(const Node& node);
    /// False when an enabled group on or above the node does not block rays.
    static bool GroupsBlockRaycasts(const Node& node);

    void Load(const nlohmann::json& fields);

private:
    float alpha_ = 1.0f;
};

}  // namespace engine
