#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/combat/ActorBuffManager.h"
#include "game/combat/DynamicBuffData.h"
#include "game/combat/EffectHandler.h"
#include "game/core/GamePoolManager.h"
#include "tests/game/actors/ActorFixture.h"

namespace game::test {

/// The actors' headless battle with what the buffs need beside it: effect templates ("Test/FxLasting"
/// stays until its buff takes it away, "Test/FxTimed" lives 0.5 s, "Test/FxBare" has no handler, all at
/// "ef_01"), a fighter with a renderer ("Test/Skinned"), the actor table ("Avatars/" + prefab) and game
/// time stepped in frames.
class BuffFixture : public ActorFixture {
protected:
    void SetUp() override {
        ActorFixture::SetUp();
        engine::TemplateLibrary::RegisterTemplate("Test/FxLasting", [](engine::Node& root) {
            auto* handler = root.AddComponent<EffectHandler>();
            handler->Life = 0.0f;
            handler->EP = "ef_01";
        });
        engine::TemplateLibrary::RegisterTemplate("Test/FxTimed", [](engine::Node& root) {
            auto* handler = root.AddComponent<EffectHandler>();
            handler->Life = 0.5f;
            handler->EP = "ef_01";
        });
        engine::TemplateLibrary::RegisterTemplate("Test/FxBare", [](engine::Node&) {});
        RegisterMover("Test/Skinned", controller, [](engine::Node& root) {
            for (const char* point : Actor::EffectPointNames) engine::Node::Create(point, &root);
            root.AddComponent<TakenHits>();
            engine::Node* body = engine::Node::Create("Body", &root);
            body->AddComponent<engine::MeshRenderer>()->SetSharedMaterials(
                {std::make_shared<engine::Material>()});
        });
        GameDataManager::ActorInfos.emplace();
    }

    void TearDown() override {
        GameDataManager::ActorInfos.reset();
        ActorFixture::TearDown();
    }

    /// Steps frames until at least that many seconds of game time have passed.
    void Advance(float seconds) {
        const float end = GameHelper::GameTime() + seconds;
        while (GameHelper::GameTime() < end) Step();
    }

    /// A record in the actor table whose template is "Avatars/" + prefab (a fighter when not given).
    std::shared_ptr<ActorInfo> Table(int id, const std::string& prefab = "Fighter", int hp = 100) {
        auto info = Record(hp, id);
        info->Prefab = prefab;
        info->SpawnIgnoreNav = true;
        (*GameDataManager::ActorInfos)[id] = info;
        const std::string path = std::string(Texts::AvatarPath) + prefab;
        if (!engine::TemplateLibrary::Exists(path)) {
            RegisterMover(path, controller, [](engine::Node& root) {
                for (const char* point : Actor::EffectPointNames) engine::Node::Create(point, &root);
                root.AddComponent<TakenHits>();
            });
        }
        return info;
    }

    static ActorBuffManager& Buffs(Actor* actor) { return *actor->ActorBuffManager; }
    static Actor* ActorOf(engine::Node* node) { return node ? node->GetComponent<Actor>() : nullptr; }

    /// The running buff of that id, or null.
    static DynamicBuffData* RunningBuff(Actor* actor, int id) {
        for (const auto& buff : Buffs(actor).RunningBuffs())
            if (buff->StaticData->Id == id) return buff.get();
        return nullptr;
    }

    /// Spawned effect instances of a template path.
    static int Effects(const std::string& name) {
        int count = 0;
        for (EffectHandler* handler : FindAll<EffectHandler>()) {
            engine::Node* node = handler->GetNode();
            if (GamePoolManager::Instance().IsSpawned(node) && node->Name().find(name) != std::string::npos)
                ++count;
        }
        return count;
    }
};

}  // namespace game::test
