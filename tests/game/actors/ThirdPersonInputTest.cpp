// The player's input driven as the HUD drives it: drag aiming, the automatic fire on hostile targets and
// its aim events, the release that throws a grenade, the weapon switch order, and the runs between the
// zone's cover points.

#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Screen.h"
#include "engine/scene/LayerMask.h"
#include "tests/game/actors/PlayerZoneFixture.h"

namespace game::test {
namespace {

using ThirdPersonInputTest = PlayerZoneFixture;

TEST_F(ThirdPersonInputTest, TheFirstFrameTakesTheCoverAndEnteringItSetsTheViewerAndResetsTheCamera) {
    SpawnPlayer(1);
    EXPECT_TRUE(controller->WaitForUpdateCall);
    ASSERT_TRUE(player->IsInCover());
    EXPECT_EQ(player->Cover(), covers[1]);
    EXPECT_EQ(camera->Viewer.Get(), world->PlayerViewers[1].Get()) << "the viewer named like the point";
    EXPECT_NEAR(camera->HorizontalTarget, viewerYaw, 1e-3f);
    EXPECT_FALSE(input->IsCoverSwitching);
    EXPECT_TRUE(crosshair->ActiveSelf());
    input->IsSignLookAround = true;
    Step();
    EXPECT_FALSE(crosshair->ActiveSelf()) << "look-around hides the crosshair";
}

TEST_F(ThirdPersonInputTest, DragsTurnTheAimByTheScreensShapeButNotWhileRunningToACoverPoint) {
    struct Case {
        const char* name;
        int width, height;
        glm::vec2 drag;
        float yawPixels, pitchPixels;  // the pixels that count after the dead zone
        float pitchFactor;
    };
    const std::vector<Case> cases = {
        {"pure yaw", 1080, 2340, {10.0f, 0.5f}, 10.0f, 0.0f, 2.0f},
        {"pure pitch", 1080, 2340, {0.5f, 10.0f}, 0.0f, 10.0f, 2.0f},
        {"both", 1080, 2340, {10.0f, 5.0f}, 10.0f, 5.0f, 2.0f},
        {"a zero component", 1080, 2340, {10.0f, 0.0f}, 10.0f, 0.0f, 2.0f},
        {"landscape: no pitch", 2340, 1080, {10.0f, 5.0f}, 10.0f, 5.0f, 0.0f},
    };
    SpawnPlayer(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Screen::SetSize(c.width, c.height);
        input->FireAngles = glm::vec3(0.0f);
        const float rate = camera->CurrentFOV() / static_cast<float>(c.width);
        input->UpdateAimAngles(c.drag);
        EXPECT_NEAR(input->FireAngles.y, c.yawPixels * rate, 1e-4f);
        EXPECT_NEAR(input->FireAngles.x, -c.pitchPixels * rate * c.pitchFactor, 1e-4f) << "up looks up";
        EXPECT_EQ(input->FireAngles.z, 0.0f);
    }
    engine::Screen::SetSize(1080, 2340);
    // The limits of the camera's state hold the angles.
    for (int i = 0; i < 50; ++i) input->UpdateAimAngles({400.0f, 0.0f});
    EXPECT_FLOAT_EQ(input->FireAngles.y, camera->MaxAngle.y);

    // On the way to another cover point the drag does nothing.
    actor->OnSwitchCover(2, false);
    Step(5);
    ASSERT_TRUE(player->IsMoving());
    const glm::vec3 before = input->FireAngles;
    input->UpdateAimAngles({0.0f, 50.0f});
    EXPECT_EQ(input->FireAngles, before);
}

TEST_F(ThirdPersonInputTest, HeldFireFiresOnlyAtHostileTargetsAndAnnouncesEnteringAndLeavingThem) {
    CharacterMotor* enemy = SpawnEnemy(glm::vec3(0.0f, 0.0f, 15.0f));
    CharacterMotor* friendly = SpawnEnemy(glm::vec3(6.0f, 0.0f, 15.0f));
    friendly->Actor()->GroupId = 0;
    // A force field in front of a second enemy, on the force-field layer.
    CharacterMotor* shielded = SpawnEnemy(glm::vec3(-6.0f, 0.0f, 16.0f));
    engine::Node* field = engine::Node::Create("Field", shielded->GetNode());
    field->SetLayer(engine::LayerMask::NameToLayer("ForceField"));
    field->SetLocalPosition(glm::vec3(0.0f, 1.2f, 1.0f));
    field->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(2.0f, 2.5f, 0.2f));
    SpawnPlayer(1);
    const int loaded = rifle->LoadedBullets;

