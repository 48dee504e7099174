#pragma once

#include <array>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"
#include "engine/ui/Rect.h"

namespace engine {

class Camera;
class ContentSizeFitter;
class Graphic;
class LayoutElement;
class LayoutGroup;

/// The rectangle layout of a UI node. The node's rectangle is placed in its parent's rectangle by
/// anchors (min and max, fractions of the parent's size), a pivot (fraction of its own size) and the
/// anchored position (the pivot's offset from the anchor reference point); its size is the anchors'
/// span plus the size delta. The node's local position is kept equal to the placed pivot, so moving the
/// node directly moves its anchored position too.
class RectTransform : public ComponentOf<RectTransform> {
public:
    /// An axis of the rectangle.
    enum class Axis { Horizontal = 0, Vertical = 1 };
    /// An edge of the parent's rectangle.
    enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

    /// Lower-left anchor, as fractions of the parent's rectangle.
    glm::vec2 AnchorMin() const { return anchorMin_; }
    /// Sets the lower-left anchor.
    void SetAnchorMin(glm::vec2 anchor);
    /// Upper-right anchor.
    glm::vec2 AnchorMax() const { return anchorMax_; }
    /// Sets the upper-right anchor.
    void SetAnchorMax(glm::vec2 anchor);
    /// Pivot as fractions of the own rectangle (0.5, 0.5 is the centre).
    glm::vec2 Pivot() const { return pivot_; }
    /// Sets the pivot; the anchored position stays, so the rectangle moves.
    void SetPivot(glm::vec2 pivot);
    /// The pivot's offset from the anchor reference point.
    glm::vec2 AnchoredPosition() const;
    /// Moves the rectangle so that its pivot sits at the offset from the anchor reference point.
    void SetAnchoredPosition(glm::vec2 position);
    /// Size added to the anchors' span.
    glm::vec2 SizeDelta() const { return sizeDelta_; }
    /// Sets the size added to the anchors' span.
    void SetSizeDelta(glm::vec2 size);
    /// Offset of the lower-left corner from the lower-left anchor.
    glm::vec2 OffsetMin() const;
    /// Moves the lower-left corner, keeping the upper-right one.
    void SetOffsetMin(glm::vec2 offset);
    /// Offset of the upper-right corner from the upper-right anchor.
    glm::vec2 OffsetMax() const;
    /// Moves the upper-right corner, keeping the lower-left one.
    void SetOffsetMax(glm::vec2 offset);
    /// Sets the size along an axis, keeping the anchors (the size delta changes).
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    /// Anchors to one edge of the parent and places the rectangle at an inset from it with a size.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    /// The rectangle in the node's own space (its pivot at the origin).
    Rect GetRect() const;
    /// Width and height.
    glm::vec2 Size() const;
    /// The rectangle of the parent node (null when the parent has none).
    RectTransform* ParentRect() const;
    /// Where the pivot sits in the parent's space for the current parent rectangle.
    glm::vec2 PlacedPosition() const;
    /// The node's local-to-world matrix with every rectangle of the chain placed in its current parent
    /// rectangle (correct even before the frame's layout pass has written the local positions).
    glm::mat4 PlacedLocalToWorld() const;
    /// The four corners in world space: lower left, upper left, upper right, lower right.
    std::array<glm::vec3, 4> GetWorldCorners() const;
    /// The bounding rectangle of the corners on the screen, through the canvas's camera (none for an
    /// overlay canvas).
    Rect ScreenRect() const;

    /// Writes the placed pivot into the node's local position (the layout pass does this each frame).
    void ApplyPosition();
    /// The same, for a known parent rectangle (the layout pass walks top-down and knows it).
    void ApplyPosition(const Rect& parentRect);

    /// Reads "anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta" ([x, y]).
    void Load(const nlohmann::json& fields);

private:
    friend class UiLayout;
    friend class UiLayoutPass;
    /// The layout components of this node, registered while they are enabled. A copy starts empty: the
    /// copied components register themselves.
    struct Slots {
        Graphic* content = nullptr;
        LayoutGroup* group = nullptr;
        ContentSizeFitter* fitter = nullptr;
        LayoutElement* element = nullptr;
        Slots() = default;
        Slots(const Slots&) {}
        Slots& operator=(const Slots&) { return *this; }
    };

    void Changed();
    void TakeNodeMove() const;

    glm::vec2 anchorMin_{0.5f};
    glm::vec2 anchorMax_{0.5f};
    glm::vec2 pivot_{0.5f};
    glm::vec2 sizeDelta_{100.0f};
    mutable glm::vec2 anchored_{0.0f};
    // The anchor reference point used for the last local position written, and that position: a node
    // moved since (its local position differs) keeps the move as a new anchored position.
    mutable glm::vec2 reference_{0.0f};
    mutable glm::vec2 written_{0.0f};
    mutable bool loaded_ = false;
    Slots slots_;
};

}  // namespace engine
