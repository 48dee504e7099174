#include "game/screens/ClearDataResetGuide.h"

#include "engine/scene/SceneManager.h"
#include "engine/store/SettingsStore.h"
#include "engine/template/SceneLoader.h"
#include "game/data/GameDataManager.h"
#include "game/data/profile/UserData.h"

namespace game {

ClearDataResetGuide::ClearDataResetGuide() {
    RegisterMessage("OnClickClear", &ClearDataResetGuide::OnClickClear);
}

void ClearDataResetGuide::OnClickClear() {
    GameDataManager::CloseGuide = false;
    UserData::Store().DeleteAll();
    UserData::LoadUserData();
    // Scenes are known by name, not by a build list: the active scene's name loads the same file again.
    if (engine::SceneManager* scenes = engine::SceneManager::Current())
        engine::SceneLoader::LoadSceneAsync(scenes->ActiveScene()->Name(), false);
}

}  // namespace game
