#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"

namespace engine {

/// Overrides the sizes a layout group reads from a node: each value set (>= 0) replaces what the node's
/// widgets or own group would give; ignoreLayout leaves the node out of its parent's group.
class LayoutElement : public ComponentOf<LayoutElement> {
public:
    /// Leave this node out of the parent's layout group.
    bool ignoreLayout = false;
    /// Minimum width (-1: not set).
    float minWidth = -1.0f;
    /// Minimum height (-1: not set).
    float minHeight = -1.0f;
    /// Preferred width (-1: not set).
    float preferredWidth = -1.0f;
    /// Preferred height (-1: not set).
    float preferredHeight = -1.0f;
    /// Flexible width (-1: not set).
    float flexibleWidth = -1.0f;
    /// Flexible height (-1: not set).
    float flexibleHeight = -1.0f;

    /// Tells the layout pass that a value changed.
    void SetDirty();
    void Load(const nlohmann::json& fields);
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
