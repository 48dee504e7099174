// The flashlight AI component: its dark-zone count and reports, its orders, which inventory slot it takes
// in hand, and the light or tool use of each frame.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/render/Light.h"
#include "engine/scene/Node.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/AIFlashlight.h"
#include "game/ai/DarkZone.h"
#include "game/combat/CharacterInventory.h"
#include "game/combat/Flashlight.h"
#include "game/combat/Tool.h"
#include "game/core/Layers.h"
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

/// Writes down the light reports; when answering, orders the light on and away as a graph would.
class LightReports : public engine::ComponentOf<LightReports> {
public:
    std::vector<std::string> reports;
    bool answer = false;
    LightReports() {
        RegisterMessage("OnNeedLight", &LightReports::OnNeedLight);
        RegisterMessage("OnDontNeedLight", &LightReports::OnDontNeedLight);
    }
    void OnNeedLight() {
        reports.push_back("need");
        if (answer) SendMessage("ToLight");
    }
    void OnDontNeedLight() {
        reports.push_back("dont");
        if (answer) SendMessage("ToHideFlashlight");
    }
};

DarkZone* Dark(glm::vec3 center, glm::vec3 size) {
    engine::Node* node = engine::Node::Create("Dark");
    node->SetLayer(Layers::Get().ZonesLayer);
    node->SetPosition(center);
    auto* box = node->AddComponent<engine::BoxCollider>();
    box->SetSize(size);
    box->SetIsTrigger(true);
    return node->AddComponent<DarkZone>();
}

/// A gunner (pistol in slot 0, rifle in hand in slot 1) with a bare tool "Gadget" in slot 2 and a
/// flashlight "Torch" in slot 3, the flashlight component and a report recorder.
class AIFlashlightTest : public MotorWeaponsFixture {
protected:
    void SetUp() override {
        MotorWeaponsFixture::SetUp();
        RegisterGunner("Test/Lantern", weaponsController, [](engine::Node& root) {
            engine::Node* gadget = engine::Node::Create("Gadget", &root);
            gadget->AddComponent<CountingTool>();
            gadget->SetActive(false);
            engine::Node* torch = engine::Node::Create("Torch", &root);
            torch->AddComponent<engine::Light>()->SetEnabled(false);
            torch->AddComponent<Flashlight>();
            torch->SetActive(false);
            root.AddComponent<AIFlashlight>();
            root.AddComponent<LightReports>();
        });
        motor = SpawnGunner(false, glm::vec3(0.0f), "Test/Lantern");
        ASSERT_NE(motor, nullptr);
        engine::Node* node = motor->GetNode();
        inventory = node->GetComponent<CharacterInventory>();
        for (auto [slot, name] : {std::pair{2, "Gadget"}, std::pair{3, "Torch"}}) {
            WeaponDescription item;
            item.RightItem = node->Find(name, true);
            inventory->WeaponDic.emplace(slot, item);
        }
        flashlight = node->GetComponent<AIFlashlight>();
        reports = node->GetComponent<LightReports>();
        light = node->Find("Torch", true)->GetComponent<engine::Light>();
        gadget = node->Find("Gadget", true)->GetComponent<CountingTool>();
        Step(2);
    }

    engine::Node* InHand() const { return motor->EquippedWeapon().RightItem.Get(); }
    engine::Node* Item(const char* name) const { return motor->GetNode()->Find(name, true); }
    void MoveTo(float x) {
        motor->GetNode()->SetPosition(glm::vec3(x, 0.0f, 0.0f));
        Step(2);
    }
    /// Steps until the equip cycle has the wanted weapon in hand.
    void SettleEquip() {
        auto settled = [&] {
            const WeaponDescription wanted = motor->IsEquipped ? motor->Weapon : WeaponDescription::Default();
            return !motor->IsChangingWeapon() && motor->EquippedWeapon().IsTheSame(wanted);
        };
        for (int i = 0; i < 120 && !settled(); ++i) Step();
        Step(2);
    }

    CharacterMotor* motor = nullptr;
    CharacterInventory* inventory = nullptr;
    AIFlashlight* flashlight = nullptr;
    LightReports* reports = nullptr;
    engine::Light* light = nullptr;
    CountingTool* gadget = nullptr;
};

TEST_F(AIFlashlightTest, OverlappingDarkZonesAskForLightOnceAndReleaseItOnceTheLastIsLeft) {
    Dark(glm::vec3(10.0f, 1.0f, 0.0f), glm::vec3(6.0f, 4.0f, 6.0f));  // x 7..13
    Dark(glm::vec3(13.0f, 1.0f, 0.0f), glm::vec3(6.0f, 4.0f, 6.0f));  // x 10..16
    using Reports = std::vector<std::string>;
    MoveTo(8.0f);
    EXPECT_EQ(flashlight->DarkCount(), 1);
    EXPECT_EQ(reports->reports, Reports({"need"}));
    MoveTo(11.5f);
    EXPECT_EQ(flashlight->DarkCount(), 2);
    MoveTo(15.0f);
    EXPECT_EQ(flashlight->DarkCount(), 1);
    EXPECT_EQ(reports->reports, Reports({"need"}));
    MoveTo(30.0f);
    EXPECT_EQ(flashlight->DarkCount(), 0);
    EXPECT_EQ(reports->reports, Reports({"need", "dont"}));

    // A leave without an enter (the count was reset meanwhile) is no report and no negative count.
    flashlight->OnLeaveDarkness(nullptr);
    EXPECT_EQ(flashlight->DarkCount(), 0);
    EXPECT_EQ(reports->reports, Reports({"need", "dont"}));
}

