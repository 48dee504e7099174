/*
 * Drives a battle hub by hand, without stepping the application, and checks its slow motion, the
 * registry of actors by id, and what its start and end clear. The fixture makes a new hub for each
 * test, puts it in BattleManager::Current and hands the old one back afterwards. The tests call
 * the hub's step and lifetime methods directly, so a count or a delay moves on only when a test
 * says so.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "game/actors/Actor.h"
#include "game/world/AgentManager.h"
#include "game/world/BaseAttackInfo.h"
#include "game/world/BattleManager.h"
#include "tests/game/ScratchApp.h"

namespace game::test {
namespace {

class BattleHubTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = BattleManager::Current;
        BattleManager::Current = hub;
    }
    void TearDown() override {
        // The time scale is global, so a test that ended in slow motion would slow the ones after
        // it.
        engine::Time::SetTimeScale(1.0f);
        BattleManager::Current = previous;
    }
    /// The scale each of the next n physics steps leaves behind.
    std::vector<float> Steps(int n) {
        std::vector<float> scales;
        for (int i = 0; i < n; ++i) {
            hub->OnFixedUpdate();
            scales.push_back(engine::Time::TimeScale());
        }
        return scales;
    }
    Actor* MakeActor(const char* name, int uniqueId) {
        Actor* actor = engine::Node::Create(name)->AddComponent<Actor>();
        actor->UniqueId = uniqueId;
        return actor;
    }

    ScratchApp scratch;
    std::shared_ptr<BattleManager> hub = std::make_shared<BattleManager>();
    std::shared_ptr<BattleManager> previous;
};

TEST_F(BattleHubTest, SlowMotionRunsTheCountedStepsSlowAndTheLastRestoresFullSpeed) {
    struct Case {
        const char* name;
        int count;
        float scaleBefore;
        std::vector<float> scales;
        int countAfter;
    };
    // A count of n gives n - 1 slowed steps: with 3, two steps leave 0.05, the third restores 1.0
    // and brings the count to 0, and the fourth has nothing to do. The last two rows differ only
    // in the scale before: a negative count is reset to 0 only when there is slow motion to end.
    const std::vector<Case> cases = {
        {"a count of 1 runs no slowed step", 1, 1.0f, {1.0f, 1.0f}, 0},
        {"a count of 3 slows two steps", 3, 1.0f, {0.05f, 0.05f, 1.0f, 1.0f}, 0},
        {"a negative count ends slow motion at the next step", -1, 0.05f, {1.0f}, 0},
        {"a negative count at full speed changes nothing", -1, 1.0f, {1.0f}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Time::SetTimeScale(c.scaleBefore);
        hub->GameSlowDownCount = c.count;
        EXPECT_EQ(Steps(static_cast<int>(c.scales.size())), c.scales);
        EXPECT_EQ(hub->GameSlowDownCount, c.countAfter);
    }

    hub->IsIgnoreAllSlow = true;
    // The last case left the scale at 1.0, so a hub that acted on the count of 5 would show 0.05
    // here.
    hub->GameSlowDownCount = 5;
    EXPECT_EQ(Steps(2), (std::vector<float>{1.0f, 1.0f}));
    EXPECT_EQ(hub->GameSlowDownCount, 5) << "ignored slow motion is not counted down either";

    // A scale other than the default, and the count of 5 left from above, show that OnAwake resets
    // both.
    hub->GameSlowDownScale = 0.3f;
    hub->OnAwake();
    EXPECT_EQ(hub->GameSlowDownCount, 0);
    EXPECT_FLOAT_EQ(hub->GameSlowDownScale, 0.05f);
    EXPECT_EQ(hub->FixedUpdateCount, 0);
}

TEST_F(BattleHubTest, TheRegistryRefusesIdsOfZeroAndReplacesARepeatedId) {
    AgentManager<Actor> registry;
    engine::LogCapture log;
    Actor* unnamed = MakeActor("Nobody", 0);
    registry.Add(unnamed);
    EXPECT_TRUE(log.Contains("Actor Add Failed Nobody -- 0", engine::LogLevel::Warning));
    EXPECT_TRUE(registry.Entities.empty());

    Actor* first = MakeActor("First", 7);
    Actor* second = MakeActor("Second", 7);
    registry.Add(first);
    registry.Add(second);
    EXPECT_TRUE(log.Contains("Actor Add exists Second -- 7"));
    EXPECT_EQ(registry.FindAgentById(7), second);
    EXPECT_TRUE(registry.IsVaild(second));
    second->GetNode()->SetActive(false);
    EXPECT_FALSE(registry.IsVaild(second));
    registry.Del(7);
    EXPECT_EQ(registry.FindAgentById(7), nullptr);
    registry.Del(7);  // an id that is gone changes nothing
}

TEST_F(BattleHubTest, TheBattlesEndKeepsTheAttackRecordsThatItsStartEmpties) {
    BaseAttackInfo* record = hub->GetNewAttackInfo();
    record->Recycle();
    ASSERT_EQ(hub->AttackInfos.size(), 1u);
    hub->Entities.push_back(MakeActor("Listed", 3));
    hub->ActorManager.Add(MakeActor("Registered", 4));
    int ran = 0;
    // No frame passes in this test, so the ten seconds cannot run out: the callback can only come
    // from OnDestroy.
    hub->AddDestroyItem(DestroyType::Object, engine::Node::Create("Pending"), 10.0f, [&ran] { ++ran; });

    hub->OnDestroy();
    EXPECT_EQ(ran, 1) << "a pending destroy runs at once";
    EXPECT_TRUE(hub->Entities.empty());
    EXPECT_TRUE(hub->ActorManager.Entities.empty());
    EXPECT_EQ(hub->AttackInfos.size(), 1u);

    // OnDestroy emptied this list, so it needs an entry again to show that OnStart clears it too.
    hub->Entities.push_back(MakeActor("Again", 5));
    hub->OnStart();
    EXPECT_TRUE(hub->Entities.empty());
    EXPECT_TRUE(hub->AttackInfos.empty());
    ASSERT_NE(hub->BulletObjects.Get(), nullptr);
    EXPECT_EQ(hub->BulletObjects->Name(), "BulletObjects");
    EXPECT_EQ(hub->EffectObjects->Name(), "EffectObjects");
}

}  // namespace
}  // namespace game::test
