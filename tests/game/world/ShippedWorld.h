#pragma once

#include <filesystem>
#include <memory>

#include "engine/nav/NavMesh.h"
#include "engine/resource/Resources.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/template/SceneLoader.h"
#include "engine/template/TemplateLibrary.h"
#include "game/actors/CharacterMotor.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/combat/SuperFireHandler.h"
#include "game/core/audio/AudioManager.h"
#include "game/data/BigMapInfo.h"
#include "game/data/GameDataManager.h"
#include "game/data/profile/UserData.h"
#include "game/menu/GameMenu.h"
#include "game/world/BattleManager.h"
#include "game/world/GameWorld.h"
#include "tests/game/BattleState.h"
#include "tests/game/ScratchApp.h"

namespace game::test {

/// The shipped tables, templates and battle scenes with a fresh profile (the rifle soldier chosen), a
/// battle world as the boot scene has it (with its super-fire driver), an audio manager, a hub of its
/// own and a menu: a battle set up on a map as the menu does it, and left again. Made inside a test.
struct ShippedWorld {
    ShippedWorld() {
        scratch = std::make_unique<ScratchApp>();
        engine::Resources::SetRoot(std::filesystem::path(REDOUBT_SOURCE_DIR) / "assets");
        GameplayComponentTypes::Register();
        CharacterMotor::RegisterComponentType();
        engine::NavMesh::RegisterComponentTypes();
        GameDataManager::Clear();
        GameDataManager::LoadStaticDatas();
        UserData::LoadUserData();
        UserData::SelectedActorId = 101;
        previousHub = BattleManager::Current;
        BattleManager::Current = std::make_shared<BattleManager>();
        menu = SetBattleRunning(false);
        engine::Node* node = engine::Node::Create("GameWorld");
        world = node->AddComponent<GameWorld>();
        node->AddComponent<SuperFireHandler>();
        engine::Node::Create("AudioManager")->AddComponent<AudioManager>();
        Step();
    }
    ~ShippedWorld() {
        UserData::CharacterInventorys.clear();
        UserData::SelectedBigMapIndex = 0;
        BattleManager::Current = previousHub;
        engine::TemplateLibrary::Clear();
        scratch.reset();
    }
    ShippedWorld(const ShippedWorld&) = delete;
    ShippedWorld& operator=(const ShippedWorld&) = delete;

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) scratch->app->Step();
    }
    /// The menu's side of a battle's start: reset, the map's scene loaded and made active, set-up,
    /// obstacles; then the state is Playing. None when the scene does not load.
    engine::Scene* Start(const std::shared_ptr<BigMapInfo>& map) {
        menu->CurrentBigMapInfo = map;
        world->NewPlay();
        engine::Scene* scene = engine::SceneLoader::LoadScene("Scenes/" + map->SceneName, true);
        if (!scene) return nullptr;
        engine::SceneLoader::SetActiveScene(scene);
        world->Play(map, false);
        if (!map->UnitInfos.empty()) world->LoadObstacles(map->UnitInfos);
        menu->state = GameState::Playing;
        return scene;
    }
    /// The teardown, the state back to Ready, the scene unloaded (the next two frames finish it).
    void Leave(engine::Scene* scene) {
        world->OnExitBattle();
        menu->state = GameState::Ready;
        engine::SceneLoader::UnloadScene(scene);
        Step(2);
    }

    std::unique_ptr<ScratchApp> scratch;
    std::shared_ptr<BattleManager> previousHub;
    GameMenu* menu = nullptr;
    GameWorld* world = nullptr;
};

}  // namespace game::test
