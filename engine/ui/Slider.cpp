/*
 * Maps a pointer position along one axis to a value in a range and shows that value through the
 * anchors of a fill and a handle. Setters, pointer input and loading all end in Set, the one place
 * that writes the value, which then updates the visuals and may notify listeners. Direction is
 * split into an axis and a reversal, applied the same way when drawing and when reading the
 * pointer.
 */
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/template/FieldReader.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {

namespace {

// The result indexes glm vectors: 0 is x, 1 is y.
int AxisOf(Slider::Direction d) {
    return d == Slider::Direction::LeftToRight || d == Slider::Direction::RightToLeft ? 0 : 1;
}

bool Reversed(Slider::Direction d) {
    return d == Slider::Direction::RightToLeft || d == Slider::Direction::TopToBottom;
}

}  // namespace

void Slider::SetRange(float min, float max) {
    minValue_ = min;
    maxValue_ = max;
    Set(value_, true);
}

void Slider::SetWholeNumbers(bool whole) {
    wholeNumbers_ = whole;
    Set(value_, true);
}

void Slider::SetValue(float value) {
    Set(value, true);
}

void Slider::SetValueWithoutNotify(float value) {
    Set(value, false);
}

void Slider::Set(float value, bool notify) {
    // NaN would pass through the clamp and, being unequal even to itself, would count as a change
    // on each call.
    if (std::isnan(value)) {
        Log::Warning("Slider value NaN on {0} becomes the minimum", Name());
        value = minValue_;
    }
    // Ordering the ends lets a range run backwards: minimum 10 and maximum 0 still clamp to 0..10.
    const float low = std::min(minValue_, maxValue_);
    const float high = std::max(minValue_, maxValue_);
    value = Mathf::Clamp(value, low, high);
    if (wholeNumbers_) value = std::round(value);
    const bool changed = value != value_;
    value_ = value;
    // Runs even when the value is unchanged, because a new range moves its fraction: 5 sits at 0.5
    // in 0..10 but at 0.25 in 0..20. It comes before the event, so listeners find the visuals up
    // to date.
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke(*this, value_);
}

float Slider::NormalizedValue() const {
    // An empty range has no fraction to compute, so it counts as 0.
    if (Mathf::Approximately(minValue_, maxValue_)) return 0.0f;
    return Mathf::InverseLerp(minValue_, maxValue_, value_);
}

void Slider::SetNormalizedValue(float normalized) {
    SetValue(Mathf::Lerp(minValue_, maxValue_, normalized));
}

void Slider::UpdateVisuals() {
    const int axis = AxisOf(direction);
    const float t = NormalizedValue();
    if (RectTransform* fill = fillRect.Get()) {
        // Across the slider the fill keeps the full 0..1. Along it, t = 0.3 gives anchors 0..0.3,
        // or 0.7..1 when reversed.
        glm::vec2 low(0.0f), high(1.0f);
        if (Reversed(direction)) {
            low[axis] = 1.0f - t;
        } else {
            high[axis] = t;
        }
        fill->SetAnchorMin(low);
        fill->SetAnchorMax(high);
    }
    if (RectTransform* handle = handleRect.Get()) {
        glm::vec2 low = handle->AnchorMin(), high = handle->AnchorMax();
        // Both anchors meet at the value along the axis, while those across it stay as laid out.
        low[axis] = high[axis] = Reversed(direction) ? 1.0f - t : t;
        handle->SetAnchorMin(low);
        handle->SetAnchorMax(high);
    }
}

void Slider::FollowPointer(const PointerEventData& data) {
    // Anchors are fractions of the parent's rectangle, so the pointer is measured in the handle's
    // parent, then the fill's, and in the slider's own rectangle as a last resort.
    RectTransform* area = nullptr;
    if (RectTransform* handle = handleRect.Get()) area = handle->ParentRect();
    if (!area) {
        if (RectTransform* fill = fillRect.Get()) area = fill->ParentRect();
    }
    if (!area) area = GetComponent<RectTransform>();
    if (!area) return;
    auto local = RectTransformUtility::ScreenPointToLocalPointInRectangle(*area, data.position,
                                                                          data.PressEventCamera());
    if (!local) return;
    const int axis = AxisOf(direction);
    const Rect r = area->GetRect();
    const float size = r.Size()[axis];
    // An area without extent would divide by zero, so the value stays.
    if (size <= 0.0f) return;
    // In an area from -100 with size 200, a local 50 gives 150 / 200 = 0.75, or 0.25 when
    // reversed. Points beyond the ends give 0 or 1.
    float t = Mathf::Clamp01(((*local)[axis] - r.Min()[axis]) / size);
    SetNormalizedValue(Reversed(direction) ? 1.0f - t : t);
}

void Slider::OnPointerDown(PointerEventData& data) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    Selectable::OnPointerDown(data);
    // The value jumps to the pressed point at once, without waiting for a drag.
    FollowPointer(data);
}

void Slider::OnInitializePotentialDrag(PointerEventData& data) {
    // Lets the handle follow from the first small movement.
    data.useDragThreshold = false;
}

void Slider::OnDrag(PointerEventData& data) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    FollowPointer(data);
}

void Slider::Awake() {
    Selectable::Awake();
    UpdateVisuals();
}

void Slider::Load(const nlohmann::json& fields) {
    LoadSelectable(fields);
    FieldReader::Read(fields, "minValue", minValue_);
    FieldReader::Read(fields, "maxValue", maxValue_);
    FieldReader::Read(fields, "wholeNumbers", wholeNumbers_);
    int value = static_cast<int>(direction);
    if (FieldReader::Read(fields, "direction", value))
        direction = static_cast<Direction>(std::clamp(value, 0, 3));
    // The value is held back until the range, rounding and rectangles are read, so that Set clamps
    // it by the loaded limits and places the loaded fill and handle. Loading doesn't notify
    // listeners.
    float start = value_;
    FieldReader::Read(fields, "value", start);
    FieldReader::Read(fields, "fillRect", fillRect);
    FieldReader::Read(fields, "handleRect", handleRect);
    onValueChanged.messages = MessageListener::LoadList(fields, "onValueChanged");
    Set(start, false);
}

}  // namespace engine