    // Over scenery (the open sky above the enemy): aims, never fires.
    AimOnto(Chest(enemy) + glm::vec3(0.0f, 8.0f, 0.0f), true);
    HudFrames(20, true);
    EXPECT_TRUE(entered.empty());
    EXPECT_FALSE(controller->FireInput);
    EXPECT_EQ(rifle->LoadedBullets, loaded);

    // Onto the enemy: one enter event, fire every frame.
    AimOnto(Chest(enemy), true);
    HudFrames(30, true);
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(entered[0], enemy);
    EXPECT_EQ(controller->CurrentAimMotor(), enemy);
    EXPECT_EQ(actor->CurrentAimActor.Get(), enemy->Actor());
    EXPECT_TRUE(controller->FireInput);
    EXPECT_LT(rifle->LoadedBullets, loaded);

    // Off it: the exit event.
    exits = 0;
    AimOnto(Chest(enemy) + glm::vec3(0.0f, 8.0f, 0.0f), true);
    EXPECT_GT(exits, 0);
    EXPECT_EQ(controller->CurrentAimMotor(), nullptr);

    // A friend: neither.
    entered.clear();
    const int beforeFriend = rifle->LoadedBullets;
    AimOnto(Chest(friendly), true);
    HudFrames(20, true);
    EXPECT_TRUE(entered.empty());
    EXPECT_EQ(controller->CurrentAimMotor(), nullptr);
    EXPECT_EQ(rifle->LoadedBullets, beforeFriend);

    // An enemy's force field: fired at without the enter event.
    AimOnto(Chest(shielded) + glm::vec3(0.0f, 0.0f, -1.0f), true);
    HudFrames(10, true);
    EXPECT_TRUE(entered.empty());
    EXPECT_TRUE(controller->FireInput);
    EXPECT_EQ(controller->CurrentAimedObject.Get(), field);

