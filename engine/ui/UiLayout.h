#pragma once

#include <cstdint>

namespace engine {

class Canvas;
class ContentSizeFitter;
class Graphic;
class LayoutElement;
class LayoutGroup;
struct LayoutItem;

/// The layout pass of a canvas tree: per axis (width, then height), the layout sizes bottom-up from
/// widgets, layout elements and groups, then fitters and groups top-down; last, every rectangle's local
/// position. It runs for every root canvas in the frame's UI layout phase (after LateUpdate, the IK and
/// the cameras) when anything changed since its last pass (a rectangle, widget or layout setting, or which
/// nodes are active below it).
class UiLayout {
public:
    /// Notes that some layout input changed; every canvas lays out again.
    static void MarkDirty();
    /// Grows with every change.
    static uint64_t Generation();
    /// Adds the layout phase hook to the current frame loop (once per loop; a canvas does this when it is
    /// enabled).
    static void Install();
    /// Lays out one root canvas's tree when it changed.
    static void Run(Canvas& canvas);
    /// Lays out one root canvas's tree whether or not it changed.
    static void RunNow(Canvas& canvas);

    /// Registers a widget as its rectangle's content (its preferred size feeds the layout).
    static void Attach(Graphic& graphic);
    /// Unregisters a widget.
    static void Detach(Graphic& graphic);
    /// Registers a layout group with its rectangle.
    static void Attach(LayoutGroup& group);
    /// Unregisters a layout group.
    static void Detach(LayoutGroup& group);
    /// Registers a fitter with its rectangle.
    static void Attach(ContentSizeFitter& fitter);
    /// Unregisters a fitter.
    static void Detach(ContentSizeFitter& fitter);
    /// Registers a layout element with its rectangle.
    static void Attach(LayoutElement& element);
    /// Unregisters a layout element.
    static void Detach(LayoutElement& element);

    /// Anchors a child to its parent's upper-left corner and places it along an axis (a negative size
    /// keeps the child's own); used by the layout groups.
    static void PlaceChild(LayoutItem& child, int axis, float pos, float size);
};

}  // namespace engine
