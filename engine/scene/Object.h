#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>

namespace engine {

class Node;
class Component;
class Object;

/// Shared liveness record of one object: handles read it to learn whether the object still exists.
struct ObjectLife {
    /// The object while it exists, null once it is destroyed.
    Object* object = nullptr;
};

/// Base of everything that lives in a scene (nodes and components): a unique instance id, a liveness
/// record for weak handles, and the static creation and destruction operations.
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
    /// The liveness record shared with handles.
    const std::shared_ptr<ObjectLife>& Life() const { return life_; }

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
    /// A copy is a new object: fresh id and liveness record.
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
    bool destroyPending_ = false;
    bool dying_ = false;
    std::shared_ptr<ObjectLife> life_;
};

// The component Instantiate templates are defined in Component.h.

}  // namespace engine
