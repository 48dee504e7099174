#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Quat.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Node.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/Cover.h"
#include "game/combat/BaseGun.h"
#include "game/world/GameWorld.h"
#include "tests/game/actors/MotorFixture.h"

namespace game::test {

/// MotorController() with the states tagged as the shipped controllers tag them ("Idle", "Move") and the
/// cover offset move: "MoveCoverOffset" (0.3 s, the offset behaviour) that the trigger "CornerAim"
/// starts from the idle and walk states.
inline nlohmann::json CoverController() {
    nlohmann::json json = MotorController();
    nlohmann::json& states = json["layers"][0]["states"];
    for (nlohmann::json& state : states) {
        if (state["name"] == "Idle") state["tag"] = "Idle";
        if (state["name"] == "Walk") state["tag"] = "Move";
        if (state["name"] == "Idle" || state["name"] == "Walk")
            state["transitions"].insert(
                state["transitions"].begin(),
                nlohmann::json::object({{"to", "MoveCoverOffset"},
                                        {"conditions", {{{"parameter", "CornerAim"}}}},
                                        {"duration", 0.05}}));
    }
    states.push_back({{"name", "MoveCoverOffset"},
                      {"tag", "CoverOffset"},
                      {"length", 0.3},
                      {"behaviours", {{{"type", "CharacterCoverOffset"}}}},
                      {"transitions", {{{"to", "Idle"}, {"exitTime", 1.0}, {"duration", 0.05}}}}});
    return json;
}

/// Motors beside covers: "Test/CoverMover" plays CoverController(); "Test/CoverGunner" also holds a gun
/// from Init. Covers are built as the scenes build them: a trigger box with the Cover on the "Cover"
/// layer and a solid wall of the same size beneath it.
class MotorCoverFixture : public MotorFixture {
protected:
    void SetUp() override {
        MotorFixture::SetUp();
        coverController = Controller(CoverController(), "Test/CoverMotor");
        RegisterMover("Test/CoverMover", coverController);
        RegisterMover("Test/CoverGunner", coverController, [](engine::Node& root) {
            engine::Node* item = engine::Node::Create("Rifle", &root);
            item->AddComponent<BaseGun>();
            root.GetComponent<CharacterMotor>()->Weapon.RightItem = item;
        });
    }

    /// A cover whose box has its centre at center, turned by yaw degrees.
    static Cover* MakeCover(const std::string& name, glm::vec3 center, float yaw, glm::vec3 size,
                            bool openLeft = true, bool openRight = true) {
        engine::Node* node = engine::Node::Create(name);
        node->SetLayer(engine::LayerMask::NameToLayer("Cover"));
        node->SetPositionAndRotation(center, engine::Quat::Euler(glm::vec3(0.0f, yaw, 0.0f)));
        auto* box = node->AddComponent<engine::BoxCollider>();
        box->SetSize(size);
        box->SetIsTrigger(true);
        engine::Node* wall = engine::Node::Create("Wall", node);
        wall->SetLayer(0);
        wall->AddComponent<engine::BoxCollider>()->SetSize(size);
        Cover* cover = node->AddComponent<Cover>();
        cover->OpenLeft = openLeft;
        cover->OpenRight = openRight;
        return cover;
    }

    /// A low cover (1 high) and a tall one (2.2 high), 4 wide and 0.4 deep, standing on the ground.
    static Cover* LowCover(const std::string& name, glm::vec3 foot, float yaw = 0.0f, bool openLeft = true,
                           bool openRight = true) {
        return MakeCover(name, foot + glm::vec3(0.0f, 0.5f, 0.0f), yaw, glm::vec3(4.0f, 1.0f, 0.4f), openLeft,
                         openRight);
    }
    static Cover* TallCover(const std::string& name, glm::vec3 foot, float yaw = 0.0f, bool openLeft = true,
                            bool openRight = true) {
        return MakeCover(name, foot + glm::vec3(0.0f, 1.1f, 0.0f), yaw, glm::vec3(4.0f, 2.2f, 0.4f), openLeft,
                         openRight);
    }

    /// Where a character of the movers' radius stands in the cover: `along` from the middle of the rear
    /// line toward the cover's right, on the ground.
    static glm::vec3 Behind(const Cover* cover, float along = 0.0f) {
        glm::vec3 middle = cover->ClosestPointTo(cover->GetNode()->Position(), 0.0f, 0.3f);
        middle.y = 0.0f;
        return middle + cover->Right() * along;
    }

    /// Spawns a character facing yaw degrees and has it take cover at once.
    CharacterMotor* SpawnInCover(glm::vec3 position, const std::string& path = "Test/CoverMover",
                                 float yaw = 0.0f) {
        CharacterMotor* motor = Spawn(position, path);
        motor->GetNode()->SetRotation(engine::Quat::Euler(glm::vec3(0.0f, yaw, 0.0f)));
        Frames(3, [&] {
            motor->InputTakeCover();
            motor->InputImmediateCoverSearch();
        });
        return motor;
    }

    /// Makes the character the player, holding the world's cover point at index 0 that belongs to cover.
    void MakePlayer(CharacterMotor* motor, Cover* assigned) {
        world->CurrentPlayer = motor->Actor();
        engine::Node* point = engine::Node::Create("101");
        point->SetPosition(Behind(assigned));
        world->PlayerCovers = {point};
        world->PlayerCoversDict[point->InstanceId()] = assigned;
        motor->Actor()->CurrentCoverIndex = 0;
    }

    std::shared_ptr<const engine::AnimatorController> coverController;
};

}  // namespace game::test
