#pragma once

#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"

namespace engine {
class SceneLoadOperation;
}

namespace game {

/// Developer test: loads "Scenes_01" beside the current scene and makes it the active scene once loaded,
/// logging whether that worked; logs 1 every frame. Both as error lines, to stand out in the log.
class AddSceneTest : public engine::ComponentOf<AddSceneTest> {
public:
    void Start() override;
    void Update() override;

private:
    engine::Routine ActivateWhenLoaded(std::shared_ptr<engine::SceneLoadOperation> operation);
};

}  // namespace game
