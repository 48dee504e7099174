#pragma once

namespace engine {

/// The UI facility's set-up: the component type names templates and scene files use.
class UiModule {
public:
    /// Registers every UI component type with the component registry under its class name
    /// ("RectTransform", "Canvas", "Image", "Text", "Button", ...). Safe to call again.
    static void RegisterComponents();
};

}  // namespace engine