TEST_F(AIFlashlightTest, AnsweredReportsLightTheFlashlightInTheDarkAndPutItAwayAfter) {
    reports->answer = true;
    Dark(glm::vec3(10.0f, 1.0f, 0.0f), glm::vec3(6.0f, 4.0f, 6.0f));
    engine::Node* rifle = InHand();
    ASSERT_EQ(rifle, Item("Rifle"));
    MoveTo(10.0f);
    SettleEquip();
    EXPECT_EQ(InHand(), Item("Torch"));
    EXPECT_TRUE(light->Enabled());
    // Still lit frames later: it is used every frame.
    Step(10);
    EXPECT_TRUE(light->Enabled());

    MoveTo(30.0f);
    SettleEquip();
    EXPECT_EQ(InHand(), rifle);
    EXPECT_FALSE(light->Enabled());
    EXPECT_FALSE(flashlight->IsUsing());
}

TEST_F(AIFlashlightTest, TheOrdersSwitchTheLightAndTheUseAndHidingTakesBackTheWeapon) {
    motor->GetNode()->SendMessage("ToLight");
    EXPECT_TRUE(flashlight->IsUsing());
    SettleEquip();
    ASSERT_EQ(InHand(), Item("Torch"));
    EXPECT_TRUE(light->Enabled());

    // Unlit: off after the frame that still shows the last use; the flashlight stays in hand.
    motor->GetNode()->SendMessage("ToUnlight");
    Step(2);
    EXPECT_FALSE(light->Enabled());
    EXPECT_EQ(InHand(), Item("Torch"));
    motor->GetNode()->SendMessage("ToTurnOnLight");
    Step(2);
    EXPECT_TRUE(light->Enabled());
    // A lit flashlight in hand is not taken out again.
    EXPECT_FALSE(flashlight->EquipFlashlight());

    motor->GetNode()->SendMessage("ToHideFlashlight");
    EXPECT_FALSE(flashlight->IsUsing());
    SettleEquip();
    EXPECT_EQ(InHand(), Item("Rifle"));
    EXPECT_FALSE(light->Enabled());
    EXPECT_FALSE(Item("Torch")->ActiveSelf());

    // Hiding with nothing held before it empties the hands.
    motor->IsEquipped = false;
    SettleEquip();
    motor->GetNode()->SendMessage("ToLight");
    SettleEquip();
    ASSERT_EQ(InHand(), Item("Torch"));
    motor->GetNode()->SendMessage("ToHideFlashlight");
    SettleEquip();
    EXPECT_FALSE(motor->IsEquipped);
    EXPECT_EQ(motor->GetWeaponEquipState(), WeaponEquipState::Unequipped);
}

TEST_F(AIFlashlightTest, NoEquipWhileDisabledAndNoUseOnceDead) {
    flashlight->SetEnabled(false);
    EXPECT_FALSE(flashlight->EquipFlashlight());
    flashlight->SetEnabled(true);

    flashlight->ToLight();
    SettleEquip();
    ASSERT_TRUE(light->Enabled());
    motor->ForceDead();
    Step(3);
    EXPECT_FALSE(light->Enabled());
}

struct SlotCase {
    const char* name;
    bool useIndex;
    int index;
    const char* item;  // taken in hand
    int indexAfter;
};

class AIFlashlightSlotTest : public AIFlashlightTest, public ::testing::WithParamInterface<SlotCase> {};

// A configured slot is taken when it holds a tool; otherwise (and without the setting) the inventory is
// searched for its first flashlight, whose slot is remembered.
TEST_P(AIFlashlightSlotTest, TakesTheConfiguredToolSlotOrSearchesForTheFlashlight) {
    const SlotCase& c = GetParam();
    flashlight->UseInventoryIndex = c.useIndex;
    flashlight->InventoryIndex = c.index;
    flashlight->ToLight();
    SettleEquip();
    EXPECT_EQ(InHand(), Item(c.item));
    EXPECT_EQ(flashlight->InventoryIndex, c.indexAfter);
}

INSTANTIATE_TEST_SUITE_P(Slots, AIFlashlightSlotTest,
                         ::testing::Values(SlotCase{"Search", false, 0, "Torch", 3},
                                           SlotCase{"IndexOfATool", true, 2, "Gadget", 2},
                                           SlotCase{"IndexOfAGun", true, 0, "Torch", 3},
                                           SlotCase{"IndexOfNoSlot", true, 9, "Torch", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AIFlashlightTest, AToolOtherThanAFlashlightIsUsedThroughTheMotorOnceTheChangeIsOver) {
    flashlight->UseInventoryIndex = true;
    flashlight->InventoryIndex = 2;
    flashlight->ToLight();
    // Nothing is used while the gadget is being taken out.
    Step();
    EXPECT_TRUE(motor->IsChangingWeapon());
    EXPECT_EQ(gadget->uses, 0);
    SettleEquip();
    ASSERT_EQ(InHand(), Item("Gadget"));
    const int before = gadget->continuousUses;
    Step(5);
    EXPECT_EQ(gadget->uses, 1);
    EXPECT_EQ(gadget->continuousUses, before + 5);
    flashlight->ToUnlight();
    Step(3);
    EXPECT_EQ(gadget->continuousUses, before + 5);
}

TEST_F(AIFlashlightTest, TheSlotSettingsAreReadByName) {
    AIFlashlight read;
    read.Load(nlohmann::json{{"UseInventoryIndex", true}, {"InventoryIndex", 2}});
    EXPECT_TRUE(read.UseInventoryIndex);
    EXPECT_EQ(read.InventoryIndex, 2);
    read.Load(nlohmann::json{{"InventoryIndex", -1}});
    EXPECT_EQ(read.InventoryIndex, 2);
}

}  // namespace
}  // namespace game::test
