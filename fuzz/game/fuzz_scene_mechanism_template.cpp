// A scene-mechanism template read from arbitrary bytes (a door or barricade unit, a scenery change, a
// boss show, volumes, exploding chunks), with every gameplay component type registered, instantiated in a
// running battle and driven as the battle drives it: doors and triggers given their units and sent their
// events, the player walked into the volumes, the scenery change asked for, the boss show started, the
// scenery hidden and shown, the chunks exploded; stepped a few frames, then destroyed. A template may lack
// parts or hold fields of any type: it must never crash, hang or leak, no non-finite position reaches its
// node, and once it is gone nothing holds the wave loop.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Finite.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/resource/Resources.h"
#include "engine/scene/Node.h"
#include "engine/scene/Object.h"
#include "engine/template/TemplateLibrary.h"
#include "fuzz/FuzzSupport.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Texts.h"
#include "game/data/UnitInfo.h"
#include "game/menu/GameMenu.h"
#include "game/world/BattleManager.h"
#include "game/world/BossShowHandler.h"
#include "game/world/BossShowHideGameObjects.h"
#include "game/world/CameraSwitcher.h"
#include "game/world/Door.h"
#include "game/world/ElevatorInTrigger.h"
#include "game/world/ElevatorOutTrigger.h"
#include "game/world/GameWorld.h"
#include "game/world/ObjectChunk.h"
#include "game/world/ObjectChunkExploder.h"
#include "game/world/SceneChangeController.h"
#include "game/world/Shrink.h"
#include "game/world/TestBattleArea.h"
#include "game/world/Trigger.h"
#include "tests/game/BattleState.h"

namespace {

std::unique_ptr<engine::App> app;
game::GameWorld* world = nullptr;
engine::Node* player = nullptr;
engine::Node* hud = nullptr;

game::UnitInfo Unit(int id, game::UnitType type, int closeByTrigger) {
    game::UnitInfo unit;
    unit.Id = id;
    unit.Type = type;
    unit.CloseByTrigger = closeByTrigger;
    return unit;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    fuzz::CopyProjectLayers();
    app = fuzz::ScratchApp("ScenePrefabs");
    game::GameplayComponentTypes::Register();
    game::BattleManager::Current = std::make_shared<game::BattleManager>();
    world = engine::Node::Create("World")->AddComponent<game::GameWorld>();
    game::GameMenu* menu = game::test::SetBattleRunning(true);
    hud = engine::Node::Create("HUD");
    menu->hudPanel = hud;
    // The player's body, walked through whatever volumes the template holds.
    player = engine::Node::Create("Player");
    player->SetTag(game::Texts::TagPlayer);
    player->SetPosition(glm::vec3(0.0f, 0.0f, -50.0f));
    player->AddComponent<engine::BoxCollider>();
    player->AddComponent<engine::RigidBody>()->SetIsKinematic(true);
    app->Step();
    std::atexit([] { app.reset(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path root = engine::Resources::Root();
    fuzz::WriteFile(root / "ScenePrefabs" / "Fuzz.json", fuzz::AsText(data, size));
    engine::Resources::ClearCache();
    engine::TemplateLibrary::Clear();
    world->playStarted = true;
    world->IsSceneChanging = false;
    world->IsBossShowing = false;
    world->SceneChangeWaves.clear();
    hud->SetActive(true);

    engine::Node* node = engine::TemplateLibrary::Instantiate("ScenePrefabs/Fuzz");
    if (!node) return 0;
    engine::Handle<engine::Node> built = node;
    bool changes = false;
    for (auto* door : node->GetComponentsInChildren<game::Door>(true))
        door->Init(Unit(3, game::UnitType::Door, 4));
    for (auto* trigger : node->GetComponentsInChildren<game::Trigger>(true))
        trigger->Init(Unit(5, game::UnitType::Trigger, 0));
    for (auto* change : node->GetComponentsInChildren<game::SceneChangeController>(true)) {
        change->Init();
        changes = changes || change->GetNode()->ActiveInHierarchy();  // awake: it hears the wave loop
    }
    for (auto* hidden : node->GetComponentsInChildren<game::BossShowHideGameObjects>(true)) hidden->Hide();
    if (auto* show = node->GetComponentInChildren<game::BossShowHandler>(true)) {
        world->IsBossShowing = true;
        show->Init();
        show->GetNode()->SetActive(true);
    }
    if (auto* hook = node->GetComponentInChildren<game::TestBattleArea>(true))
        hook->OnBattleAreaChanged(std::string(fuzz::AsText(data, size < 16 ? size : 16)));

    std::vector<engine::Handle<engine::Node>> chunks;  // thrown chunks leave the template
    for (auto* chunk : node->GetComponentsInChildren<game::ObjectChunk>(true))
        chunks.emplace_back(chunk->GetNode());
    engine::Collider& body = *player->GetComponent<engine::Collider>();
    for (int frame = 0; frame < 8 && built.Get(); ++frame) {
        player->SetPosition(frame % 2 ? built->Position() : glm::vec3(0.0f, 0.0f, -50.0f));
        if (frame == 1) {
            game::EventDispatcher::TriggerEvent(game::Texts::EventOpenDoor, 3);
            game::EventDispatcher::TriggerEvent(game::Texts::EventOnTrigger, 4);
            if (game::GameMenu* menu = game::GameMenu::Instance)
                menu->CurrentSubLevel = world->SceneChangeWaves.empty() ? 0 : world->SceneChangeWaves[0];
            world->IsSceneChanging = true;
            game::EventDispatcher::TriggerEvent(game::Texts::EventShowSceneChange);
        }
        if (frame == 2 && built.Get()) {
            for (auto* in : built->GetComponentsInChildren<game::ElevatorInTrigger>(true)) {
                in->OnTriggerEnter(body);
                in->OnTriggerStay(body);
                in->OnTriggerExit(body);
            }
            for (auto* out : built->GetComponentsInChildren<game::ElevatorOutTrigger>(true)) {
                out->OnTriggerStay(body);
                out->OnTriggerExit(body);
            }
            for (auto* shrink : built->GetComponentsInChildren<game::Shrink>(true))
                shrink->OnTriggerEnter(body);
            for (auto* switcher : built->GetComponentsInChildren<game::CameraSwitcher>(true))
                switcher->OnTriggerEnter(body);
            for (auto* exploder : built->GetComponentsInChildren<game::ObjectChunkExploder>(true)) {
                const glm::vec3 at = exploder->GetNode()->Position();
                exploder->Explode(at.x, at.y - 1.0f, at.z);
            }
        }
        if (frame == 5 && built.Get())
            for (auto* hidden : built->GetComponentsInChildren<game::BossShowHideGameObjects>(true))
                hidden->Show();
        app->Step();
        if (built.Get() && !engine::IsFinite(built->Position()))
            fuzz::Fail("a scene mechanism's position became non-finite");
    }
    if (engine::Node* left = built.Get()) engine::Object::Destroy(left);
    for (const auto& chunk : chunks)
        if (engine::Node* piece = chunk.Get()) engine::Object::Destroy(piece);
    app->Step();
    if (changes && world->IsSceneChanging) fuzz::Fail("a scenery change gone left the wave loop waiting");
    return 0;
}
