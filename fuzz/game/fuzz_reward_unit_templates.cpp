// A boss-chest or supply-drone template read from arbitrary bytes, with every gameplay component type
// registered: instantiated and started with its `Init` at the zone's points,
// the player and a battle camera; the chest is shot during and after its landing, the drone's shop is
// closed while it flies in and while it hovers; the battle is left while it may still be out, and it is
// destroyed. A template may lack parts or hold fields of any type: it must never crash, hang or leak, and
// no non-finite position reaches its node.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/core/Finite.h"
#include "engine/render/Camera.h"
#include "engine/resource/Resources.h"
#include "engine/scene/Node.h"
#include "engine/scene/Object.h"
#include "engine/template/TemplateLibrary.h"
#include "fuzz/FuzzSupport.h"
#include "game/actors/Actor.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/combat/Hit.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Texts.h"
#include "game/world/BattleManager.h"
#include "game/world/BossChest.h"
#include "game/world/GameWorld.h"
#include "game/world/SupportDrone.h"
#include "tests/game/BattleState.h"

namespace {

std::unique_ptr<engine::App> app;

engine::Node* Point(const char* name, glm::vec3 position) {
    engine::Node* node = engine::Node::Create(name);
    node->SetPosition(position);
    return node;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    fuzz::CopyProjectLayers();
    app = fuzz::ScratchApp("Units");
    game::GameplayComponentTypes::Register();
    game::BattleManager::Current = std::make_shared<game::BattleManager>();
    auto* world = engine::Node::Create("World")->AddComponent<game::GameWorld>();
    game::test::SetBattleRunning(true);
    engine::Node* rig = engine::Node::Create("SceneCamera");
    engine::Node::Create("Camera", rig)->AddComponent<engine::Camera>();
    rig->SetPosition(glm::vec3(4.0f, 3.0f, 8.0f));
    world->CameraBase = rig;
    engine::Node* player = Point("Player", glm::vec3(0.0f, 0.0f, 6.0f));
    world->CurrentPlayer = player->AddComponent<game::Actor>();
    world->BossChestPoint = Point("10", glm::vec3(0.0f));
    world->SupportDroneSpawnPoint = Point("11", glm::vec3(0.0f, 6.0f, -20.0f));
    world->SupportDroneStopPoint = Point("12", glm::vec3(2.0f, 4.0f, 0.0f));
    app->Step();
    // The world and its points live to the end: the app must go before the engine's registries they were
    // entered in, which were made after the app (a handler registered now runs before their destruction).
    std::atexit([] { app.reset(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path root = engine::Resources::Root();
    fuzz::WriteFile(root / "Units" / "Fuzz.json", fuzz::AsText(data, size));
    engine::Resources::ClearCache();
    engine::TemplateLibrary::Clear();

    game::GameWorld* world = game::GameWorld::Instance;
    // Made from the template itself: the pool keeps its first template under a name for good.
    engine::Node* node = engine::TemplateLibrary::Instantiate("Units/Fuzz", glm::vec3(0.0f),
                                                              glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    if (!node) return 0;
    engine::Handle<engine::Node> unit = node;
    if (world) world->IsSupporting = world->IsBossChesting = true;
    if (auto* chest = node->GetComponent<game::BossChest>()) chest->Init();
    if (auto* drone = node->GetComponent<game::SupportDrone>()) drone->Init();

    // Long frames: 6 s of game time covers a whole visit of either.
    for (int frame = 0; frame < 60 && unit.Get(); ++frame) {
        if ((frame == 3 || frame == 12) && unit.Get()) unit->BroadcastMessage("OnHit", game::Hit{});
        if (frame == 10 || frame == 30) game::EventDispatcher::TriggerEvent(game::Texts::EventCloseAreaClear);
        if (frame == 45) game::EventDispatcher::TriggerEvent(game::Texts::EventOnExitBattle);
        app->Loop().Step(0.1f);
        if (unit.Get() && !engine::IsFinite(unit->Position()))
            fuzz::Fail("a unit's position became non-finite");
    }
    if (engine::Node* left = unit.Get()) engine::Object::Destroy(left);
    app->Step();
    return 0;
}
