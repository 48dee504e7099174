/*
 * Gives scene objects their identity, queues their destruction and deep-copies node trees.
 * Constructing an Object takes a slot in a paged table, and destroying it moves that slot to a new
 * generation, which is what makes old ids resolve to null. A copy runs in two passes, nodes and
 * then components, while handles report to the clone state that activeClone points to. Once both
 * passes are done, handles aimed into the source tree are pointed at the copies, and only then is
 * the tree placed in a scene.
 */
#include "engine/scene/Object.h"

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Node.h"

namespace engine {

namespace detail {

/// What a running deep copy collects: source-to-copy pairs and the handles to redirect afterwards.
struct CloneState {
    std::unordered_map<const Object*, Object*> copies;
    struct Fixup {
        HandleBase* handle;
        Object* target;
    };
    // Holds raw handle addresses, so a recorded handle must stay where it is until the redirect
    // loop in CloneDetached has run, or be forgotten first.
    std::vector<Fixup> fixups;
};

namespace {
// Slot 0 keeps generation 0 and a null object, so the zero id resolves to null without a special
// case.
ObjectSlot firstPage[kSlotPageSize];
}  // namespace

ObjectSlot* slotPages[kSlotPageCount] = {firstPage};

}  // namespace detail

namespace {

using detail::CloneState;
using detail::ObjectSlot;

std::atomic<int> nextInstanceId{1};

/// Hands out and takes back slots of the object table. Slots are reused (newest freed first) with the
/// next generation; a slot whose generation would wrap is retired. Objects are normally made on the main
/// thread, but a loader may build a detached tree elsewhere, so taking and freeing is locked.
class SlotTable {
public:
    // A reused slot keeps the generation Free left in it. The first object gets {1, 1}; after it
    // is freed the next one gets {1, 2}, and the old id no longer matches.
    ObjectId Take(Object* object) {
        std::lock_guard lock(mutex_);
        uint32_t index = freeHead_;
        if (index != 0) {
            freeHead_ = SlotAt(index).nextFree;
        } else {
            index = next_++;
            // The high bits pick the page and the low 12 bits the slot: index 5000 is page 1, slot
            // 904.
            uint32_t page = index >> detail::kSlotPageBits;
            if (page >= detail::kSlotPageCount) throw std::length_error("object table is full");
            if (!detail::slotPages[page]) detail::slotPages[page] = new ObjectSlot[detail::kSlotPageSize];
            // Live ids start at generation 1, as 0 is left to the empty id and to retired slots.
            SlotAt(index).generation = 1;
        }
        ObjectSlot& slot = SlotAt(index);
        slot.object = object;
        return {index, slot.generation};
    }

    void Free(ObjectId id) {
        std::lock_guard lock(mutex_);
        ObjectSlot& slot = SlotAt(id.index);
        slot.object = nullptr;
        if (++slot.generation == 0) return;  // retired: its ids could repeat
        slot.nextFree = freeHead_;
        freeHead_ = id.index;
    }

private:
    static ObjectSlot& SlotAt(uint32_t index) {
        return detail::slotPages[index >> detail::kSlotPageBits][index & (detail::kSlotPageSize - 1)];
    }

