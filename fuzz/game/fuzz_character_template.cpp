// A character template read from arbitrary bytes, spawned from the pool, set up by Actor.Init and
// driven by the motor's wishes for a few frames, then despawned. A template may lack parts or hold
// fields of any type: it must never crash, hang or leak, and no non-finite position reaches its node.
#include <cmath>
#include <cstdint>
#include <memory>

#include "engine/core/Finite.h"
#include "engine/resource/Resources.h"
#include "engine/scene/Node.h"
#include "engine/scene/Object.h"
#include "engine/template/TemplateLibrary.h"
#include "fuzz/FuzzSupport.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/DarkZone.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/data/ActorInfo.h"
#include "game/world/BattleManager.h"
#include "game/world/GameWorld.h"
#include "tests/game/BattleState.h"

namespace {

std::unique_ptr<engine::App> app;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    app = fuzz::ScratchApp("Avatars");
    game::GameplayComponentTypes::Register();
    game::CharacterMotor::RegisterComponentType();
    game::BattleManager::Current = std::make_shared<game::BattleManager>();
    engine::Node::Create("World")->AddComponent<game::GameWorld>();
    game::test::SetBattleRunning(true);
    app->Step();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path root = engine::Resources::Root();
    fuzz::WriteFile(root / "Avatars" / "Fuzz.json", fuzz::AsText(data, size));
    engine::Resources::ClearCache();
    engine::TemplateLibrary::Clear();

    // Built and told of its spawn as the pool does (the pool would keep the first input's template).
    engine::Node* node = engine::TemplateLibrary::Instantiate("Avatars/Fuzz");
    if (!node) return 0;
    node->BroadcastMessage("OnSpawned");
    if (auto* actor = node->GetComponent<game::Actor>()) {
        auto info = std::make_shared<game::ActorInfo>();
        info->HP = 100;
        actor->Init(info);
    }
    auto* motor = node->GetComponent<game::CharacterMotor>();
    for (int frame = 0; frame < 8; ++frame) {
        if (motor) {
            const float heading = 0.8f * static_cast<float>(frame);
            motor->InputMovement(game::CharacterMovement(glm::vec3(std::sin(heading), 0, std::cos(heading)),
                                                         frame % 3 == 0 ? 1.6f : 0.5f));
            motor->SetBodyTarget(glm::vec3(5.0f, 1.5f, static_cast<float>(frame)));
            if (frame % 2) motor->InputCrouch();
            if (frame == 3) motor->InputRoll(90.0f);
            // The weapon cycle: fire, a reload, a grenade taken out and thrown.
            if (frame % 2 == 0) motor->InputFire();
            if (frame == 2) motor->InputReload();
            if (frame == 4) motor->InputTakeGrenade();
            if (frame == 5) motor->InputThrowGrenade(glm::vec3(0.0f, 0.0f, 8.0f));
        }
        // A carried item's orders and the dark zones' reports (the flashlight's AI).
        if (frame == 1) node->SendMessage("OnEnterDarkness", static_cast<game::DarkZone*>(nullptr));
        if (frame == 2) node->SendMessage("ToLight");
        if (frame == 6) node->SendMessage("ToHideFlashlight");
        if (frame == 7) node->SendMessage("OnLeaveDarkness", static_cast<game::DarkZone*>(nullptr));
        app->Step();
        if (!engine::IsFinite(node->Position())) fuzz::Fail("a character's position became non-finite");
    }
    node->BroadcastMessage("OnDespawned");
    engine::Object::Destroy(node);
    app->Step();
    return 0;
}
