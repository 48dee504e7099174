#pragma once

#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

/// A value between a minimum and a maximum set by pressing or dragging along the slider; its fill
/// rectangle spans up to the value and its handle sits at it.
class Slider : public ComponentOf<Slider, Selectable>,
               public IInitializePotentialDragHandler,
               public IDragHandler {
public:
    /// Which way the value grows.
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    /// Called with the new value whenever it changes.
    UiEvent<float> onValueChanged;
    /// The rectangle that fills up to the value (anchors 0..value along the direction).
    Handle<RectTransform> fillRect;
    /// The handle placed at the value.
    Handle<RectTransform> handleRect;
    /// Which way the value grows.
    Direction direction = Direction::LeftToRight;

    /// Smallest value.
    float MinValue() const { return minValue_; }
    /// Largest value.
    float MaxValue() const { return maxValue_; }
    /// Sets the range (the value is clamped into it).
    void SetRange(float min, float max);
    /// Values are rounded to whole numbers.
    bool WholeNumbers() const { return wholeNumbers_; }
    /// Rounds values to whole numbers (or not).
    void SetWholeNumbers(bool whole);
    /// The value.
    float Value() const { return value_; }
    /// Sets the value (clamped, rounded when whole) and tells the listeners when it changed.
    void SetValue(float value);
    /// Sets the value without telling the listeners.
    void SetValueWithoutNotify(float value);
    /// The value as 0..1 of the range.
    float NormalizedValue() const;
    /// Sets the value from 0..1 of the range.
    void SetNormalizedValue(float normalized);

    void OnPointerDown(PointerEventData& data) override;
    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void Awake() override;
    /// Reads the selectable fields, "minValue", "maxValue", "wholeNumbers", "value", "direction",
    /// "fillRect" and "handleRect" (reference fields) and "onValueChanged" (message listeners).
    void Load(const nlohmann::json& fields);

private:
    void Set(float value, bool notify);
    void UpdateVisuals();
    void FollowPointer(const PointerEventData& data);

    float minValue_ = 0.0f;
    float maxValue_ = 1.0f;
    bool wholeNumbers_ = false;
    float value_ = 0.0f;
};

}  // namespace engine
