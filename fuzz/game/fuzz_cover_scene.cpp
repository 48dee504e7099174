// A scene of covers read from arbitrary bytes: loaded additively with the game's component types, then
// characters take each of its first covers (teleported to a corner, or walking in), walk along them, aim
// past them and leave; then the scene is unloaded. Covers may lack their box, sit anywhere and turn any
// way: nothing may crash, hang or leak, and no non-finite position reaches a character. Area markers in
// the scene (dark, light and grass zones, whatever their fields) keep every view distance a number >= 0.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Finite.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/resource/Resources.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Node.h"
#include "engine/scene/Object.h"
#include "engine/template/SceneLoader.h"
#include "engine/template/TemplateLibrary.h"
#include "fuzz/FuzzSupport.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/Cover.h"
#include "game/ai/Util.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/core/GamePoolManager.h"
#include "game/data/AIConfig.h"
#include "game/data/ActorInfo.h"
#include "game/world/BattleManager.h"
#include "game/world/GameWorld.h"
#include "tests/game/BattleState.h"

namespace {

// Caps the covers taken from a scene, and with them the characters spawned, so an input with
// hundreds of covers costs no more steps or motors than one with four.
constexpr int kCharacters = 4;

std::unique_ptr<engine::App> app;
// The template builder registered in LLVMFuzzerInitialize reads this global when it runs, so it
// must be set before the first spawn.
std::shared_ptr<const engine::AnimatorController> controller;

// Idle, a walk by root motion and the cover offset move, with every parameter the motor sets.
std::shared_ptr<const engine::AnimatorController> MoverController() {
    // Idle and Walk switch around a MovementSpeed of 0.1 with strict comparisons, so a speed of
    // exactly 0.1 keeps the current state.
    nlohmann::json json = nlohmann::json::parse(R"({
      "layers": [{"name": "Base", "defaultState": "Idle", "states": [
        {"name": "Idle", "tag": "Idle", "length": 1, "loop": true, "transitions": [
          {"to": "Walk", "conditions": [{"parameter": "MovementSpeed", "mode": "Greater", "threshold": 0.1}]},
          {"to": "MoveCoverOffset", "conditions": [{"parameter": "CornerAim"}]}]},
        {"name": "Walk", "tag": "Move", "length": 1, "loop": true, "rootMotion": [0, 0, 1.5], "transitions": [
          {"to": "Idle", "conditions": [{"parameter": "MovementSpeed", "mode": "Less", "threshold": 0.1}]}]},
        {"name": "MoveCoverOffset", "length": 0.3, "behaviours": [{"type": "CharacterCoverOffset"}],
         "transitions": [{"to": "Idle", "exitTime": 1.0}]}]}]})");
    // The list is built from the motor's own table, so a parameter added there reaches this
    // controller without an edit here. The conditions above refer to two of them by name,
    // MovementSpeed and CornerAim.
    nlohmann::json parameters = nlohmann::json::array();
    for (int i = 0; i < game::CharacterMotor::ParamCount; ++i)
        parameters.push_back({{"name", std::string(game::CharacterMotor::ParameterName(i))},
                              {"type", std::string(game::CharacterMotor::ParameterType(i))}});
    json["parameters"] = parameters;
    std::string error;
    return engine::AnimatorController::Parse(json, "Fuzz/Mover", error);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    fuzz::CopyProjectLayers();
    app = fuzz::ScratchApp("Scenes");
    game::GameplayComponentTypes::Register();
    // Raised to 1,048,576 nodes a frame so that loading need not be spread over many frames: the
    // test takes one step between the load and reading the covers.
    engine::SceneLoader::SetNodesPerFrame(1 << 20);
    game::BattleManager::Current = std::make_shared<game::BattleManager>();
    engine::Node::Create("World")->AddComponent<game::GameWorld>();
    game::test::SetBattleRunning(true);
    controller = MoverController();
    // Registered once for all inputs, which is why the test body clears the resource cache but
    // leaves the template library alone.
    engine::TemplateLibrary::RegisterTemplate("Fuzz/Mover", [](engine::Node& root) {
        root.SetLayer(engine::LayerMask::NameToLayer("Character"));
        auto* capsule = root.AddComponent<engine::CapsuleCollider>();
        capsule->SetHeight(2.0f);
        capsule->SetRadius(0.3f);
        // Half the height of 2 puts the capsule's bottom at the node's origin, so a character at y
        // = 0 stands on the ground box below, whose top is -0.5 + 0.5 = 0.
        capsule->SetCenter(glm::vec3(0.0f, 1.0f, 0.0f));
        auto* body = root.AddComponent<engine::RigidBody>();
        body->SetUseGravity(false);
        body->SetFreezeRotation(true);
        root.AddComponent<engine::Animator>()->SetController(controller);
        root.AddComponent<game::Actor>();
        root.AddComponent<game::CharacterMotor>();
    });
    engine::Node* ground = engine::Node::Create("Ground");
    ground->SetLayer(engine::LayerMask::NameToLayer("Ground"));
    ground->SetPosition(glm::vec3(0.0f, -0.5f, 0.0f));
    ground->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(400.0f, 1.0f, 400.0f));
    app->Step();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path root = engine::Resources::Root();
    fuzz::WriteFile(root / "Scenes" / "Fuzz.json", fuzz::AsText(data, size));
    // Each input overwrites the same path, so a cached copy would replay an earlier scene.
    engine::Resources::ClearCache();
    // Loaded additively to keep the World and Ground nodes made at start. The result may be null;
    // the frames still run, and the unload is skipped.
    engine::Scene* scene = engine::SceneLoader::LoadScene("Scenes/Fuzz", true);
    app->Step();

    std::vector<game::Cover*> covers;
    for (const auto& [id, cover] : game::Cover::Covers()) {
        if (static_cast<int>(covers.size()) == kCharacters) break;
        covers.push_back(cover);
    }
    std::vector<engine::Node*> characters;
    auto info = std::make_shared<game::ActorInfo>();
    info->HP = 100;
    // Init gets its address, so it is declared outside the loop, where it outlives the despawns at
    // the end.
    const game::AIConfig noAI;
    for (size_t i = 0; i < covers.size(); ++i) {
        engine::Node* node = game::GamePoolManager::Instance().Spawn("Fuzz/Mover", glm::vec3(0.0f),
                                                                     glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        // A failed spawn leaves characters shorter than covers, so the index in the frame loop
        // below counts characters and need not match a cover.
        if (!node) continue;
        auto* actor = node->GetComponent<game::Actor>();
        actor->GroupId = 2;
        actor->Init(info, &noAI);
        characters.push_back(node);
        auto* motor = node->GetComponent<game::CharacterMotor>();
        // With four covers, characters 0 and 2 are teleported, while 1 and 3 are placed near
        // theirs and have to take it themselves.
        if (i % 2 == 0) {
            motor->InputTeleportCover(covers[i]);
        } else {
            const glm::vec3 behind = covers[i]->ClosestPointTo(covers[i]->GetNode()->Position(), 0.0f, 0.3f);
            // A cover with broken numbers may give no usable point. The character then stays at
            // the origin, so the position check below does not report a value this test put in.
            if (engine::IsFinite(behind)) node->SetPosition(behind);
        }
    }
    for (int frame = 0; frame < 24; ++frame) {
        for (size_t i = 0; i < characters.size(); ++i) {
            auto* motor = characters[i]->GetComponent<game::CharacterMotor>();
            if (!motor) continue;
            motor->InputTakeCover();
            if (frame == 0) motor->InputImmediateCoverSearch();
            // The heading turns 1.3 radians a frame and is shifted by the index, so characters
            // face different ways: character 1 on frame 2 gets 1.3 * 3 = 3.9, a direction of about
            // (-0.69, 0, -0.73).
            const float heading = 1.3f * static_cast<float>(frame + static_cast<int>(i));
            const glm::vec3 direction(std::sin(heading), 0.0f, std::cos(heading));
            // Three frames of walking, then three without a movement wish.
            if (frame % 6 < 3) motor->InputMovement(game::CharacterMovement(direction, 1.0f));
            motor->SetBodyTarget(characters[i]->Position() + direction * 5.0f + glm::vec3(0.0f, 1.5f, 0.0f));
            // Falls both on walking frames (0, 8, 12, 20) and on standing ones (4, 16).
            if (frame % 4 == 0) motor->InputAim();
            // Asked for on frame 20 so that frames 20 to 23 still step and check what follows.
            if (frame == 20) motor->InputZoneLeave();
        }
        app->Step();
        for (engine::Node* node : characters) {
            if (!engine::IsFinite(node->Position())) fuzz::Fail("a character's position became non-finite");
            // The area markers the scene holds set the sight range: never negative, never not a number.
            const auto* actor = node->GetComponent<game::Actor>();
            const bool alerted = frame % 2 == 1;
            const float sight = actor ? actor->GetViewDistance(20.0f, alerted) : 20.0f;
            const float here = game::Util::GetViewDistance(node->Position(), 20.0f, alerted);
            // Written as a negated >= because every comparison with NaN is false: a plain "< 0"
            // would let NaN through.
            if (!(sight >= 0.0f) || !(here >= 0.0f))
                fuzz::Fail("a view distance through the markers is broken");
        }
    }
    // Characters go back to the pool before the scene and its covers are unloaded.
    for (engine::Node* node : characters) game::GamePoolManager::Instance().Despawn(node);
    if (scene) engine::SceneLoader::UnloadScene(scene);
    app->Step();
    app->Step();
    return 0;
}
