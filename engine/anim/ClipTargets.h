#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Component;
class Node;

/// What a clip curve drives: a property of the node itself, or (Component) a property of one of the
/// node's components that a module registered with ClipTargets.
enum class ClipProperty {
    LocalPositionX,
    LocalPositionY,
    LocalPositionZ,
    LocalScaleX,
    LocalScaleY,
    LocalScaleZ,
    LocalEulerX,
    LocalEulerY,
    LocalEulerZ,
    Active,  ///< the node is active while the value is above 0.5
    Component,
};

/// A float property of a component that clip curves can drive, as its module registered it.
struct ClipTarget {
    /// Finds the component the property lives on; null when the node has none.
    using FindFn = Component* (*)(Node& node);
    /// Writes a value to the property of a component the find function returned.
    using SetFn = void (*)(Component& component, float value);

    std::string property;  ///< the name clip files use, "CanvasGroup.alpha"
    FindFn find = nullptr;
    SetFn set = nullptr;
};

/// The names clip curves may drive. The node's own properties ("localPosition.x", .y, .z, "localScale.*",
/// "localEulerAngles.*", "active") are animation's; the module that owns a component type registers the
/// properties clips may drive on it when it registers its component types, so animation includes nothing
/// of the modules above it. A clip is read against the names known when it loads: any other name refuses
/// the clip.
class ClipTargets {
public:
    /// Lets clips drive a component property under a name. Registering a name again replaces its
    /// functions for the clips bound afterwards. A node property's name, an empty name or a null function is
    /// refused with an error line.
    static void Register(std::string_view property, ClipTarget::FindFn find, ClipTarget::SetFn set);
    /// The component property registered under a name, null when none is; it stays valid for the
    /// program's life.
    static const ClipTarget* Find(std::string_view property);
    /// The node property of a name, none when the name is not one.
    static std::optional<ClipProperty> NodeProperty(std::string_view property);
};

}  // namespace engine
