#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Scene.h"

namespace engine {

class Node;

/// The loaded scenes of a frame loop: the active scene (new nodes go to it), the persistent scene for nodes
/// kept across loads, creation, lookup and unloading. Loading scenes from files is built on top of it
/// (CreateScene(name, false), populate, FinishLoading).
class SceneManager {
public:
    /// Starts with one empty loaded scene "Untitled" as the active scene.
    SceneManager();
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    /// The scene manager of the current frame loop (null without one).
    static SceneManager* Current();

    /// Creates an empty scene, loaded at once unless loaded is false.
    Scene* CreateScene(std::string name, bool loaded = true);
    /// The active scene; when there is none, a new empty "Untitled" scene becomes active.
    Scene* ActiveScene();
    /// Makes a loaded scene active; false (and no change, with an error line) for a scene that is not
    /// loaded, already unloaded or not of this scene manager.
    bool SetActiveScene(Scene* scene);
    /// Ends the load of a scene: with makeActive it becomes the active scene first, then it is marked
    /// loaded and its components wake up (so nodes they create join it).
    void FinishLoading(Scene& scene, bool makeActive);
    /// The scene holding nodes kept across scene loads ("DontDestroyOnLoad"); not among Scenes().
    Scene* PersistentScene() { return persistent_.get(); }
    /// Every scene (loaded or being loaded), in creation order, without the persistent one.
    std::vector<Scene*> Scenes() const;
    /// Number of scenes (without the persistent one).
    int SceneCount() const { return static_cast<int>(scenes_.size()); }
    /// The first scene with the name (null when none).
    Scene* GetSceneByName(std::string_view name) const;
    /// The scene with the id (null once unloaded).
    Scene* GetSceneById(int id) const;
    /// Unloads a scene: it stops being loaded at once and its nodes are destroyed at the end of the frame
    /// (OnDisable, OnDestroy). When it was active, the first other loaded scene becomes active. False
    /// (with an error line) for the persistent scene, one already unloading or unloaded, or one that is
    /// not of this scene manager.
    bool UnloadScene(Scene* scene);
    /// True when the pointer is a scene of this manager that is not unloading or unloaded. A kept pointer
    /// is only compared, never read, until it is known to be one of this manager's scenes.
    bool IsLive(const Scene* scene) const;
    /// As IsLive, but a refusal is logged as "Cannot <what> scene ...: <why>".
    bool CheckLive(const Scene* scene, std::string_view what) const;
    /// Moves the node's root into the persistent scene.
    void DontDestroyOnLoad(Node* node);

    /// Finds an active node: by a path from a root ("a/b/c") when the text holds '/', else by name at any
    /// depth, through every scene (persistent scene last).
    Node* FindNode(std::string_view nameOrPath) const;
    /// The first active node with the tag.
    Node* FindNodeWithTag(std::string_view tag) const;
    /// Every active node with the tag.
    std::vector<Node*> FindNodesWithTag(std::string_view tag) const;
    /// Number of nodes in every scene, the persistent one included.
    int NodeCount() const;

    /// Removes scenes whose unloading has finished (called by the frame loop after destruction).
    void RemoveUnloaded();

private:
    std::vector<const Scene*> SearchOrder() const;
    /// Visits every active node in search order, depth first, until visit returns true.
    void VisitActiveNodes(const std::function<bool(Node&)>& visit) const;

    /// True when the pointer is one of this manager's scene objects, unloaded ones included.
    bool Owns(const Scene* scene) const;

    std::vector<std::unique_ptr<Scene>> scenes_;
    /// Scenes whose unload finished. They are kept (empty) while the loop lives, so that a pointer kept
    /// past an unload still reads the scene as invalid instead of freed memory.
    std::vector<std::unique_ptr<Scene>> retired_;
    std::unique_ptr<Scene> persistent_;
    Scene* active_ = nullptr;
    int nextId_ = 1;
};

}  // namespace engine
