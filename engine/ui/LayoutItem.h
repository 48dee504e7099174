#pragma once

#include <glm/vec2.hpp>

namespace engine {

class RectTransform;

/// One rectangle of a canvas during the layout pass, in the tree's pre-order: its sizes for layout
/// (minimum, preferred, flexible, per axis) and its size as laid out so far.
struct LayoutItem {
    /// The rectangle.
    RectTransform* rect = nullptr;
    /// Index of the parent item (-1 for the canvas).
    int parent = -1;
    /// One past the last item of this item's subtree.
    int end = 0;
    /// Minimum size per axis.
    float min[2] = {0.0f, 0.0f};
    /// Preferred size per axis (never below the minimum).
    float preferred[2] = {0.0f, 0.0f};
    /// Share of extra space per axis.
    float flexible[2] = {0.0f, 0.0f};
    /// Size as laid out (width, height).
    glm::vec2 size{0.0f};
    /// Left out of its parent's layout group.
    bool ignoreLayout = false;
};

}  // namespace engine
