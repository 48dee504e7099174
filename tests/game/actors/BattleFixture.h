#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/game/BattleState.h"
#include "engine/anim/Animator.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/template/Template.h"
#include "engine/template/TemplateLibrary.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterEffects.h"
#include "game/actors/CharacterHealth.h"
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

/// A battle hub that writes down every effect it spawns (the template's name, where) before spawning it
/// from the pool as the real hub does.
class RecordingHub : public BattleManager {
public:
    struct Spawn {
        std::string name;
        glm::vec3 position;
        glm::quat rotation;
    };
    std::vector<Spawn> spawns;

    engine::Node* GameFxSpawner(const std::shared_ptr<const engine::Template>& prefab, glm::vec3 position,
                                glm::quat rotation, float life = 0.0f) override {
        if (prefab) spawns.push_back({prefab->Name(), position, rotation});
        return BattleManager::GameFxSpawner(prefab, position, rotation, life);
    }
    using BattleManager::GameFxSpawner;

    int Count(const std::string& name) const {
        int count = 0;
        for (const auto& spawn : spawns) count += spawn.name == name;
        return count;
    }
};

/// A headless battle: the world (which makes the pool on its first frame), a recording hub, a fake
/// battle world for the stat-modifier records, and a character template "Test/Soldier" carrying the
/// capsule, body, animator, motor, actor, health and effects, spawned from the pool and set up with
/// `Actor::Init` as the spawners do.
class BattleFixture : public ::testing::Test {
protected:
    void SetUp() override {
        scratch = std::make_unique<ScratchApp>();
        IBattleWorld::Current = &battle;
        hub = std::make_shared<RecordingHub>();
        BattleManager::Current = hub;
        world = engine::Node::Create("World")->AddComponent<GameWorld>();
        game::test::SetBattleRunning(true);
        Step();
        engine::TemplateLibrary::RegisterTemplate("Test/Soldier", [](engine::Node& root) {
            root.AddComponent<engine::CapsuleCollider>();
            root.AddComponent<engine::RigidBody>();
            root.AddComponent<engine::Animator>();
            root.AddComponent<Actor>();
            root.AddComponent<CharacterHealth>();
            root.AddComponent<CharacterEffects>();
            root.AddComponent<CharacterMotor>();
        });
    }

    void TearDown() override {
        engine::TemplateLibrary::Clear();
        scratch.reset();
        BattleManager::Current = nullptr;
        IBattleWorld::Current = nullptr;
        EventDispatcher::Cleanup();
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) scratch->app->Step();
    }

    /// Registers an effect template (an empty node) under Test/<name> and returns it.
    static std::shared_ptr<const engine::Template> Effect(const std::string& name) {
        engine::TemplateLibrary::RegisterTemplate("Test/" + name, [](engine::Node&) {});
        return engine::TemplateLibrary::Load("Test/" + name);
    }

    /// Spawns a character and runs Init with a record of the group; the player becomes the world's
    /// current player before Init, as the world's spawn does.
    Actor* Spawn(int groupId = 2, bool player = false, std::shared_ptr<ActorInfo> info = nullptr) {
        engine::Node* node = GamePoolManager::Instance().Spawn("Test/Soldier", glm::vec3(0.0f),
                                                               glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        EXPECT_NE(node, nullptr);
        Actor* actor = node->GetComponent<Actor>();
        actor->GroupId = groupId;
        if (player) world->CurrentPlayer = actor;
        actor->Init(info ? info : PlainRecord());
        return actor;
    }

    /// Every component of type T in the loaded scenes and the kept one, inactive nodes included.
    template <typename T>
    static std::vector<T*> FindAll() {
        std::vector<T*> found;
        engine::SceneManager& scenes = *engine::SceneManager::Current();
        std::vector<engine::Scene*> all = scenes.Scenes();
        all.push_back(scenes.PersistentScene());
        for (engine::Scene* scene : all)
            for (engine::Node* root : scene->RootNodes())
                for (T* component : root->GetComponentsInChildren<T>(true)) found.push_back(component);
        return found;
    }

    std::unique_ptr<ScratchApp> scratch;
    FakeBattleWorld battle;
    std::shared_ptr<RecordingHub> hub;
    GameWorld* world = nullptr;
};

}  // namespace game::test
