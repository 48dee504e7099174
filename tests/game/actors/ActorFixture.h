#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/template/TemplateLibrary.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterHealth.h"
#include "game/actors/CharacterMotor.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/combat/ActorBuffManager.h"
#include "game/combat/EffectHandler.h"
#include "game/combat/Hit.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameHelper.h"
#include "game/core/GamePoolManager.h"
#include "game/core/Layers.h"
#include "game/core/Texts.h"
#include "game/data/ActorInfo.h"
#include "game/data/BuffData.h"
#include "game/data/GameDataManager.h"
#include "game/data/StaticDatas.h"
#include "game/data/WeaponInfo.h"
#include "game/data/profile/UserData.h"
#include "game/menu/GameMenu.h"
#include "game/menu/GuideManager.h"
#include "game/world/GameWorld.h"
#include "tests/game/actors/MotorFixture.h"
#include "tests/game/actors/PlainRecord.h"

namespace game::test {

/// Writes down every hit its character passes to the health ("OnTakenHit"), after the motor's modifiers.
class TakenHits : public engine::ComponentOf<TakenHits> {
public:
    std::vector<Hit> hits;
    TakenHits() { RegisterMessage("OnTakenHit", &TakenHits::OnTakenHit); }
    void OnTakenHit(const Hit& hit) { hits.push_back(hit); }
};

/// A headless battle for actors: the motor fixture's world, ground and movers, a main-menu controller,
/// and the template "Test/Fighter": a mover with the eight effect points, a head at 1.7 and a recorder of
/// the hits it takes. Records, buffs, weapons and tuning constants a test sets are put back afterwards.
class ActorFixture : public MotorFixture {
protected:
    void SetUp() override {
        MotorFixture::SetUp();
        GameplayComponentTypes::Register();
        menu = GameMenu::Instance ? GameMenu::Instance : engine::Node::Create("Menu")->AddComponent<GameMenu>();
        menu->state = GameState::Playing;
        RegisterMover("Test/Fighter", controller, [](engine::Node& root) {
            for (const char* point : Actor::EffectPointNames) {
                engine::Node* node = engine::Node::Create(point, &root);
                node->SetLocalPosition(glm::vec3(0.0f, 1.0f, 0.0f));
            }
            root.Find("ef_02")->SetLocalPosition(glm::vec3(0.0f, 2.2f, 0.0f));
            root.AddComponent<TakenHits>();
            root.GetComponent<Actor>()->Side = Layers::SideEnemy;
        });
        engine::Random::Seed(7);
    }

    void TearDown() override {
        GameDataManager::BuffDataDic.clear();
        GameDataManager::WeaponInfoDic.clear();
        StaticDatas::ResetToDefaults();
        UserData::SelectedBigMapIndex = 0;
        UserData::TotalHeadKillEnemyCount = 0;
        UserData::TotalNormalKillEnemyCount = 0;
        UserData::ContinuousDeathTimes = 0;
        GuideManager::Instance().frameGuideEvents.clear();
        MotorFixture::TearDown();
    }

    /// A record of that health (and id 1 unless given).
    static std::shared_ptr<ActorInfo> Record(int hp = 100, int id = 1) {
        auto info = PlainRecord(hp);
        info->Id = id;
        return info;
    }

    /// Spawns a fighter of the group at the position and runs Init with the record (and no AI unless the
    /// record names some); the player becomes the world's current player first, as the world's spawn does.
    Actor* Fighter(int groupId = 2, std::shared_ptr<ActorInfo> info = nullptr,
                   glm::vec3 position = glm::vec3(0.0f), bool player = false,
                   const std::string& path = "Test/Fighter") {
        engine::Node* node =
            GamePoolManager::Instance().Spawn(path, position, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        EXPECT_NE(node, nullptr);
        if (!node) return nullptr;
        Actor* actor = node->GetComponent<Actor>();
        actor->GroupId = groupId;
        if (player) world->CurrentPlayer = actor;
        actor->Init(info ? info : Record());
        return actor;
    }

    Actor* Player(std::shared_ptr<ActorInfo> info = nullptr, glm::vec3 position = glm::vec3(0.0f)) {
        return Fighter(0, info, position, true);
    }

    /// A buff definition in the table.
    static std::shared_ptr<BuffData> Buff(int id, BuffType type, std::vector<BuffTriggerEvent> triggers = {},
                                          float duration = -1.0f) {
        auto buff = std::make_shared<BuffData>();
        buff->Id = id;
        buff->AffectType = type;
        buff->TriggerEvents = std::move(triggers);
        buff->Duration = duration;
        buff->AffectPercent = 0.0f;
        GameDataManager::BuffDataDic[id] = buff;
        return buff;
    }

    /// A weapon record in the table.
    static std::shared_ptr<WeaponInfo> Weapon(int id) {
        auto weapon = std::make_shared<WeaponInfo>();
        weapon->ID = id;
        GameDataManager::WeaponInfoDic[id] = weapon;
        return weapon;
    }

    /// Runs a buff on the actor at once (whatever its triggers).
    static void Running(Actor* actor, const std::shared_ptr<BuffData>& buff) {
        actor->ActorBuffManager->AddBuff(buff, nullptr, Hit{});
    }

    static Hit HitOf(float damage, engine::Node* attacker = nullptr,
                     glm::vec3 position = glm::vec3(0.0f, 1.0f, 0.0f)) {
        Hit hit;
        hit.Damage = damage;
        hit.Attacker = attacker;
        hit.Position = position;
        hit.Normal = glm::vec3(0.0f, 0.0f, 1.0f);
        return hit;
    }

    static std::vector<Hit>& Taken(Actor* actor) { return actor->GetNode()->GetComponent<TakenHits>()->hits; }

    static bool Guided(GuideEvent event) {
        const auto& events = GuideManager::Instance().frameGuideEvents;
        return std::find(events.begin(), events.end(), event) != events.end();
    }

    /// Counts the raises of an event without arguments.
    int* Count(const char* event) {
        counters.push_back(std::make_unique<int>(0));
        int* counter = counters.back().get();
        EventDispatcher::AddEventListener(event, token, [counter] { ++*counter; });
        return counter;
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

    GameMenu* menu = nullptr;
    EventToken token;
    std::vector<std::unique_ptr<int>> counters;
};

}  // namespace game::test
