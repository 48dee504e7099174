#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/game/BattleState.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Node.h"
#include "engine/template/Template.h"
#include "engine/template/TemplateLibrary.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterHealth.h"
#include "game/actors/CharacterListeners.h"
#include "game/actors/CharacterMotor.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GamePoolManager.h"
#include "game/data/ActorInfo.h"
#include "game/world/BattleManager.h"
#include "game/world/GameWorld.h"
#include "tests/game/ScratchApp.h"
#include "tests/game/actors/PlainRecord.h"
#include "tests/game/data/FakeBattleWorld.h"

namespace game::test {

/// Writes down what a motor tells its walk and physics listeners, in order ("walk", "run", "sprint",
/// "stop", "land", "jump", "step", "teleport").
class MotorRecorder : public engine::ComponentOf<MotorRecorder>,
                      public ICharacterWalkListener,
                      public ICharacterPhysicsListener {
public:
    std::vector<std::string> calls;
    int Count(const std::string& call) const {
        int count = 0;
        for (const auto& c : calls) count += c == call;
        return count;
    }
    void OnStop() override { calls.push_back("stop"); }
    void OnWalk() override { calls.push_back("walk"); }
    void OnRun() override { calls.push_back("run"); }
    void OnSprint() override { calls.push_back("sprint"); }
    void OnLand() override { calls.push_back("land"); }
    void OnFootstep(glm::vec3) override { calls.push_back("step"); }
    void OnJump() override { calls.push_back("jump"); }
    void OnTeleport(glm::vec3) override { calls.push_back("teleport"); }
};

/// A controller declaring every parameter the motor sets (less the names in `without`): idle, a walk
/// that moves 1.5 units a second by root motion, a roll that ends itself through "CharacterRoll", a hit
/// reaction through "CharacterHitReaction" (trigger "GetHit"), a dead state, and an empty "Gun" layer.
inline nlohmann::json MotorController(const std::vector<std::string>& without = {}) {
    nlohmann::json parameters = nlohmann::json::array();
    for (int i = 0; i < CharacterMotor::ParamCount; ++i) {
        const std::string name(CharacterMotor::ParameterName(i));
        if (std::find(without.begin(), without.end(), name) != without.end()) continue;
        parameters.push_back({{"name", name}, {"type", std::string(CharacterMotor::ParameterType(i))}});
    }
    auto moving = [](const char* mode, double threshold) {
        return nlohmann::json{{"parameter", "MovementSpeed"}, {"mode", mode}, {"threshold", threshold}};
    };
    nlohmann::json base = {
        {"name", "Base"},
        {"ikPass", true},
        {"defaultState", "Idle"},
        {"states",
         {{{"name", "Idle"},
           {"length", 1},
           {"loop", true},
           {"transitions", {{{"to", "Walk"}, {"conditions", {moving("Greater", 0.1)}}, {"duration", 0.1}}}}},
          {{"name", "Walk"},
           {"length", 1},
           {"loop", true},
           {"rootMotion", {0, 0, 1.5}},
           {"transitions", {{{"to", "Idle"}, {"conditions", {moving("Less", 0.1)}}, {"duration", 0.1}}}}},
          {{"name", "Roll"},
           {"length", 0.5},
           {"rootMotion", {0, 0, 3}},
           {"behaviours", {{{"type", "CharacterRoll"}}}},
           {"transitions", {{{"to", "Idle"}, {"exitTime", 1.0}, {"duration", 0.05}}}}},
          {{"name", "HitReaction"},
           {"length", 0.4},
           {"behaviours", {{{"type", "CharacterHitReaction"}}}},
           {"transitions", {{{"to", "Idle"}, {"exitTime", 1.0}, {"duration", 0.05}}}}},
          {{"name", "Dead"}, {"length", 1}}}},
        {"anyState",
         {{{"to", "Roll"}, {"conditions", {{{"parameter", "Roll"}}}}, {"duration", 0.05}},
          {{"to", "HitReaction"}, {"conditions", {{{"parameter", "GetHit"}}}}, {"duration", 0.05}},
          {{"to", "Dead"},
           {"conditions", {{{"parameter", "IsDead"}, {"mode", "If"}}}},
           {"duration", 0.1},
           {"canTransitionToSelf", false}}}}};
    nlohmann::json gun = {
        {"name", "Gun"}, {"weight", 1}, {"defaultState", "None"}, {"states", {{{"name", "None"}}}}};
    return {{"parameters", parameters}, {"layers", {base, gun}}};
}

/// A headless battle for motors: the world (running), a hub, a fake battle world, flat ground on the
/// "Ground" layer, and the character template "Test/Mover" (capsule 2 x 0.3 on the "Character" layer,
/// body without gravity and with its rotation frozen, animator with MotorController(), actor, health,
/// motor and a recorder), spawned from the pool and set up with `Actor::Init` as the spawners do.
class MotorFixture : public ::testing::Test {
protected:
    void SetUp() override {
        scratch = std::make_unique<ScratchApp>();
        CharacterMotor::RegisterStateBehaviours();
        IBattleWorld::Current = &battle;
        hub = std::make_shared<BattleManager>();
        BattleManager::Current = hub;
        world = engine::Node::Create("World")->AddComponent<GameWorld>();
        game::test::SetBattleRunning(true);
        Step();
        ground = Box("Ground", glm::vec3(0.0f, -0.5f, 0.0f), glm::vec3(200.0f, 1.0f, 200.0f));
        controller = Controller(MotorController());
        RegisterMover("Test/Mover", controller);
    }

