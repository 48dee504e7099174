#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quat.h"
#include "engine/render/Screen.h"
#include "engine/scene/Node.h"
#include "engine/ui/Image.h"
#include "game/actors/SettingUtils.h"
#include "game/actors/ThirdPersonCamera.h"
#include "game/actors/ThirdPersonController.h"
#include "game/actors/ThirdPersonInput.h"
#include "game/ai/Cover.h"
#include "game/combat/CharacterInventory.h"
#include "game/combat/Gun.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Texts.h"
#include "game/data/AIConfig.h"
#include "game/data/StaticDatas.h"
#include "game/data/profile/UserData.h"
#include "game/hud/BattleHUDPanel.h"
#include "game/menu/GameMenu.h"
#include "tests/game/actors/ScopeHud.h"
#include "tests/game/actors/ThirdPersonCameraFixture.h"

namespace game::test {

/// A zone as the battle world sets one up, for the shipped player (Avatars/Player_101) driven through its
/// input as the HUD drives it: three low covers facing +Z in a row (x -8, 0 and 8), the player's cover
/// points "101".."103" behind them with camera viewers of the same names, the shipped battle camera
/// following the player, a crosshair root, and a main menu whose battle HUD holds a hidden scope image.
/// The player holds a rifle in slot 0 and a sniper rifle (its scope from the scope table, firing on
/// release) in slot 1. Enemies are the shipped rifle soldier without AI, facing the player.
class PlayerZoneFixture : public ThirdPersonCameraFixture {
protected:
    static constexpr const char* kPlayer = "Avatars/Player_101";
    static constexpr const char* kEnemy = "Avatars/Enemy_Soldier_Rifle";

    void SetUp() override {
        ThirdPersonCameraFixture::SetUp();
        UserData::IsAutoScope = true;
        CreateMenuWithScopeHud(menu, hud);
        crosshair = engine::Node::Create("CrossHair");
        world->CrossHairRoot = crosshair;

        for (int i = 0; i < 3; ++i) {
            const std::string name = std::to_string(101 + i);
            covers.push_back(
                LowCover("Cover" + name, glm::vec3(-8.0f + 8.0f * static_cast<float>(i), 0.0f, 0.0f)));
            engine::Node* point = engine::Node::Create(name);
            point->SetPosition(Behind(covers.back()));
            world->PlayerCovers.push_back(point);
            world->PlayerCoversDict[point->InstanceId()] = covers.back();
            engine::Node* viewer = engine::Node::Create(name);
            viewer->SetPositionAndRotation(point->Position() + glm::vec3(0.6f, 1.8f, -3.0f),
                                           engine::Quat::Euler(glm::vec3(0.0f, viewerYaw, 0.0f)));
            world->PlayerViewers.push_back(viewer);
        }
        EventDispatcher::AddEventListener<CharacterMotor*>(
            Texts::EventOnEnterAim, enterToken, [this](CharacterMotor* m) { entered.push_back(m); });
        EventDispatcher::AddEventListener<>(Texts::EventOnExitAim, exitToken, [this] { ++exits; });
    }

    void TearDown() override {
        UserData::IsAutoScope = true;
        engine::Screen::Reset();
        SettingUtils::ResetDefaultsForTests();
        ThirdPersonCameraFixture::TearDown();
    }

