// The shipped throwables headless: the shipped player, set up through the shipped tables, throws its
// default grenade at a shipped soldier as its motor throws (take it out, aim, the throw animation lets
// go), the grenade flies and blasts, and the enemies hear it; then the player takes a smoke and a toxic
// grenade as their battle rewards give them and throws those.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "game/ai/AISight.h"
#include "game/ai/GeneratedAlert.h"
#include "game/combat/AIListener.h"
#include "game/combat/CharacterGrenade.h"
#include "game/combat/DamageBuff.h"
#include "game/combat/Grenade.h"
#include "game/combat/IAlertListener.h"
#include "game/combat/SmokeGrenade.h"
#include "game/combat/ToxicGrenade.h"
#include "game/combat/VisionBuff.h"
#include "game/data/AIConfig.h"
#include "game/data/RewardInfo.h"
#include "tests/game/actors/ActorFixture.h"
#include "tests/game/combat/HeardAlerts.h"

namespace game::test {
namespace {

class ShippedThrowTest : public ActorFixture {
protected:
    void SetUp() override {
        ActorFixture::SetUp();
        GameDataManager::Clear();
        GameDataManager::LoadStaticDatas();
    }
    void TearDown() override {
        GameDataManager::Clear();
        ActorFixture::TearDown();
    }

    /// A shipped character of the actor table, spawned from the pool and set up by `Actor::Init` (no AI).
    Actor* Shipped(int actorId, int groupId, glm::vec3 at, float yaw, int hp = 0) {
        const auto found = GameDataManager::ActorInfos->find(actorId);
        EXPECT_NE(found, GameDataManager::ActorInfos->end()) << actorId;
        if (found == GameDataManager::ActorInfos->end()) return nullptr;
        std::shared_ptr<const ActorInfo> info = found->second;
        if (hp > 0) {
            // The same soldier, with health that outlasts every blast of the test.
            auto sturdy = std::make_shared<ActorInfo>(*info);
            sturdy->HP = hp;
            info = sturdy;
        }
        engine::Node* node =
            GamePoolManager::Instance().Spawn(std::string(Texts::AvatarPath) + info->Prefab, at,
                                              glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)));
        EXPECT_NE(node, nullptr);
        if (!node) return nullptr;
        Actor* actor = node->GetComponent<Actor>();
        actor->GroupId = groupId;
        if (groupId == Layers::GroupPlayerId && actorId == 101) world->CurrentPlayer = actor;
        const AIConfig noAI;
        actor->Init(info, &noAI);
        return actor;
    }

    /// A pair of ears on the character layer: an AI listener handing what it hears to a recorder.
    HeardAlerts* Ears(glm::vec3 at) {
        engine::Node* node = Box("Ears", at, glm::vec3(0.5f));
        node->SetLayer(Layers::Get().CharacterLayer);
        auto* heard = node->AddComponent<HeardAlerts>();
        node->AddComponent<AIListener>();
        return heard;
    }

    bool StepUntil(const std::function<bool()>& done, int frames = 600) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }

    /// The motor's throw at the target: the grenade taken out, the throw aimed, and the animation's release.
    /// Returns the grenade that left the hand (none when the throw did not happen).
    engine::Node* Throw(CharacterMotor* motor, glm::vec3 target) {
        EXPECT_TRUE(StepUntil([&] { return !motor->HasGrenadeInHand(); })) << "the last throw is over";
        motor->InputTakeGrenade();
        EXPECT_TRUE(motor->IsGrenadeTakenOut());
        Step(10);
        motor->InputThrowGrenade(target);
        EXPECT_TRUE(motor->IsThrowingGrenade());
        engine::Node* hand = motor->RightHandGrenade();
        EXPECT_NE(hand, nullptr);
        EXPECT_TRUE(StepUntil([&] { return !motor->IsThrowingGrenade(); }));
        return hand;
    }

    /// The reward row of that type naming that throwable, as the shipped reward table has it.
    static const RewardInfo* Reward(BuffType type, int weaponId) {
        for (const auto& [id, reward] : GameDataManager::LevelUpRewardDic)
            if (reward && reward->Type == RewardType::Buff && reward->BuffType == type &&
                reward->WeaponId == weaponId)
                return reward.get();
        return nullptr;
    }

    /// A battle reward's throwable as the reward gives it: one (two with the study talent), or filled up.
    void Take(Actor* player, const RewardInfo& reward) {
        CharacterGrenade* slot = player->GrenadeController.Get();
        const bool doubled = battle.influences.TalentProperty->StudyDoubleThrowProp;
        if (reward.BuffType == BuffType::OneGrenade)
            slot->ReplaceThrowItem(reward.WeaponId, doubled ? 2 : 1, false);
        else
            slot->ReplaceThrowItem(reward.WeaponId, 0, true);
    }
};

