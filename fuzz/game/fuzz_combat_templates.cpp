// A combat template read from arbitrary bytes (an effect, a prop, a weapon, a throwable, a barrel), with
// every gameplay component type registered: instantiated as the pool does, started at an actor's effect
// point as the spawning contract does, used as what it holds (a gun set up, fired and reloaded, a melee
// weapon swung, a grenade armed and thrown, a barrel set off), hit by a shot and a blast, stepped through
// a pause and back for a few frames, then destroyed. A template may lack parts or hold fields of any type: it must never crash, hang or
// leak, and no non-finite position reaches its node.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/core/Finite.h"
#include "engine/render/Camera.h"
#include "engine/resource/Resources.h"
#include "engine/scene/Node.h"
#include "engine/scene/Object.h"
#include "engine/scene/Time.h"
#include "engine/template/TemplateLibrary.h"
#include "fuzz/FuzzSupport.h"
#include "tests/game/BattleState.h"
#include "game/actors/Actor.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/combat/BaseGun.h"
#include "game/combat/BaseMelee.h"
#include "game/combat/EffectHandler.h"
#include "game/combat/ExplosiveBarrelScript.h"
#include "game/combat/Grenade.h"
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
    game::test::SetBattleRunning(true);
    // A battle camera for the facing effects, and a running battle.
    engine::Node* rig = engine::Node::Create("SceneCamera");
    engine::Node::Create("Camera", rig)->AddComponent<engine::Camera>();
    rig->SetEulerAngles(glm::vec3(10.0f, 30.0f, 0.0f));
    world->CameraBase = rig;
    point = engine::Node::Create("ef_00");
    point->SetPosition(glm::vec3(1.0f, 1.5f, 0.0f));
    app->Step();
    // The camera and the world live to the end: the app must go before the engine's registries they were
    // entered in, which were made after the app (a handler registered now runs before their destruction).
    std::atexit([] { app.reset(); });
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
    // What the template holds is used as the battle uses it, before the hits reach it.
    if (auto* gun = node->GetComponent<game::BaseGun>()) {
        gun->Init();
        gun->Allow(true);
    }
    if (auto* grenade = node->GetComponent<game::Grenade>()) {
        grenade->Activate(0.1f, nullptr);
        grenade->Fly(node->Position(), glm::vec3(2.0f, 6.0f, 3.0f), 9.8f);
    }
    if (auto* barrel = node->GetComponent<game::ExplosiveBarrelScript>()) barrel->explode = true;

    game::Hit hit;
    hit.Damage = 25.0f;
    hit.Normal = glm::vec3(0.0f, 0.0f, 1.0f);
    for (int frame = 0; frame < 8 && effect.Get(); ++frame) {
        hit.Position = effect->Position();
        if (auto* gun = effect->GetComponent<game::BaseGun>()) {
            gun->FireWhenReady();
            if (frame == 4) gun->LoadMagazine();
        }
        if (auto* melee = effect->GetComponent<game::BaseMelee>(); melee && frame == 1 && melee->Request()) {
            melee->Begin();
            melee->BeginScan();
            melee->Moment();
            melee->EndScan();
            melee->End();
        }
        if (frame == 2 && effect.Get()) effect->BroadcastMessage("OnHit", hit);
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
