#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

/// A button: a click on it while it is interactable calls its click listeners (code listeners, then the
/// messages named in its "onClick" field).
class Button : public ComponentOf<Button, Selectable>, public IPointerClickHandler {
public:
    /// Called on every click.
    UiEvent<> onClick;

    /// Clicks the button from code (nothing when it is not active, enabled and interactable).
    void Press();
    void OnPointerClick(PointerEventData& data) override;
    /// Reads the selectable fields and "onClick" (a list of message listeners).
    void Load(const nlohmann::json& fields);
};

}  // namespace engine
