// A graph file of the game read from arbitrary bytes, with every game task registered: validated,
// described, then run for a few frames by an enemy character standing before the player (with the hit,
// alert and forced-target events), and stopped. The tasks read their settings and links from the file, so
// a setting of any type or value, a link to a variable of another type or a task on the wrong agent must
// never crash, hang or leak, and no non-finite position reaches a character.
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/ai/GraphLibrary.h"
#include "engine/ai/GraphOwner.h"
#include "engine/core/Finite.h"
#include "engine/core/JsonInput.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/resource/Resources.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Node.h"
#include "engine/scene/Object.h"
#include "fuzz/FuzzSupport.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterHealth.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/AIMovement.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/core/Layers.h"
#include "game/data/ActorInfo.h"
#include "game/world/BattleManager.h"
#include "game/world/GameWorld.h"
#include "tests/game/BattleState.h"

namespace {

std::unique_ptr<engine::App> app;
game::GameWorld* world = nullptr;

/// A character without an animator (the motor runs without one): capsule, body, actor, health, motor and
/// AI movement, on the character layer, set up with Actor.Init.
game::CharacterMotor* Character(const char* name, glm::vec3 position, int group) {
    engine::Node* node = engine::Node::Create(name);
    node->SetLayer(engine::LayerMask::NameToLayer("Character"));
    node->SetPosition(position);
    auto* capsule = node->AddComponent<engine::CapsuleCollider>();
    capsule->SetHeight(2.0f);
    capsule->SetRadius(0.3f);
    capsule->SetCenter(glm::vec3(0.0f, 1.0f, 0.0f));
    auto* body = node->AddComponent<engine::RigidBody>();
    body->SetUseGravity(false);
    body->SetFreezeRotation(true);
    auto* actor = node->AddComponent<game::Actor>();
    node->AddComponent<game::CharacterHealth>();
    auto* motor = node->AddComponent<game::CharacterMotor>();
    node->AddComponent<game::AIMovement>();
    actor->GroupId = group;
    actor->Side = group;
    auto info = std::make_shared<game::ActorInfo>();
    info->HP = 100;
    actor->Init(info);
    return motor;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    fuzz::CopyProjectLayers();
    app = fuzz::ScratchApp("AI");
    game::GameplayComponentTypes::Register();
    game::CharacterMotor::RegisterComponentType();
    game::BattleManager::Current = std::make_shared<game::BattleManager>();
    world = engine::Node::Create("World")->AddComponent<game::GameWorld>();
    game::test::SetBattleRunning(true);
    engine::Node* ground = engine::Node::Create("Ground");
    ground->SetLayer(engine::LayerMask::NameToLayer("Ground"));
    ground->SetPosition(glm::vec3(0.0f, -0.5f, 0.0f));
    ground->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(60.0f, 1.0f, 60.0f));
    app->Step();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::WriteFile(engine::Resources::Root() / "AI" / "Fuzz.json", fuzz::AsText(data, size));
    engine::Resources::ClearCache();
    engine::GraphLibrary::Clear();

    std::string error;
    if (auto parsed = engine::JsonInput::Parse<nlohmann::json>(fuzz::AsText(data, size), error)) {
        engine::GraphLibrary::Validate(*parsed, "AI/Fuzz");
        engine::GraphLibrary::Describe(*parsed);
    }
    game::CharacterMotor* player =
        Character("Player", glm::vec3(0.0f, 0.0f, 8.0f), game::Layers::GroupPlayerId);
    world->CurrentPlayer = player->Actor();
    game::CharacterMotor* agent = Character("Agent", glm::vec3(0.0f), game::Layers::GroupEnemyId);
    engine::Node* node = agent->GetNode();
    auto* owner = node->AddComponent<engine::GraphOwner>();
    owner->SetBlackboard(agent->CommonBlackboard.Get());
    if (owner->SetGraph("AI/Fuzz")) {
        owner->StartBehaviour();
        for (int frame = 0; frame < 6; ++frame) {
            if (frame == 1) owner->SendEvent("OnHit");
            if (frame == 2) owner->SendEvent("OnAlert");
            if (frame == 3) engine::GraphOwner::SendGlobalEvent("EventForceTarget", {}, player->Actor());
            app->Step();
            if (!engine::IsFinite(node->Position())) fuzz::Fail("the agent's position became non-finite");
        }
        owner->StopBehaviour();
    }
    world->CurrentPlayer = nullptr;
    engine::Object::Destroy(node);
    engine::Object::Destroy(player->GetNode());
    app->Step();
    return 0;
}
