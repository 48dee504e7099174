/*
 * Turns touches and the mouse into pointer events on UI nodes. Once per input pass the canvases
 * are brought up to date, then each pointer is cast against the node trees, and the topmost hit
 * drives hover, press, drag and release in that order. The state of a pointer lives between frames
 * in a shared map under its id, so a release can be matched to its press. Events go to the nearest
 * node, from the hit upwards, that has an enabled handler of the type; only enter and exit are
 * sent along the whole chain of parents.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <map>

#include "engine/input/Input.h"
#include "engine/scene/FrameLoop.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {

namespace {

// A map keeps references to its entries valid when others are added, which matters because the
// event data is passed by reference through all the handlers of a frame.
struct Pointers {
    std::map<int, PointerEventData> byId;
    std::vector<RaycastResult> hits;  // reused by every cast
};

Pointers& State() {
    static Pointers pointers;
    return pointers;
}

/// Calls the handler of the type on a component; false when the component has none.
bool Deliver(Component& c, PointerEventType type, PointerEventData* data) {
    auto call = [&](auto* handler, auto method) {
        if (!handler) return false;
        // Without data nothing is called and the result only tells whether the component has such
        // a handler; HasHandler uses it that way.
        if (data) FrameLoop::Guard(c, "a pointer handler", [&] { (handler->*method)(*data); });
        return true;
    };
    switch (type) {
        case PointerEventType::Down:
            return call(dynamic_cast<IPointerDownHandler*>(&c), &IPointerDownHandler::OnPointerDown);
        case PointerEventType::Up:
            return call(dynamic_cast<IPointerUpHandler*>(&c), &IPointerUpHandler::OnPointerUp);
        case PointerEventType::Click:
            return call(dynamic_cast<IPointerClickHandler*>(&c), &IPointerClickHandler::OnPointerClick);
        case PointerEventType::Enter:
            return call(dynamic_cast<IPointerEnterHandler*>(&c), &IPointerEnterHandler::OnPointerEnter);
        case PointerEventType::Exit:
            return call(dynamic_cast<IPointerExitHandler*>(&c), &IPointerExitHandler::OnPointerExit);
        case PointerEventType::InitializePotentialDrag:
            return call(dynamic_cast<IInitializePotentialDragHandler*>(&c),
                        &IInitializePotentialDragHandler::OnInitializePotentialDrag);
        case PointerEventType::BeginDrag:
            return call(dynamic_cast<IBeginDragHandler*>(&c), &IBeginDragHandler::OnBeginDrag);
        case PointerEventType::Drag:
            return call(dynamic_cast<IDragHandler*>(&c), &IDragHandler::OnDrag);
        case PointerEventType::EndDrag:
            return call(dynamic_cast<IEndDragHandler*>(&c), &IEndDragHandler::OnEndDrag);
    }
    return false;
}

bool HasHandler(const Node& node, PointerEventType type) {
    for (int i = 0; i < node.ComponentCount(); ++i) {
        Component* c = node.ComponentAtIndex(i);
        if (c->IsActiveAndEnabled() && Deliver(*c, type, nullptr)) return true;
    }
    return false;
}

/// Where a cast walks: the state inherited from the ancestors.
struct Walk {
    glm::vec2 screen;
    Camera* camera;
    int sortingOrder;
    bool blocks;
    // Shared by all copies of the walk, so it numbers nodes across the whole cast. The other
    // fields are copied per node, so a change made for one subtree does not reach its siblings.
    int* depth;
    Canvas* canvas;
};

void CastTree(Node& node, Walk walk, std::vector<RaycastResult>& out) {
    if (!node.ActiveInHierarchy()) return;
    RectTransform* rect = node.GetComponent<RectTransform>();
    // A node without a rectangle ends the cast for its whole subtree, not just for itself.
    if (!rect) return;
    for (int i = 0; i < node.ComponentCount(); ++i) {
        Component* c = node.ComponentAtIndex(i);
        if (!c->Enabled()) continue;
        if (auto* group = dynamic_cast<CanvasGroup*>(c)) {
            // A group that ignores its parents replaces the inherited state: below a group that
            // lets rays through, it can block them again.
            walk.blocks =
                group->ignoreParentGroups ? group->blocksRaycasts : walk.blocks && group->blocksRaycasts;
        } else if (auto* canvas = dynamic_cast<Canvas*>(c); canvas && canvas != walk.canvas) {
            // A nested canvas that does not override sorting keeps the order inherited from above,
            // though hits below it still name it as their canvas.
            if (canvas->overrideSorting) walk.sortingOrder = canvas->sortingOrder;
            walk.canvas = canvas;
        }
    }
    // A mask stops rays outside its rectangle for itself and everything below.
    const Mask* mask = node.GetComponent<Mask>();
    if (mask && mask->IsActiveAndEnabled() &&
        !RectTransformUtility::RectangleContainsScreenPoint(*rect, walk.screen, walk.camera)) {
        return;
    }
    // Counted for nodes without a graphic too. Parents come before children and earlier siblings
    // before later ones, so a higher number means drawn later.
    const int depth = (*walk.depth)++;
    Graphic* graphic = node.GetComponent<Graphic>();
    if (walk.blocks && graphic && graphic->IsActiveAndEnabled() && graphic->raycastTarget) {
        auto world =
            RectTransformUtility::ScreenPointToWorldPointInRectangle(*rect, walk.screen, walk.camera);
        if (world && RectTransformUtility::RectangleContainsScreenPoint(*rect, walk.screen, walk.camera)) {
            RaycastResult hit;
            hit.node = &node;
            hit.graphic = graphic;
            hit.canvas = walk.canvas;
            hit.screenPosition = walk.screen;
            hit.worldPosition = *world;
            hit.sortingOrder = walk.sortingOrder;
            hit.depth = depth;
            out.push_back(hit);
        }
    }
    for (int i = 0; i < node.ChildCount(); ++i) CastTree(*node.GetChild(i), walk, out);
}

/// Sends exit to the nodes no longer under the pointer and enter to the new ones.
void UpdateHover(PointerEventData& data, Node* target) {
    // The chain runs from the target up to the root, and is empty for a null target. Handles are
    // used because an exit or enter handler may destroy nodes of the chain.
    std::vector<Handle<Node>> now;
    for (Node* node = target; node; node = node->Parent()) now.emplace_back(node);
    for (const Handle<Node>& old : data.hovered) {
        if (old && std::find(now.begin(), now.end(), old) == now.end()) {
            EventSystem::Execute(*old.Get(), PointerEventType::Exit, data);
        }
    }
    // The old chain is kept for the comparison below, while handlers of enter already see the new
    // one in the data.
    const std::vector<Handle<Node>> before = data.hovered;
    data.pointerEnter = target;
    data.hovered = now;
    // Enter runs from the root down, whereas exit runs from the innermost node up. When the
    // pointer moves from one child to another of the same parent, the first child gets exit, the
    // second gets enter, and the parent hears nothing.
    for (auto it = now.rbegin(); it != now.rend(); ++it) {
        if (*it && std::find(before.begin(), before.end(), *it) == before.end()) {
            EventSystem::Execute(*it->Get(), PointerEventType::Enter, data);
        }
    }
}

void Press(PointerEventData& data) {
    Node* target = data.pointerCurrentRaycast.node;
    data.pressPosition = data.position;
    data.pointerPressRaycast = data.pointerCurrentRaycast;
    // The flags are reset before any handler runs, so a handler of this press can change them, for
    // instance clear useDragThreshold to let the drag begin without the minimum distance.
    data.eligibleForClick = true;
    data.dragging = false;
    data.useDragThreshold = true;
    data.used = false;
    Node* pressed = EventSystem::ExecuteHierarchy(target, PointerEventType::Down, data);
    // A node that handles clicks but not presses still has to be remembered, or Release would find
    // nothing to click.
    if (!pressed) pressed = EventSystem::GetEventHandler(target, PointerEventType::Click);
    data.pointerPress = pressed;
    data.rawPointerPress = target;
    // The search is for a Drag handler, so a node with only begin or end handlers never becomes
    // the drag target.
    data.pointerDrag = EventSystem::GetEventHandler(target, PointerEventType::Drag);
    if (data.pointerDrag)
        EventSystem::Execute(*data.pointerDrag.Get(), PointerEventType::InitializePotentialDrag, data);
}

void Drag(PointerEventData& data) {
    Node* drag = data.pointerDrag.Get();
    if (!drag) return;
    if (!data.dragging) {
        glm::vec2 moved = data.position - data.pressPosition;
        // Measured from the press position, not from the last frame, so slow moves add up. The
        // squares save a root: with a threshold of 10, a move of (6, 8) gives 100 >= 100 and
        // starts the drag.
        bool beyond = !data.useDragThreshold || moved.x * moved.x + moved.y * moved.y >=
                                                    EventSystem::kDragThreshold * EventSystem::kDragThreshold;
        if (!beyond) return;
        EventSystem::Execute(*drag, PointerEventType::BeginDrag, data);
        data.dragging = true;
        // Dragging something other than the pressed node takes the press away: a button in a
        // scrolling list gets its Up here and no click later. When both are the same node, the
        // click stays possible.
        if (Node* pressed = data.pointerPress.Get(); pressed && pressed != drag) {
            EventSystem::Execute(*pressed, PointerEventType::Up, data);
            data.eligibleForClick = false;
            data.pointerPress = nullptr;
            data.rawPointerPress = nullptr;
        }
    }
    // The target is looked up again since BeginDrag or Up may have destroyed it. The frame that
    // begins the drag also sends the first Drag if the pointer moved in it.
    if (data.dragging && (data.delta.x != 0.0f || data.delta.y != 0.0f) && data.pointerDrag) {
        EventSystem::Execute(*data.pointerDrag.Get(), PointerEventType::Drag, data);
    }
}

void Release(PointerEventData& data) {
    Node* target = data.pointerCurrentRaycast.node;
    if (Node* pressed = data.pointerPress.Get()) {
        EventSystem::Execute(*pressed, PointerEventType::Up, data);
        // A click needs the node under the pointer now to lead to the same handler as the press,
        // so sliding off a button before letting go cancels it. Up always comes before Click, and
        // EndDrag after both.
        if (data.eligibleForClick &&
            EventSystem::GetEventHandler(target, PointerEventType::Click) == pressed) {
            ++data.clickCount;
            EventSystem::Execute(*pressed, PointerEventType::Click, data);
        }
    }
    if (data.dragging && data.pointerDrag)
        EventSystem::Execute(*data.pointerDrag.Get(), PointerEventType::EndDrag, data);
    // The mouse entry lives on after a release, so the press state is cleared for the next one.
    data.eligibleForClick = false;
    data.dragging = false;
    data.pointerPress = nullptr;
    data.rawPointerPress = nullptr;
    data.pointerDrag = nullptr;
}

/// One pointer this frame: where it is, whether it went down or up.
void ProcessPointer(int id, glm::vec2 position, bool pressed, bool released, bool lifts) {
    Pointers& state = State();
    PointerEventData& data = state.byId[id];
    data.pointerId = id;
    // On a press the stored position may be from an earlier, unrelated place, so the jump is not
    // reported as movement.
    data.delta = pressed ? glm::vec2(0.0f) : position - data.position;
    data.position = position;
    EventSystem::RaycastAll(position, state.hits);
    // The hits are sorted topmost first. The front one is copied, as the next cast overwrites the
    // shared list.
    data.pointerCurrentRaycast = state.hits.empty() ? RaycastResult{} : state.hits.front();
    // Hover comes first, so a touch that lands on a node sends Enter before Down.
    UpdateHover(data, data.pointerCurrentRaycast.node);
    if (pressed) Press(data);
    if (!pressed) Drag(data);
    // Checked apart from the press, so a pointer that goes down and up within one frame gets both.
    if (released) {
        Release(data);
        // A lifted finger is over nothing, so the whole chain gets exit; a mouse stays where it is
        // after its button is released.
        if (lifts) UpdateHover(data, nullptr);
    }
}

}  // namespace

Camera* PointerEventData::EnterEventCamera() const {
    // Null both when nothing was hit and when the canvas that was hit has no event camera.
    return pointerCurrentRaycast.canvas ? pointerCurrentRaycast.canvas->EventCamera() : nullptr;
}

Camera* PointerEventData::PressEventCamera() const {
    return pointerPressRaycast.canvas ? pointerPressRaycast.canvas->EventCamera() : nullptr;
}

void EventSystem::Install(FrameLoop& loop) {
    loop.AddInputHook([] { Process(); });
}

void EventSystem::Process() {
    // Casts test rectangles, so the layout has to be current before the first pointer is handled.
    Canvas::ForceUpdateCanvases();
    Pointers& state = State();
    for (const Touch& touch : Input::Touches()) {
        const bool began = touch.phase == TouchPhase::Began;
        const bool ended = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
        ProcessPointer(touch.fingerId, touch.position, began, ended, true);
        // Finger ids may be used again, and a new touch must not inherit the position or click
        // count of an old one.
        if (ended) state.byId.erase(touch.fingerId);
    }
    // The mouse has the id -1. It is skipped while it is treated as a touch, so one press is not
    // handled twice.
    if (!Input::MouseAsTouch()) {
        ProcessPointer(-1, Input::MousePosition(), Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0),
                       false);
    }
}

void EventSystem::Reset() {
    // Drops the state without sending exit, up or end of drag to the nodes involved.
    State().byId.clear();
}

void EventSystem::RaycastAll(glm::vec2 screen, std::vector<RaycastResult>& results) {
    results.clear();
    int depth = 0;
    const auto& canvases = Canvas::ActiveCanvases();
    for (size_t i = 0; i < canvases.size(); ++i) {
        Canvas* canvas = canvases[i];
        // Nested canvases are reached through the tree of their root; starting at them as well
        // would report their graphics twice.
        if (!canvas->IsRootCanvas()) continue;
        Walk walk{screen, canvas->EventCamera(), canvas->sortingOrder, true, &depth, canvas};
        CastTree(*canvas->GetNode(), walk, results);
    }
    // Overlay canvases draw over camera and world canvases; then by sorting order; then drawn last first.
    std::stable_sort(results.begin(), results.end(), [](const RaycastResult& a, const RaycastResult& b) {
        const bool overlayA = !a.canvas->EventCamera();
        const bool overlayB = !b.canvas->EventCamera();
        if (overlayA != overlayB) return overlayA;
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
        return a.depth > b.depth;
    });
}

bool EventSystem::IsPointerOverGameObject(int pointerId) {
    const auto& pointers = State().byId;
    // Asking for the mouse when only touches are tracked answers for the touch with the lowest id.
    if (pointerId == -1 && !pointers.empty() && !pointers.contains(-1)) {
        return pointers.begin()->second.pointerCurrentRaycast.IsValid();
    }
    auto it = pointers.find(pointerId);
    return it != pointers.end() && it->second.pointerCurrentRaycast.IsValid();
}

bool EventSystem::Execute(Node& node, PointerEventType type, PointerEventData& data) {
    bool handled = false;
    Handle<Node> alive(&node);
    // The handle is tested before each component because the handler just called may have
    // destroyed the node. The count is read again each time, as handlers may add or remove
    // components.
    for (int i = 0; alive && i < node.ComponentCount(); ++i) {
        Component* c = node.ComponentAtIndex(i);
        if (c->IsActiveAndEnabled() && Deliver(*c, type, &data)) handled = true;
    }
    return handled;
}

Node* EventSystem::ExecuteHierarchy(Node* node, PointerEventType type, PointerEventData& data) {
    // One node receives the event; its parents do not hear it, even if they have handlers of the
    // same type.
    Node* handler = GetEventHandler(node, type);
    if (handler) Execute(*handler, type, data);
    return handler;
}

Node* EventSystem::GetEventHandler(Node* node, PointerEventType type) {
    // Starts at the node itself; a null node gives null, so callers can pass the target of an
    // empty cast.
    for (Node* at = node; at; at = at->Parent()) {
        if (HasHandler(*at, type)) return at;
    }
    return nullptr;
}

}  // namespace engine
