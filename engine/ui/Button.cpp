/*
 * Routes pointer clicks and clicks made from code through one check, so a disabled button never
 * reaches its listeners.
 */
#include "engine/ui/Button.h"

namespace engine {

void Button::Press() {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke(*this);
}

void Button::OnPointerClick(PointerEventData&) {
    Press();
}

void Button::Load(const nlohmann::json& fields) {
    LoadSelectable(fields);
    onClick.messages = MessageListener::LoadList(fields, "onClick");
}

}  // namespace engine
