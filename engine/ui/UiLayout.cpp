/*
 * Sizes and positions the rectangles under a canvas. Components attach to slots on their
 * RectTransform, and each attach or detach bumps a global generation. Run flattens the active tree
 * into a pre-order list and skips the work when neither the generation nor the tree has changed;
 * otherwise UiLayoutPass solves width, then height, then positions. Each axis goes down the list
 * for starting sizes, up for minimum, preferred and flexible sizes, and down again for final ones,
 * relying on parents standing before their children.
 */
#include "engine/ui/UiLayout.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/scene/FrameLoop.h"
#include "engine/scene/LoopService.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

uint64_t generation = 0;

// Adds a RectTransform when the node has none, so attaching can change the node; the Detach
// methods only look one up.
RectTransform* RectOf(Component& component) {
    Node* node = component.GetNode();
    if (!node) return nullptr;
    if (auto* rect = node->GetComponent<RectTransform>()) return rect;
    return node->AddComponent<RectTransform>();
}

template <typename T>
void Register(T*& slot, T* value) {
    slot = value;
    UiLayout::MarkDirty();
}

template <typename T>
void Unregister(T*& slot, T* value) {
    // Another component may have taken the slot since, so only the current holder clears it.
    if (slot == value) slot = nullptr;
    UiLayout::MarkDirty();
}

/// Pre-order items of the active rectangles below (and including) a node.
void Gather(RectTransform& rect, int parent, std::vector<LayoutItem>& items) {
    const int index = static_cast<int>(items.size());
    LayoutItem& item = items.emplace_back();
    item.rect = &rect;
    item.parent = parent;
    Node* node = rect.GetNode();
    for (int i = 0, n = node->ChildCount(); i < n; ++i) {
        Node* child = node->GetChild(i);
        if (!child->ActiveSelf()) continue;
        if (auto* childRect = child->GetComponent<RectTransform>()) Gather(*childRect, index, items);
    }
    // Indexes again because the recursion may have reallocated the vector and left item dangling.
    // The end is one past the last descendant: a root with children A and B, where A has one
    // child, gives 4, 3, 3, 4 in list order.
    items[index].end = static_cast<int>(items.size());
}

// Rectangles and parent indices in pre-order fix the tree's shape, so one added, hidden or moved
// elsewhere is noticed without a MarkDirty. Sizes are not compared.
bool SameTree(const std::vector<LayoutItem>& a, const std::vector<LayoutItem>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].rect != b[i].rect || a[i].parent != b[i].parent) return false;
    }
    return true;
}

}  // namespace

/// The pass itself, with access to the rectangles' fields.
class UiLayoutPass {
public:
    explicit UiLayoutPass(std::vector<LayoutItem>& items) : items_(items) {}

    void Run() {
        // Width is finished before height starts, because the preferred height of content is asked
        // for at the final width.
        for (int axis = 0; axis < 2; ++axis) {
            for (int i = 0; i < Count(); ++i) items_[i].size[axis] = SizeOf(i, axis);
            for (int i = Count() - 1; i >= 0; --i) Input(i, axis);
            for (int i = 0; i < Count(); ++i) Set(i, axis);
        }
        // Item 0 is the root and has no parent item. The rectangle passed is the parent's, with
        // its pivot at the origin: pivot 0.5 and size 200 by 100 give x -100, y -50.
        for (int i = 1; i < Count(); ++i) {
            const LayoutItem& parent = items_[items_[i].parent];
            const glm::vec2 pivot = parent.rect->pivot_;
            items_[i].rect->ApplyPosition(
                Rect{-pivot.x * parent.size.x, -pivot.y * parent.size.y, parent.size.x, parent.size.y});
        }
    }

private:
    int Count() const { return static_cast<int>(items_.size()); }

    float SizeOf(int i, int axis) const {
        const RectTransform& rect = *items_[i].rect;
        const int parent = items_[i].parent;
        float parentSize = parent >= 0 ? items_[parent].size[axis] : 0.0f;
        if (parent < 0 && rect.ParentRect()) parentSize = rect.ParentRect()->Size()[axis];
        // Anchors 0 and 1 in a parent 200 wide with sizeDelta -20 give 180; equal anchors give
        // sizeDelta alone.
        return (rect.anchorMax_[axis] - rect.anchorMin_[axis]) * parentSize + rect.sizeDelta_[axis];
    }

    /// The children of item i that take part in its group.
    std::span<LayoutItem* const> Children(int i) {
        // One shared buffer serves every call, so a returned span holds only until the next call.
        children_.clear();
        for (int j = i + 1; j < items_[i].end; j = items_[j].end) {
            if (!items_[j].ignoreLayout) children_.push_back(&items_[j]);
        }
        return children_;
    }

    // Runs for children before their parent, so a group reads its children's finished values and
    // ignoreLayout flags.
    void Input(int i, int axis) {
        LayoutItem& item = items_[i];
        const RectTransform::Slots& slots = item.rect->slots_;
        item.min[axis] = item.preferred[axis] = item.flexible[axis] = 0.0f;
        if (slots.group) {
            slots.group->CalculateLayout(axis, Children(i), item);
        } else if (slots.content) {
            item.preferred[axis] = slots.content->PreferredSize(axis, item.size.x);
        }
        item.ignoreLayout = false;
        if (const LayoutElement* element = slots.element) {
            item.ignoreLayout = element->ignoreLayout;
            const float min = axis == 0 ? element->minWidth : element->minHeight;
            const float preferred = axis == 0 ? element->preferredWidth : element->preferredHeight;
            const float flexible = axis == 0 ? element->flexibleWidth : element->flexibleHeight;
            // Zero or more overrides the computed value and a negative one leaves it. With min 50
            // and no preferred set over content of 30, preferred ends up as 50.
            if (min >= 0.0f) item.min[axis] = min;
            if (preferred >= 0.0f) item.preferred[axis] = preferred;
            if (flexible >= 0.0f) item.flexible[axis] = flexible;
        }
        item.preferred[axis] = std::max(item.min[axis], item.preferred[axis]);
    }

