#pragma once

#include <glm/vec2.hpp>

#include "engine/scene/Handle.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/Rect.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEvent.h"

namespace engine {

/// A scroll view: dragging moves its content inside its viewport. Out of bounds the content springs back
/// (elastic), stops at the edge (clamped) or goes anywhere (unrestricted); released with speed it glides
/// on and slows down (inertia). The normalised position is 0 at the left or bottom edge of the content,
/// 1 at the right or top. Movement runs in the late frame callback on the unscaled clock.
class ScrollRect : public ComponentOf<ScrollRect>,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
public:
    /// What happens at the content's edges.
    enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

    /// The moving content.
    Handle<RectTransform> content;
    /// The visible area (the node's own rectangle when unset).
    Handle<RectTransform> viewport;
    /// Scrolls sideways.
    bool horizontal = true;
    /// Scrolls up and down.
    bool vertical = true;
    /// What happens at the edges.
    MovementType movementType = MovementType::Elastic;
    /// Seconds the content takes to spring back (elastic).
    float elasticity = 0.1f;
    /// Keeps moving after release.
    bool inertia = true;
    /// Fraction of the speed left after one second of gliding.
    float decelerationRate = 0.135f;
    /// Called with the normalised position whenever the content moved.
    UiEvent<glm::vec2> onValueChanged;

    /// The content's speed in units per second.
    glm::vec2 Velocity() const { return velocity_; }
    /// Sets the speed.
    void SetVelocity(glm::vec2 velocity) { velocity_ = velocity; }
    /// Stops gliding.
    void StopMovement() { velocity_ = glm::vec2(0.0f); }
    /// True while a drag is under way.
    bool IsDragging() const { return dragging_; }
    /// The normalised position (x and y in 0..1 when in bounds).
    glm::vec2 NormalizedPosition() const;
    /// Moves the content to a normalised position.
    void SetNormalizedPosition(glm::vec2 position);
    /// The horizontal normalised position.
    float HorizontalNormalizedPosition() const { return NormalizedPosition().x; }
    /// Sets the horizontal normalised position.
    void SetHorizontalNormalizedPosition(float value);
    /// The vertical normalised position.
    float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
    /// Sets the vertical normalised position.
    void SetVerticalNormalizedPosition(float value);

    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
    void LateUpdate() override;
    void OnDisable() override;
    /// Reads "content" and "viewport" (reference fields), "horizontal", "vertical", "movementType",
    /// "elasticity", "inertia", "decelerationRate" and "onValueChanged" (message listeners).
    void Load(const nlohmann::json& fields);

private:
    RectTransform* View() const;
    /// The viewport's and the content's rectangles in the viewport's space (content no smaller than view).
    bool Bounds(engine::Rect& view, engine::Rect& bounds) const;
    /// How far the content must move to be back in bounds after moving by delta.
    glm::vec2 Offset(glm::vec2 delta) const;
    void SetContentPosition(glm::vec2 position);
    void SetNormalized(float value, int axis);
    bool PointerInView(const PointerEventData& data, glm::vec2 screen, glm::vec2& local) const;

    glm::vec2 velocity_{0.0f};
    bool dragging_ = false;
    glm::vec2 pointerStart_{0.0f};
    glm::vec2 contentStart_{0.0f};
    glm::vec2 previousPosition_{0.0f};
    bool hasPrevious_ = false;
};

}  // namespace engine
