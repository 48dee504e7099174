#pragma once

#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>

namespace engine {

class Node;
class Component;
class Object;

/// Weak identity of an object: its slot in the object table and the generation the slot had when the
/// object took it. A destroyed object's slot moves to the next generation, so an old id resolves to null.
/// The zero id is the empty one.
struct ObjectId {
    /// Slot index (0: no object).
    uint32_t index = 0;
    /// Generation of the slot for this object.
    uint32_t generation = 0;
    friend bool operator==(ObjectId, ObjectId) = default;
};

namespace detail {

/// One entry of the object table.
struct ObjectSlot {
    Object* object = nullptr;
    uint32_t generation = 0;
    uint32_t nextFree = 0;
};

inline constexpr uint32_t kSlotPageBits = 12;
inline constexpr uint32_t kSlotPageSize = 1u << kSlotPageBits;
inline constexpr uint32_t kSlotPageCount = 1u << 12;
/// Pages of the object table, made on demand and never freed, so a slot's address never changes. Page 0
/// always exists and its slot 0 (the empty id) never holds an object.
extern ObjectSlot* slotPages[kSlotPageCount];

/// The object of an id, or null once it is gone (one table read, no branch for the empty id).
inline Object* ResolveSlot(ObjectId id) {
    const ObjectSlot& slot = slotPages[id.index >> kSlotPageBits][id.index & (kSlotPageSize - 1)];
    return slot.generation == id.generation ? slot.object : nullptr;
}

}  // namespace detail

/// Base of everything that lives in a scene (nodes and components): a unique instance id, a slot in the
/// object table for weak handles, and the static creation and destruction operations.
///
/// Destruction is deferred: `Destroy` marks the object and the frame loop destroys it at the end of the
/// frame (or once `delaySeconds` of game time have passed). Until then the object is fully usable.
class Object {
public:
    virtual ~Object();

    /// Unique id of this object for the whole process; copies get a new one.
    int InstanceId() const { return instanceId_; }
    /// True once the object is due for destruction at the end of this frame (it still works until then).
    bool IsDestroyPending() const { return destroyPending_; }
    /// The weak identity handles keep: resolves to this object until it is destroyed.
    ObjectId Identity() const { return {slot_, generation_}; }
    /// The object of an identity, or null once it was destroyed.
    static Object* Resolve(ObjectId id) { return detail::ResolveSlot(id); }

    /// Destroys a node, its components and its children at the end of the frame, or after delaySeconds
    /// of game time. A null node is ignored.
    static void Destroy(Node* node, float delaySeconds = 0.0f);
    /// Destroys one component at the end of the frame, or after delaySeconds of game time.
    static void Destroy(Component* component, float delaySeconds = 0.0f);
    /// Deep-copies a node tree with all its components' configured state. The copy is placed under parent
    /// (or as a root of the active scene) keeping the source's local transform. The copied root is named
    /// "<name>(Clone)"; children keep their names. Handles inside the copied tree that point into the
    /// source tree are redirected to the matching copies.
    static Node* Instantiate(const Node& source, Node* parent = nullptr);
    /// Deep copy as above, placed at a world position and rotation.
    static Node* Instantiate(const Node& source, glm::vec3 position, glm::quat rotation,
                             Node* parent = nullptr);
    /// Deep copy of a component's node tree; returns the copy's matching component.
    template <typename T>
    static T* Instantiate(const T& source, Node* parent = nullptr);
    /// Deep copy of a component's node tree at a world position and rotation; returns the matching component.
    template <typename T>
    static T* Instantiate(const T& source, glm::vec3 position, glm::quat rotation, Node* parent = nullptr);
    /// Deep copy into a detached tree that belongs to no scene and receives no callbacks (a prototype).
    /// Names are kept unchanged.
    static std::unique_ptr<Node> CloneDetached(const Node& source);
    /// Keeps the node's root across scene loads by moving it to the persistent scene.
    static void DontDestroyOnLoad(Node* node);

protected:
    Object();
    /// A copy is a new object: fresh id and slot.
    Object(const Object& other);
    /// Assignment keeps this object's identity.
    Object& operator=(const Object& other);

private:
    friend class Node;
    friend class Component;
    friend class FrameLoop;
    friend class SceneManager;
    /// Returns the component's index among its node's components (for the component Instantiate).
    static int IndexOnNode(const Component& component);
    static Component* ComponentAt(Node* node, int index);

    int instanceId_;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
    bool destroyPending_ = false;
    bool dying_ = false;
};

// The component Instantiate templates are defined in Component.h.

}  // namespace engine