    void Set(int i, int axis) {
        LayoutItem& item = items_[i];
        RectTransform& rect = *item.rect;
        // Computed again, as the parent's Set may have changed the parent's size or placed this
        // child since the first walk.
        item.size[axis] = SizeOf(i, axis);
        if (const ContentSizeFitter* fitter = rect.slots_.fitter) {
            auto fit = axis == 0 ? fitter->horizontalFit : fitter->verticalFit;
            if (fit != ContentSizeFitter::FitMode::Unconstrained) {
                float target =
                    fit == ContentSizeFitter::FitMode::MinSize ? item.min[axis] : item.preferred[axis];
                rect.TakeNodeMove();
                // Shifts sizeDelta by the difference so the anchors' share stays: a size of 180
                // from sizeDelta -20, fitted to 150, makes it -50, and SizeOf then returns 150.
                rect.sizeDelta_[axis] += target - item.size[axis];
                item.size[axis] = target;
            }
        }
        if (LayoutGroup* group = rect.slots_.group) group->SetLayout(axis, Children(i), item);
    }

    std::vector<LayoutItem>& items_;
    static inline std::vector<LayoutItem*> children_;
};

namespace {

/// The layout phase hook of one frame loop.
struct LayoutService {
    explicit LayoutService(FrameLoop& loop) {
        loop.AddPhaseHook(FramePhase::UILayout, [] { Canvas::ForceUpdateCanvases(); });
    }
    void Update() {}
};

}  // namespace

void UiLayout::Install() {
    LoopService<LayoutService>::Current(true);
}

void UiLayout::MarkDirty() {
    ++generation;
}

uint64_t UiLayout::Generation() {
    return generation;
}

void UiLayout::Run(Canvas& canvas) {
    static std::vector<LayoutItem> gathered;
    canvas.UpdateRootRect();
    RectTransform* root = canvas.GetNode()->GetComponent<RectTransform>();
    if (!root) return;
    gathered.clear();
    Gather(*root, -1, gathered);
    Canvas::LayoutCache& cache = canvas.layout_;
    if (cache.generation == generation && SameTree(gathered, cache.items)) return;
    cache.items.assign(gathered.begin(), gathered.end());
    // Stored before the pass, so a MarkDirty during it makes the next Run lay out again.
    cache.generation = generation;
    UiLayoutPass(cache.items).Run();
}

void UiLayout::RunNow(Canvas& canvas) {
    // The counter starts at 0 and does not get this high in practice, so the check in Run fails
    // and the pass runs.
    canvas.layout_.generation = ~uint64_t{0};
    Run(canvas);
}

void UiLayout::Attach(Graphic& graphic) {
    if (auto* rect = RectOf(graphic)) Register(rect->slots_.content, &graphic);
}

void UiLayout::Detach(Graphic& graphic) {
    if (auto* rect = graphic.GetNode()->GetComponent<RectTransform>())
        Unregister(rect->slots_.content, &graphic);
}

void UiLayout::Attach(LayoutGroup& group) {
    if (auto* rect = RectOf(group)) Register(rect->slots_.group, &group);
}

void UiLayout::Detach(LayoutGroup& group) {
    if (auto* rect = group.GetNode()->GetComponent<RectTransform>()) Unregister(rect->slots_.group, &group);
}

void UiLayout::Attach(ContentSizeFitter& fitter) {
    if (auto* rect = RectOf(fitter)) Register(rect->slots_.fitter, &fitter);
}

void UiLayout::Detach(ContentSizeFitter& fitter) {
    if (auto* rect = fitter.GetNode()->GetComponent<RectTransform>())
        Unregister(rect->slots_.fitter, &fitter);
}

void UiLayout::Attach(LayoutElement& element) {
    if (auto* rect = RectOf(element)) Register(rect->slots_.element, &element);
}

void UiLayout::Detach(LayoutElement& element) {
    if (auto* rect = element.GetNode()->GetComponent<RectTransform>())
        Unregister(rect->slots_.element, &element);
}

void UiLayout::PlaceChild(LayoutItem& child, int axis, float pos, float size) {
    RectTransform& rect = *child.rect;
    rect.TakeNodeMove();
    if (size < 0.0f) size = child.size[axis];
    const float anchor = axis == 0 ? 0.0f : 1.0f;
    rect.anchorMin_[axis] = anchor;
    rect.anchorMax_[axis] = anchor;
    rect.sizeDelta_[axis] = size;
    // pos runs from the parent's left edge, or down from its top, to the child's near edge. With
    // pos 10, size 40 and pivot 0.25 this gives 20 for x and -40 for y.
    rect.anchored_[axis] =
        axis == 0 ? pos + size * rect.pivot_[axis] : -pos - size * (1.0f - rect.pivot_[axis]);
    child.size[axis] = size;
}

}  // namespace engine
