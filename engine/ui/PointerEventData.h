#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "engine/scene/Handle.h"
#include "engine/scene/Node.h"

namespace engine {

class Camera;
class Canvas;
class Graphic;

/// One widget under a pointer: the hit graphic's node, in top-first order of a pointer ray cast. The
/// pointers stay valid for the frame (destruction waits for its end).
struct RaycastResult {
    /// The node of the graphic hit (null: nothing hit).
    Node* node = nullptr;
    /// The graphic hit.
    Graphic* graphic = nullptr;
    /// Its canvas.
    Canvas* canvas = nullptr;
    /// The screen point cast.
    glm::vec2 screenPosition{0.0f};
    /// Where the ray met the graphic's rectangle.
    glm::vec3 worldPosition{0.0f};
    /// The canvas's sorting order.
    int sortingOrder = 0;
    /// Draw order within the canvases (higher is drawn later, on top).
    int depth = 0;
    /// True when something was hit.
    bool IsValid() const { return node != nullptr; }
};

/// The state of one pointer (a finger, or the mouse as pointer -1) handed to every pointer handler.
struct PointerEventData {
    /// Finger id, or -1 for the mouse.
    int pointerId = -1;
    /// Screen position now.
    glm::vec2 position{0.0f};
    /// Movement since the last frame.
    glm::vec2 delta{0.0f};
    /// Where the pointer went down.
    glm::vec2 pressPosition{0.0f};
    /// The top-most widget under the pointer this frame.
    RaycastResult pointerCurrentRaycast;
    /// The widget hit when the pointer went down.
    RaycastResult pointerPressRaycast;
    /// The node under the pointer that received the enter event.
    Handle<Node> pointerEnter;
    /// The node that handled the press (receives up and click).
    Handle<Node> pointerPress;
    /// The node first hit at the press, handler or not.
    Handle<Node> rawPointerPress;
    /// The node that handles dragging for this press.
    Handle<Node> pointerDrag;
    /// Every node the pointer is over (the hit node and its ancestors).
    std::vector<Handle<Node>> hovered;
    /// The press may still end in a click (a drag by another node cancels it).
    bool eligibleForClick = false;
    /// A drag began.
    bool dragging = false;
    /// The drag waits for the pointer to move past the drag threshold.
    bool useDragThreshold = true;
    /// Clicks in a row.
    int clickCount = 0;
    /// Set by a handler that consumed the event.
    bool used = false;

    /// Marks the event as consumed.
    void Use() { used = true; }
    /// The camera of the canvas under the pointer (null for an overlay canvas or nothing hit).
    Camera* EnterEventCamera() const;
    /// The camera of the canvas hit at the press.
    Camera* PressEventCamera() const;
};

}  // namespace engine
