#pragma once

#include <glm/vec2.hpp>
#include <optional>

namespace engine {

class Node;

/// The UI facility's set-up: the component type names templates and scene files use.
class UiModule {
public:
    /// Registers every UI component type with the component registry under its class name
    /// ("RectTransform", "Canvas", "Image", "Text", "Button", ...), and the widget properties animation clips
    /// may drive with ClipTargets ("CanvasGroup.alpha", "color.r" .. "color.a", "Image.fillAmount",
    /// "anchoredPosition.x"/".y", "sizeDelta.x"/".y"). Safe to call again.
    static void RegisterComponents();
    /// Where a node is on the screen: its rectangle's centre, else its position through the main camera
    /// (none without either). Scripted touches on nodes land there.
    static std::optional<glm::vec2> ScreenPointOf(Node& node);
};

}  // namespace engine
