/*
 * Keeps a widget's interactable, pressed and hovered flags and shows the resulting look on a
 * target graphic. Pointer events and lifecycle callbacks change the flags and then call
 * ApplyTransition, which derives the state afresh from CurrentState, so no look is stored that
 * could go stale. Derived widgets call LoadSelectable from their own loading.
 */
#include "engine/ui/Selectable.h"

#include <nlohmann/json.hpp>

#include "engine/template/FieldReader.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

namespace engine {

void Selectable::SetInteractable(bool interactable) {
    interactable_ = interactable;
    ApplyTransition();
}

// Without a node there are no groups to ask, and the widget's own flag decides alone.
bool Selectable::IsInteractable() const {
    return interactable_ && (!GetNode() || CanvasGroup::GroupsAllowInteraction(*GetNode()));
}

// The order of the tests is the priority: Disabled hides a press, and a press hides hovering. A
// held widget therefore stays Pressed after the pointer slides off it.
Selectable::SelectionState Selectable::CurrentState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pointerDown_) return SelectionState::Pressed;
    if (pointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::ApplyTransition() {
    Graphic* graphic = targetGraphic.Get();
    if (!graphic) return;
    // An inactive or disabled component shows the normal look whatever its flags say.
    const SelectionState state = IsActiveAndEnabled() ? CurrentState() : SelectionState::Normal;
    if (transition == Transition::ColorTint) {
        glm::vec4 tint = state == SelectionState::Disabled      ? colors.disabledColor
                         : state == SelectionState::Pressed     ? colors.pressedColor
                         : state == SelectionState::Highlighted ? colors.highlightedColor
                                                                : colors.normalColor;
        // The multiplier scales alpha too: the default disabled alpha of 0.5 becomes 1.0 with a
        // multiplier of 2.
        graphic->SetTint(tint * colors.colorMultiplier);
    } else if (transition == Transition::SpriteSwap) {
        // Another kind of graphic has no sprite to override here and is left as it is.
        if (auto* image = dynamic_cast<Image*>(graphic)) {
            image->SetOverrideSprite(state == SelectionState::Disabled      ? spriteState.disabledSprite
                                     : state == SelectionState::Pressed     ? spriteState.pressedSprite
                                     : state == SelectionState::Highlighted ? spriteState.highlightedSprite
                                                                            : nullptr);
        }
    }
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    pointerDown_ = true;
    ApplyTransition();
}

// Unlike the press, the release isn't gated by IsInteractable, so a widget made non-interactable
// while held doesn't stay pressed.
void Selectable::OnPointerUp(PointerEventData&) {
    pointerDown_ = false;
    ApplyTransition();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside_ = true;
    ApplyTransition();
}

void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
    ApplyTransition();
}

void Selectable::Awake() {
    // A target already set, for example by loading, wins over the node's own graphic.
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    ApplyTransition();
}

// Forgets the pointer, so that a widget disabled while held or hovered doesn't come back with that
// look.
void Selectable::OnDisable() {
    pointerDown_ = false;
    pointerInside_ = false;
    ApplyTransition();
}

// Absent fields keep their present values. The look isn't refreshed here; that waits for OnEnable
// or another call of ApplyTransition.
void Selectable::LoadSelectable(const nlohmann::json& fields) {
    FieldReader::Read(fields, "interactable", interactable_);
    int value = static_cast<int>(transition);
    if (FieldReader::Read(fields, "transition", value))
        transition = static_cast<Transition>(std::clamp(value, 0, 2));
    if (auto it = fields.find("colors"); it != fields.end() && it->is_object()) {
        FieldReader::Read(*it, "normalColor", colors.normalColor);
        FieldReader::Read(*it, "highlightedColor", colors.highlightedColor);
        FieldReader::Read(*it, "pressedColor", colors.pressedColor);
        FieldReader::Read(*it, "disabledColor", colors.disabledColor);
        FieldReader::Read(*it, "colorMultiplier", colors.colorMultiplier);
        FieldReader::Read(*it, "fadeDuration", colors.fadeDuration);
    }
    FieldReader::Read(fields, "targetGraphic", targetGraphic);
}

}  // namespace engine
