/*
 * Checks how damage, healing, armour and regeneration change a character's health, and who is told
 * about it. Damage is scaled, taken from armour, and the rest from health; at zero health the
 * motor is made to die, and healing or armour can bring it back. The results are read from the
 * health and armour values, from the Died and Changed signals, from the events sent to the HUD and
 * from the damage numbers in the scene. Players and other characters take the same hits but differ
 * in death protection and in how a loss is shown.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/actors/Actor.h"
#include "game/actors/CharacterHealth.h"
#include "game/actors/CharacterMotor.h"
#include "game/combat/Hit.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Layers.h"
#include "game/core/Texts.h"
#include "game/hud/HitEnemyNumberHandler.h"
#include "tests/game/actors/BattleFixture.h"

namespace game::test {
namespace {

class CharacterHealthTest : public BattleFixture {
protected:
    /// A character with the given health and armour (maximum armour 100).
    CharacterHealth* Character(bool player, float health, float armor) {
        Actor* actor = Spawn(player ? 0 : 2, player);
        CharacterHealth* h = actor->CharacterHealth();
        // These values are written after the spawn, so they replace whatever the character's own
        // set-up gave it.
        h->MaxHealth = 100.0f;
        h->Health = health;
        h->MaxArmor = 100.0f;
        h->Armor = armor;
        return h;
    }

    static Hit Damage(float damage, float additionFactor = 0.0f) {
        Hit hit;
        hit.Damage = damage;
        hit.AdditionFactor = additionFactor;
        return hit;
    }

    /// Counts "EventOnArmorBreak", which the world raises when told that armour was up before the hit.
    int armorBreaks = 0;
    EventToken token;
    void CountArmorBreaks() {
        EventDispatcher::AddEventListener(Texts::EventOnArmorBreak, token, [this] { ++armorBreaks; });
    }
};

TEST_F(CharacterHealthTest, ArmourTakesTheHitFirstAndHealthOnlyWhatExceedsIt) {
    CountArmorBreaks();
    struct Case {
        float armor, damage, additionFactor, multiplier;
        float health, armorAfter;
        int breaks;
    };
    // A break needs armour before the hit and none after it: 50 against 30 leaves 20 and breaks
    // nothing, 30 against 30 leaves 0 and does, and a character that had none cannot break any.
    const std::vector<Case> cases = {
        {50, 30, 0, 1, 100, 20, 0},  // armour holds it all: no hurt call
        {10, 30, 0, 1, 80, 0, 1},    // armour was up: health loses 20, the armour breaks
        {0, 30, 0, 1, 70, 0, 0},     // no armour: hurt, but nothing broke
        {30, 30, 0, 1, 100, 0, 1},   // exactly the armour: health untouched, still a break
        {0, 10, 0.5f, 2, 70, 0, 0},  // 10 x 2 x 1.5 = 30
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "armour " << c.armor << " damage " << c.damage);
        // The listener stays registered across the cases, so the count would otherwise carry over
        // from the row before.
        armorBreaks = 0;
        CharacterHealth* health = Character(true, 100, c.armor);
        health->DamageMultiplier = c.multiplier;
        health->Deal(Damage(c.damage, c.additionFactor));
        EXPECT_FLOAT_EQ(health->Health, c.health);
        EXPECT_FLOAT_EQ(health->Armor, c.armorAfter);
        EXPECT_EQ(armorBreaks, c.breaks);
        health->GetNode()->SetActive(false);
    }
}

TEST_F(CharacterHealthTest, HitsThatCannotHurtChangeNothing) {
    // Either hit of 50, if let through, would use up the 10 armour and take 40 from health, so the
    // final values show that both the hit's flag and the character's switch stop the damage before
    // armour is touched.
    CharacterHealth* health = Character(false, 100, 10);
    Hit ignored = Damage(50);
    ignored.IgnoreHitDamage = true;
    health->Deal(ignored);
    health->IsTakingDamage = false;
    health->Deal(Damage(50));
    EXPECT_FLOAT_EQ(health->Health, 100);
    EXPECT_FLOAT_EQ(health->Armor, 10);
}

TEST_F(CharacterHealthTest, ZeroHealthKillsOnceThroughTheMotorAndImmuneDeadKeepsThePlayerAtOne) {
    CharacterHealth* enemy = Character(false, 20, 0);
    int died = 0;
    enemy->Died.Add([&died] { ++died; });
    enemy->Deal(Damage(50));
    EXPECT_FALSE(enemy->Owner()->Motor()->IsAlive);
    EXPECT_TRUE(enemy->IsDead());
    // 50 damage against 20 health stops at 0 and does not go to -30.
    EXPECT_FLOAT_EQ(enemy->Health, 0);
    enemy->Deal(Damage(50));  // already dead: nothing more
    EXPECT_EQ(died, 1);

    // The buff stays on to the end of the test, so the last character dies with it active, which
    // shows that it covers the player alone.
    battle.influences.BuffProperty->ImmuneDead = true;
    CharacterHealth* player = Character(true, 20, 0);
    player->Deal(Damage(50));
    EXPECT_FLOAT_EQ(player->Health, 1);
    EXPECT_TRUE(player->Owner()->Motor()->IsAlive);
    // The battle buff protects only the player.
    CharacterHealth* other = Character(false, 20, 0);
    other->Deal(Damage(50));
    EXPECT_FALSE(other->Owner()->Motor()->IsAlive);
}

TEST_F(CharacterHealthTest, HealAndArmourBringADeadCharacterBack) {
    CharacterHealth* healed = Character(false, 10, 0);
    // Damage equal to the remaining health is enough to kill: 10 - 10 = 0.
    healed->Deal(Damage(10));
    ASSERT_FALSE(healed->Owner()->Motor()->IsAlive);
    healed->Heal(25);
    EXPECT_TRUE(healed->Owner()->Motor()->IsAlive);
    EXPECT_FALSE(healed->IsDead());
    EXPECT_FLOAT_EQ(healed->Health, 25);

    // Armour alone revives too; the resurrection lifts the empty health to 0.001.
    CharacterHealth* armoured = Character(false, 10, 0);
    armoured->Deal(Damage(10));
    ASSERT_FALSE(armoured->Owner()->Motor()->IsAlive);
    armoured->AddArmor(5);
    EXPECT_TRUE(armoured->Owner()->Motor()->IsAlive);
    EXPECT_FLOAT_EQ(armoured->Health, 0.001f);
    EXPECT_FLOAT_EQ(armoured->Armor, 5);

    // Nothing to revive with: a zero heal leaves the character dead.
    CharacterHealth* still = Character(false, 10, 0);
    still->Deal(Damage(10));
    still->Heal(0);
    EXPECT_FALSE(still->Owner()->Motor()->IsAlive);
}

TEST_F(CharacterHealthTest, ChangedIsRaisedOnlyWhenHealthMovesAndRegenerationRunsWhileAlive) {
    CharacterHealth* health = Character(false, 100, 20);
    std::vector<float> changes;
    health->Changed.Add([&changes](float value) { changes.push_back(value); });
    health->Deal(Damage(10));  // armour only
    health->Heal(0);
    health->Deal(Damage(40));  // 10 armour left: health loses 30
    health->Heal(200);         // clamped at the maximum
    health->Regeneration = 6.0f;
    Step(30);  // already full
    health->Deal(Damage(30));
    // Changed carries the new health: 100 - 30 = 70, then the heal is cut to 100, then 70 again.
    // The hit on armour, the zero heal and the regeneration at full health add no entry.
    EXPECT_EQ(changes, (std::vector<float>{70, 100, 70}));

    changes.clear();
    Step(10);
    ASSERT_FALSE(changes.empty());
    EXPECT_GT(health->Health, 70);
    // Regeneration is per second: 10 steps are a sixth of a second, so 6 gives about 1 point, and
    // the limit leaves a little room above 71.
    EXPECT_LE(health->Health, 71.1f);

    health->Deal(Damage(500));
    const float dead = health->Health;
    Step(10);
    // Regeneration is still set to 6 here, so unchanged health shows that death stops it.
    EXPECT_FLOAT_EQ(health->Health, dead);
}

TEST_F(CharacterHealthTest, ThePlayersLossesReachTheHudAndOthersGetADamageNumber) {
    std::vector<std::string> events;
    EventDispatcher::AddEventListener(Texts::EventOnHPLost, token, [&events] { events.push_back("lost"); });
    EventDispatcher::AddEventListener<int, int>(Texts::EventUpdateHP, token, [&events](int hp, int max) {
        events.push_back("hp " + std::to_string(hp) + "/" + std::to_string(max));
    });
    EventDispatcher::AddEventListener<int, int>(Texts::EventUpdateArmor, token, [&events](int a, int max) {
        events.push_back("armor " + std::to_string(a) + "/" + std::to_string(max));
    });
    CharacterHealth* player = Character(true, 100, 0);
    events.clear();  // what the player's Init told the HUD
    player->Deal(Damage(10.5f));
    // 89.5 health is left and shown as 90, so the HUD value is not simply cut to an integer. The
    // armour is reported as well, though this hit had none to take, and the order of the three is
    // part of the check.
    EXPECT_EQ(events, (std::vector<std::string>{"lost", "hp 90/100", "armor 0/100"}));

    engine::TemplateLibrary::RegisterTemplate(
        "Test/Number", [](engine::Node& root) { root.AddComponent<HitEnemyNumberHandler>(); });
    world->HitEnemyNumberPrefab = engine::TemplateLibrary::Load("Test/Number");
    CharacterHealth* enemy = Character(false, 100, 5);
    enemy->GetNode()->SetPosition(glm::vec3(3.0f, 0.0f, 0.0f));
    auto numbers = [] { return FindAll<HitEnemyNumberHandler>(); };
    enemy->Deal(Damage(5));  // armour only: no number
    EXPECT_TRUE(numbers().empty());
    Hit head = Damage(12);
    head.Position = glm::vec3(3.0f, 1.9f, 0.0f);
    // The armour was used up by the hit of 5, so all 12 points reach health and the number shows
    // them in full. It appears at y 2.0 above the enemy's position, not at the hit point, y 1.9.
    enemy->Deal(head);
    ASSERT_EQ(numbers().size(), 1u);
    HitEnemyNumberHandler* number = numbers()[0];
    EXPECT_TRUE(number->IsHeadKill);
    EXPECT_DOUBLE_EQ(number->Damage, 12.0);
    EXPECT_EQ(number->GetNode()->Position(), glm::vec3(3.0f, 2.0f, 0.0f));
    // The player never gets one.
    events.clear();
    // The player's first hit came before the number prefab was set, so only this one can show that
    // a player's loss spawns no number.
    player->Deal(Damage(1));
    EXPECT_EQ(numbers().size(), 1u);
}

}  // namespace
}  // namespace game::test
