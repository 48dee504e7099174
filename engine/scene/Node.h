#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/scene/MessageArgument.h"
#include "engine/scene/Object.h"

namespace engine {

class Component;
class Scene;

/// The frame an offset or a turn is given in.
enum class Space {
    /// The node's own axes.
    Self,
    /// The world's axes.
    World,
};

/// A node of a scene: name, tag, layer, active flag, parent and ordered children, a local transform
/// (position, rotation, scale) and components.
///
/// Nodes are owned by their parent or, for roots, by their scene. A detached root (CreateDetached) is
/// owned by the caller's unique_ptr, belongs to no scene and none of its components receive callbacks:
/// templates keep their prototypes this way and copy them with Object::Instantiate.
/// Conventions: +Z is forward, +Y up, +X right.
class Node : public Object {
public:
    ~Node() override;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    /// Creates a node under parent, or as a root of the active scene of the current frame loop when parent
    /// is null (throws std::logic_error when there is no frame loop).
    static Node* Create(std::string name, Node* parent = nullptr);
    /// Creates a detached root that belongs to no scene (a prototype); it never receives callbacks.
    static std::unique_ptr<Node> CreateDetached(std::string name);

    /// The node's name.
    const std::string& Name() const { return name_; }
    /// Renames the node.
    void SetName(std::string name) { name_ = std::move(name); }
    /// The tag ("Untagged" by default).
    const std::string& Tag() const { return tag_; }
    /// Sets the tag.
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    /// True when the tag equals the text.
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    /// The layer, 0 to 31.
    int Layer() const { return layer_; }
    /// Sets the layer; a value outside 0..31 is refused with an error line.
    void SetLayer(int layer);

    /// The node's own active flag.
    bool ActiveSelf() const { return activeSelf_; }
    /// True when this node and all its ancestors are active.
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    /// Activates or deactivates the node; components of the subtree get OnEnable/OnDisable.
    void SetActive(bool active);

    /// The scene the node belongs to (null for a detached tree).
    Scene* GetScene() const { return scene_; }
    /// True when the node belongs to a scene (so its components receive callbacks).
    bool IsInScene() const { return scene_ != nullptr; }

    /// The parent (null for a root).
    Node* Parent() const { return parent_; }
    /// The topmost ancestor (this for a root).
    Node* Root();
    /// Moves the node under another parent (null: a root of the active scene, or of its own scene when it
    /// has one). Keeps the world transform when worldPositionStays, else the local one. Refuses a parent
    /// inside the node's own subtree (returns false).
    bool SetParent(Node* parent, bool worldPositionStays = true);
    /// Adds a detached node tree as the last child; it joins this node's scene (and wakes up there).
    /// Returns the child.
    Node* AddChild(std::unique_ptr<Node> child);
    /// Makes every child a root of the node's scene, keeping its world transform.
    void DetachChildren();
    /// Number of children.
    int ChildCount() const { return static_cast<int>(children_.size()); }
    /// Holds room for count children in all, so that adding children up to that many allocates nothing
    /// (a holder that instances come and go under sizes its list once). Never gives room back.
    void ReserveChildren(int count);
    /// The child at index (null when out of range).
    Node* GetChild(int index) const;
    /// Position among the parent's children (or among the scene's roots).
    int SiblingIndex() const;
    /// Moves the node to a position among its siblings (clamped).
    void SetSiblingIndex(int index);
    /// Moves the node first among its siblings.
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    /// Moves the node last among its siblings.
    void SetAsLastSibling();
    /// True when this node is the ancestor or lies below it.
    bool IsChildOf(const Node& ancestor) const;

    /// Finds a descendant by a path of child names ("a/b/c"), each step a direct child. Active nodes only
    /// unless includeInactive.
    Node* Find(std::string_view path, bool includeInactive = false) const;
    /// Finds the first descendant (depth first, any depth) with the name.
    Node* FindDescendant(std::string_view name, bool includeInactive = false) const;

