#include "engine/scene/Object.h"

#include <atomic>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

std::atomic<int> nextInstanceId{1};

/// What a running deep copy collects: source-to-copy pairs and the handles to redirect afterwards.
struct CloneState {
    std::unordered_map<const Object*, Object*> copies;
    struct Fixup {
        HandleBase* handle;
        Object* target;
        void (*fix)(HandleBase&, Object*);
    };
    std::vector<Fixup> fixups;
};

thread_local CloneState* activeClone = nullptr;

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

bool HandleBase::CloneInProgress() {
    return activeClone != nullptr;
}

void HandleBase::RecordForClone(HandleBase& handle, Object* target, FixFunction fix) {
    ForgetForClone(handle);
    activeClone->fixups.push_back({&handle, target, fix});
}

void HandleBase::ForgetForClone(HandleBase& handle) {
    std::erase_if(activeClone->fixups, [&handle](const CloneState::Fixup& f) { return f.handle == &handle; });
}

Object::Object() : instanceId_(nextInstanceId++), life_(std::make_shared<ObjectLife>()) {
    life_->object = this;
}

Object::Object(const Object&) : Object() {}

Object& Object::operator=(const Object&) {
    return *this;
}

Object::~Object() {
    life_->object = nullptr;
}

void Object::Destroy(Node* node, float delaySeconds) {
    if (!node) return;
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
    for (const auto& fixup : state.fixups) {
        auto found = state.copies.find(fixup.target);
        if (found != state.copies.end()) fixup.fix(*fixup.handle, found->second);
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
