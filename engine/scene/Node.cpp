/*
 * Implements the scene tree: ownership of children and components, active state, transforms,
 * lookup and messages. A node is held by its parent's child list, by its scene's root list or,
 * when detached, by the caller. Each move takes it out of one list and puts it in another, and
 * JoinScene then updates scene and active state for the subtree before the frame loop refreshes
 * its components. Local position, rotation and scale are the stored values, while the world
 * transform is a cache rebuilt from them and the parent's, so setters taking world values convert
 * to local first.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <stdexcept>

#include "engine/core/Assert.h"
#include "engine/core/Quat.h"
#include "engine/scene/Component.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace engine {

Node::Node(std::string name) : name_(std::move(name)) {}

Node::~Node() {
    // Components first (they may look at their node while going), then children.
    components_.clear();
    children_.clear();
}

// Without a parent the node becomes a root of the current loop's active scene, and having no loop
// is an exception rather than a null result.
Node* Node::Create(std::string name, Node* parent) {
    std::unique_ptr<Node> node(new Node(std::move(name)));
    if (parent) return parent->AddChild(std::move(node));
    FrameLoop* loop = FrameLoop::Current();
    if (!loop) throw std::logic_error("Node::Create without a parent needs a frame loop");
    return loop->Scenes().ActiveScene()->AddRoot(std::move(node));
}

// The caller owns the result. It has no scene, so its components are not refreshed until AddChild
// or a scene takes the tree in; SetParent refuses to move a detached root.
std::unique_ptr<Node> Node::CreateDetached(std::string name) {
    return std::unique_ptr<Node>(new Node(std::move(name)));
}

void Node::SetLayer(int layer) {
    // A failed LayerMask::NameToLayer gives -1: refusing names the node instead of moving it to a wrong
    // layer.
    ENGINE_CHECK(layer >= 0 && layer < 32,
                 "SetLayer: layer {} for node '{}' is outside 0..31; it stays on {}", layer, name_, layer_);
    layer_ = layer;
}

void Node::SetActive(bool active) {
    if (activeSelf_ == active) return;
    bool wasActive = activeInHierarchy_;
    activeSelf_ = active;
    PropagateActive();
    // Below an inactive parent only the node's own flag changes. The state in the hierarchy stays
    // false, so nothing needs refreshing until the parent wakes.
    if (wasActive != activeInHierarchy_) Joined(scene_, wasActive);
}

// Works from the top down: each child reads its parent's activeInHierarchy_, which must already
// hold the new value.
void Node::PropagateActive() {
    activeInHierarchy_ = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
    for (auto& child : children_) child->PropagateActive();
}

void Node::SetSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (auto& child : children_) child->SetSceneRecursive(scene);
}

// Compares the state before a change with the present one, so callers must update scene and active
// flags first and pass in the old values. A tree that was in no scene and still is in none has
// nothing to refresh.
void Node::Joined(Scene* oldScene, bool wasActive) {
    FrameLoop* loop = FrameLoop::Current();
    if (!loop || (!oldScene && !scene_)) return;
    bool live = scene_ && activeInHierarchy_;
    bool wasLive = oldScene && wasActive;
    // Routines stop before the OnDisable calls: one of those may make the node live again, and what its
    // OnEnable starts then must keep running.
    if (wasLive && !live) loop->StopTreeRoutines(*this);
    loop->RefreshTree(*this);
}

void Node::SetDying(bool dying) {
    dying_ = dying;
    for (auto& component : components_) component->dying_ = dying;
    for (auto& child : children_) child->SetDying(dying);
}

// Called once the node sits in its new owner's list: takes on the scene and the active state there.
void Node::JoinScene(Scene* scene) {
    // Both old values are read before the two recursive updates overwrite them; Joined needs them
    // to tell whether the subtree was live.
    Scene* oldScene = scene_;
    bool wasActive = activeInHierarchy_;
    SetSceneRecursive(scene);
    PropagateActive();
    Joined(oldScene, wasActive);
}

Node* Node::Root() {
    Node* node = this;
    while (node->parent_) node = node->parent_;
    return node;
}

std::unique_ptr<Node> Node::ReleaseFromOwner() {
    // A reference cannot be null, so the node's own child list stands for "no owner" and is
    // recognised by its address on the next line.
    auto& owner = parent_ ? parent_->children_ : scene_ ? scene_->roots_ : children_;
    if (&owner == &children_) return nullptr;
    auto found = std::find_if(owner.begin(), owner.end(), [this](const auto& n) { return n.get() == this; });
    if (found == owner.end()) return nullptr;
    // Ownership moves out before the erase, otherwise erasing the entry would destroy this node
    // while the method still runs on it.
    std::unique_ptr<Node> self = std::move(*found);
    owner.erase(found);
    LinkParent(nullptr);
    return self;
}

Node* Node::AddChild(std::unique_ptr<Node> child) {
    if (!child) return nullptr;
    Node* node = child.get();
    node->LinkParent(this);
    children_.push_back(std::move(child));
    // A tree added under a node being destroyed goes with it, asleep: no callback of its components
    // would ever be paired.
    if (dying_) node->SetDying(true);
    // Comes last, so that callbacks run by the refresh find the node linked, listed and marked.
    node->JoinScene(scene_);
    return node;
}

// Returns true when the node is already in place and false when the move is refused. IsChildOf
// counts a node as its own child, so making a node its own parent is refused too.
bool Node::SetParent(Node* parent, bool worldPositionStays) {
    if (parent == parent_ && (parent || scene_)) return true;
    ENGINE_CHECK_V(!parent || !parent->IsChildOf(*this), false,
                   "SetParent: node '{}' cannot go below '{}', which lies in its own subtree", name_,
                   parent->name_);
    // Everything that can refuse the move is checked before the node leaves its owner.
    if (!parent_ && !scene_) return false;  // a detached root is owned by its holder: use AddChild/AddRoot
    // Moved out of a subtree being destroyed (from its OnDisable or OnDestroy) to a place that is not,
    // the node is no longer part of that destruction: it lives on, and wakes again where it lands.
    bool escapes = dying_ && parent_ && parent_->dying_ && !(parent && parent->dying_);
    Scene* target = nullptr;
    if (!parent) {
        // A node below a detached root has a parent but no scene, so when it becomes a root it
        // goes to the current loop's active scene.
        target = scene_;
        if (!target && FrameLoop::Current()) target = FrameLoop::Current()->Scenes().ActiveScene();
        ENGINE_CHECK_V(
            target, false,
            "SetParent: node '{}' belongs to no scene and there is no frame loop to make it a root", name_);
    }
    // The world pose has to be read while the node still hangs below its old parent. It is used
    // only if worldPositionStays is set; otherwise the local values are kept and the node moves
    // along with its new parent.
    glm::vec3 position = Position();
    glm::quat rotation = Rotation();
    glm::vec3 scale = LossyScale();
    std::unique_ptr<Node> self = ReleaseFromOwner();
    if (!self) return false;
    LinkParent(parent);  // so that the world-to-local conversion below sees the new parent
    if (worldPositionStays) {
        SetPosition(position);
        SetRotation(rotation);
        // Undoes the product UpdateWorld forms: a world scale of 6 below a parent scaled by 2
        // becomes a local scale of 3, and 2 * 3 gives 6 again.
        glm::vec3 parentScale = parent ? parent->LossyScale() : glm::vec3(1.0f);
        SetLocalScale(scale / parentScale);
    }
    // The link served only the conversion above; AddChild makes its own once it has taken
    // ownership.
    LinkParent(nullptr);
    // Cleared before the node joins its new owner, so that the refresh there no longer finds it
    // marked as dying.
    if (escapes) SetDying(false);
    if (parent) {
        parent->AddChild(std::move(self));
    } else {
        target->AddRoot(std::move(self));
    }
    return true;
}

void Node::DetachChildren() {
    ENGINE_CHECK(scene_, "DetachChildren: node '{}' belongs to no scene (a detached tree keeps its children)",
                 name_);
    // From the front, so that the new roots keep the children's order.
    while (!children_.empty()) {
        // A refused move leaves the same child in front, so the loop must stop or it would never
        // end.
        if (!children_.front()->SetParent(nullptr)) break;
    }
}

void Node::ReserveChildren(int count) {
    if (count > 0) children_.reserve(static_cast<size_t>(count));
}

Node* Node::GetChild(int index) const {
    return index >= 0 && index < ChildCount() ? children_[index].get() : nullptr;
}

int Node::SiblingIndex() const {
    const auto* owner = parent_ ? &parent_->children_ : scene_ ? &scene_->roots_ : nullptr;
    if (!owner) return 0;
    for (size_t i = 0; i < owner->size(); ++i) {
        if ((*owner)[i].get() == this) return static_cast<int>(i);
    }
    return 0;
}

// Moves the node within its owner's list while the others keep their order. In A B C D, moving A
// to 2 gives B C A D, and moving D to 1 gives A D B C. An index out of range is clamped to the
// nearest end.
void Node::SetSiblingIndex(int index) {
    auto* owner = parent_ ? &parent_->children_ : scene_ ? &scene_->roots_ : nullptr;
    if (!owner || owner->empty()) return;
    int from = SiblingIndex();
    int to = std::clamp(index, 0, static_cast<int>(owner->size()) - 1);
    if (from < to) {
        std::rotate(owner->begin() + from, owner->begin() + from + 1, owner->begin() + to + 1);
    } else if (from > to) {
        std::rotate(owner->begin() + to, owner->begin() + from, owner->begin() + from + 1);
    }
}

void Node::SetAsLastSibling() {
    // Relies on the clamp in SetSiblingIndex to bring this large index down to the last place.
    SetSiblingIndex(1 << 30);
}

bool Node::IsChildOf(const Node& ancestor) const {
    for (const Node* node = this; node; node = node->parent_) {
        if (node == &ancestor) return true;
    }
    return false;
}

// Walks one child level per path step and takes the first child that matches, without going back
// to try a later one of the same name. Empty steps are skipped, so "a//b" reads as "a/b".
Node* Node::Find(std::string_view path, bool includeInactive) const {
    const Node* node = this;
    while (!path.empty() && node) {
        size_t slash = path.find('/');
        std::string_view step = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (step.empty()) continue;
        const Node* next = nullptr;
        for (const auto& child : node->children_) {
            if (child->name_ == step && (includeInactive || child->activeInHierarchy_)) {
                next = child.get();
                break;
            }
        }
        node = next;
    }
    // Still being at this node means the path held no name at all, as with "" or "/", and that
    // counts as not found.
    return node == this ? nullptr : const_cast<Node*>(node);
}

// Searches depth first, so a match deep below the first child wins over a direct child further on.
// Skipping an inactive child loses no active match, since everything below it is inactive as well.
Node* Node::FindDescendant(std::string_view name, bool includeInactive) const {
    for (const auto& child : children_) {
        if (!includeInactive && !child->activeInHierarchy_) continue;
        if (child->name_ == name) return child.get();
        if (Node* found = child->FindDescendant(name, includeInactive)) return found;
    }
    return nullptr;
}

void Node::UpdateWorld() const {
    // The local matrix is translation * rotation * scale built straight from its parts, and the parent's
    // matrix (affine: its last row is 0, 0, 0, 1) multiplies only the columns that carry something: the
    // same sums as the full 4x4 products without the terms that add nothing.
    const glm::mat3 turn = glm::mat3_cast(localRotation_);
    // The columns of rotation * scale: with no rotation and a scale of (2, 3, 1) they are (2, 0,
    // 0), (0, 3, 0) and (0, 0, 1).
    const glm::vec3 axes[3] = {turn[0] * localScale_.x, turn[1] * localScale_.y, turn[2] * localScale_.z};
    if (parent_) {
        const WorldTransform& parent = parent_->World();
        const glm::mat4& m = parent.matrix;
        for (int c = 0; c < 3; ++c) {
            world_.matrix[c] = m[0] * axes[c].x + m[1] * axes[c].y + m[2] * axes[c].z;
            world_.matrix[c].w = 0.0f;
        }
        // The parent's last column is added whole because a position has w = 1, which also leaves
        // w at 1 in the result.
        world_.matrix[3] = m[0] * localPosition_.x + m[1] * localPosition_.y + m[2] * localPosition_.z + m[3];
        world_.rotation = parent.rotation * localRotation_;
        // A product per axis, not measured from the matrix, so the two can differ. Below a parent
        // scaled (2, 1, 1), a child of scale 1 turned 90 degrees about z gets 2 for x, while its x
        // column has length 1.
        world_.scale = parent.scale * localScale_;
    } else {
        for (int c = 0; c < 3; ++c) world_.matrix[c] = glm::vec4(axes[c], 0.0f);
        world_.matrix[3] = glm::vec4(localPosition_, 1.0f);
        world_.rotation = localRotation_;
        world_.scale = localScale_;
    }
    worldDirty_ = false;
}

void Node::MarkSubtreeDirty() {
    worldDirty_ = true;
    // The children's cached world transforms were derived from this node's, so they go stale with
    // it.
    for (auto& child : children_) child->MarkWorldDirty();
}

glm::mat4 Node::WorldToLocal() const {
    return glm::affineInverse(World().matrix);
}

void Node::SetPosition(glm::vec3 position) {
    // A parent at x = 10 with scale 2 and no rotation turns world x = 14 into local x = 2.
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(position) : position);
}

void Node::SetRotation(glm::quat rotation) {
    // Solves parent * local = rotation for local, the product UpdateWorld forms.
    SetLocalRotation(parent_ ? glm::inverse(parent_->Rotation()) * rotation : rotation);
}

glm::vec3 Node::LocalEulerAngles() const {
    return Quat::ToEuler(localRotation_);
}

void Node::SetLocalEulerAngles(glm::vec3 degrees) {
    SetLocalRotation(Quat::Euler(degrees));
}

glm::vec3 Node::EulerAngles() const {
    return Quat::ToEuler(Rotation());
}

void Node::SetEulerAngles(glm::vec3 degrees) {
    SetRotation(Quat::Euler(degrees));
}

void Node::SetPositionAndRotation(glm::vec3 position, glm::quat rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

void Node::Translate(glm::vec3 offset, Space relativeTo) {
    // With Space::Self the offset follows the node's axes but not its scale, so the distance
    // covered stays in world units.
    SetPosition(Position() + (relativeTo == Space::Self ? Rotation() * offset : offset));
}

void Node::Rotate(glm::vec3 eulerDegrees, Space relativeTo) {
    Turn(Quat::Euler(eulerDegrees), relativeTo);
}

void Node::Rotate(glm::vec3 axis, float degrees, Space relativeTo) {
    Turn(Quat::AngleAxis(degrees, axis), relativeTo);
}

// The side of the product picks the axes: multiplying on the right turns about the node's own
// axes, on the left about the world's.
void Node::Turn(glm::quat turn, Space relativeTo) {
    if (relativeTo == Space::Self) {
        SetLocalRotation(localRotation_ * turn);
    } else {
        SetRotation(turn * Rotation());
    }
}

void Node::RotateAround(glm::vec3 point, glm::vec3 axis, float degrees) {
    glm::quat turn = Quat::AngleAxis(degrees, axis);
    // Both arguments are worked out from the old pose before either is set. Half a turn about the
    // y axis through the origin takes a node from (1, 0, 0) to (-1, 0, 0).
    SetPositionAndRotation(point + turn * (Position() - point), turn * Rotation());
}

glm::vec3 Node::Forward() const {
    return Rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
}

glm::vec3 Node::Right() const {
    return Rotation() * glm::vec3(1.0f, 0.0f, 0.0f);
}

glm::vec3 Node::Up() const {
    return Rotation() * glm::vec3(0.0f, 1.0f, 0.0f);
}

void Node::LookAt(glm::vec3 target, glm::vec3 up) {
    glm::vec3 direction = target - Position();
    // A target at the node's own position gives no direction to normalize, so the rotation stays
    // as it is.
    if (glm::length(direction) < 1e-6f) return;
    direction = glm::normalize(direction);
    // An up vector that is zero or parallel to the view leaves the roll undefined, so another axis
    // steps in. Looking along (0, 1, 0) with the same up takes z; a view close to z takes x. The
    // zero test comes first so that a zero vector is never normalized.
    if (glm::length(up) < 1e-6f || glm::length(glm::cross(direction, glm::normalize(up))) < 1e-6f) {
        up = std::abs(direction.z) < 0.9f ? glm::vec3(0.0f, 0.0f, 1.0f) : glm::vec3(1.0f, 0.0f, 0.0f);
    }
    SetRotation(glm::quatLookAtLH(direction, glm::normalize(up)));
}

// Points take position, rotation and scale, vectors rotation and scale, directions rotation only.
// For an unrotated node at x = 10 with scale 2, (1, 0, 0) becomes x = 12 as a point, 2 as a vector
// and 1 as a direction.
glm::vec3 Node::TransformPoint(glm::vec3 point) const {
    return glm::vec3(World().matrix * glm::vec4(point, 1.0f));
}

glm::vec3 Node::InverseTransformPoint(glm::vec3 point) const {
    return glm::vec3(WorldToLocal() * glm::vec4(point, 1.0f));
}

glm::vec3 Node::TransformDirection(glm::vec3 direction) const {
    return Rotation() * direction;
}

glm::vec3 Node::InverseTransformDirection(glm::vec3 direction) const {
    return glm::inverse(Rotation()) * direction;
}

glm::vec3 Node::TransformVector(glm::vec3 vector) const {
    return glm::mat3(World().matrix) * vector;
}

glm::vec3 Node::InverseTransformVector(glm::vec3 vector) const {
    return glm::inverse(glm::mat3(World().matrix)) * vector;
}

// Takes ownership and returns the plain pointer. The component is linked, numbered and listed
// before Refresh, which may run its callbacks at once; outside a scene the refresh waits until the
// tree joins one.
Component* Node::AddComponent(std::unique_ptr<Component> component) {
    if (!component) return nullptr;
    static uint32_t nextSequence = 1;
    Component* added = component.get();
    added->node_ = this;
    // One counter serves all nodes, so the numbers give the order in which components were added
    // across the whole program.
    added->sequence_ = nextSequence++;
    components_.push_back(std::move(component));
    contactCallbacks_ |= added->CallbackMask() & (kCallbackTrigger | kCallbackCollision);
    if (scene_) {
        if (FrameLoop* loop = FrameLoop::Current()) loop->Refresh(*added);
    }
    return added;
}

Component* Node::ComponentAtIndex(int index) const {
    return index >= 0 && index < ComponentCount() ? components_[index].get() : nullptr;
}

void Node::SendMessage(std::string_view name) {
    SendRaw(name, MessageArgument{});
}

void Node::BroadcastMessage(std::string_view name) {
    BroadcastRaw(name, MessageArgument{});
}

void Node::SendRaw(std::string_view name, const MessageArgument& argument) {
    // By index: a handler may add components to this node.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* component = components_[i].get();
        // Only the component's own flag is tested here, so a message sent directly reaches an
        // inactive node, whereas a broadcast does not.
        if (component->enabled_) component->Deliver(name, argument);
    }
}

void Node::BroadcastRaw(std::string_view name, const MessageArgument& argument) {
    if (!activeInHierarchy_) return;
    SendRaw(name, argument);
    // An inactive child ends the broadcast for its whole subtree. Going by index with the size
    // read anew each time allows a handler to add children, which then get the message too.
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->BroadcastRaw(name, argument);
}

}  // namespace engine
