/*
 * Starts loading a second scene and polls the load from a routine at each frame's end, then
 * switches the active scene and logs the result.
 */
#include "game/screens/AddSceneTest.h"

#include "engine/core/Log.h"
#include "engine/scene/RoutineWaits.h"
#include "engine/template/SceneLoadOperation.h"
#include "engine/template/SceneLoader.h"

namespace game {

void AddSceneTest::Start() {
    StartRoutine(ActivateWhenLoaded(engine::SceneLoader::LoadSceneAsync("Scenes_01", true)));
}

engine::Routine AddSceneTest::ActivateWhenLoaded(std::shared_ptr<engine::SceneLoadOperation> operation) {
    while (true) {
        // The wait comes before the check, so even a load that finishes at once activates its
        // scene no earlier than the end of a frame.
        co_await engine::WaitEndOfFrame();
        if (operation->IsDone()) break;
    }
    bool activated = engine::SceneLoader::SetActiveScene(operation->GetScene());
    engine::Log::Error(activated ? "True" : "False");
}

void AddSceneTest::Update() {
    engine::Log::Error("1");
}

}  // namespace game
