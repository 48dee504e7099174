// A combat template read from arbitrary bytes (an effect, a prop, a weapon), with every gameplay
// component type registered: instantiated as the pool does, started at an actor's effect point as the
// spawning contract does, hit by a shot and a blast, stepped through a pause and back for a few frames,
// then destroyed. A template may lack parts or hold fields of any type: it must never crash, hang or
// leak, and no non-finite position reaches its node.
#include <cstdint>
#include <memory>

#include "engine/core/Finite.h"
#include "engine/render/Camera.h"
#include "engine/resource/Resources.h"
#include "engine/scene/Node.h"
#include "engine/scene/Object.h"
#include "engine/scene/Time.h"
#include "engine/template/TemplateLibrary.h"
#include "fuzz/FuzzSupport.h"
#include "game/actors/Actor.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/combat/EffectHandler.h"
#include "game/combat/Hit.h"
#include "game/core/GameHelper.h"
#include "game/core/GamePoolManager.h"
#include "game/menu/GameMenu.h"
#include "game/world/BattleManager.h"
#include "game/world/GameWorld.h"

namespace {

std::unique_ptr<engine::App> app;
engine::Node* point = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    app = fuzz::ScratchApp("Effects");
    game::GameplayComponentTypes::Register();
    game::BattleManager::Current = std::make_shared<game::BattleManager>();
    auto* world = engine::Node::Create("World")->AddComponent<game::GameWorld>();
    world->BattleRunning = true;
    // A battle camera for the facing effects, and a running battle.
    engine::Node* rig = engine::Node::Create("SceneCamera");
    engine::Node::Create("Camera", rig)->AddComponent<engine::Camera>();
    rig->SetEulerAngles(glm::vec3(10.0f, 30.0f, 0.0f));
    world->CameraBase = rig;
    engine::Node::Create("Menu")->AddComponent<game::GameMenu>()->state = game::GameState::Playing;
    point = engine::Node::Create("ef_00");
    point->SetPosition(glm::vec3(1.0f, 1.5f, 0.0f));
    app->Step();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path root = engine::Resources::Root();
    fuzz::WriteFile(root / "Effects" / "Fuzz.json", fuzz::AsText(data, size));
    engine::Resources::ClearCache();
    engine::TemplateLibrary::Clear();

    engine::Node* node = engine::TemplateLibrary::Instantiate("Effects/Fuzz");
    if (!node) return 0;
    // The template may destroy itself on the way (a short-lived effect): read it through a handle.
    engine::Handle<engine::Node> effect = node;
    node->BroadcastMessage("OnSpawned");
    if (auto* handler = node->GetComponent<game::EffectHandler>()) handler->Init(point);

    game::Hit hit;
    hit.Damage = 25.0f;
    hit.Normal = glm::vec3(0.0f, 0.0f, 1.0f);
    for (int frame = 0; frame < 8 && effect.Get(); ++frame) {
        hit.Position = effect->Position();
        if (frame == 2) effect->BroadcastMessage("OnHit", hit);
        if (frame == 3 && effect.Get())
            game::GameHelper::DoExplosion(effect->Position(), 3.0f, 10.0f, nullptr, nullptr, hit);
        // A pause in the middle: the unscaled effects go on, the others stand.
        engine::Time::SetTimeScale(frame >= 4 && frame < 6 ? 0.0f : 1.0f);
        if (frame == 5) point->SetActive(false);
        app->Step();
        if (effect.Get() && !engine::IsFinite(effect->Position()))
            fuzz::Fail("an effect's position became non-finite");
    }
    engine::Time::SetTimeScale(1.0f);
    point->SetActive(true);
    if (engine::Node* left = effect.Get()) {
        if (auto* handler = left->GetComponent<game::EffectHandler>()) handler->DespawnNow();
        left->BroadcastMessage("OnDespawned");
        engine::Object::Destroy(left);
    }
    app->Step();
    return 0;
}
