/*
 * Checks how a character's inventory fills, replaces, levels and gives back the weapons in its
 * slots. Weapon records are registered first and the character is created after them, since a new
 * player takes its weapons from UserData as it comes up. Later changes go through Arm or the
 * inventory's own calls, and the tests then compare the slot, the gun component, the weapon
 * object's parent and the reports sent to analytics. Weapon objects are pooled, so a replaced gun
 * can still be inspected after it has left its slot.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "game/core/GameHelper.h"
#include "game/world/BattleManager.h"
#include "sdk/Analytics.h"
#include "tests/game/combat/GunFixture.h"

namespace game::test {
namespace {

class WeaponSlotsTest : public GunFixture {
protected:
    /// The "gt_switch_weapons" events the analytics received, as their pairs.
    static std::vector<nlohmann::json> Switches() {
        // The analytics lines pile up during a test, so the result holds earlier events too; a
        // caller that wants only the new ones has to remember the size beforehand. A line that is
        // not valid JSON makes parse throw and fails the test.
        std::vector<nlohmann::json> found;
        for (const std::string& line : GameHelper::AnalyticsSdk().Lines()) {
            auto json = nlohmann::json::parse(line);
            if (json["call"] == "event" && json["name"] == "gt_switch_weapons")
                found.push_back(json["params"]);
        }
        return found;
    }
};

// With only a selected weapon and no loadout, the choice is also written back to UserData as slot
// 0, so the stored loadout and the slots agree afterwards.
TEST_F(WeaponSlotsTest, ANewPlayerGetsTheSelectedWeaponInSlotZeroAndEquipsIt) {
    Rifle(51);
    UserData::CurrentSelectedWeaponId = 51;
    Actor* player = Armed(0, glm::vec3(0.0f), true);
    CharacterInventory* slots = player->Inventory.Get();
    ASSERT_EQ(slots->WeaponDic.size(), 1u);
    BaseGun* gun = slots->WeaponDic.at(0).Gun();
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->WeaponId, 51);
    EXPECT_EQ(UserData::CharacterInventorys.at(0), 51);
    EXPECT_EQ(slots->CurrentSlotId, 0);
    EXPECT_EQ(player->Motor()->Weapon.Gun(), gun);
}

TEST_F(WeaponSlotsTest, APlayerWithALoadoutGetsEverySlotInItsOrder) {
    Rifle(52)->SlotLimit = 1;
    Rifle(53)->SlotLimit = 2;
    // Slot 2 is written before slot 1, and slot 2 is the one that ends up current and in hand.
    // Each record's SlotLimit matches the slot its weapon is given.
    UserData::CharacterInventorys[2] = 53;
    UserData::CharacterInventorys[1] = 52;
    Actor* player = Armed(0, glm::vec3(0.0f), true);
    CharacterInventory* slots = player->Inventory.Get();
    EXPECT_EQ(slots->CurrentSlotId, 2);
    EXPECT_EQ(slots->WeaponDic.at(1).Gun()->WeaponId, 52);
    EXPECT_EQ(slots->WeaponDic.at(2).Gun()->WeaponId, 53);
    EXPECT_EQ(player->Motor()->Weapon.Gun()->WeaponId, 53);
}

// One way of replacing weapon 54 by 55. The report and the replaced count are separate
// expectations, because replacing the record's own weapon is reported but not counted.
struct ReplaceCase {
    const char* name;
    bool restoring;
    bool ownWeapon;
    bool reported;
    int replacedCount;
};

TEST_F(WeaponSlotsTest, ReplacingAWeaponReturnsItsObjectAndReportsIt) {
    const ReplaceCase cases[] = {
        {"a picked-up weapon", false, false, true, 1},
        {"the record's own weapon", false, true, true, 0},
        {"while a snapshot is restored", true, false, false, 0},
    };
    Rifle(54);
    Rifle(55);
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the first Arm, so the single report expected later also shows that filling
        // the empty slot sends none.
        const std::size_t earlier = Switches().size();
        // The world is shared by the three cases, so a count left by one would show up in the
        // next.
        world->AllGunRewardStatisticsInfoDic.clear();
        menu->IsSnapshotRestoring = c.restoring;
        auto record = Record();
        // The record's weapon decides whether 54 is the character's own: 54 makes it so, and 7
        // makes it a picked-up one.
        record->WeaponId = c.ownWeapon ? 54 : 7;
        Actor* actor = Fighter(2, record, glm::vec3(0.0f), false, "Test/Armed");
        Gun* old = Arm(actor, 54, 1);
        engine::Node* oldItem = old->GetNode();
        // 3 rounds loaded and 12 in reserve are reported together as "15". The two values differ
        // so that a report of only one of them would be noticed.
        old->LoadedBullets = 3;
        old->BulletInventory = 12;
        // Makes sure the old gun is subscribed to begin with; otherwise the check after the
        // replacement would pass without anything having been undone.
        ASSERT_TRUE(old->IsSubscribedToRefresh());
        Gun* gun = Arm(actor, 55, 1, 2);
        ASSERT_NE(gun, nullptr);
        const WeaponDescription& slot = actor->Inventory->WeaponDic.at(1);
        EXPECT_EQ(slot.RightItem.Get(), gun->GetNode());
        EXPECT_EQ(slot.Level(), 2);
        EXPECT_EQ(gun->Level, 2);
        // Arming a slot does not draw the weapon: its object waits, inactive, under the hand
        // point.
        EXPECT_FALSE(gun->GetNode()->ActiveSelf());
        EXPECT_EQ(gun->GetNode()->Parent(), actor->EffectPoint("Weapon_R"));
        // The old object is the pool's again and its gun is unloaded.
        EXPECT_NE(oldItem->Parent(), actor->EffectPoint("Weapon_R"));
        EXPECT_FALSE(oldItem->ActiveSelf());
        EXPECT_FALSE(old->IsSubscribedToRefresh());
        EXPECT_FALSE(old->inited);
        std::vector<nlohmann::json> switches = Switches();
        switches.erase(switches.begin(), switches.begin() + static_cast<std::ptrdiff_t>(earlier));
        ASSERT_EQ(switches.size(), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_EQ(switches[0]["weapon_id"], "54");
            EXPECT_EQ(switches[0]["ammo_num"], "15");
            EXPECT_EQ(switches[0]["next_weapon_id"], "55");
        }
        auto counted = world->AllGunRewardStatisticsInfoDic.find(54);
        // Looked up with find so that the check itself adds no entry; a weapon without an entry
        // counts as replaced 0 times.
        EXPECT_EQ(counted == world->AllGunRewardStatisticsInfoDic.end() ? 0 : counted->second.ReplacedTimes,
                  c.replacedCount);
    }
}

// The old weapon may only be given up once the new object exists. An unknown id gives a warning, a
// record whose template is missing gives an error, and after both the slot still holds the first
// gun, loaded and ready.
TEST_F(WeaponSlotsTest, BadWeaponsLeaveTheSlotAsItWas) {
    Rifle(56);
    auto missing = Weapon(57);
    missing->PrefabName = "NoSuchWeapon";
    auto melee = Weapon(58);
    melee->PrefabName = "TestMelee";
    engine::TemplateLibrary::RegisterTemplate("Weapons/TestMelee", [](engine::Node&) {});
    Actor* actor = Armed(2);
    Gun* gun = Arm(actor, 56);
    CharacterInventory* slots = actor->Inventory.Get();
    {
        // Each attempt has a capture of its own, so a message from one cannot satisfy the check of
        // the other.
        engine::LogCapture log;
        EXPECT_EQ(slots->AddOneWeapon(999, 0, 0), nullptr);
        EXPECT_TRUE(log.Contains("999", engine::LogLevel::Warning));
        EXPECT_EQ(slots->WeaponDic.at(0).Gun(), gun);
    }
    {
        engine::LogCapture log;
        EXPECT_EQ(slots->AddOneWeapon(57, 0, 0), nullptr);
        EXPECT_TRUE(log.Contains("Weapons/NoSuchWeapon", engine::LogLevel::Error));
        EXPECT_TRUE(log.Contains("57", engine::LogLevel::Error));
        EXPECT_EQ(slots->WeaponDic.at(0).Gun(), gun);
        EXPECT_TRUE(gun->inited);
    }
    // A weapon without a gun takes the slot and needs no gun set-up.
    EXPECT_EQ(slots->AddOneWeapon(58, 0, 0), nullptr);
    EXPECT_NE(slots->WeaponDic.at(0).RightItem.Get(), nullptr);
    EXPECT_EQ(slots->WeaponDic.at(0).Gun(), nullptr);
}

TEST_F(WeaponSlotsTest, ALevelUpStopsAtTheMostButStillRefreshesTheGun) {
    Rifle<RefreshCountingGun>(59)->SlotLimit = 1;
    Actor* player = Armed(0, glm::vec3(0.0f), true);
    auto* gun = Arm<RefreshCountingGun>(player, 59, 1, 3);
    CharacterInventory* slots = player->Inventory.Get();
    // The gun starts at level 3. The first call lifts it to 4 and the second leaves it there, and
    // both refresh the gun exactly once, so a caller may rely on the refresh even at the top
    // level.
    for (int expected : {4, 4}) {
        const int before = gun->refreshes;
        slots->LevelUpWeapon(59);
        EXPECT_EQ(slots->WeaponDic.at(1).Level(), expected);
        EXPECT_EQ(gun->Level, expected);
        EXPECT_EQ(gun->refreshes, before + 1);
    }
    slots->LevelUpWeapon(999);  // no such weapon: nothing
    EXPECT_EQ(slots->WeaponDic.at(1).Level(), 4);
}

// After a despawn the slot keeps its entry and its level of 2 but lets go of the object. Were the
// link kept, the character's next life could return a weapon that someone else is holding by then.
TEST_F(WeaponSlotsTest, ADespawnedCharacterHandsItsWeaponsBackOnce) {
    Rifle(60);
    Actor* actor = Armed(2);
    Gun* gun = Arm(actor, 60, 0, 2);
    engine::Node* item = gun->GetNode();
    CharacterInventory* slots = actor->Inventory.Get();
    GamePoolManager::Instance().Despawn(actor->GetNode(), 0.0f, true);
    Step();
    ASSERT_EQ(slots->WeaponDic.size(), 1u);
    EXPECT_FALSE(slots->WeaponDic.at(0).RightItem);
    EXPECT_EQ(slots->WeaponDic.at(0).Level(), 2);
    EXPECT_FALSE(gun->IsSubscribedToRefresh());

    // The pooled character comes back; another one takes the parked weapon object; the first one's new
    // weapon for the same slot leaves the other's object alone.
    Actor* again = Armed(2);
    ASSERT_EQ(again, actor);
    Actor* other = Armed(2, glm::vec3(3.0f, 0.0f, 0.0f));
    Gun* taken = Arm(other, 60);
    // The rest depends on this: the second character must really have received the very object the
    // first one gave back, or the checks below would prove nothing.
    ASSERT_EQ(taken->GetNode(), item);
    ASSERT_NE(Arm(again, 60), nullptr);
    EXPECT_EQ(item->Parent(), other->EffectPoint("Weapon_R"));
    EXPECT_EQ(other->Inventory->WeaponDic.at(0).Gun(), taken);
}

}  // namespace
}  // namespace game::test
