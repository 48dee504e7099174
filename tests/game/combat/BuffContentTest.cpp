/*
 * Runs one buff from the shipped data tables on an actor spawned through the pool, instead of the
 * hand-made records the fixture offers. The test loads the tables, spawns and initialises the
 * soldier, adds the buff and steps frames. It then checks the attack factor, the effect's place
 * and the log while the buff runs, and the clean-up once its duration has passed.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/boot/GameplayComponentTypes.h"
#include "tests/game/combat/BuffFixture.h"

namespace game::test {
namespace {

class BuffContentTest : public BuffFixture {
protected:
    void TearDown() override {
        // The loaded tables are dropped before the base teardown, which resets the actor table
        // itself and then takes down the battle.
        GameDataManager::Clear();
        BuffFixture::TearDown();
    }
};

// The shipped berserk buff on a shipped rifleman spawned from the pool: its lasting effect shows at the
// point its handler names, follows the character and goes with the buff.
TEST_F(BuffContentTest, AShippedBuffRunsOnASpawnedActorWithItsEffectAtItsPoint) {
    GameplayComponentTypes::Register();
    // The fixture's SetUp has already put an empty actor table in place, so the tables are cleared
    // before the shipped ones are loaded.
    GameDataManager::Clear();
    GameDataManager::LoadStaticDatas();
    // Both ids are checked before the lookups below, because operator[] on a missing key would
    // insert an empty entry and hand back a null pointer.
    ASSERT_TRUE(GameDataManager::ActorInfos && GameDataManager::ActorInfos->contains(201));
    ASSERT_TRUE(GameDataManager::BuffDataDic.contains(10022));
    const std::shared_ptr<ActorInfo> info = (*GameDataManager::ActorInfos)[201];
    const std::shared_ptr<BuffData> berserk = GameDataManager::BuffDataDic[10022];
    ASSERT_EQ(berserk->AffectType, BuffType::ActorAttackFactor);
    ASSERT_FALSE(berserk->EffectPaths.empty());

    engine::Node* node =
        GamePoolManager::Instance().Spawn(std::string(Texts::AvatarPath) + info->Prefab,
                                          glm::vec3(2.0f, 0.0f, 1.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    ASSERT_NE(node, nullptr);
    Actor* soldier = node->GetComponent<Actor>();
    ASSERT_NE(soldier, nullptr);
    soldier->GroupId = Layers::GroupEnemyId;
    soldier->Init(info);
    // The buff and its effect report nothing (the character's AI graphs come with the enemy AI's content).
    engine::LogCapture log;
    const float before = soldier->GetActorAttackFactor();
    Buffs(soldier).AddBuff(berserk, node, Hit{});
    Step(3);

    ASSERT_NE(RunningBuff(soldier, 10022), nullptr);
    EXPECT_FLOAT_EQ(soldier->GetActorAttackFactor(),
                    before + Buffs(soldier).GetAffectData(*RunningBuff(soldier, 10022)));
    // Without this check a buff whose affect data is zero would still satisfy the equality above.
    EXPECT_GT(soldier->GetActorAttackFactor(), before);
    ASSERT_EQ(RunningBuff(soldier, 10022)->Effects.size(), berserk->EffectPaths.size());
    EffectHandler* effect = RunningBuff(soldier, 10022)->Effects[0].Get();
    ASSERT_NE(effect, nullptr);
    engine::Node* point = soldier->EPDic[effect->EP].Get();
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(effect->cacheEP.Get(), point);
    EXPECT_TRUE(effect->GetNode()->ActiveSelf());
    EXPECT_LT(glm::distance(effect->GetNode()->Position(), point->Position()), 1e-4f);
    node->SetPosition(node->Position() + glm::vec3(0.0f, 0.0f, 3.0f));
    Step();
    EXPECT_LT(glm::distance(effect->GetNode()->Position(), point->Position()), 1e-4f);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning) + log.Count(engine::LogLevel::Error), 0u);

    Advance(berserk->Duration);
    EXPECT_EQ(RunningBuff(soldier, 10022), nullptr);
    // The buff entry is gone by now, but the effect's node went back to its pool and was not
    // destroyed, so it can still be asked for here.
    EXPECT_FALSE(GamePoolManager::Instance().IsSpawned(effect->GetNode()));
}

}  // namespace
}  // namespace game::test
