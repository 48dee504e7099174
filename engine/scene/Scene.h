#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Node;
class SceneManager;

/// A scene: a named set of root nodes. Scenes are created and owned by the SceneManager. A scene being
/// loaded is created not loaded, populated (possibly over several frames) and then marked loaded; the
/// components of the nodes added while it loads wake up (Awake, OnEnable) only then.
class Scene {
public:
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// The scene's name.
    const std::string& Name() const { return name_; }
    /// Unique id of the scene (stays valid as a key after it is unloaded; see SceneManager::GetSceneById).
    int Id() const { return id_; }
    /// True once the scene is loaded (and until it is unloaded).
    bool IsLoaded() const { return loaded_; }
    /// True while the scene is being loaded (created not loaded, not yet marked loaded): the components
    /// of its nodes stay asleep until MarkLoaded.
    bool IsLoading() const { return !loaded_ && !unloading_ && !persistent_; }
    /// Marks the scene loaded (records the load time for Time::TimeSinceSceneLoad); the components of
    /// the nodes added while it was loading wake up now, root by root.
    void MarkLoaded();
    /// True for the persistent scene holding nodes kept across loads.
    bool IsPersistent() const { return persistent_; }
    /// False once the scene's unload has finished. The object itself stays readable for as long as its
    /// frame loop lives, so a pointer kept past the unload can still be asked; the scene manager and the
    /// scene loader refuse such a scene with an error line.
    bool IsValid() const { return !retired_; }

    /// The root nodes, in order.
    std::vector<Node*> RootNodes() const;
    /// Number of root nodes.
    int RootCount() const { return static_cast<int>(roots_.size()); }
    /// Adds a (detached) node tree as a root of this scene; its components wake up (Awake, OnEnable) when
    /// active. Returns the node.
    Node* AddRoot(std::unique_ptr<Node> root);
    /// Counts the nodes of the scene (all depths).
    int NodeCount() const;
    /// Game time at which the scene was marked loaded.
    double LoadedAt() const { return loadedAt_; }

private:
    friend class SceneManager;
    friend class Node;
    friend class Object;
    friend class FrameLoop;
    Scene(std::string name, int id, bool persistent);

    std::string name_;
    int id_;
    bool loaded_ = false;
    bool persistent_ = false;
    bool unloading_ = false;
    bool retired_ = false;
    double loadedAt_ = 0.0;
    std::vector<std::unique_ptr<Node>> roots_;
};

}  // namespace engine