    /// Local position (relative to the parent).
    glm::vec3 LocalPosition() const { return localPosition_; }
    /// Sets the local position.
    void SetLocalPosition(glm::vec3 position) {
        localPosition_ = position;
        MarkWorldDirty();
    }
    /// Local rotation.
    glm::quat LocalRotation() const { return localRotation_; }
    /// Sets the local rotation.
    void SetLocalRotation(glm::quat rotation) {
        localRotation_ = glm::normalize(rotation);
        MarkWorldDirty();
    }
    /// Local scale.
    glm::vec3 LocalScale() const { return localScale_; }
    /// Sets the local scale.
    void SetLocalScale(glm::vec3 scale) {
        localScale_ = scale;
        MarkWorldDirty();
    }
    /// Local rotation as Euler angles in degrees, each in [0, 360).
    glm::vec3 LocalEulerAngles() const;
    /// Sets the local rotation from Euler angles in degrees (Z, then X, then Y).
    void SetLocalEulerAngles(glm::vec3 degrees);
    /// World position (cached: a read costs a load while nothing above the node moved).
    glm::vec3 Position() const { return glm::vec3(World().matrix[3]); }
    /// Sets the world position.
    void SetPosition(glm::vec3 position);
    /// World rotation (cached).
    glm::quat Rotation() const { return World().rotation; }
    /// Sets the world rotation.
    void SetRotation(glm::quat rotation);
    /// World rotation as Euler angles in degrees, each in [0, 360).
    glm::vec3 EulerAngles() const;
    /// Sets the world rotation from Euler angles in degrees (Z, then X, then Y).
    void SetEulerAngles(glm::vec3 degrees);
    /// Sets world position and rotation together.
    void SetPositionAndRotation(glm::vec3 position, glm::quat rotation);
    /// World scale as the product of the local scales (exact without skewed parents; cached).
    glm::vec3 LossyScale() const { return World().scale; }
    /// Local-to-world matrix (cached).
    glm::mat4 LocalToWorld() const { return World().matrix; }
    /// World-to-local matrix.
    glm::mat4 WorldToLocal() const;
    /// World direction of the local +Z axis.
    glm::vec3 Forward() const;
    /// World direction of the local +X axis.
    glm::vec3 Right() const;
    /// World direction of the local +Y axis.
    glm::vec3 Up() const;
    /// Turns the node so that +Z points at the target and +Y towards up (no change when they coincide).
    void LookAt(glm::vec3 target, glm::vec3 up = glm::vec3(0.0f, 1.0f, 0.0f));
    /// Moves by an offset given in the node's own axes (rotation only, Space::Self) or in world axes.
    void Translate(glm::vec3 offset, Space relativeTo = Space::Self);
    /// Turns by Euler angles in degrees about the node's own axes (Space::Self) or the world's.
    void Rotate(glm::vec3 eulerDegrees, Space relativeTo = Space::Self);
    /// Turns by degrees about an axis of the node's own frame (Space::Self) or of the world.
    void Rotate(glm::vec3 axis, float degrees, Space relativeTo = Space::Self);
    /// Turns about a world axis through a world point: the position orbits, the rotation turns with it.
    void RotateAround(glm::vec3 point, glm::vec3 axis, float degrees);
    /// Local point to world (position, rotation and scale).
    glm::vec3 TransformPoint(glm::vec3 point) const;
    /// World point to local.
    glm::vec3 InverseTransformPoint(glm::vec3 point) const;
    /// Local direction to world (rotation only).
    glm::vec3 TransformDirection(glm::vec3 direction) const;
    /// World direction to local (rotation only).
    glm::vec3 InverseTransformDirection(glm::vec3 direction) const;
    /// Local vector to world (rotation and scale).
    glm::vec3 TransformVector(glm::vec3 vector) const;
    /// World vector to local (rotation and scale).
    glm::vec3 InverseTransformVector(glm::vec3 vector) const;

    /// Adds a component constructed with args. On an active node in a scene it gets Awake and OnEnable
    /// before this returns.
    template <typename T, typename... Args>
    T* AddComponent(Args&&... args);
    /// Adds an already built component (as AddComponent).
    Component* AddComponent(std::unique_ptr<Component> component);
    /// The first component of type T (or derived) on this node.
    template <typename T>
    T* GetComponent() const;
    /// Every component of type T on this node, in order.
    template <typename T>
    std::vector<T*> GetComponents() const;
    /// The first component of type T on this node or a descendant (depth first), on active nodes only
    /// unless includeInactive.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    /// Every component of type T on this node and its descendants.
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    /// The first component of type T on this node or an ancestor, on active nodes only unless
    /// includeInactive.
    template <typename T>
    T* GetComponentInParent(bool includeInactive = false) const;
    /// Every component of type T on this node and its ancestors, this node first, on active nodes only
    /// unless includeInactive.
    template <typename T>
    std::vector<T*> GetComponentsInParent(bool includeInactive = false) const;
    /// Number of components.
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    /// The component at index (null when out of range).
    Component* ComponentAtIndex(int index) const;
    /// The contact callbacks (kCallbackTrigger, kCallbackCollision) some component of this node overrides,
    /// enabled or not; kept up to date as components are added and removed.
    unsigned ContactCallbacks() const { return contactCallbacks_; }

