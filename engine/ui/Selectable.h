#pragma once

#include <glm/vec4.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>

#include "engine/resource/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandlers.h"

namespace engine {

/// The colours of a colour-tint transition.
struct ColorBlock {
    glm::vec4 normalColor{1.0f};
    glm::vec4 highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1.0f;
    float fadeDuration = 0.1f;
};

/// The sprites of a sprite-swap transition (null: keep the image's own).
struct SpriteState {
    std::shared_ptr<const Sprite> highlightedSprite;
    std::shared_ptr<const Sprite> pressedSprite;
    std::shared_ptr<const Sprite> disabledSprite;
};

/// Base of the widgets a pointer works (button, toggle, slider): interactable (also through the canvas
/// groups above), with a transition of its target graphic between normal, highlighted, pressed and
/// disabled looks. Headless, transitions apply at once.
class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    /// How the looks change.
    enum class Transition { None = 0, ColorTint = 1, SpriteSwap = 2 };
    /// The look the widget shows.
    enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Disabled = 3 };

    /// How the looks change.
    Transition transition = Transition::ColorTint;
    /// Colours of the colour tint.
    ColorBlock colors;
    /// Sprites of the sprite swap.
    SpriteState spriteState;
    /// The graphic whose looks change (the node's own graphic when unset).
    Handle<Graphic> targetGraphic;

    /// The widget's own interactable flag.
    bool Interactable() const { return interactable_; }
    /// Sets the interactable flag and updates the looks.
    void SetInteractable(bool interactable);
    /// True when interactable and every canvas group above allows interaction.
    bool IsInteractable() const;
    /// The look it shows now.
    SelectionState CurrentState() const;
    /// True while a pointer that went down on it is held.
    bool IsPressed() const { return pointerDown_; }

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    Selectable() = default;
    /// Shows the look of the current state.
    void ApplyTransition();
    /// Reads "interactable", "transition", "colors" ({"normalColor", ...}) and "targetGraphic" (a
    /// reference field).
    void LoadSelectable(const nlohmann::json& fields);

private:
    bool interactable_ = true;
    bool pointerDown_ = false;
    bool pointerInside_ = false;
};

}  // namespace engine
