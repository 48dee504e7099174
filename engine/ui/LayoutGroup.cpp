/*
 * Computes the sizes and positions of children arranged in a row, a column or a grid.
 * CalculateLayout derives the group's own sizes along an axis from its children's items; once the
 * group's size is known, SetLayout turns it into child positions, which go out through
 * UiLayout::PlaceChild. The row and column placement reads back the minimum, preferred and
 * flexible sizes stored by the first step, so that step must come first. Width must also be
 * settled before height, because a flexible grid derives its row count from the laid-out width.
 * Rows and columns share one implementation, switched by a flag.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/template/FieldReader.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiLayout.h"

namespace engine {

void LayoutGroup::SetDirty() {
    UiLayout::MarkDirty();
}

void LayoutGroup::OnEnable() {
    UiLayout::Attach(*this);
}

void LayoutGroup::OnDisable() {
    UiLayout::Detach(*this);
}

void LayoutGroup::SetChildAlongAxis(LayoutItem& child, int axis, float pos, float size) {
    UiLayout::PlaceChild(child, axis, pos, size);
}

float LayoutGroup::AlignmentOnAxis(int axis) const {
    // The nine anchors form a 3 by 3 table: the remainder picks the column and the quotient the
    // row. Value 5 gives 2 * 0.5 = 1 across (right) and 1 * 0.5 = 0.5 down (middle).
    return axis == 0 ? static_cast<float>(childAlignment % 3) * 0.5f
                     : static_cast<float>(childAlignment / 3) * 0.5f;
}

float LayoutGroup::StartOffset(int axis, float requiredWithoutPadding, const LayoutItem& self) const {
    float required =
        requiredWithoutPadding + static_cast<float>(axis == 0 ? padding.Horizontal() : padding.Vertical());
    // With a width of 200, 10 of padding on both sides and content of 100, the surplus is 80, so
    // centred content starts at 10 + 40 = 50. Content that is too large makes the surplus
    // negative, and centred or end-aligned content then starts before the padding edge.
    float surplus = self.size[axis] - required;
    return static_cast<float>(axis == 0 ? padding.left : padding.top) + surplus * AlignmentOnAxis(axis);
}

void LayoutGroup::LoadGroup(const nlohmann::json& fields) {
    auto it = fields.find("padding");
    if (it != fields.end() && it->is_object()) {
        FieldReader::Read(*it, "left", padding.left);
        FieldReader::Read(*it, "right", padding.right);
        FieldReader::Read(*it, "top", padding.top);
        FieldReader::Read(*it, "bottom", padding.bottom);
    }
    // AlignmentOnAxis relies on this range to return only 0, 0.5 or 1.
    if (FieldReader::Read(fields, "childAlignment", childAlignment))
        childAlignment = std::clamp(childAlignment, 0, 8);
}

// Gives the sizes the group counts with for one child. A child the group does not control enters
// with its current size as both minimum and preferred, so it is never planned smaller or larger
// than it is. Force expand lifts the flexible share to at least 1, even for such a child: its slot
// grows while the child keeps its size.
void HorizontalOrVerticalLayoutGroup::ChildSizes(const LayoutItem& child, int axis, float& min,
                                                 float& preferred, float& flexible) const {
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    if (!control) {
        min = child.size[axis];
        preferred = min;
        flexible = 0.0f;
    } else {
        min = child.min[axis];
        preferred = child.preferred[axis];
        flexible = child.flexible[axis];
    }
    if (expand) flexible = std::max(flexible, 1.0f);
}

// Sums the children along the line and takes the largest across it. In a row with padding 20 in
// total, spacing 10 and preferred widths 50 and 70, the preferred width is 20 + 60 + 80 - 10 =
// 150.
void HorizontalOrVerticalLayoutGroup::Calculate(int axis, bool vertical,
                                                std::span<LayoutItem* const> children,
                                                LayoutItem& self) const {
    const float pad = static_cast<float>(axis == 0 ? padding.Horizontal() : padding.Vertical());
    // True when the axis runs at right angles to the line: the width of a column or the height of
    // a row.
    const bool across = vertical != (axis == 1);
    float totalMin = pad, totalPreferred = pad, totalFlexible = 0.0f;
    for (const LayoutItem* child : children) {
        float min, preferred, flexible;
        ChildSizes(*child, axis, min, preferred, flexible);
        if (across) {
            totalMin = std::max(min + pad, totalMin);
            totalPreferred = std::max(preferred + pad, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        } else {
            totalMin += min + spacing;
            totalPreferred += preferred + spacing;
            totalFlexible += flexible;
        }
    }
    // The loop adds a spacing after each child, one more than there are gaps. An empty group has
    // added none, and must keep its bare padding.
    if (!across && !children.empty()) {
        totalMin -= spacing;
        totalPreferred -= spacing;
    }
    self.min[axis] = totalMin;
    // Preferred never falls below the minimum, so the difference Place divides by is positive
    // whenever the two differ.
    self.preferred[axis] = std::max(totalMin, totalPreferred);
    self.flexible[axis] = totalFlexible;
}

// Across the line, each child is fitted into the inner extent on its own. Along the line, children
// grow from minimum to preferred size first, and only space beyond the preferred total is shared
// out by flexible size.
void HorizontalOrVerticalLayoutGroup::Place(int axis, bool vertical, std::span<LayoutItem* const> children,
                                            const LayoutItem& self) const {
    const float size = self.size[axis];
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const float alignment = AlignmentOnAxis(axis);
    const bool across = vertical != (axis == 1);
    const float pad = static_cast<float>(axis == 0 ? padding.Horizontal() : padding.Vertical());
    if (across) {
        const float inner = size - pad;
        for (LayoutItem* child : children) {
            float min, preferred, flexible;
            ChildSizes(*child, axis, min, preferred, flexible);
            // A flexible child may fill the inner extent, while a rigid one stops at its preferred
            // size. With an inner extent of 180, minimum 50 and preferred 100, the slot is 180 or
            // 100.
            float required = std::clamp(inner, min, flexible > 0.0f ? size : preferred);
            float start = StartOffset(axis, required, self);
            if (control) {
                SetChildAlongAxis(*child, axis, start, required);
            } else {
                // The child keeps its own size and is aligned inside its slot: a child of 100 in a
                // slot of 180, centred, moves by 40.
                float offset = (required - child->size[axis]) * alignment;
                SetChildAlongAxis(*child, axis, start + offset);
            }
        }
        return;
    }
    float pos = static_cast<float>(axis == 0 ? padding.left : padding.top);
    float itemFlexibleMultiplier = 0.0f;
    const float surplus = size - self.preferred[axis];
    if (surplus > 0.0f) {
        if (self.flexible[axis] == 0.0f) {
            // Nobody takes the surplus, so the whole line shifts by the alignment. The stored
            // preferred size includes the padding and StartOffset adds it again, hence the
            // subtraction.
            pos = StartOffset(axis, self.preferred[axis] - pad, self);
        } else {
            // Space per unit of flexible size: a surplus of 90 over shares 1 and 2 gives 30 per
            // unit, so the children gain 30 and 60.
            itemFlexibleMultiplier = surplus / self.flexible[axis];
        }
    }
    float minMaxLerp = 0.0f;
    // The test avoids dividing by zero. With minimum 100, preferred 200 and size 150 the factor is
    // 0.5, so each child gets half of its own growth. Below the minimum it stays 0, and the
    // children overflow the group instead of shrinking further.
    if (self.min[axis] != self.preferred[axis]) {
        minMaxLerp = Mathf::Clamp01((size - self.min[axis]) / (self.preferred[axis] - self.min[axis]));
    }
    for (LayoutItem* child : children) {
        float min, preferred, flexible;
        ChildSizes(*child, axis, min, preferred, flexible);
        float childSize =
            Mathf::LerpUnclamped(min, preferred, minMaxLerp) + flexible * itemFlexibleMultiplier;
        if (control) {
            SetChildAlongAxis(*child, axis, pos, childSize);
        } else {
            float offset = (childSize - child->size[axis]) * alignment;
            SetChildAlongAxis(*child, axis, pos + offset);
        }
        // Advances by the slot, not by the child's own size, so an uncontrolled child does not
        // shift the slots after it.
        pos += childSize + spacing;
    }
}

void HorizontalOrVerticalLayoutGroup::LoadLine(const nlohmann::json& fields) {
    LoadGroup(fields);
    FieldReader::Read(fields, "spacing", spacing);
    FieldReader::Read(fields, "childForceExpandWidth", childForceExpandWidth);
    FieldReader::Read(fields, "childForceExpandHeight", childForceExpandHeight);
    FieldReader::Read(fields, "childControlWidth", childControlWidth);
    FieldReader::Read(fields, "childControlHeight", childControlHeight);
}

void HorizontalLayoutGroup::CalculateLayout(int axis, std::span<LayoutItem* const> children,
                                            LayoutItem& self) {
    Calculate(axis, false, children, self);
}

void HorizontalLayoutGroup::SetLayout(int axis, std::span<LayoutItem* const> children,
                                      const LayoutItem& self) {
    Place(axis, false, children, self);
}

void HorizontalLayoutGroup::Load(const nlohmann::json& fields) {
    LoadLine(fields);
}

void VerticalLayoutGroup::CalculateLayout(int axis, std::span<LayoutItem* const> children, LayoutItem& self) {
    Calculate(axis, true, children, self);
}

void VerticalLayoutGroup::SetLayout(int axis, std::span<LayoutItem* const> children, const LayoutItem& self) {
    Place(axis, true, children, self);
}

void VerticalLayoutGroup::Load(const nlohmann::json& fields) {
    LoadLine(fields);
}

namespace {

// Division rounded up, for the lines needed to hold a items: 7 items at 3 per line need 3 lines.
int CeilDiv(int a, int b) {
    return b <= 0 ? a : (a + b - 1) / b;
}

/// Cells that fit in a length with spacing (at least 1).
int CellsThatFit(float length, float cell, float space) {
    if (cell + space <= 0.0f) return INT_MAX;
    // n cells have only n - 1 gaps, so one spacing is added to the length before dividing: 320
    // with cells of 100 and spacing 10 gives 330 / 110 = 3. The small extra keeps an exact fit
    // from being rounded down to one cell fewer.
    return std::max(1, static_cast<int>(std::floor((length + space + 0.001f) / (cell + space))));
}

}  // namespace

void GridLayoutGroup::CalculateLayout(int axis, std::span<LayoutItem* const> children, LayoutItem& self) {
    const int count = static_cast<int>(children.size());
    // A count of zero or less acts as 1, which also keeps it usable as a divisor.
    const int fixed = std::max(1, constraintCount);
    int minCells = 1, preferredCells = 1;
    if (axis == 0) {
        if (constraint == Constraint::FixedColumnCount) {
            minCells = preferredCells = fixed;
        } else if (constraint == Constraint::FixedRowCount) {
            minCells = preferredCells = CeilDiv(count, fixed);
        } else {
            // Prefers a roughly square grid: 10 children ask for 4 columns. The minimum stays at
            // one column, so the grid can still be squeezed and wrap into more rows.
            preferredCells = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
        }
    } else {
        if (constraint == Constraint::FixedColumnCount) {
            minCells = CeilDiv(count, fixed);
        } else if (constraint == Constraint::FixedRowCount) {
            minCells = fixed;
        } else {
            // Reads the final width, so the horizontal pass must have set self.size.x before the
            // height is calculated.
            float inner = self.size.x - static_cast<float>(padding.Horizontal());
            minCells = CeilDiv(count, CellsThatFit(inner, cellSize.x, spacing.x));
        }
        preferredCells = minCells;
    }
    const float pad = static_cast<float>(axis == 0 ? padding.Horizontal() : padding.Vertical());
    const float step = cellSize[axis] + spacing[axis];
    // Each step carries a spacing, and the last one has no neighbour: 3 cells of 100 with spacing
    // 10 take 330 - 10 = 320 plus padding.
    self.min[axis] = pad + step * static_cast<float>(minCells) - spacing[axis];
    self.preferred[axis] =
        std::max(self.min[axis], pad + step * static_cast<float>(preferredCells) - spacing[axis]);
    self.flexible[axis] = 0.0f;
}

void GridLayoutGroup::SetLayout(int axis, std::span<LayoutItem* const> children, const LayoutItem& self) {
    if (axis == 0) {
        // Sizes first; positions need both axes and are set with the vertical pass.
        for (LayoutItem* child : children) {
            SetChildAlongAxis(*child, 0, 0.0f, cellSize.x);
            SetChildAlongAxis(*child, 1, 0.0f, cellSize.y);
        }
        return;
    }
    const int count = static_cast<int>(children.size());
    // Needed by the clamps below, whose upper bound would otherwise be smaller than their lower
    // bound of 1.
    if (count == 0) return;
    const int fixed = std::max(1, constraintCount);
    int cellsX = 1, cellsY = 1;
    if (constraint == Constraint::FixedColumnCount) {
        cellsX = fixed;
        if (count > cellsX) cellsY = CeilDiv(count, cellsX);
    } else if (constraint == Constraint::FixedRowCount) {
        cellsY = fixed;
        if (count > cellsY) cellsX = CeilDiv(count, cellsY);
    } else {
        cellsX = CellsThatFit(self.size.x - static_cast<float>(padding.Horizontal()), cellSize.x, spacing.x);
        cellsY = CellsThatFit(self.size.y - static_cast<float>(padding.Vertical()), cellSize.y, spacing.y);
    }
    // The corner's number splits into two switches: the remainder is 1 for the right-hand corners,
    // the quotient is 1 for the lower ones. LowerLeft, 2, gives 0 and 1.
    const int cornerX = static_cast<int>(startCorner) % 2;
    const int cornerY = static_cast<int>(startCorner) / 2;
    int perMainAxis, actualX, actualY;
    if (startAxis == StartAxis::Horizontal) {
        perMainAxis = cellsX;
        // Counts the columns really used, so that alignment moves the visible block and not the
        // empty cells: 2 children where 5 columns fit give a block 2 wide. Wrapping still follows
        // perMainAxis.
        actualX = std::clamp(cellsX, 1, count);
        actualY = std::clamp(cellsY, 1, CeilDiv(count, perMainAxis));
    } else {
        perMainAxis = cellsY;
        actualY = std::clamp(cellsY, 1, count);
        actualX = std::clamp(cellsX, 1, CeilDiv(count, perMainAxis));
    }
    glm::vec2 required(
        static_cast<float>(actualX) * cellSize.x + static_cast<float>(actualX - 1) * spacing.x,
        static_cast<float>(actualY) * cellSize.y + static_cast<float>(actualY - 1) * spacing.y);
    glm::vec2 start(StartOffset(0, required.x, self), StartOffset(1, required.y, self));
    for (int i = 0; i < count; ++i) {
        int x = startAxis == StartAxis::Horizontal ? i % perMainAxis : i / perMainAxis;
        int y = startAxis == StartAxis::Horizontal ? i / perMainAxis : i % perMainAxis;
        // Mirrors within the used block, so column 0 of 3 becomes column 2 and the first child
        // sits at the right edge of the block.
        if (cornerX == 1) x = actualX - 1 - x;
        if (cornerY == 1) y = actualY - 1 - y;
        SetChildAlongAxis(*children[i], 0, start.x + (cellSize.x + spacing.x) * static_cast<float>(x),
                          cellSize.x);
        SetChildAlongAxis(*children[i], 1, start.y + (cellSize.y + spacing.y) * static_cast<float>(y),
                          cellSize.y);
    }
}

void GridLayoutGroup::Load(const nlohmann::json& fields) {
    LoadGroup(fields);
    FieldReader::Read(fields, "cellSize", cellSize);
    FieldReader::Read(fields, "spacing", spacing);
    int value = static_cast<int>(startCorner);
    if (FieldReader::Read(fields, "startCorner", value))
        startCorner = static_cast<Corner>(std::clamp(value, 0, 3));
    value = static_cast<int>(startAxis);
    if (FieldReader::Read(fields, "startAxis", value))
        startAxis = static_cast<StartAxis>(std::clamp(value, 0, 1));
    value = static_cast<int>(constraint);
    if (FieldReader::Read(fields, "constraint", value))
        constraint = static_cast<Constraint>(std::clamp(value, 0, 2));
    // Stored as read; both layout steps raise it to at least 1 when they use it.
    FieldReader::Read(fields, "constraintCount", constraintCount);
}

}  // namespace engine