    // Letting go of the fire area ends the aim with the exit event.
    exits = 0;
    HudFrames(3, false);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(controller->CurrentAimMotor(), nullptr);
}

TEST_F(ThirdPersonInputTest, LiftingTheFingerWithAGrenadeInHandThrowsIt) {
    SpawnPlayer(1);
    player->InputTakeGrenade();
    HudFrames(30, true);
    ASSERT_TRUE(player->IsGrenadeTakenOut());
    EXPECT_EQ(controller->CurrentMode(), ThirdPersonController::Mode::Grenade);
    EXPECT_NE(controller->ExplosionPreviewObject(), nullptr) << "the shipped previews show the throw";
    EXPECT_NE(controller->PathPreviewObject(), nullptr);
    HudFrame(false);
    HudFrames(5, false);
    EXPECT_TRUE(player->IsThrowingGrenade() || !player->IsGrenadeTakenOut());
    HudFrames(90, false);
    EXPECT_FALSE(player->HasGrenadeInHand());
    EXPECT_EQ(controller->ExplosionPreviewObject(), nullptr);
}

TEST_F(ThirdPersonInputTest, SwitchingGoesThroughTheOccupiedSlotsInOrderAndBackToTheFirst) {
    SpawnPlayer(1);
    // A third weapon in slot 2.
    WeaponDescription pistol;
    pistol.RightItem = AddGun(*player->GetNode(), "Pistol", WeaponType::Pistol)->GetNode();
    inventory->WeaponDic.emplace(2, pistol);
    const auto inHand = [&]() -> std::string {
        HudFrames(90, false);
        if (!player->IsEquipped) return "none";
        return player->EquippedWeapon().RightItem->Name();
    };
    ASSERT_EQ(inHand(), "Rifle");
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        input->SwitchWeapon();
        seen.push_back(inHand());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Sniper", "Pistol", "Rifle", "Sniper"}));
    EXPECT_EQ(inventory->CurrentSlotId, 1);

    // A single weapon: a switch puts it away and the next takes it again.
    inventory->WeaponDic.clear();
    inventory->WeaponDic.emplace(1, player->Weapon);
    input->SwitchWeapon();
    EXPECT_EQ(inHand(), "none");
    input->SwitchWeapon();
    EXPECT_EQ(inHand(), "Sniper");

    // A grenade in hand is put away first.
    player->InputTakeGrenade();
    HudFrames(20, false);
    ASSERT_TRUE(player->HasGrenadeInHand());
    input->SwitchWeapon();
    HudFrames(40, false);
    EXPECT_FALSE(player->HasGrenadeInHand());
}

TEST_F(ThirdPersonInputTest, ACoverSwitchRunsToThePointAndAnIndexOutsideTheZoneIsRefused) {
    SpawnPlayer(1);
    // Out of range: a warning, nothing else.
    controller->FireInput = true;
    {
        engine::LogCapture capture;
        input->SwitchCover(7);
        EXPECT_EQ(capture.Count(engine::LogLevel::Warning), 1);
    }
    EXPECT_TRUE(controller->FireInput) << "no fire cancel";
    EXPECT_FALSE(input->IsCoverSwitching);
    EXPECT_EQ(player->Cover(), covers[1]);
    controller->FireInput = false;

    // In range: the run, during which held fire does not fire, and the viewer of the new point.
    input->FireAngles = glm::vec3(3.0f, 4.0f, 0.0f);
    actor->OnSwitchCover(2, false);
    EXPECT_TRUE(input->IsCoverSwitching);
    const int loaded = rifle->LoadedBullets;
    int frames = 0;
    while (input->IsCoverSwitching && frames < 600) {
        HudFrame(true);
        ++frames;
    }
    EXPECT_FALSE(input->IsCoverSwitching);
    EXPECT_EQ(rifle->LoadedBullets, loaded);
    EXPECT_EQ(player->Cover(), covers[2]);
    EXPECT_LT(glm::distance(player->GetNode()->Position(), world->PlayerCovers[2]->Position()), 1.5f)
        << "taken as soon as it is reached";
    EXPECT_EQ(camera->Viewer.Get(), world->PlayerViewers[2].Get());
    EXPECT_EQ(input->FireAngles, glm::vec3(0.0f)) << "the camera reset";
}

TEST_F(ThirdPersonInputTest, StandingOutOfCoverForASecondSendsThePlayerBackToItsPoint) {
    SpawnPlayer(1);
    player->InputLeaveCover();
    Step();
    player->InputLeaveTeleportPosition(world->PlayerCovers[1]->Position() + glm::vec3(0.0f, 0.0f, -3.0f));
    int frames = 0;
    while (!input->IsCoverSwitching && frames < 200) {
        Step();
        ++frames;
    }
    ASSERT_TRUE(input->IsCoverSwitching);
    EXPECT_NEAR(static_cast<float>(frames) / 60.0f, 1.0f, 0.1f);
    EXPECT_EQ(actor->CurrentCoverIndex, 1);
    Step(300);
    EXPECT_TRUE(player->IsInCover());
    EXPECT_EQ(player->Cover(), covers[1]);
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

// Keyboard play (no touch game uses it, but the frame update runs it): the axes move the character in the
// frame of its look, at a pace chosen by "Run", the template's fast movement and the zoom, and not into
// what blocks it.
TEST_F(ThirdPersonInputTest, KeyboardMovementAndTheReloadButtonReachTheController) {
    struct Case {
        const char* name;
        bool fast, run, zoom;
        float magnitude;
        bool slowed;
    };
    const std::vector<Case> cases = {
        {"walk", false, false, false, 0.5f, false},      {"run", false, true, false, 1.0f, false},
        {"fast: run", true, false, false, 1.0f, false},  {"fast: sprint", true, true, false, 2.0f, false},
        {"zooming walks", true, true, true, 0.5f, true},
    };
    SpawnPlayer(1);
    engine::Input::SetAxis("Horizontal", 1.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        input->FastMovement = c.fast;
        if (c.run)
            engine::Input::InjectKeyDown(engine::KeyCode::LeftShift);
        else
            engine::Input::InjectKeyUp(engine::KeyCode::LeftShift);
        Step();
        controller->ZoomInput = c.zoom;
        Step();
        const CharacterMovement& movement = controller->MovementInput;
        EXPECT_FLOAT_EQ(movement.Magnitude, c.magnitude);
        EXPECT_EQ(movement.IsSlowedDown, c.slowed);
        // The look is straight ahead over the cover (+Z): right is +X, free along the cover.
        EXPECT_GT(movement.Direction.x, 0.9f);
    }
    engine::Input::ClearAxis("Horizontal");
    // Forward runs into the cover: the freedom that way has gone to 0.
    engine::Input::SetAxis("Vertical", 1.0f);
    Step(2);
    EXPECT_LT(glm::length(controller->MovementInput.Direction), 1e-3f);
    engine::Input::ClearAxis("Vertical");
    engine::Input::InjectKeyUp(engine::KeyCode::LeftShift);

    rifle->LoadedBullets = 10;
    engine::Input::InjectKeyDown(engine::KeyCode::R);
    Step(3);
    EXPECT_TRUE(player->IsReloading()) << "the \"Reload\" button";
    engine::Input::InjectKeyUp(engine::KeyCode::R);
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

/// Writes down the messages a custom action sends.
class ActionReceiver : public engine::ComponentOf<ActionReceiver> {
public:
    std::vector<std::string> heard;
    void Awake() override {
        RegisterMessage("Wave", &ActionReceiver::OnWave);
        RegisterMessage("OnCustomAction", &ActionReceiver::OnCustomAction);
    }
    void OnWave() { heard.push_back("Wave"); }
    void OnCustomAction(std::string name) { heard.push_back("OnCustomAction " + name); }
};

TEST_F(ThirdPersonInputTest, CustomActionsAreReadFromTheTemplateAndSentWhenTheirKeyGoesDown) {
    engine::Node* node = engine::Node::Create("Keyboard");
    auto* receiver = node->AddComponent<ActionReceiver>();
    auto* keyboard = node->AddComponent<ThirdPersonInput>();
    {
        engine::LogCapture capture;
        keyboard->Load(nlohmann::json::parse(R"({"FastMovement": "yes", "CustomActions": [
            {"Key": "F", "Message": "Wave", "Name": "wave"}, 3, {"Key": "NoSuchKey"}, {"Key": "G", "Name": "nod"}]})"));
        EXPECT_FALSE(keyboard->FastMovement) << "a wrong type keeps the default";
        EXPECT_TRUE(capture.Contains("FastMovement", engine::LogLevel::Warning));
        EXPECT_EQ(capture.Count(engine::LogLevel::Warning), 3) << "the field and the two bad entries";
    }
    ASSERT_EQ(keyboard->CustomActions.size(), 2u);
    engine::Input::InjectKeyDown(engine::KeyCode::F);
    Step();
    keyboard->UpdateCustomActions();
    engine::Input::InjectKeyUp(engine::KeyCode::F);
    engine::Input::InjectKeyDown(engine::KeyCode::G);
    Step();
    keyboard->UpdateCustomActions();
    engine::Input::InjectKeyUp(engine::KeyCode::G);
    EXPECT_EQ(receiver->heard,
              (std::vector<std::string>{"Wave", "OnCustomAction wave", "OnCustomAction nod"}));

    {
        engine::LogCapture capture;
        keyboard->Load(nlohmann::json::parse(R"({"CustomActions": 5})"));
        EXPECT_TRUE(capture.Contains("CustomActions", engine::LogLevel::Warning));
    }
    EXPECT_EQ(keyboard->CustomActions.size(), 2u) << "not a list: the actions stay";
}

}  // namespace
}  // namespace game::test
