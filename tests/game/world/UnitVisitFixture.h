#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/resource/Resources.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/template/TemplateLibrary.h"
#include "game/actors/Actor.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/combat/Hit.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GamePoolManager.h"
#include "game/core/Layers.h"
#include "game/world/BattleManager.h"
#include "game/world/GameWorld.h"
#include "tests/game/ScratchApp.h"

namespace game::test {

/// The shipped unit templates over a small battle: the battle world on a node (which makes the pool on
/// its first frame), a hub, and as each test needs them a player, the zone's points and a battle camera.
/// Times are game seconds since the test's mark, stepped at 60 frames a second.
class UnitVisitFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        scratch = std::make_unique<ScratchApp>();
        engine::Resources::SetRoot(std::filesystem::path(REDOUBT_SOURCE_DIR) / "assets");
        GameplayComponentTypes::Register();
        BattleManager::Current = std::make_shared<BattleManager>();
        world = engine::Node::Create("GameWorld")->AddComponent<GameWorld>();
        Step();
    }
    void TearDown() override {
        engine::TemplateLibrary::Clear();
        scratch.reset();
        BattleManager::Current = nullptr;
        EventDispatcher::Cleanup();
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) scratch->app->Step();
    }
    /// Steps until the game time is seconds past the mark.
    void RunTo(float seconds) {
        while (Now() < seconds - kFrame * 0.5f) Step();
    }
    void Mark() { mark = engine::Time::GameTime(); }
    float Now() const { return engine::Time::GameTime() - mark; }

    /// A player actor standing at the position.
    Actor* Player(glm::vec3 position) {
        engine::Node* node = engine::Node::Create("Player");
        node->SetPosition(position);
        Actor* actor = node->AddComponent<Actor>();
        world->CurrentPlayer = actor;
        return actor;
    }
    /// A zone point at the position.
    static engine::Node* Point(const std::string& name, glm::vec3 position) {
        engine::Node* node = engine::Node::Create(name);
        node->SetPosition(position);
        return node;
    }
    /// A battle camera rig at the position.
    engine::Node* Camera(glm::vec3 position) {
        engine::Node* rig = engine::Node::Create("SceneCamera");
        rig->SetPosition(position);
        engine::Node::Create("Camera", rig)->AddComponent<engine::Camera>();
        world->CameraBase = rig;
        return rig;
    }
    /// A pooled unit taken out by its path at the origin, as the wave loop does.
    static engine::Node* SpawnUnit(const std::string& path) {
        return BattleManager::Current->GameFxSpawner(path, glm::vec3(0.0f),
                                                     glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    }
    static bool InPool(engine::Node* node) { return !GamePoolManager::Instance().IsSpawned(node); }

    /// A shot as the gun makes it: a ray against the layers a gun aims at, the nearest solid collider
    /// gets "OnHit". Returns the node the shot reached, null when it reached none.
    static engine::Node* Shoot(glm::vec3 from, glm::vec3 to) {
        std::vector<engine::RaycastHit> hits(16);
        const glm::vec3 toward = to - from;
        const int count = engine::Physics::RaycastNonAlloc(
            from, glm::normalize(toward), hits, glm::length(toward) + 1.0f,
            static_cast<uint32_t>(Layers::Get().InputAimLayerMasks), engine::QueryTriggers::Collide);
        const engine::RaycastHit* nearest = nullptr;
        for (int i = 0; i < count; ++i) {
            const engine::RaycastHit& hit = hits[static_cast<size_t>(i)];
            if (hit.collider->IsTrigger()) continue;
            if (!nearest || hit.distance < nearest->distance) nearest = &hit;
        }
        if (!nearest) return nullptr;
        Hit hit;
        hit.Position = nearest->point;
        hit.Damage = 10.0f;
        hit.Target = nearest->GetNode();
        nearest->GetNode()->SendMessage("OnHit", hit);
        return nearest->GetNode();
    }

    /// Game times (since the mark) at which the event was raised.
    std::vector<float>& Listen(const char* event) {
        auto& times = heard.emplace_back(std::make_unique<std::vector<float>>());
        std::vector<float>* list = times.get();
        EventDispatcher::AddEventListener(event, token, [this, list] { list->push_back(Now()); });
        return *list;
    }

    std::unique_ptr<ScratchApp> scratch;
    GameWorld* world = nullptr;
    float mark = 0.0f;
    EventToken token;
    std::vector<std::unique_ptr<std::vector<float>>> heard;
};

}  // namespace game::test
