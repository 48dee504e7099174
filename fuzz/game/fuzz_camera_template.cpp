// A battle camera template read from arbitrary bytes, instantiated as the battle world does and set to
// follow a character for a few frames of shakes, aim calculations and resets, then destroyed. Its states
// may hold fields of any type: it must never crash, hang or leak, and no non-finite position or rotation
// reaches the camera.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/anim/Animator.h"
#include "engine/core/Finite.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/resource/Resources.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Node.h"
#include "engine/scene/Object.h"
#include "engine/template/TemplateLibrary.h"
#include "fuzz/FuzzSupport.h"
#include "tests/game/BattleState.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterHealth.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/ThirdPersonCamera.h"
#include "game/actors/ThirdPersonController.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/data/ActorInfo.h"
#include "game/world/BattleManager.h"
#include "game/world/GameWorld.h"

namespace {

std::unique_ptr<engine::App> app;
game::CharacterMotor* motor = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    app = fuzz::ScratchApp("ScenePrefabs");
    game::GameplayComponentTypes::Register();
    game::CharacterMotor::RegisterComponentType();
    game::BattleManager::Current = std::make_shared<game::BattleManager>();
    engine::Node::Create("World")->AddComponent<game::GameWorld>();
    game::test::SetBattleRunning(true);

    engine::Node* ground = engine::Node::Create("Ground");
    ground->SetLayer(engine::LayerMask::NameToLayer("Ground"));
    ground->SetPosition(glm::vec3(0.0f, -0.5f, 0.0f));
    ground->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(100.0f, 1.0f, 100.0f));
    engine::Node* wall = engine::Node::Create("Wall");
    wall->SetLayer(engine::LayerMask::NameToLayer("Ground"));
    wall->SetPosition(glm::vec3(0.0f, 2.0f, -3.0f));
    wall->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(6.0f, 4.0f, 0.2f));

    // The followed character: a motor with its controller, as the player carries them.
    engine::Node* character = engine::Node::Create("Player");
    character->SetLayer(engine::LayerMask::NameToLayer("Character"));
    auto* capsule = character->AddComponent<engine::CapsuleCollider>();
    capsule->SetHeight(2.0f);
    capsule->SetRadius(0.3f);
    capsule->SetCenter(glm::vec3(0.0f, 1.0f, 0.0f));
    auto* body = character->AddComponent<engine::RigidBody>();
    body->SetUseGravity(false);
    body->SetFreezeRotation(true);
    character->AddComponent<engine::Animator>();
    auto* actor = character->AddComponent<game::Actor>();
    character->AddComponent<game::CharacterHealth>();
    motor = character->AddComponent<game::CharacterMotor>();
    character->AddComponent<game::ThirdPersonController>();
    character->BroadcastMessage("OnSpawned");
    actor->GroupId = 0;
    actor->Init(std::make_shared<game::ActorInfo>());
    app->Step();
    // The character lives to the end: the app must go before the engine's registries it was entered in,
    // which were made after the app (a handler registered now runs before their destruction).
    std::atexit([] { app.reset(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path root = engine::Resources::Root();
    fuzz::WriteFile(root / "ScenePrefabs" / "Fuzz.json", fuzz::AsText(data, size));
    engine::Resources::ClearCache();
    engine::TemplateLibrary::Clear();

    engine::Node* node = engine::TemplateLibrary::Instantiate("ScenePrefabs/Fuzz");
    if (!node) return 0;
    game::ThirdPersonCamera* camera = node->GetComponent<game::ThirdPersonCamera>();
    if (!camera) camera = node->AddComponent<game::ThirdPersonCamera>();
    camera->Target = motor;
    for (int frame = 0; frame < 8; ++frame) {
        if (frame % 3 == 0) motor->InputCrouch();
        if (frame == 2) game::ThirdPersonCamera::Shake(glm::vec3(1.0f, 0.0f, 0.0f), 500.0f, 1.0f);
        if (frame == 4) camera->Reset();
        app->Step();
        const glm::vec3 aim = camera->CalculateAimTarget();
        if (!engine::IsFinite(aim)) fuzz::Fail("the camera's aim point became non-finite");
        if (!engine::IsFinite(node->Position()) || !engine::IsFinite(node->Rotation()))
            fuzz::Fail("the camera's position or rotation became non-finite");
    }
    engine::Object::Destroy(node);
    app->Step();
    return 0;
}