TEST_F(ShippedThrowTest, ThePlayerThrowsTheShippedGrenadeAndItsBlastHurtsAndIsHeard) {
    battle.influences.TalentProperty->DefaultGrenadeAmount = 2;
    engine::LogCapture log;
    Actor* player = Shipped(101, Layers::GroupPlayerId, glm::vec3(0.0f), 0.0f);
    Actor* enemy = Shipped(201, Layers::GroupEnemyId, glm::vec3(0.5f, 0.0f, 7.0f), 180.0f, 100000);
    HeardAlerts* ears = Ears(glm::vec3(-3.0f, 1.0f, 9.0f));
    ASSERT_TRUE(player && enemy);
    CharacterMotor* motor = player->Motor();
    CharacterGrenade* slot = player->GrenadeController.Get();
    ASSERT_NE(slot, nullptr) << "the shipped player carries a throwable slot";
    ASSERT_NE(slot->WeaponInfo, nullptr);
    EXPECT_EQ(slot->WeaponInfo->ID, StaticDatas::DefualtGrenadeWeaponId);
    EXPECT_EQ(slot->MaxCount, slot->WeaponInfo->ThrowItemMaxCount);
    EXPECT_EQ(slot->RemainCount, 2);
    // The hand models are the record's: pooled, at the grenade points, with the record's grenade.
    engine::Node* right = motor->Grenade.Right.Get();
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->Parent(), player->EffectPoint("Grenade_R"));
    EXPECT_TRUE(GamePoolManager::Instance().IsSpawned(right));
    ASSERT_NE(right->GetComponent<Grenade>(), nullptr);
    EXPECT_EQ(right->GetComponent<Grenade>()->WeaponId, slot->WeaponInfo->ID);
    // The soldier reads its item from the grenade in its hand.
    ASSERT_NE(enemy->GrenadeController.Get(), nullptr);
    ASSERT_NE(enemy->GrenadeController->WeaponInfo, nullptr);
    EXPECT_EQ(enemy->GrenadeController->WeaponInfo->ID, slot->WeaponInfo->ID);
    Step(10);

    const float health = enemy->Health();
    engine::Handle<engine::Node> thrown = Throw(motor, enemy->GetNode()->Position());
    ASSERT_TRUE(thrown);
    EXPECT_EQ(slot->RemainCount, 1);
    auto* grenade = thrown->GetComponent<Grenade>();
    ASSERT_NE(grenade, nullptr);
    EXPECT_TRUE(grenade->IsFlying());
    EXPECT_EQ(grenade->Attacker(), player);
    EXPECT_EQ(thrown->Layer(), Layers::Get().MissileLayer);
    EXPECT_NE(thrown->Find("effects_GrenadeTips(Clone)"), nullptr) << "the marker flies with it";
    ASSERT_EQ(world->FlyingGrenade.size(), 1u);
    EXPECT_EQ(world->FlyingGrenade[0].Get(), thrown.Get());

    // Near the end of the fuse the blast area shows on the ground, as large as the blast.
    float previewScale = 0.0f;
    ASSERT_TRUE(StepUntil(
        [&] {
            if (thrown && grenade->Preview()) previewScale = grenade->Preview()->LocalScale().x;
            return !thrown;
        },
        400))
        << "the fuse ends it";
    EXPECT_FLOAT_EQ(previewScale, 2.0f * slot->WeaponInfo->ExplodeRadius);
    EXPECT_TRUE(world->FlyingGrenade.empty());
    EXPECT_LT(enemy->Health(), health) << "the blast reached the soldier";
    ASSERT_EQ(ears->heard.size(), 1u) << "the blast effect's alert";
    EXPECT_EQ(ears->heard[0].Actor.Get(), player);
    EXPECT_FALSE(ears->heard[0].IsDirect);
    EXPECT_TRUE(ears->heard[0].IsHostile);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

