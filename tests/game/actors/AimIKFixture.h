#pragma once

#include <glm/geometric.hpp>
#include <memory>

#include "engine/anim/Animator.h"
#include "engine/scene/Node.h"
#include "game/actors/AimIK.h"
#include "game/actors/ShooterManager.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/combat/Gun.h"
#include "tests/game/actors/MotorFixture.h"

namespace game::test {

/// The shipped player (Avatars/Player_101, which carries the aim IK) on the motor fixture's flat ground,
/// spawned from the pool, holding a rifle in its right hand: the gun's node 10 cm below the hand and
/// along it, its aim point 60 cm ahead, the support hand's grip 35 cm ahead.
class AimIKFixture : public MotorFixture {
protected:
    void SetUp() override {
        GameplayComponentTypes::Register();
        MotorFixture::SetUp();
    }

    CharacterMotor* SpawnPlayer(glm::vec3 position = glm::vec3(0.0f), bool armed = true) {
        engine::Node* node = GamePoolManager::Instance().Spawn("Avatars/Player_101", position,
                                                               glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        EXPECT_NE(node, nullptr);
        if (!node) return nullptr;
        player = node->GetComponent<CharacterMotor>();
        animator = node->GetComponent<engine::Animator>();
        aim = node->GetComponent<AimIK>();
        if (armed) {
            engine::Node* hand = animator->GetBoneTransform(engine::HumanBodyBones::RightHand);
            engine::Node* rifle = engine::Node::Create("Rifle", hand);
            rifle->SetLocalPosition({0.0f, -0.1f, 0.1f});
            gun = rifle->AddComponent<Gun>();
            gun->Type = WeaponType::Rifle;
            engine::Node* muzzle = engine::Node::Create("Aim", rifle);
            muzzle->SetLocalPosition({0.0f, 0.0f, 0.6f});
            engine::Node* grip = engine::Node::Create("Grip", rifle);
            grip->SetLocalPosition({0.0f, 0.0f, 0.35f});
            gun->Aim = muzzle;
            gun->LeftHandDefault = grip;
            WeaponDescription rifleInHand;
            rifleInHand.RightItem = rifle;
            player->Weapon = rifleInHand;
            player->IsEquipped = true;
        }
        Actor* actor = node->GetComponent<Actor>();
        actor->GroupId = 0;
        actor->Init(PlainRecord());
        return player;
    }

    ShooterManager& Manager() const { return *aim->Manager(); }
    engine::Node* Bone(engine::HumanBodyBones bone) const { return animator->GetBoneTransform(bone); }

    /// Aims (or only looks) at the point for that many frames, as a driver wishes each frame.
    void AimAt(glm::vec3 point, int frames, bool aiming = true) {
        Frames(frames, [&] {
            if (aiming) player->InputAim();
            player->SetAimTarget(point);
        });
    }

    CharacterMotor* player = nullptr;
    engine::Animator* animator = nullptr;
    AimIK* aim = nullptr;
    Gun* gun = nullptr;
};

}  // namespace game::test
