// The throwable slot: its maximum, the count rules of a new or the same item, the hand models and
// what a pooled character gives back at despawn.

#include <gtest/gtest.h>

#include "game/actors/CharacterMotor.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GamePoolManager.h"
#include "game/core/Texts.h"
#include "tests/game/combat/ThrowFixture.h"

namespace game::test {
namespace {

class ThrowableSlotTest : public ThrowFixture {};

TEST_F(ThrowableSlotTest, ThePlayerCarriesTheDoubledItemMaximumPlusTheTalentAndHoldsFreshHandModels) {
    Throwable(1091, 3);
    battle.influences.TalentProperty->StudyDoubleThrowProp = true;
    battle.influences.TalentProperty->DefaultThrowProp = 1;
    battle.influences.TalentProperty->DefaultGrenadeAmount = 2;
    int updates = 0;
    EventToken token;
    EventDispatcher::AddEventListener(Texts::EventOnUpdateGrenade, token, [&] { ++updates; });

    Actor* player = Thrower();
    CharacterGrenade* slot = player->GrenadeController.Get();
    EXPECT_EQ(slot->MaxCount, 7);
    EXPECT_EQ(slot->RemainCount, 3);  // the default amount and the talent's one
    EXPECT_EQ(slot->cachedWepaonId, 1091);
    EXPECT_EQ(updates, 1);
    CharacterMotor* motor = player->Motor();
    engine::Node* right = motor->Grenade.Right.Get();
    engine::Node* left = motor->Grenade.Left.Get();
    ASSERT_NE(right, nullptr);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(right->Parent(), player->EffectPoint("Grenade_R"));
    EXPECT_EQ(left->Parent(), player->EffectPoint("Grenade_L"));
    EXPECT_FALSE(right->ActiveSelf());
    EXPECT_EQ(right->LocalPosition(), glm::vec3(0.0f));
    EXPECT_NE(right, player->GetNode()->Find("HandGrenade", true));
}

TEST_F(ThrowableSlotTest, TheSameItemAddsUpToTheMaximumAndAnotherStartsEmptyUnlessPracticallyUnlimited) {
    Throwable(1091, 5);
    Throwable(1092, 4)->PrefabName = "TestGrenade2";
    RegisterHandModel("Weapons/TestGrenade2");
    Throwable(1093, 100000);
    Actor* player = Thrower();
    CharacterGrenade* slot = player->GrenadeController.Get();
    engine::Node* model = slot->Grenade.Right.Get();
    slot->ReplaceThrowItem(1091, 2, false);
    slot->ReplaceThrowItem(1091, 2, false);
    EXPECT_EQ(slot->RemainCount, 4);
    EXPECT_EQ(slot->Grenade.Right.Get(), model);  // the same item spawns no new models
    slot->ReplaceThrowItem(1091, 9, false);
    EXPECT_EQ(slot->RemainCount, 5);

    slot->ReplaceThrowItem(1092, 1, false);
    EXPECT_EQ(slot->RemainCount, 1);  // emptied first, then the count
    EXPECT_NE(slot->Grenade.Right.Get(), model);
    slot->ReplaceThrowItem(1092, 0, true);
    EXPECT_EQ(slot->RemainCount, 4);

    slot->ReplaceThrowItem(1093, 3, false);
    EXPECT_EQ(slot->RemainCount, 7);  // kept and added to

    // An id the table lacks empties the record and changes nothing else.
    slot->ReplaceThrowItem(4242, 3, false);
    EXPECT_EQ(slot->WeaponInfo, nullptr);
    EXPECT_EQ(slot->RemainCount, 7);
    EXPECT_EQ(slot->cachedWepaonId, 1093);
}

TEST_F(ThrowableSlotTest, ACharacterWithoutHandGrenadeGetsNoItem) {
    Throwable(1091, 3);
    RegisterMover("Test/Bare", controller, [](engine::Node& root) { root.AddComponent<CharacterGrenade>(); });
    Actor* bare = Fighter(2, Record(), glm::vec3(5.0f, 0.0f, 0.0f), false, "Test/Bare");
    CharacterGrenade* slot = bare->GrenadeController.Get();
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->WeaponInfo, nullptr);
    EXPECT_EQ(slot->RemainCount, 0);
}

// A pooled character gives its models back at despawn and forgets them: its next life reads the item
// from the template's hand again and spawns models of its own, so none is despawned twice or shared.
TEST_F(ThrowableSlotTest, ADespawnReturnsTheModelsAndTheNextLifeSpawnsItsOwn) {
    Throwable(1091, 3);
    Actor* enemy = Thrower(false);
    CharacterGrenade* slot = enemy->GrenadeController.Get();
    ASSERT_EQ(slot->cachedWepaonId, 1091);
    engine::Node* hand = enemy->GetNode()->Find("HandGrenade", true);
    engine::Handle<engine::Node> firstRight = slot->Grenade.Right;
    ASSERT_TRUE(firstRight);

    GamePoolManager::Instance().Despawn(enemy->GetNode());
    Step();
    EXPECT_FALSE(GamePoolManager::Instance().IsSpawned(firstRight.Get()));
    EXPECT_EQ(slot->cachedWepaonId, -1);
    EXPECT_EQ(slot->Grenade.Right.Get(), hand);
    EXPECT_EQ(enemy->Motor()->Grenade.Right.Get(), hand);

    // The same object comes back from the pool for a second life.
    Actor* again = Thrower(false);
    ASSERT_EQ(again, enemy);
    EXPECT_EQ(slot->cachedWepaonId, 1091);
    engine::Node* right = slot->Grenade.Right.Get();
    ASSERT_NE(right, nullptr);
    EXPECT_TRUE(GamePoolManager::Instance().IsSpawned(right));
    EXPECT_EQ(right->Parent(), again->EffectPoint("Grenade_R"));
    EXPECT_EQ(again->Motor()->Grenade.Right.Get(), right);
}

}  // namespace
}  // namespace game::test