    /// Calls the handler of the named message on each enabled component of this node. No receiver is fine.
    void SendMessage(std::string_view name);
    /// Sends a message with an argument. A handler registered for another argument type is skipped with an
    /// error line naming the message and both types; handlers without argument are called. A handler
    /// taking a non-const reference gets only a non-const lvalue (it may change the sender's value); a
    /// const or temporary argument reaches by-value and const& handlers only. A string literal (any char
    /// array) is sent as a std::string.
    template <typename A>
    void SendMessage(std::string_view name, A&& argument);
    /// Sends a message to every node of the subtree (active nodes only), this node first.
    void BroadcastMessage(std::string_view name);
    /// Broadcasts a message with an argument.
    template <typename A>
    void BroadcastMessage(std::string_view name, A&& argument);

private:
    friend class Object;
    friend class Scene;
    friend class SceneManager;
    friend class FrameLoop;
    friend class Component;

    explicit Node(std::string name);
    void SendRaw(std::string_view name, const MessageArgument& argument);
    void BroadcastRaw(std::string_view name, const MessageArgument& argument);
    template <typename T, typename Visit>
    bool VisitComponents(bool includeInactive, Visit&& visit) const;
    std::unique_ptr<Node> ReleaseFromOwner();
    void SetSceneRecursive(Scene* scene);
    void PropagateActive();
    void Joined(Scene* oldScene, bool wasActive);
    void JoinScene(Scene* scene);
    /// Marks (or clears) the subtree and its components as being destroyed: they stay asleep.
    void SetDying(bool dying);
    /// The cached world transform: rotation and scale kept beside the matrix so that reading them
    /// needs no decomposition.
    struct WorldTransform {
        glm::mat4 matrix{1.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 scale{1.0f};
    };
    const WorldTransform& World() const {
        if (worldDirty_) UpdateWorld();
        return world_;
    }
    void UpdateWorld() const;
    /// Marks the world transform of the node and its subtree stale. A stale node's subtree is stale
    /// already (a node is brought up to date only after its parent), so the walk stops there.
    void MarkWorldDirty() {
        if (!worldDirty_) MarkSubtreeDirty();
    }
    void MarkSubtreeDirty();
    /// Applies a turn in the node's own frame or the world's.
    void Turn(glm::quat turn, Space relativeTo);
    /// Points the node at a new parent; its world transform follows.
    void LinkParent(Node* parent) {
        parent_ = parent;
        MarkWorldDirty();
    }

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    Scene* scene_ = nullptr;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    /// Contact callbacks the components override (see ContactCallbacks).
    unsigned contactCallbacks_ = 0;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    mutable bool worldDirty_ = true;
    mutable WorldTransform world_;
};

template <typename T, typename... Args>
T* Node::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from ComponentOf<T>");
    return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
}

template <typename T>
T* Node::GetComponent() const {
    for (const auto& component : components_) {
        if (auto* found = dynamic_cast<T*>(component.get())) return found;
    }
    return nullptr;
}

template <typename T>
std::vector<T*> Node::GetComponents() const {
    std::vector<T*> found;
    for (const auto& component : components_) {
        if (auto* typed = dynamic_cast<T*>(component.get())) found.push_back(typed);
    }
    return found;
}

template <typename T, typename Visit>
bool Node::VisitComponents(bool includeInactive, Visit&& visit) const {
    if (!includeInactive && !activeInHierarchy_) return false;
    for (const auto& component : components_) {
        if (auto* typed = dynamic_cast<T*>(component.get())) {
            if (visit(typed)) return true;
        }
    }
    for (const auto& child : children_) {
        if (child->VisitComponents<T>(includeInactive, visit)) return true;
    }
    return false;
}

template <typename T>
T* Node::GetComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    VisitComponents<T>(includeInactive, [&](T* c) { return (found = c) != nullptr; });
    return found;
}

template <typename T>
std::vector<T*> Node::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> found;
    VisitComponents<T>(includeInactive, [&](T* c) {
        found.push_back(c);
        return false;
    });
    return found;
}

template <typename T>
T* Node::GetComponentInParent(bool includeInactive) const {
    for (const Node* node = this; node; node = node->parent_) {
        if (!includeInactive && !node->activeInHierarchy_) continue;
        if (T* found = node->GetComponent<T>()) return found;
    }
    return nullptr;
}

template <typename T>
std::vector<T*> Node::GetComponentsInParent(bool includeInactive) const {
    std::vector<T*> found;
    for (const Node* node = this; node; node = node->parent_) {
        if (!includeInactive && !node->activeInHierarchy_) continue;
        for (const auto& component : node->components_) {
            if (auto* typed = dynamic_cast<T*>(component.get())) found.push_back(typed);
        }
    }
    return found;
}

template <typename A>
void Node::SendMessage(std::string_view name, A&& argument) {
    MessageArgument::With(std::forward<A>(argument), [&](const MessageArgument& a) { SendRaw(name, a); });
}

template <typename A>
void Node::BroadcastMessage(std::string_view name, A&& argument) {
    MessageArgument::With(std::forward<A>(argument),
                          [&](const MessageArgument& a) { BroadcastRaw(name, a); });
}

}  // namespace engine
