// The motor's use of a held tool: a wish held over frames is one use and a continuous use in each of its
// frames; a flashlight in hand shines only while its use is wished.

#include <gtest/gtest.h>

#include "engine/render/Light.h"
#include "engine/scene/Node.h"
#include "game/actors/CharacterMotor.h"
#include "game/combat/CharacterInventory.h"
#include "game/combat/Flashlight.h"
#include "game/combat/Tool.h"
#include "tests/game/actors/MotorWeaponsFixture.h"

namespace game::test {
namespace {

/// A tool that counts its uses.
class CountingTool : public engine::ComponentOf<CountingTool, Tool> {
public:
    int uses = 0;
    int continuousUses = 0;
    void Use(CharacterMotor*, bool) override { ++uses; }
    void ContinuousUse(CharacterMotor*, bool) override { ++continuousUses; }
};

class MotorToolTest : public MotorWeaponsFixture {
protected:
    void SetUp() override {
        MotorWeaponsFixture::SetUp();
        RegisterGunner("Test/ToolHolder", weaponsController, [](engine::Node& root) {
            engine::Node* gadget = engine::Node::Create("Gadget", &root);
            gadget->AddComponent<CountingTool>();
            gadget->SetActive(false);
            engine::Node* torch = engine::Node::Create("Torch", &root);
            torch->AddComponent<engine::Light>()->SetEnabled(false);
            torch->AddComponent<Flashlight>();
            torch->SetActive(false);
        });
        motor = SpawnGunner(false, glm::vec3(0.0f), "Test/ToolHolder");
        ASSERT_NE(motor, nullptr);
        auto* inventory = motor->GetNode()->GetComponent<CharacterInventory>();
        for (auto [slot, name] : {std::pair{2, "Gadget"}, std::pair{3, "Torch"}}) {
            WeaponDescription item;
            item.RightItem = motor->GetNode()->Find(name, true);
            inventory->WeaponDic.emplace(slot, item);
        }
        Step(2);
    }

    /// Takes the slot in hand and waits for the equip to end.
    void Take(int slot) {
        motor->InputTakeWeapon(slot);
        for (int i = 0; i < 120 && (motor->IsChangingWeapon() ||
                                    motor->GetWeaponEquipState() != WeaponEquipState::Equipped ||
                                    !motor->EquippedWeapon().IsTheSame(motor->Weapon));
             ++i)
            Step();
        ASSERT_EQ(motor->GetWeaponEquipState(), WeaponEquipState::Equipped);
        ASSERT_TRUE(motor->EquippedWeapon().IsTheSame(motor->Weapon));
    }

    CharacterMotor* motor = nullptr;
};

TEST_F(MotorToolTest, AWishHeldOverFramesUsesTheToolOnceAndContinuouslyInEachFrame) {
    auto* gadget = motor->GetNode()->Find("Gadget", true)->GetComponent<CountingTool>();
    int usedEvents = 0;
    motor->UsedTool.Add([&] { ++usedEvents; });

    // With the rifle in hand the wish reaches no tool.
    Frames(3, [&] { motor->InputUseTool(); });
    EXPECT_EQ(gadget->uses + gadget->continuousUses, 0);

    Take(2);
    Frames(3, [&] { motor->InputUseTool(); });
    EXPECT_EQ(gadget->uses, 1);
    EXPECT_EQ(gadget->continuousUses, 3);
    EXPECT_EQ(usedEvents, 1);

    // A frame without the wish ends the press; the next wish is a new use.
    Step();
    Frames(2, [&] { motor->InputUseTool(); });
    EXPECT_EQ(gadget->uses, 2);
    EXPECT_EQ(gadget->continuousUses, 5);
    EXPECT_EQ(usedEvents, 2);

    // A fire wish with a tool in hand is a tool wish.
    Step();
    Frames(1, [&] { motor->InputFire(); });
    EXPECT_EQ(gadget->uses, 3);
    EXPECT_EQ(gadget->continuousUses, 6);

    // Taking another weapon out stops the uses, even while still wished.
    motor->InputTakeWeapon(1);
    Frames(30, [&] { motor->InputUseTool(); });
    EXPECT_EQ(gadget->uses, 3);
    EXPECT_EQ(gadget->continuousUses, 6);
}

TEST_F(MotorToolTest, AFlashlightInHandShinesOnlyWhileItsUseIsWished) {
    engine::Node* torch = motor->GetNode()->Find("Torch", true);
    auto* light = torch->GetComponent<engine::Light>();
    auto* flashlight = torch->GetComponent<Flashlight>();
    Take(3);
    Step(3);
    EXPECT_FALSE(light->Enabled());
    EXPECT_FALSE(flashlight->IsTurnedOn());

    Frames(5, [&] { motor->InputUseTool(); });
    EXPECT_TRUE(light->Enabled());
    EXPECT_TRUE(flashlight->IsTurnedOn());

    // The last use still shows in the next frame's light; the frame after turns it off.
    Step(2);
    EXPECT_FALSE(light->Enabled());
    EXPECT_FALSE(flashlight->IsTurnedOn());
}

}  // namespace
}  // namespace game::test
