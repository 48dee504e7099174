// The characters' frame: 30 soldiers on the motor test scene walking, turning and crouching by wishes,
// with their animators and physics, one App::Step per iteration. A steady frame allocates nothing.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "ScratchApp.h"
#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneManager.h"
#include "engine/template/SceneLoader.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/AIMovement.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/core/GamePoolManager.h"
#include "game/data/ActorInfo.h"
#include "game/world/BattleManager.h"
#include "game/world/GameWorld.h"
#include "tests/game/BattleState.h"

namespace {

constexpr int kCharacters = 30;
constexpr const char* kTemplate = "Avatars/Enemy_Soldier_Rifle";

struct MotorField {
    MotorField() {
        game::GameplayComponentTypes::Register();
        game::CharacterMotor::RegisterComponentType();
        engine::NavMesh::RegisterComponentTypes();
        game::BattleManager::Current = std::make_shared<game::BattleManager>();
        engine::SceneLoader::LoadScene("Scenes/ActorTest");
        engine::Node::Create("World")->AddComponent<game::GameWorld>();
        game::test::SetBattleRunning(true);
        app->Step();
        auto info = std::make_shared<game::ActorInfo>();
        info->HP = 100;
        for (int i = 0; i < kCharacters; ++i) {
            char marker[32];
            std::snprintf(marker, sizeof marker, "Spawns/Crowd%02d", i);
            engine::Node* at = engine::SceneManager::Current()->FindNode(marker);
            const glm::vec3 position =
                at ? at->Position() : glm::vec3(-18.0f + 4.0f * (i % 10), 0.0f, -30.0f + 5.0f * (i / 10));
            engine::Node* node =
                game::GamePoolManager::Instance().Spawn(kTemplate, position, glm::quat(1, 0, 0, 0));
            if (!node) continue;
            auto* actor = node->GetComponent<game::Actor>();
            actor->GroupId = 2;
            const game::AIConfig noAI;
            actor->Init(info, &noAI);
            // The benchmark drives the motors itself; the soldier's AI movement would step it aside from
            // the walkers it takes for idle and fight the scripted wishes (its cost is BM_AIMovement30's).
            if (auto* movement = node->GetComponent<game::AIMovement>()) movement->SetEnabled(false);
            motors.push_back(node->GetComponent<game::CharacterMotor>());
        }
        // Past the first frames: controllers bound, parameters resolved, the effect pools (footsteps live 3
        // s) and the buffers grown.
        for (int i = 0; i < 900; ++i) Frame();
    }
    ~MotorField() {
        motors.clear();
        app.Close();
        game::BattleManager::Current.reset();
    }

    // Each character walks a slow circle (its heading turns a little every frame), looks where it goes,
    // and a third of them crouch; every 4 seconds the walkers pause for one.
    void Frame() {
        ++frame;
        const bool pause = frame % 240 >= 180;
        for (size_t i = 0; i < motors.size(); ++i) {
            game::CharacterMotor* motor = motors[i];
            const float heading = 0.01f * static_cast<float>(frame) + 0.7f * static_cast<float>(i);
            const glm::vec3 direction(std::sin(heading), 0.0f, std::cos(heading));
            if (!pause) motor->InputMovement(game::CharacterMovement(direction, i % 2 ? 1.0f : 0.5f));
            motor->SetBodyTarget(motor->GetNode()->Position() + direction * 5.0f + glm::vec3(0, 1.5f, 0),
                                 8.0f);
            if (i % 3 == 0) motor->InputCrouch();
        }
        app->Step();
    }

    benchsupport::ScratchApp app{"redoubt-bench-actors", true};
    std::vector<game::CharacterMotor*> motors;
    long frame = 0;
};

void BM_MotorFrame30(benchmark::State& state) {
    MotorField field;
    if (field.motors.size() != kCharacters) {
        state.SkipWithError("the test scene or the soldier template did not load");
        return;
    }
    {
        benchsupport::CountAllocations allocs(state);
        for (auto _ : state) field.Frame();
    }
    // Every soldier should still stand on the scene's floor.
    int grounded = 0;
    for (auto* motor : field.motors) grounded += motor->IsGrounded();
    state.counters["grounded"] = grounded;
}
BENCHMARK(BM_MotorFrame30)->Unit(benchmark::kMillisecond);

}  // namespace
