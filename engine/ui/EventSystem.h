#pragma once

#include <glm/vec2.hpp>
#include <vector>

#include "engine/ui/PointerEventData.h"
#include "engine/ui/PointerHandlers.h"

namespace engine {

class FrameLoop;
class Node;

/// Routes the frame's touches (and the mouse, when it is not a touch) to the UI: each pointer is cast
/// into every active canvas, and down, up, click, enter, exit, initialize-drag, begin drag, drag and end
/// drag go to the nearest handler from the top-most hit widget upwards. A click needs the press and the
/// release on the same click handler; a drag taken by another node than the pressed one sends the
/// pressed one its up event and cancels the click.
class EventSystem {
public:
    /// Pixels a pointer must move before a drag begins.
    static constexpr float kDragThreshold = 10.0f;

    /// Adds the routing to a loop's input hooks (after Input's); the App does this.
    static void Install(FrameLoop& loop);
    /// Routes this frame's pointers (the hook calls it).
    static void Process();
    /// Forgets every pointer.
    static void Reset();

    /// Every widget under a screen point, top-most first: graphics that are ray-cast targets, on active
    /// nodes, not under a canvas group that lets rays through, and inside every mask above them.
    static void RaycastAll(glm::vec2 screen, std::vector<RaycastResult>& results);
    /// True when the pointer (finger id, or -1 for the mouse or the first finger) is over a widget.
    static bool IsPointerOverGameObject(int pointerId = -1);

    /// Delivers an event to the handlers on one node; true when one handled it.
    static bool Execute(Node& node, PointerEventType type, PointerEventData& data);
    /// Delivers an event to the nearest node from node upwards that handles it; returns that node.
    static Node* ExecuteHierarchy(Node* node, PointerEventType type, PointerEventData& data);
    /// The nearest node from node upwards with an enabled handler of the type (null when none).
    static Node* GetEventHandler(Node* node, PointerEventType type);
};

}  // namespace engine