TEST_F(ShippedThrowTest, RewardedSmokeAndToxicGrenadesAreThrownWithTheirModifiers) {
    Actor* player = Shipped(101, Layers::GroupPlayerId, glm::vec3(0.0f), 0.0f);
    Actor* enemy = Shipped(201, Layers::GroupEnemyId, glm::vec3(0.5f, 0.0f, 7.0f), 180.0f, 100000);
    ASSERT_TRUE(player && enemy);
    // The soldier's template sees with its own AISight.
    auto* sight = enemy->GetNode()->GetComponent<AISight>();
    ASSERT_NE(sight, nullptr);
    sight->Distance = 40.0f;
    CharacterMotor* motor = player->Motor();
    CharacterGrenade* slot = player->GrenadeController.Get();
    ASSERT_NE(slot, nullptr);
    Step(10);

    // A smoke grenade from its "one more" reward: a new item starts empty, then one.
    const RewardInfo* smokeReward = Reward(BuffType::OneGrenade, 1092);
    ASSERT_NE(smokeReward, nullptr) << "a battle reward gives the smoke grenade";
    Take(player, *smokeReward);
    ASSERT_NE(slot->WeaponInfo, nullptr);
    EXPECT_EQ(slot->WeaponInfo->ID, 1092);
    EXPECT_EQ(slot->RemainCount, 1);
    ASSERT_NE(motor->Grenade.Right.Get(), nullptr);
    EXPECT_NE(motor->Grenade.Right->GetComponent<SmokeGrenade>(), nullptr);
    const float health = enemy->Health();
    engine::Handle<engine::Node> smoke = Throw(motor, enemy->GetNode()->Position());
    ASSERT_TRUE(smoke);
    ASSERT_NE(smoke->GetComponent<SmokeGrenade>(), nullptr);
    EXPECT_EQ(slot->RemainCount, 0);
    ASSERT_TRUE(StepUntil([&] { return !smoke; }, 400));
    auto* vision = enemy->GetNode()->GetComponent<VisionBuff>();
    ASSERT_NE(vision, nullptr) << "the smoke reached the soldier";
    EXPECT_TRUE(vision->IsRunning());
    EXPECT_NEAR(sight->Distance, 4.0f, 1e-3f);
    EXPECT_FLOAT_EQ(enemy->Health(), health) << "smoke hurts nobody";

    // A toxic grenade from its "fill up" reward: as many as the slot holds.
    const RewardInfo* toxicReward = Reward(BuffType::FillUpGrenade, 1093);
    ASSERT_NE(toxicReward, nullptr) << "a battle reward gives the toxic grenade";
    Take(player, *toxicReward);
    ASSERT_NE(slot->WeaponInfo, nullptr);
    EXPECT_EQ(slot->WeaponInfo->ID, 1093);
    EXPECT_GT(slot->MaxCount, 1);
    EXPECT_EQ(slot->RemainCount, slot->MaxCount);
    engine::Handle<engine::Node> toxic = Throw(motor, enemy->GetNode()->Position());
    ASSERT_TRUE(toxic);
    ASSERT_NE(toxic->GetComponent<ToxicGrenade>(), nullptr);
    EXPECT_EQ(slot->RemainCount, slot->MaxCount - 1);
    ASSERT_TRUE(StepUntil([&] { return !toxic; }, 400));
    auto* weakened = enemy->GetNode()->GetComponent<DamageBuff>();
    ASSERT_NE(weakened, nullptr) << "the gas reached the soldier";
    EXPECT_TRUE(weakened->IsRunning());
    EXPECT_FLOAT_EQ(enemy->Motor()->DamageMultiplier, 0.5f);
}

}  // namespace
}  // namespace game::test