    std::mutex mutex_;
    uint32_t next_ = 1;  // slot 0 is the empty id
    uint32_t freeHead_ = 0;
};

// Never destroyed: objects held by statics may go after every other static.
SlotTable& Slots() {
    static SlotTable* table = new SlotTable;
    return *table;
}

using detail::activeClone;

// Children are appended in source order, so child i of the copy matches child i of the source;
// CopyComponents relies on this to pair the trees.
std::unique_ptr<Node> CopyNodes(const Node& source, CloneState& state) {
    auto copy = Node::CreateDetached(source.Name());
    copy->SetTag(source.Tag());
    copy->SetLayer(source.Layer());
    copy->SetLocalPosition(source.LocalPosition());
    copy->SetLocalRotation(source.LocalRotation());
    copy->SetLocalScale(source.LocalScale());
    state.copies[&source] = copy.get();
    for (int i = 0; i < source.ChildCount(); ++i) copy->AddChild(CopyNodes(*source.GetChild(i), state));
    copy->SetActive(source.ActiveSelf());
    return copy;
}

void CopyComponents(const Node& source, Node& copy, CloneState& state) {
    for (int i = 0; i < source.ComponentCount(); ++i) {
        const Component* original = source.ComponentAtIndex(i);
        std::unique_ptr<Component> clone = original->CloneComponent();
        // Moving the unique_ptr below does not move the component, so this address stays valid as
        // the redirect target.
        state.copies[original] = clone.get();
        copy.AddComponent(std::move(clone));
    }
    for (int i = 0; i < source.ChildCount(); ++i)
        CopyComponents(*source.GetChild(i), *copy.GetChild(i), state);
}

/// Places a detached copy: under parent, or as a root of the active scene.
Node* Place(std::unique_ptr<Node> copy, Node* parent) {
    if (parent) return parent->AddChild(std::move(copy));
    FrameLoop* loop = FrameLoop::Current();
    if (!loop) throw std::logic_error("Instantiate without a parent needs a frame loop");
    return loop->Scenes().ActiveScene()->AddRoot(std::move(copy));
}

}  // namespace

void HandleBase::RecordForClone(HandleBase& handle, Object* target) {
    // Keeps at most one entry per handle. An older entry could otherwise redirect the handle even
    // though its new target lies outside the copied tree.
    ForgetForClone(handle);
    activeClone->fixups.push_back({&handle, target});
}

void HandleBase::NoteClone() {
    if (Object* target = Object::Resolve(id_)) {
        RecordForClone(*this, target);
    } else {
        ForgetForClone(*this);
    }
}

void HandleBase::ForgetForClone(HandleBase& handle) {
    std::erase_if(activeClone->fixups, [&handle](const CloneState::Fixup& f) { return f.handle == &handle; });
}

Object::Object() : instanceId_(nextInstanceId++) {
    ObjectId id = Slots().Take(this);
    slot_ = id.index;
    generation_ = id.generation;
}

// Delegates to the default constructor, so the destroy flags start out false as well, whatever the
// source's state.
Object::Object(const Object&) : Object() {}

Object& Object::operator=(const Object&) {
    return *this;
}

Object::~Object() {
    Slots().Free(Identity());
}

void Object::Destroy(Node* node, float delaySeconds) {
    if (!node) return;
    // Only the root of a detached tree is refused here; a node below it has a parent and passes.
    if (!node->Parent() && !node->GetScene()) {
        Log::Error("Destroy: node '{}' is a detached root, owned by whoever holds it", node->Name());
        return;
    }
    FrameLoop* loop = FrameLoop::Current();
    if (!loop) {
        Log::Error("Destroy: no frame loop to destroy node '{}'", node->Name());
        return;
    }
    loop->QueueDestroy(node, delaySeconds);
}

void Object::Destroy(Component* component, float delaySeconds) {
    if (!component) return;
    FrameLoop* loop = FrameLoop::Current();
    if (!loop) {
        Log::Error("Destroy: no frame loop to destroy a component of '{}'", component->Name());
        return;
    }
    loop->QueueDestroy(component, delaySeconds);
}

std::unique_ptr<Node> Object::CloneDetached(const Node& source) {
    CloneState state;
    // Saved so that a clone started while another is copying components hands the outer state back
    // when it ends, also on an exception; activeClone must not outlive the local state.
    CloneState* outer = activeClone;
    std::unique_ptr<Node> copy = CopyNodes(source, state);
    activeClone = &state;
    try {
        CopyComponents(source, *copy, state);
    } catch (...) {
        activeClone = outer;
        throw;
    }
    activeClone = outer;
    // Runs after all components are copied because a handle may point at one that comes later in
    // the walk. A handle to a node outside the source tree finds no entry and keeps its target.
    for (const auto& fixup : state.fixups) {
        auto found = state.copies.find(fixup.target);
        if (found != state.copies.end()) fixup.handle->id_ = found->second->Identity();
    }
    return copy;
}

Node* Object::Instantiate(const Node& source, Node* parent) {
    std::unique_ptr<Node> copy = CloneDetached(source);
    copy->SetName(source.Name() + "(Clone)");
    return Place(std::move(copy), parent);
}

Node* Object::Instantiate(const Node& source, glm::vec3 position, glm::quat rotation, Node* parent) {
    std::unique_ptr<Node> copy = CloneDetached(source);
    copy->SetName(source.Name() + "(Clone)");
    if (parent) {
        // The pose is set before Place, so components that wake on joining the scene already see
        // it. With the parent turned 90 degrees about Y and 120 asked for, the local turn is 30.
        // Scale stays the source's local one.
        copy->SetLocalPosition(parent->InverseTransformPoint(position));
        copy->SetLocalRotation(glm::inverse(parent->Rotation()) * rotation);
    } else {
        copy->SetLocalPosition(position);
        copy->SetLocalRotation(rotation);
    }
    return Place(std::move(copy), parent);
}

void Object::DontDestroyOnLoad(Node* node) {
    if (!node) return;
    if (SceneManager* scenes = SceneManager::Current()) scenes->DontDestroyOnLoad(node);
}

// Returns -1 when the component has no node; ComponentAt turns such an index into null.
int Object::IndexOnNode(const Component& component) {
    const Node* node = component.GetNode();
    for (int i = 0; node && i < node->ComponentCount(); ++i) {
        if (node->ComponentAtIndex(i) == &component) return i;
    }
    return -1;
}

Component* Object::ComponentAt(Node* node, int index) {
    return node ? node->ComponentAtIndex(index) : nullptr;
}

}  // namespace engine
