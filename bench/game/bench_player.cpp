// The player's controls: BM_PlayerFrame is one frame of the shipped player's input (with the controller it
// runs and the scope step), and of the battle camera that follows it (its frame update, the callback the
// motor makes after its late update, and its late update), the player in low cover on the cover test scene
// with 30 enemy soldiers in front of it and the fire area held on one of them, so that the gun fires by
// itself. The engine's own frame (animation, physics, the other characters) is stepped only while setting
// up. A steady frame allocates nothing.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "tests/game/BattleState.h"
#include "AllocationCounter.h"
#include "ScratchApp.h"
#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/core/Quat.h"
#include "engine/nav/NavMesh.h"
#include "engine/scene/Node.h"
#include "engine/scene/Object.h"
#include "engine/scene/SceneManager.h"
#include "engine/template/SceneLoader.h"
#include "engine/template/TemplateLibrary.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/ThirdPersonCamera.h"
#include "game/actors/ThirdPersonController.h"
#include "game/actors/ThirdPersonInput.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/combat/CharacterInventory.h"
#include "game/combat/Gun.h"
#include "game/core/GamePoolManager.h"
#include "game/data/AIConfig.h"
#include "game/data/ActorInfo.h"
#include "game/world/BattleManager.h"
#include "game/world/GameWorld.h"

namespace {

constexpr int kEnemies = 30;

struct PlayerField {
    PlayerField() {
        game::GameplayComponentTypes::Register();
        engine::NavMesh::RegisterComponentTypes();
        game::BattleManager::Current = std::make_shared<game::BattleManager>();
        engine::SceneLoader::LoadScene("Scenes/CoverTest");
        // The battle camera takes the place of the scene's.
        if (engine::Node* sceneCamera = engine::SceneManager::Current()->FindNode("MainCamera"))
            engine::Object::Destroy(sceneCamera);
        world = engine::Node::Create("World")->AddComponent<game::GameWorld>();
        game::test::SetBattleRunning(true);
        app->Step();

        auto info = std::make_shared<game::ActorInfo>();
        info->HP = 100;
        const game::AIConfig noAI;
        // The enemies stand in the open beyond the corner covers, facing the player.
        for (int i = 0; i < kEnemies; ++i) {
            const glm::vec3 position(-13.0f + 2.5f * static_cast<float>(i % 6), 0.0f,
                                     16.0f + 4.0f * static_cast<float>(i / 6));
            engine::Node* node = game::GamePoolManager::Instance().Spawn(
                "Avatars/Enemy_Soldier_Rifle", position, engine::Quat::Euler(glm::vec3(0.0f, 180.0f, 0.0f)));
            if (!node) continue;
            auto* actor = node->GetComponent<game::Actor>();
            actor->GroupId = 2;
            actor->Init(info, &noAI);
            enemies.push_back(node->GetComponent<game::CharacterMotor>());
        }

        // The player behind the low cover Cover26, its cover point the zone's only one.
        engine::Node* point = engine::SceneManager::Current()->FindNode("Spawns/Cover26");
        if (!point || enemies.size() != kEnemies) return;
        world->PlayerCovers = {point};
        engine::Node* node = game::GamePoolManager::Instance().Spawn("Avatars/Player_101", point->Position(),
                                                                     point->Rotation());
        if (!node) return;
        player = node->GetComponent<game::CharacterMotor>();
        input = node->GetComponent<game::ThirdPersonInput>();
        auto* actor = node->GetComponent<game::Actor>();
        actor->GroupId = 0;
        world->CurrentPlayer = actor;
        engine::Node* item = engine::Node::Create("Rifle", node);
        item->SetLocalPosition({0.2f, 1.4f, 0.3f});
        gun = item->AddComponent<game::Gun>();
        gun->Type = game::WeaponType::Rifle;
        gun->Rate = 8.0f;
        gun->MagazineSize = 1000000;
        gun->LoadedBullets = 1000000;
        engine::Node* muzzle = engine::Node::Create("Aim", item);
        muzzle->SetLocalPosition({0.0f, 0.0f, 0.6f});
        gun->Aim = muzzle;
        game::WeaponDescription rifle;
        rifle.RightItem = item;
        player->Weapon = rifle;
        player->IsEquipped = true;
        actor->Init(info, &noAI);
        if (auto* inventory = node->GetComponent<game::CharacterInventory>())
            inventory->WeaponDic.emplace(0, rifle);

        engine::Node* cameraNode = engine::TemplateLibrary::Instantiate(
            "ScenePrefabs/SceneCamera", glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
        camera = cameraNode ? cameraNode->GetComponent<game::ThirdPersonCamera>() : nullptr;
        if (!camera || !input) return;
        camera->Target = player;
        camera->Horizontal = camera->HorizontalTarget = 0.0f;
        controller = node->GetComponent<game::ThirdPersonController>();

        // Into the cover, then the fire area held on the nearest enemy straight ahead: aimed, firing.
        for (int i = 0; i < 90; ++i) app->Step();
        input->IsFireReady = true;
        const glm::vec3 target = enemies[2]->GetNode()->Position() + glm::vec3(0.0f, 1.3f, 0.0f);
        for (int i = 0; i < 240; ++i) {
            // The HUD's drag toward the enemy, a few pixels a frame.
            const glm::vec3 from = camera->GetNode()->Position();
            const glm::vec3 d = target - from;
            const float wantPitch = -std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * 57.29578f;
            const float wantYaw = std::atan2(d.x, d.z) * 57.29578f;
            const float yawError = wantYaw - (camera->Horizontal + camera->HorizontalOffset);
            const float pitchError = wantPitch - (camera->Vertical + camera->VerticalOffset);
            if (i % 2 == 0)
                input->UpdateAimAngles({std::clamp(yawError * 8.0f, -40.0f, 40.0f), 0.0f});
            else
                input->UpdateAimAngles({0.0f, std::clamp(-pitchError * 4.0f, -40.0f, 40.0f)});
            app->Step();
        }
    }
    ~PlayerField() {
        enemies.clear();
        app.Close();
        game::BattleManager::Current.reset();
    }

    bool Ready() const { return player && input && camera && controller; }

    /// The player's part of a frame, in the engine's order: the input's frame update (which runs the
    /// controller and the scope step), the camera's frame update, the motor's callback, the camera's
    /// late update.
    void Frame() {
        input->Update();
        camera->Update();
        camera->UpdateForCharacterMotor();
        camera->LateUpdate();
    }

    benchsupport::ScratchApp app{"redoubt-bench-player", true};
    game::GameWorld* world = nullptr;
    std::vector<game::CharacterMotor*> enemies;
    game::CharacterMotor* player = nullptr;
    game::ThirdPersonInput* input = nullptr;
    game::ThirdPersonController* controller = nullptr;
    game::ThirdPersonCamera* camera = nullptr;
    game::Gun* gun = nullptr;
};

void BM_PlayerFrame(benchmark::State& state) {
    PlayerField field;
    if (!field.Ready()) {
        state.SkipWithError("the cover scene, the player's template or the battle camera did not load");
        return;
    }
    if (!field.controller->CurrentAimMotor() || !field.controller->FireInput) {
        state.SkipWithError("the player's crosshair did not come onto an enemy with the fire area held");
        return;
    }
    for (int i = 0; i < 10; ++i) field.Frame();
    {
        benchsupport::CountAllocations allocs(state);
        for (auto _ : state) field.Frame();
    }
    state.counters["aiming"] = field.controller->CurrentAimMotor() != nullptr;
    state.counters["fired"] = field.player->FiredCount;
}
BENCHMARK(BM_PlayerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
