#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>

#include "engine/nav/NavMesh.h"
#include "engine/resource/Resources.h"
#include "engine/scene/Node.h"
#include "engine/template/SceneLoader.h"
#include "engine/template/TemplateLibrary.h"
#include "game/actors/Actor.h"
#include "game/boot/BattleDriver.h"
#include "game/boot/GameLauncher.h"
#include "game/boot/GameLoader.h"
#include "game/world/EnemySpawner.h"
#include "game/world/GameWorld.h"
#include "tests/game/ScratchApp.h"

namespace game::test {

/// A battle of a shipped map (the parameter) set up as `redoubt --battle MAP` does: the shipped assets, the
/// boot scene started, and a battle driver with no timed kills, so enemies die only of damage.
/// `BringIn` puts an enemy of a kind on the navmesh around the player, facing it.
class DriverBattle : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        GameLauncher::ResetForTests();
        scratch = std::make_unique<ScratchApp>();
        engine::Resources::SetRoot(std::filesystem::path(REDOUBT_SOURCE_DIR) / "assets");
        GameLoader::RegisterComponents();
        engine::SceneLoader::LoadSceneAsync("Scenes/Boot", false);
        for (int frame = 0; frame < 600 && !GameLauncher::IsStarted; ++frame) Step();
        ASSERT_TRUE(GameLauncher::IsStarted);
        driver = engine::Node::Create("BattleDriver")->AddComponent<BattleDriver>();
        driver->EnemyLife = 0.0f;
        Step();
    }
    void TearDown() override {
        if (driver) driver->LeaveBattle();
        Step(2);
        scratch.reset();
        engine::TemplateLibrary::Clear();
        GameLauncher::ResetForTests();
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) scratch->app->Step();
    }

    /// An enemy of the kind added to the world at that angle (degrees) from the player's level forward and
    /// that distance, moved onto the navmesh within 4 when it can be, facing the player; null when the world
    /// has no spawner or the kind cannot be made.
    static Actor* BringIn(GameWorld& world, const Actor& player, int kind, float angle, float distance) {
        EnemySpawner* spawner = world.enemySpawner.Get();
        if (!spawner) return nullptr;
        const engine::Node* node = player.GetNode();
        glm::vec3 forward = node->Forward();
        forward.y = 0.0f;
        forward = glm::length(forward) > 1e-3f ? glm::normalize(forward) : glm::vec3(0.0f, 0.0f, 1.0f);
        const glm::vec3 direction =
            glm::angleAxis(glm::radians(angle), glm::vec3(0.0f, 1.0f, 0.0f)) * forward;
        glm::vec3 at = node->Position() + direction * distance;
        engine::NavMeshHit onMesh;
        if (engine::NavMesh::SamplePosition(at, onMesh, 4.0f, engine::NavMesh::AllAreas))
            at = onMesh.position;
        const glm::quat facing = glm::quatLookAt(-direction, glm::vec3(0.0f, 1.0f, 0.0f));
        return spawner->AddEnemyToWorld(kind, nullptr, 0, false, SpawnOrigin::Undefined, at, facing, facing);
    }

    std::unique_ptr<ScratchApp> scratch;
    BattleDriver* driver = nullptr;
};

}  // namespace game::test
