#pragma once

#include <memory>
#include <string_view>

#include "engine/template/SceneLoadOperation.h"

namespace engine {

class Scene;

/// Loads scenes from "Scenes/<name>.json" under the assets root into the current frame loop's scene
/// manager. File shape: { "name": "<SceneName>", "nodes": [ node, ... ] } with nodes in the template
/// shape (see TemplateLibrary).
///
/// An asynchronous load creates the scene at once (not loaded); in its first frame it reads and parses
/// the file (never inside the call, so asking costs the same for any size of scene), then builds the
/// nodes over that and the following frames (at most NodesPerFrame per frame; at least one frame
/// passes). Reference fields of the nodes are resolved across all the roots once every root is built.
/// Then it adds them all to the scene, marks it loaded and lets its components wake up (Awake, OnEnable) only then, so every node
/// of the scene exists, as the file describes it, when the first Awake runs. A non-additive load unloads
/// every other loaded scene (nodes kept across loads stay) and makes the new scene active before its
/// components wake; an additive one leaves the active scene alone. The work runs in the frame loop's poll
/// phase.
class SceneLoader {
public:
    /// Starts loading a scene by name ("Scenes_01"; a name with '/' is taken as a resource path). A
    /// missing file logs an error and returns an operation that is done with an error; a malformed one
    /// fails the operation (and the scene goes) in the load's first frame.
    static std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string_view name, bool additive = true);
    /// Loads a scene at once (same rules, no frames pass); null when it cannot be loaded.
    static Scene* LoadScene(std::string_view name, bool additive = false);
    /// Unloads a scene: it stops being loaded at once, its nodes are destroyed at the end of the frame and
    /// the operation is done in the next frame. A scene still loading is cancelled (its load operation
    /// ends with an error). A null scene, the persistent one, one already unloaded (a kept pointer is
    /// checked, not read) or one of another frame loop gives a failed operation and an error line.
    static std::shared_ptr<SceneLoadOperation> UnloadSceneAsync(Scene* scene);
    /// Unloads a scene as UnloadSceneAsync does, without an operation; false when it cannot.
    static bool UnloadScene(Scene* scene);
    /// Makes a loaded scene the active one; false, with an error line, for a scene that is not loaded.
    static bool SetActiveScene(Scene* scene);

    /// Most nodes an asynchronous load builds per frame (64 by default).
    static int NodesPerFrame();
    /// Sets the most nodes built per frame (at least 1).
    static void SetNodesPerFrame(int nodes);
};

}  // namespace engine
