/*
 * Moves a content rectangle under a viewport by rewriting its anchored position, from pointer
 * drags, from normalised positions and from per-frame motion. A drag records its start in
 * OnBeginDrag, and OnDrag places the content relative to that start. LateUpdate measures the speed
 * while the drag lasts, then uses it after release to glide or spring back, and reports position
 * changes to the listeners. Bounds and Offset supply the geometry for these paths, working in the
 * viewport's local space.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>
#include <glm/mat4x4.hpp>
#include <limits>

#include "engine/core/Mathf.h"
#include "engine/scene/FrameLoop.h"
#include "engine/template/FieldReader.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {

namespace {

// Damps a pull past the edge so that the result grows ever more slowly and stays below viewSize. A
// pull of 100 in a view of 200 gives (1 - 1 / 1.275) * 200, about 43, with the sign of the pull.
float RubberDelta(float overStretching, float viewSize) {
    return (1.0f - 1.0f / ((std::abs(overStretching) * 0.55f / viewSize) + 1.0f)) * viewSize *
           Mathf::Sign(overStretching);
}

// Without a running loop the step is 0, which makes LateUpdate skip both the motion and the speed
// measurement.
float UnscaledStep() {
    FrameLoop* loop = FrameLoop::Current();
    return loop ? loop->UnscaledDeltaTime() : 0.0f;
}

}  // namespace

RectTransform* ScrollRect::View() const {
    if (RectTransform* view = viewport.Get()) return view;
    return GetComponent<RectTransform>();
}

// Boxes the content's world corners in the view's space, so the content's scale and rotation
// count. Returns false, with both outputs untouched, when either rectangle is missing.
bool ScrollRect::Bounds(engine::Rect& view, engine::Rect& bounds) const {
    RectTransform* viewRect = View();
    RectTransform* contentRect = content.Get();
    if (!viewRect || !contentRect) return false;
    view = viewRect->GetRect();
    const glm::mat4 toView = glm::inverse(viewRect->PlacedLocalToWorld());
    glm::vec2 low(std::numeric_limits<float>::max()), high(std::numeric_limits<float>::lowest());
    for (const glm::vec3& corner : contentRect->GetWorldCorners()) {
        glm::vec2 p(toView * glm::vec4(corner, 1.0f));
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    // Content smaller than the view counts as the view's size, placed by the content's pivot.
    glm::vec2 size = high - low;
    // The pivot decides which side the padding goes to. Content 50 high in a view of 200 misses
    // 150: with pivot y 1 all of it goes below, so the content rests at the top, and with 0.5 each
    // side gets 75.
    const glm::vec2 pivot = contentRect->Pivot();
    for (int axis = 0; axis < 2; ++axis) {
        float missing = view.Size()[axis] - size[axis];
        if (missing > 0.0f) {
            low[axis] -= missing * pivot[axis];
            high[axis] += missing * (1.0f - pivot[axis]);
        }
    }
    bounds = engine::Rect{low.x, low.y, high.x - low.x, high.y - low.y};
    return true;
}

// Bounds never returns content smaller than the view, so at most one edge per axis can be inside
// it. With a view of 0..100 and content at 0..300, a delta of 20 puts the low edge at 20 and the
// offset is -20. An unrestricted view, a disabled axis or missing rectangles give 0.
glm::vec2 ScrollRect::Offset(glm::vec2 delta) const {
    glm::vec2 offset(0.0f);
    engine::Rect view, bounds;
    if (movementType == MovementType::Unrestricted || !Bounds(view, bounds)) return offset;
    const bool enabled[2] = {horizontal, vertical};
    for (int axis = 0; axis < 2; ++axis) {
        if (!enabled[axis]) continue;
        float low = bounds.Min()[axis] + delta[axis];
        float high = bounds.Max()[axis] + delta[axis];
        if (low > view.Min()[axis] + 0.001f) {
            offset[axis] = view.Min()[axis] - low;
        } else if (high < view.Max()[axis] - 0.001f) {
            offset[axis] = view.Max()[axis] - high;
        }
    }
    return offset;
}

void ScrollRect::SetContentPosition(glm::vec2 position) {
    RectTransform* rect = content.Get();
    if (!rect) return;
    glm::vec2 current = rect->AnchoredPosition();
    if (!horizontal) position.x = current.x;
    if (!vertical) position.y = current.y;
    rect->SetAnchoredPosition(position);
}

glm::vec2 ScrollRect::NormalizedPosition() const {
    engine::Rect view, bounds;
    if (!Bounds(view, bounds)) return glm::vec2(0.0f);
    glm::vec2 result(0.0f);
    for (int axis = 0; axis < 2; ++axis) {
        float hidden = bounds.Size()[axis] - view.Size()[axis];
        // With nothing hidden there is no range to divide by, so the answer is just one end or the
        // other. Otherwise a view at 0..100 over content at -50..250 hides 200 and gives 50 / 200
        // = 0.25.
        if (hidden <= 0.001f) {
            result[axis] = view.Min()[axis] > bounds.Min()[axis] + 0.001f ? 1.0f : 0.0f;
        } else {
            result[axis] = (view.Min()[axis] - bounds.Min()[axis]) / hidden;
        }
    }
    return result;
}

void ScrollRect::SetNormalized(float value, int axis) {
    engine::Rect view, bounds;
    RectTransform* rect = content.Get();
    if (!rect || !Bounds(view, bounds)) return;
    float hidden = bounds.Size()[axis] - view.Size()[axis];
    // Inverse of NormalizedPosition: value 0.25 with 200 hidden puts the content's low edge 50
    // below the view's. The shift needed is measured in view space and added directly to the
    // anchored position.
    float wantedMin = view.Min()[axis] - value * hidden;
    glm::vec2 position = rect->AnchoredPosition();
    float moved = wantedMin - bounds.Min()[axis];
    if (std::abs(moved) < 0.01f) return;
    position[axis] += moved;
    rect->SetAnchoredPosition(position);
    // Drops the speed on this axis, or the glide would carry the content away from the place just
    // set.
    velocity_[axis] = 0.0f;
}

void ScrollRect::SetNormalizedPosition(glm::vec2 position) {
    SetNormalized(position.x, 0);
    SetNormalized(position.y, 1);
}

void ScrollRect::SetHorizontalNormalizedPosition(float value) {
    SetNormalized(value, 0);
}

void ScrollRect::SetVerticalNormalizedPosition(float value) {
    SetNormalized(value, 1);
}

// Uses the press camera for both the start and the later points of a drag, so that their local
// positions can be subtracted.
bool ScrollRect::PointerInView(const PointerEventData& data, glm::vec2 screen, glm::vec2& local) const {
    RectTransform* view = View();
    if (!view) return false;
    auto point =
        RectTransformUtility::ScreenPointToLocalPointInRectangle(*view, screen, data.PressEventCamera());
    if (!point) return false;
    local = *point;
    return true;
}

// Pressing on a gliding view stops it, even if no drag follows.
void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {
    velocity_ = glm::vec2(0.0f);
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    if (!IsActiveAndEnabled() || !content) return;
    // From where the finger went down, so that the content follows it exactly.
    glm::vec2 local;
    if (!PointerInView(data, data.pressPosition, local)) return;
    pointerStart_ = local;
    contentStart_ = content->AnchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
    if (!dragging_ || !IsActiveAndEnabled() || !content) return;
    glm::vec2 local;
    if (!PointerInView(data, data.position, local)) return;
    // Computed from the recorded start rather than from the last event, so errors don't add up and
    // the content meets the pointer again after being held at an edge.
    glm::vec2 position = contentStart_ + (local - pointerStart_);
    // Offset expects a move relative to where the content is now, not an absolute position.
    glm::vec2 offset = Offset(position - content->AnchoredPosition());
    position += offset;
    if (movementType == MovementType::Elastic) {
        engine::Rect view, bounds;
        Bounds(view, bounds);
        for (int axis = 0; axis < 2; ++axis) {
            // The full offset has already put the content back at the edge; subtracting the damped
            // part lets it hang over a little. Pulled 100 too far in a view of 200, it shows about
            // 43 past the edge.
            if (offset[axis] != 0.0f) position[axis] -= RubberDelta(offset[axis], view.Size()[axis]);
        }
    }
    SetContentPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    dragging_ = false;
}

void ScrollRect::LateUpdate() {
    RectTransform* rect = content.Get();
    if (!rect) return;
    const float dt = UnscaledStep();
    glm::vec2 position = rect->AnchoredPosition();
    const glm::vec2 offset = Offset(glm::vec2(0.0f));
    if (!dragging_ && dt > 0.0f && (offset != glm::vec2(0.0f) || velocity_ != glm::vec2(0.0f))) {
        for (int axis = 0; axis < 2; ++axis) {
            if (movementType == MovementType::Elastic && offset[axis] != 0.0f) {
                float speed = velocity_[axis];
                // The target is the edge itself. The glide speed is fed in as the starting speed,
                // so a release out of bounds passes into the spring without a jump.
                position[axis] = Mathf::SmoothDamp(position[axis], position[axis] + offset[axis], speed,
                                                   elasticity, std::numeric_limits<float>::infinity(), dt);
                if (std::abs(speed) < 1.0f) speed = 0.0f;
                velocity_[axis] = speed;
            } else if (inertia) {
                // Raising the rate to dt makes the slowdown independent of the frame rate: at
                // 0.135, half a second leaves about 0.37 of the speed, and a second half leaves
                // 0.135 in all.
                velocity_[axis] *= std::pow(decelerationRate, dt);
                if (std::abs(velocity_[axis]) < 1.0f) velocity_[axis] = 0.0f;
                position[axis] += velocity_[axis] * dt;
            } else {
                velocity_[axis] = 0.0f;
            }
        }
        // The glide may have passed an edge in this step, so the new position is pulled back
        // before it is applied.
        if (movementType == MovementType::Clamped) position += Offset(position - rect->AnchoredPosition());
        SetContentPosition(position);
    }
    const glm::vec2 now = rect->AnchoredPosition();
    if (dragging_ && inertia && dt > 0.0f && hasPrevious_) {
        glm::vec2 newVelocity = (now - previousPosition_) / dt;
        // Blends towards the latest speed instead of taking it over, so one uneven frame hardly
        // changes the release speed. A step of 0.02 s takes in 20 percent of the new value.
        velocity_ = glm::mix(velocity_, newVelocity, Mathf::Clamp01(dt * 10.0f));
    }
    // Comparing positions once per frame catches moves from any source and reports several in one
    // frame as one. The first run just records the position and tells nobody.
    if (!hasPrevious_ || now != previousPosition_) {
        if (hasPrevious_) onValueChanged.Invoke(*this, NormalizedPosition());
        previousPosition_ = now;
        hasPrevious_ = true;
    }
}

void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity_ = glm::vec2(0.0f);
}

void ScrollRect::Load(const nlohmann::json& fields) {
    FieldReader::Read(fields, "content", content);
    FieldReader::Read(fields, "viewport", viewport);
    FieldReader::Read(fields, "horizontal", horizontal);
    FieldReader::Read(fields, "vertical", vertical);
    // Starts from the present type, which therefore stays when the field is absent. Numbers
    // outside the enum are clamped, so 7 becomes Clamped.
    int value = static_cast<int>(movementType);
    if (FieldReader::Read(fields, "movementType", value))
        movementType = static_cast<MovementType>(std::clamp(value, 0, 2));
    FieldReader::Read(fields, "elasticity", elasticity);
    FieldReader::Read(fields, "inertia", inertia);
    FieldReader::Read(fields, "decelerationRate", decelerationRate);
    onValueChanged.messages = MessageListener::LoadList(fields, "onValueChanged");
}

}  // namespace engine
