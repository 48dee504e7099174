#pragma once

#include <glm/vec2.hpp>
#include <nlohmann/json_fwd.hpp>
#include <span>

#include "engine/scene/Component.h"
#include "engine/ui/LayoutItem.h"

namespace engine {

class RectTransform;

/// Space kept free inside a layout group's rectangle, in pixels.
struct RectOffset {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    /// Left plus right.
    int Horizontal() const { return left + right; }
    /// Top plus bottom.
    int Vertical() const { return top + bottom; }
};

/// Base of the components that place their node's child rectangles (horizontal, vertical and grid
/// layout). The layout pass asks each group, per axis, first for its sizes from its children's (bottom
/// up), then to place the children in its laid-out size (top down). Children anchor to the group's
/// upper-left corner.
class LayoutGroup : public Component {
public:
    /// Free space inside the rectangle.
    RectOffset padding;
    /// Where the children sit when they do not fill the rectangle (a Text::Anchor value 0..8).
    int childAlignment = 0;

    /// Fills self's minimum, preferred and flexible size along the axis from the children's.
    virtual void CalculateLayout(int axis, std::span<LayoutItem* const> children, LayoutItem& self) = 0;
    /// Places the children along the axis inside self's laid-out size.
    virtual void SetLayout(int axis, std::span<LayoutItem* const> children, const LayoutItem& self) = 0;

    /// Tells the layout pass that a setting changed.
    void SetDirty();
    void OnEnable() override;
    void OnDisable() override;

    /// Anchors a child to the parent's upper-left corner and places it along an axis: pos from the left
    /// (or top) edge, size along the axis (a negative size keeps the child's own).
    static void SetChildAlongAxis(LayoutItem& child, int axis, float pos, float size = -1.0f);

protected:
    LayoutGroup() = default;
    /// Fraction of the free space before the children along an axis (0, 0.5 or 1).
    float AlignmentOnAxis(int axis) const;
    /// Offset of content of the given size from the leading edge, by padding and alignment.
    float StartOffset(int axis, float requiredWithoutPadding, const LayoutItem& self) const;
    /// Reads "padding" ({"left", "right", "top", "bottom"}) and "childAlignment".
    void LoadGroup(const nlohmann::json& fields);
};

/// Base of the horizontal and vertical groups: children in one row or column with spacing, optionally
/// sized by the group (child control) and stretched into spare space (force expand).
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    /// Space between children.
    float spacing = 0.0f;
    /// Children share spare width.
    bool childForceExpandWidth = true;
    /// Children share spare height.
    bool childForceExpandHeight = true;
    /// The group sets the children's widths.
    bool childControlWidth = false;
    /// The group sets the children's heights.
    bool childControlHeight = false;

protected:
    HorizontalOrVerticalLayoutGroup() = default;
    void Calculate(int axis, bool vertical, std::span<LayoutItem* const> children, LayoutItem& self) const;
    void Place(int axis, bool vertical, std::span<LayoutItem* const> children, const LayoutItem& self) const;
    void LoadLine(const nlohmann::json& fields);

private:
    void ChildSizes(const LayoutItem& child, int axis, float& min, float& preferred, float& flexible) const;
};

/// Children in one row, left to right.
class HorizontalLayoutGroup : public ComponentOf<HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup> {
public:
    void CalculateLayout(int axis, std::span<LayoutItem* const> children, LayoutItem& self) override;
    void SetLayout(int axis, std::span<LayoutItem* const> children, const LayoutItem& self) override;
    /// Reads "padding", "childAlignment", "spacing", "childForceExpandWidth", "childForceExpandHeight",
    /// "childControlWidth", "childControlHeight".
    void Load(const nlohmann::json& fields);
};

/// Children in one column, top to bottom.
class VerticalLayoutGroup : public ComponentOf<VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup> {
public:
    void CalculateLayout(int axis, std::span<LayoutItem* const> children, LayoutItem& self) override;
    void SetLayout(int axis, std::span<LayoutItem* const> children, const LayoutItem& self) override;
    /// Reads the same fields as the horizontal group.
    void Load(const nlohmann::json& fields);
};

/// Children in a grid of equal cells, filled row by row (or column by column) from a start corner.
class GridLayoutGroup : public ComponentOf<GridLayoutGroup, LayoutGroup> {
public:
    /// The corner the first cell sits in.
    enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
    /// The direction cells are filled in first.
    enum class StartAxis { Horizontal = 0, Vertical = 1 };
    /// What fixes the number of columns or rows.
    enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

    /// Size of every cell.
    glm::vec2 cellSize{100.0f, 100.0f};
    /// Space between cells.
    glm::vec2 spacing{0.0f, 0.0f};
    /// The corner the first cell sits in.
    Corner startCorner = Corner::UpperLeft;
    /// The direction cells are filled in first.
    StartAxis startAxis = StartAxis::Horizontal;
    /// What fixes the number of columns or rows.
    Constraint constraint = Constraint::Flexible;
    /// The fixed number of columns or rows.
    int constraintCount = 2;

    void CalculateLayout(int axis, std::span<LayoutItem* const> children, LayoutItem& self) override;
    void SetLayout(int axis, std::span<LayoutItem* const> children, const LayoutItem& self) override;
    /// Reads "padding", "childAlignment", "cellSize", "spacing", "startCorner", "startAxis", "constraint",
    /// "constraintCount".
    void Load(const nlohmann::json& fields);
};

}  // namespace engine