    /// Spawns the player at its cover point of that index (the world's current player) with its two guns,
    /// the battle camera following it, and lets it settle into the cover.
    CharacterMotor* SpawnPlayer(int coverIndex = 1, int settleFrames = 60) {
        const glm::vec3 at = world->PlayerCovers[static_cast<size_t>(coverIndex)]->Position();
        engine::Node* node =
            GamePoolManager::Instance().Spawn(kPlayer, at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        EXPECT_NE(node, nullptr);
        if (!node) return nullptr;
        player = node->GetComponent<CharacterMotor>();
        actor = node->GetComponent<Actor>();
        input = node->GetComponent<ThirdPersonInput>();
        controller = node->GetComponent<ThirdPersonController>();
        inventory = node->GetComponent<CharacterInventory>();
        EXPECT_TRUE(input && controller && inventory) << "the player's template carries its controls";
        actor->GroupId = 0;
        world->CurrentPlayer = actor;
        actor->CurrentCoverIndex = coverIndex;

        rifle = AddGun(*node, "Rifle", WeaponType::Rifle);
        sniper = AddGun(*node, "Sniper", WeaponType::Sniper);
        sniper->FireOnKeyUp = true;
        sniper->ScopeId = StaticDatas::ScopeInfos.begin()->first;
        WeaponDescription first;
        first.RightItem = rifle->GetNode();
        player->Weapon = first;
        player->IsEquipped = true;
        actor->Init(PlainRecord());
        inventory->WeaponDic.clear();
        inventory->WeaponDic.emplace(0, first);
        WeaponDescription second;
        second.RightItem = sniper->GetNode();
        inventory->WeaponDic.emplace(1, second);
        inventory->CurrentSlotId = 0;

        camera = MakeCamera();
        camera->Target = player;
        camera->Horizontal = camera->HorizontalTarget = 0.0f;
        Step(settleFrames);
        return player;
    }

    /// A gun at the right shoulder of the character, pointing ahead (the weapon objects of the battle hang
    /// from a hand point; here the pose of the hand does not matter).
    static Gun* AddGun(engine::Node& root, const std::string& name, WeaponType type) {
        engine::Node* item = engine::Node::Create(name, &root);
        item->SetLocalPosition({0.2f, 1.4f, 0.3f});
        auto* gun = item->AddComponent<Gun>();
        gun->Type = type;
        gun->MagazineSize = 30;
        gun->LoadedBullets = 30;
        gun->BulletInventory = 300;
        engine::Node* muzzle = engine::Node::Create("Aim", item);
        muzzle->SetLocalPosition({0.0f, 0.0f, 0.6f});
        gun->Aim = muzzle;
        engine::Node* sight = engine::Node::Create("Center", item);
        sight->SetLocalPosition({0.0f, 0.1f, 0.0f});
        gun->Scope = sight;
        item->SetActive(false);
        return gun;
    }

    /// An enemy soldier (no AI) standing at the point, facing -Z (the player). Its health outlasts every
    /// volley of these tests: the guns deal their damage, and a fallen enemy is no longer aimed at.
    CharacterMotor* SpawnEnemy(glm::vec3 position) {
        engine::Node* node = GamePoolManager::Instance().Spawn(
            kEnemy, position, engine::Quat::Euler(glm::vec3(0.0f, 180.0f, 0.0f)));
        EXPECT_NE(node, nullptr);
        if (!node) return nullptr;
        auto* enemyActor = node->GetComponent<Actor>();
        enemyActor->GroupId = 2;
        const AIConfig noAI;
        enemyActor->Init(PlainRecord(100000), &noAI);
        return node->GetComponent<CharacterMotor>();
    }

    /// One frame as the HUD drives the player: the drag (when not zero) and the fire area's state.
    void HudFrame(bool fireReady, glm::vec2 drag = glm::vec2(0.0f)) {
        if (drag != glm::vec2(0.0f)) input->UpdateAimAngles(drag);
        input->IsFireReady = fireReady;
        Step();
    }
    void HudFrames(int frames, bool fireReady, glm::vec2 drag = glm::vec2(0.0f)) {
        for (int i = 0; i < frames; ++i) HudFrame(fireReady, drag);
    }

    /// The drag, in pixels, that turns the crosshair from where it looks now onto the point: the yaw and
    /// pitch differences divided by the input's degrees per pixel (fov / width, the pitch times the whole
    /// height over width factor), each clamped to a pixel budget per frame.
    glm::vec2 DragToward(glm::vec3 point, float maxPixels = 200.0f) const {
        const glm::vec3 from = camera->GetNode()->Position();
        const glm::vec3 d = point - from;
        const float wantYaw = std::atan2(d.x, d.z) * 57.29578f;
        const float wantPitch = -std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * 57.29578f;
        const float yaw = camera->Horizontal + camera->HorizontalOffset;
        const float pitch = camera->Vertical + camera->VerticalOffset;
        const float width = static_cast<float>(engine::Screen::Width());
        const float rate = camera->CurrentFOV() / width;
        const float factor = static_cast<float>(engine::Screen::Height() / engine::Screen::Width());
        glm::vec2 pixels(engine::Mathf::DeltaAngle(yaw, wantYaw) / rate,
                         -engine::Mathf::DeltaAngle(pitch, wantPitch) / (rate * factor));
        // The dead zone drops a small component of a slanted drag: keep each drag straight.
        if (std::abs(pixels.x) >= std::abs(pixels.y))
            pixels.y = 0.0f;
        else
            pixels.x = 0.0f;
        return glm::clamp(pixels, glm::vec2(-maxPixels), glm::vec2(maxPixels));
    }

    /// Drags toward the point over frames (the fire area as given) until the drag is under a pixel.
    void AimOnto(glm::vec3 point, bool fireReady, int maxFrames = 60) {
        for (int i = 0; i < maxFrames; ++i) {
            glm::vec2 drag = DragToward(point);
            if (std::abs(drag.x) < 1.0f && std::abs(drag.y) < 1.0f) {
                drag = DragToward(point, 1e9f);
                if (std::abs(drag.x) < 1.0f && std::abs(drag.y) < 1.0f) return;
            }
            HudFrame(fireReady, drag);
        }
    }

    static glm::vec3 Chest(const CharacterMotor* motor) {
        return motor->GetNode()->Position() + glm::vec3(0, 1.3f, 0);
    }

    GameMenu* menu = nullptr;
    BattleHUDPanel* hud = nullptr;
    engine::Node* crosshair = nullptr;
    std::vector<Cover*> covers;
    float viewerYaw = 10.0f;

    CharacterMotor* player = nullptr;
    Actor* actor = nullptr;
    ThirdPersonInput* input = nullptr;
    ThirdPersonController* controller = nullptr;
    CharacterInventory* inventory = nullptr;
    ThirdPersonCamera* camera = nullptr;
    Gun* rifle = nullptr;
    Gun* sniper = nullptr;

    EventToken enterToken, exitToken;
    std::vector<CharacterMotor*> entered;
    int exits = 0;
};

}  // namespace game::test
