/*
 * Holds the outcome of one scene load or unload as plain flags, and looks the scene up by id on
 * request instead of keeping a pointer to it.
 */
#include "engine/template/SceneLoadOperation.h"

#include "engine/scene/SceneManager.h"

namespace engine {

SceneLoadOperation::SceneLoadOperation(std::string sceneName) : sceneName_(std::move(sceneName)) {}

Scene* SceneLoadOperation::GetScene() const {
    if (manager_ == nullptr || alive_.expired()) return nullptr;
    return manager_->GetSceneById(sceneId_);
}

void SceneLoadOperation::Finish() {
    progress_ = 1.0f;
    done_ = true;
}

void SceneLoadOperation::Fail() {
    // progress_ keeps its last value, so a failed operation can be done below 1.
    error_ = true;
    done_ = true;
}

void SceneLoadOperation::SetScene(SceneManager* manager, int sceneId, std::weak_ptr<void> alive) {
    manager_ = manager;
    sceneId_ = sceneId;
    alive_ = std::move(alive);
}

}  // namespace engine
