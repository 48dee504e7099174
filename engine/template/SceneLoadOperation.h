#pragma once

#include <memory>
#include <string>

namespace engine {

class Scene;
class SceneManager;

/// The progress of one scene load or unload started by SceneLoader. Routines wait for it with
/// `co_await Await(operation)`.
class SceneLoadOperation {
public:
    /// An operation for the named scene.
    explicit SceneLoadOperation(std::string sceneName);

    /// 0 when started, 1 when done; grows while the scene's nodes are built.
    float Progress() const { return progress_; }
    /// True once the load (or unload) has finished, or failed.
    bool IsDone() const { return done_; }
    /// True when the operation failed (missing or malformed file, cancelled load, unknown scene).
    bool HasError() const { return error_; }
    /// The name of the scene.
    const std::string& SceneName() const { return sceneName_; }
    /// The scene being loaded or unloaded while it exists (null after a failure or once unloaded).
    Scene* GetScene() const;

    /// Records progress (0 to 1).
    void SetProgress(float progress) { progress_ = progress; }
    /// Finishes the operation: progress 1, done.
    void Finish();
    /// Finishes the operation as failed.
    void Fail();
    /// Attaches the scene, looked up by id in its scene manager while the token lives (so an unloaded
    /// scene, or one of a frame loop that is gone, reads as null).
    void SetScene(SceneManager* manager, int sceneId, std::weak_ptr<void> alive);
    /// Detaches the scene.
    void ClearScene() { manager_ = nullptr; }

private:
    std::string sceneName_;
    SceneManager* manager_ = nullptr;
    std::weak_ptr<void> alive_;
    int sceneId_ = 0;
    float progress_ = 0.0f;
    bool done_ = false;
    bool error_ = false;
};

}  // namespace engine