    void TearDown() override {
        engine::TemplateLibrary::Clear();
        scratch.reset();
        BattleManager::Current = nullptr;
        IBattleWorld::Current = nullptr;
        EventDispatcher::Cleanup();
    }

    static std::shared_ptr<const engine::AnimatorController> Controller(
        const nlohmann::json& json, const std::string& path = "Test/Motor") {
        std::string error;
        auto parsed = engine::AnimatorController::Parse(json, path, error);
        EXPECT_TRUE(parsed) << error;
        return parsed;
    }

    /// A static box on the "Ground" layer.
    static engine::Node* Box(const std::string& name, glm::vec3 position, glm::vec3 size,
                             glm::quat rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) {
        engine::Node* node = engine::Node::Create(name);
        node->SetLayer(engine::LayerMask::NameToLayer("Ground"));
        node->SetPositionAndRotation(position, rotation);
        node->AddComponent<engine::BoxCollider>()->SetSize(size);
        return node;
    }

    /// Registers a character template; `configure` may change the built root (set fields, add parts);
    /// `omit` leaves out "CapsuleCollider", "RigidBody" or "Animator".
    static void RegisterMover(const std::string& path,
                              std::shared_ptr<const engine::AnimatorController> controller,
                              std::function<void(engine::Node&)> configure = {},
                              const std::string& omit = "") {
        engine::TemplateLibrary::RegisterTemplate(path, [controller, configure, omit](engine::Node& root) {
            root.SetLayer(engine::LayerMask::NameToLayer("Character"));
            if (omit != "CapsuleCollider") {
                auto* capsule = root.AddComponent<engine::CapsuleCollider>();
                capsule->SetHeight(2.0f);
                capsule->SetRadius(0.3f);
                capsule->SetCenter(glm::vec3(0.0f, 1.0f, 0.0f));
            }
            if (omit != "RigidBody") {
                auto* body = root.AddComponent<engine::RigidBody>();
                body->SetUseGravity(false);
                body->SetFreezeRotation(true);
            }
            if (omit != "Animator") root.AddComponent<engine::Animator>()->SetController(controller);
            root.AddComponent<Actor>();
            root.AddComponent<CharacterHealth>();
            root.AddComponent<MotorRecorder>();
            root.AddComponent<CharacterMotor>();
            if (configure) configure(root);
        });
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) scratch->app->Step();
    }

    /// Steps frames, calling drive before each (as a driver does before the motor's late update).
    void Frames(int frames, const std::function<void()>& drive) {
        for (int i = 0; i < frames; ++i) {
            drive();
            Step();
        }
    }

    /// Spawns a character at the position and runs Actor.Init with a plain record.
    CharacterMotor* Spawn(glm::vec3 position = glm::vec3(0.0f), const std::string& path = "Test/Mover") {
        engine::Node* node =
            GamePoolManager::Instance().Spawn(path, position, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        EXPECT_NE(node, nullptr);
        if (!node) return nullptr;
        Actor* actor = node->GetComponent<Actor>();
        actor->GroupId = 2;
        actor->Init(PlainRecord());
        return node->GetComponent<CharacterMotor>();
    }

    static MotorRecorder* Recorder(CharacterMotor* motor) {
        return motor->GetNode()->GetComponent<MotorRecorder>();
    }

    std::unique_ptr<ScratchApp> scratch;
    FakeBattleWorld battle;
    std::shared_ptr<BattleManager> hub;
    GameWorld* world = nullptr;
    engine::Node* ground = nullptr;
    std::shared_ptr<const engine::AnimatorController> controller;
};

}  // namespace game::test
