/*
 * Computes a rectangle's size and place from its anchors, pivot, size delta and anchored position,
 * and keeps the node's local position in step. Size, GetRect and the Placed methods work the
 * result out afresh through the chain of parent rectangles, while ApplyPosition writes it to the
 * node. Setters store a value, apply it and mark the layout dirty. TakeNodeMove works the other
 * way, turning a direct move of the node into a new anchored position, and must run before the
 * reference point it measures from is replaced.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>

#include "engine/template/FieldReader.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiLayout.h"

namespace engine {

namespace {

/// The anchor reference point in the parent's space: the pivot's place in the anchors' span.
glm::vec2 Reference(const Rect& parent, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot) {
    // For a parent from 0 to 200 with anchors 0.25 and 0.75, the span runs from 50 to 150, and a
    // pivot of 0.5 gives 100.
    glm::vec2 low = parent.Min() + anchorMin * parent.Size();
    glm::vec2 high = parent.Min() + anchorMax * parent.Size();
    return low + (high - low) * pivot;
}

glm::mat4 Compose(glm::vec3 position, glm::quat rotation, glm::vec3 scale) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation);
    return glm::scale(m, scale);
}

}  // namespace

void RectTransform::Changed() {
    UiLayout::MarkDirty();
}

// Callable from const getters because the fields it updates are mutable. It compares the node's
// position with the last one written to tell whether other code moved the node.
void RectTransform::TakeNodeMove() const {
    const Node* node = GetNode();
    if (!node) return;
    glm::vec2 local(node->LocalPosition());
    if (loaded_) {
        // Loaded from a file: the anchored position given there wins over the node's position.
        loaded_ = false;
        // Recording the node's present position as written keeps the next call from taking it for
        // a move.
        written_ = local;
        return;
    }
    if (local != written_) {
        // With a reference of (100, 50), a node written at (110, 70) and then moved to (130, 70)
        // gets the anchored position (30, 20).
        anchored_ = local - reference_;
        written_ = local;
    }
}

void RectTransform::SetAnchorMin(glm::vec2 anchor) {
    if (anchor == anchorMin_) return;
    TakeNodeMove();
    anchorMin_ = anchor;
    ApplyPosition();
    Changed();
}

void RectTransform::SetAnchorMax(glm::vec2 anchor) {
    if (anchor == anchorMax_) return;
    TakeNodeMove();
    anchorMax_ = anchor;
    ApplyPosition();
    Changed();
}

void RectTransform::SetPivot(glm::vec2 pivot) {
    if (pivot == pivot_) return;
    TakeNodeMove();
    pivot_ = pivot;
    ApplyPosition();
    Changed();
}

glm::vec2 RectTransform::AnchoredPosition() const {
    TakeNodeMove();
    return anchored_;
}

void RectTransform::SetAnchoredPosition(glm::vec2 position) {
    // A pending node move is taken before the new value is stored; otherwise ApplyPosition would
    // still see the move and overwrite the value just set.
    TakeNodeMove();
    if (position == anchored_) return;
    anchored_ = position;
    ApplyPosition();
    Changed();
}

void RectTransform::SetSizeDelta(glm::vec2 size) {
    if (size == sizeDelta_) return;
    TakeNodeMove();
    sizeDelta_ = size;
    ApplyPosition();
    Changed();
}

glm::vec2 RectTransform::OffsetMin() const {
    return AnchoredPosition() - sizeDelta_ * pivot_;
}

glm::vec2 RectTransform::OffsetMax() const {
    return AnchoredPosition() + sizeDelta_ * (glm::vec2(1.0f) - pivot_);
}

void RectTransform::SetOffsetMin(glm::vec2 offset) {
    glm::vec2 change = offset - OffsetMin();
    TakeNodeMove();
    sizeDelta_ -= change;
    // The pivot moves by the share of the change that keeps the opposite corner still. With size
    // delta 100, pivot 0.5 and anchored position 0, raising the offset from -50 to -30 gives size
    // delta 80 and position 10, so OffsetMax stays 50.
    anchored_ += change * (glm::vec2(1.0f) - pivot_);
    ApplyPosition();
    Changed();
}

void RectTransform::SetOffsetMax(glm::vec2 offset) {
    glm::vec2 change = offset - OffsetMax();
    TakeNodeMove();
    sizeDelta_ += change;
    // Mirrors SetOffsetMin: here the pivot moves by its own fraction of the change, which leaves
    // OffsetMin as it was.
    anchored_ += change * pivot_;
    ApplyPosition();
    Changed();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    int i = static_cast<int>(axis);
    RectTransform* parent = ParentRect();
    float parentSize = parent ? parent->Size()[i] : 0.0f;
    glm::vec2 delta = sizeDelta_;
    // The size delta may turn negative: in a parent 400 wide, anchors 0.25 and 0.75 span 200, so a
    // size of 150 needs a delta of -50.
    delta[i] = size - parentSize * (anchorMax_[i] - anchorMin_[i]);
    SetSizeDelta(delta);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    bool fromEnd = edge == Edge::Top || edge == Edge::Right;
    float anchor = fromEnd ? 1.0f : 0.0f;
    TakeNodeMove();
    anchorMin_[axis] = anchor;
    anchorMax_[axis] = anchor;
    sizeDelta_[axis] = size;
    // The inset is measured inwards, hence the negative sign at the top and right. An inset of 10
    // with size 40 and pivot 0.5 gives -30 from the top edge and 30 from the left.
    anchored_[axis] = fromEnd ? -inset - size * (1.0f - pivot_[axis]) : inset + size * pivot_[axis];
    ApplyPosition();
    Changed();
}

RectTransform* RectTransform::ParentRect() const {
    const Node* node = GetNode();
    Node* parent = node ? node->Parent() : nullptr;
    return parent ? parent->GetComponent<RectTransform>() : nullptr;
}

// Recurses upwards until a parent has no RectTransform. That parent counts as size zero, so the
// topmost rectangle's size is just its size delta.
glm::vec2 RectTransform::Size() const {
    RectTransform* parent = ParentRect();
    glm::vec2 parentSize = parent ? parent->Size() : glm::vec2(0.0f);
    return (anchorMax_ - anchorMin_) * parentSize + sizeDelta_;
}

Rect RectTransform::GetRect() const {
    glm::vec2 size = Size();
    return Rect{-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

glm::vec2 RectTransform::PlacedPosition() const {
    TakeNodeMove();
    RectTransform* parent = ParentRect();
    Rect parentRect = parent ? parent->GetRect() : Rect{};
    return Reference(parentRect, anchorMin_, anchorMax_, pivot_) + anchored_;
}

void RectTransform::ApplyPosition() {
    RectTransform* parent = ParentRect();
    ApplyPosition(parent ? parent->GetRect() : Rect{});
}

void RectTransform::ApplyPosition(const Rect& parentRect) {
    Node* node = GetNode();
    if (!node) return;
    // Must come before reference_ changes, since a move is measured from the reference used for
    // the last write.
    TakeNodeMove();
    reference_ = Reference(parentRect, anchorMin_, anchorMax_, pivot_);
    written_ = reference_ + anchored_;
    glm::vec3 local = node->LocalPosition();
    // The node is written only when x or y differs, and its z is kept because the layout works in
    // two dimensions.
    if (local.x != written_.x || local.y != written_.y) node->SetLocalPosition({written_, local.z});
}

glm::mat4 RectTransform::PlacedLocalToWorld() const {
    const Node* node = GetNode();
    if (!node) return glm::mat4(1.0f);
    glm::vec3 local = node->LocalPosition();
    // The freshly computed x and y replace the node's own, which may be out of date; z, rotation
    // and scale still come from the node.
    glm::vec3 position(PlacedPosition(), local.z);
    glm::mat4 own = Compose(position, node->LocalRotation(), node->LocalScale());
    const Node* parent = node->Parent();
    if (!parent) return own;
    if (RectTransform* parentRect = parent->GetComponent<RectTransform>()) {
        return parentRect->PlacedLocalToWorld() * own;
    }
    // Above the topmost rectangle there is nothing left to place, so the parent's ordinary world
    // matrix ends the recursion.
    return parent->LocalToWorld() * own;
}

std::array<glm::vec3, 4> RectTransform::GetWorldCorners() const {
    Rect r = GetRect();
    glm::mat4 m = PlacedLocalToWorld();
    auto at = [&](float x, float y) { return glm::vec3(m * glm::vec4(x, y, 0.0f, 1.0f)); };
    return {at(r.XMin(), r.YMin()), at(r.XMin(), r.YMax()), at(r.XMax(), r.YMax()), at(r.XMax(), r.YMin())};
}

Rect RectTransform::ScreenRect() const {
    const Node* node = GetNode();
    Canvas* canvas = node ? node->GetComponentInParent<Canvas>(true) : nullptr;
    // Starting from the opposite extremes lets the first corner set both bounds. lowest() is
    // needed because min() for a float is the smallest positive normal value.
    glm::vec2 low(std::numeric_limits<float>::max());
    glm::vec2 high(std::numeric_limits<float>::lowest());
    for (const glm::vec3& corner : GetWorldCorners()) {
        // Without a canvas, the corner's world x and y are used as the screen point.
        glm::vec2 p = canvas ? glm::vec2(canvas->WorldToScreenPoint(corner)) : glm::vec2(corner);
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    return Rect{low.x, low.y, high.x - low.x, high.y - low.y};
}

void RectTransform::Load(const nlohmann::json& fields) {
    FieldReader::Read(fields, "anchorMin", anchorMin_);
    FieldReader::Read(fields, "anchorMax", anchorMax_);
    FieldReader::Read(fields, "pivot", pivot_);
    FieldReader::Read(fields, "sizeDelta", sizeDelta_);
    // Only a position read here sets the flag; without one, the first TakeNodeMove can take the
    // node's own position as the anchored one.
    if (FieldReader::Read(fields, "anchoredPosition", anchored_)) loaded_ = true;
}

}  // namespace engine
