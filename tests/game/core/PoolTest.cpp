/*
 * Runs the pooling of node instances from template to spawn, despawn, reuse and expiry. The
 * fixture registers a template whose root and child both carry a listener, and spawns it through
 * the GamePoolManager singleton; the listeners append to one message log that the tests compare.
 * Timed despawns and expiry advance only as the fixture's frame loop is stepped. The manager
 * outlives the tests, so each one starts with Initial and ends with Release, and the loop has to
 * be current before that.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/template/TemplateLibrary.h"
#include "game/core/GamePoolManager.h"

namespace game {
namespace {

using ::testing::ElementsAre;

// One log for the listeners of every instance, so it also shows the order between a root and its
// child. It lasts for the whole process, hence the clearing in SetUp.
std::vector<std::string>& Messages() {
    static std::vector<std::string> messages;
    return messages;
}

/// Records the pool messages its node receives.
class PoolListener : public engine::ComponentOf<PoolListener> {
public:
    // Messages are bound by their text, so these names must match the ones the pool sends.
    PoolListener() {
        RegisterMessage("OnSpawned", &PoolListener::OnSpawned);
        RegisterMessage("OnDespawning", &PoolListener::OnDespawning);
        RegisterMessage("OnDespawned", &PoolListener::OnDespawned);
    }
    void OnSpawned(SpawnPool* pool) { Note("OnSpawned", pool); }
    void OnDespawning(SpawnPool* pool) { Note("OnDespawning", pool); }
    void OnDespawned(SpawnPool* pool) { Note("OnDespawned", pool); }

private:
    // Adds the node's name and the message to the log. A null pool adds a suffix, which makes the
    // exact comparisons in the tests fail.
    void Note(const char* what, SpawnPool* pool) {
        Messages().push_back(GetNode()->Name() + "." + what + (pool ? "" : "(no pool)"));
    }
};

class PoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        loop.MakeCurrent();
        Messages().clear();
        // The builder gives the template a child, so the tests can see that messages reach the
        // whole subtree.
        bullet = engine::TemplateLibrary::RegisterTemplate("Units/Bullet", [](engine::Node& root) {
            root.AddComponent<PoolListener>();
            engine::Node::Create("Tip", &root)->AddComponent<PoolListener>();
        });
        pools.Initial();
    }
    void TearDown() override {
        // The instances are released before the template they were made from is removed.
        pools.Release();
        engine::TemplateLibrary::Remove("Units/Bullet");
    }
    engine::Node* Spawn() { return pools.Spawn("Units/Bullet", glm::vec3(1, 2, 3), glm::quat(1, 0, 0, 0)); }
    // Steps whole frames, counting 60 to the second; the added 0.5 rounds to the nearest frame, so
    // a product just under a whole number does not lose one. The number of steps does not depend
    // on the time scale, so a paused game still gets its frames.
    void Seconds(float seconds) {
        for (int frames = static_cast<int>(seconds * 60.0f + 0.5f); frames > 0; --frames) loop.Step();
    }

    engine::FrameLoop loop;
    // Refers to the singleton, so a test that skipped Release would pass its pools on to the next.
    GamePoolManager& pools = GamePoolManager::Instance();
    std::shared_ptr<const engine::Template> bullet;
};

TEST_F(PoolTest, SpawnAndDespawnReuseTheOldestInstanceWithTheirMessages) {
    engine::Node* first = Spawn();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Name(), "Bullet(Clone)001");
    EXPECT_EQ(first->Parent(), pools.entityPool()->GetNode());
    EXPECT_EQ(first->Position(), glm::vec3(1, 2, 3));
    // The root is told before its child.
    EXPECT_THAT(Messages(), ElementsAre("Bullet(Clone)001.OnSpawned", "Tip.OnSpawned"));
    EXPECT_TRUE(pools.IsPrefabExists("Bullet"));
    EXPECT_TRUE(pools.IsSpawned(first));

    engine::Node* second = Spawn();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->Name(), "Bullet(Clone)002");

    Messages().clear();
    // A delay of 0 despawns at once, and the last argument moves the instance under the shared
    // holder node. A plain despawn on the pool leaves the parent as it is.
    pools.Despawn(first, 0.0f, true);
    EXPECT_FALSE(first->ActiveSelf());
    EXPECT_EQ(first->Parent(), pools.despawnObjects());
    EXPECT_FALSE(pools.IsSpawned(first));
    // The whole subtree hears OnDespawning before the first OnDespawned is sent.
    EXPECT_THAT(Messages(), ElementsAre("Bullet(Clone)001.OnDespawning", "Tip.OnDespawning",
                                        "Bullet(Clone)001.OnDespawned", "Tip.OnDespawned"));
    EXPECT_EQ(Spawn(), first) << "the despawned instance is the next one handed out";
    EXPECT_TRUE(first->ActiveSelf());
    EXPECT_EQ(first->Parent(), pools.entityPool()->GetNode());
}

TEST_F(PoolTest, DespawnErrorsChangeNothing) {
    engine::Node* instance = Spawn();
    SpawnPool* pool = pools.entityPool();
    pool->Despawn(instance);
    // Capturing starts after the valid despawn, so the errors found belong to the calls that
    // follow.
    engine::LogCapture log;
    pool->Despawn(instance);
    EXPECT_TRUE(
        log.Contains("SpawnPool GameEntities: Bullet(Clone)001 has already been despawned. You cannot "
                     "despawn something more "
                     "than once!",
                     engine::LogLevel::Error));
    engine::Node* stranger = engine::Node::Create("Stranger");
    pool->Despawn(stranger);
    EXPECT_TRUE(
        log.Contains("SpawnPool GameEntities: Stranger not found in SpawnPool", engine::LogLevel::Error));
    pools.Despawn(stranger, 0.0f, true);  // the manager leaves what its pool did not spawn alone
    EXPECT_TRUE(stranger->ActiveSelf());
    EXPECT_FALSE(PoolManager::Pools.Destroy("Nowhere"));
    EXPECT_TRUE(log.Contains("PoolManager: Unable to destroy 'Nowhere'. Not in PoolManager"));
}

// The first timer is due at 2.0 s. At 0.5 s it has 1.5 s left, so the new delay of 1.0 s is nearer
// and moves the end to 1.5 s. At 1.4 s the instance is still out with 0.1 s to go; the paused 5 s
// do not count, and the next 0.2 s carry it past the end.
TEST_F(PoolTest, TimedDespawnKeepsTheNearerTimeAndStandsStillWhilePaused) {
    engine::Node* instance = Spawn();
    pools.Despawn(instance, 2.0f, true);
    Seconds(0.5f);
    pools.Despawn(instance, 1.0f, true);
    Seconds(0.9f);
    EXPECT_TRUE(instance->ActiveSelf());
    engine::Time::SetTimeScale(0.0f);
    Seconds(5.0f);
    EXPECT_TRUE(instance->ActiveSelf()) << "paused: no count-down";
    // The time scale is global and has to return to 1 both for the rest of this test and for those
    // after it.
    engine::Time::SetTimeScale(1.0f);
    Seconds(0.2f);
    EXPECT_FALSE(instance->ActiveSelf());
    EXPECT_EQ(instance->Parent(), pools.despawnObjects());

    engine::Node* again = Spawn();
    pools.Despawn(again, 2.0f, true);
    // A zero delay overrides the 2 s timer and must also drop its entry, or the pending count
    // would stay at 1.
    pools.Despawn(again, 0.0f, true);
    EXPECT_FALSE(again->ActiveSelf());
    EXPECT_EQ(pools.entityPool()->PendingDespawnCount(), 0u);
}

TEST_F(PoolTest, PendingTimedDespawnsCanAllBeCarriedOutAtOnce) {
    engine::Node* held = Spawn();
    engine::Node* loose = Spawn();
    engine::Node* kept = Spawn();
    // Goes through the manager, so its timer also carries the move to the holder; the next one
    // goes straight to the pool with no parent. An early despawn has to keep that difference.
    pools.Despawn(held, 3.0f, true);
    pools.entityPool()->Despawn(loose, 2.0f);
    pools.DespawnPendingNow();
    EXPECT_EQ(pools.entityPool()->PendingDespawnCount(), 0u);
    EXPECT_FALSE(held->ActiveSelf());
    EXPECT_EQ(held->Parent(), pools.despawnObjects());
    EXPECT_FALSE(loose->ActiveSelf());
    EXPECT_NE(loose->Parent(), pools.despawnObjects());
    EXPECT_TRUE(kept->ActiveSelf()) << "an instance without a timer stays out";
    EXPECT_FALSE(pools.IsSpawned(held));
    EXPECT_TRUE(pools.IsSpawned(kept));

    // The end of the pool's service takes back what is still out, without a timer too.
    engine::Node* timed = Spawn();
    pools.Despawn(timed, 3.0f, true);
    // Unlike DespawnPendingNow, this also takes instances that have no timer, such as the one kept
    // out above.
    pools.DespawnAllNow();
    EXPECT_FALSE(pools.IsSpawned(kept));
    EXPECT_FALSE(kept->ActiveSelf());
    EXPECT_EQ(timed->Parent(), pools.despawnObjects()) << "a timed one goes to its parent as its timer would";
    EXPECT_EQ(pools.entityPool()->PendingDespawnCount(), 0u);
}

TEST_F(PoolTest, PendingTimedDespawnDoesNotOutliveAnImmediateOne) {
    engine::Node* instance = Spawn();
    pools.Despawn(instance, 1.0f, true);
    pools.entityPool()->Despawn(instance);  // despawned now by another path
    EXPECT_EQ(pools.entityPool()->PendingDespawnCount(), 0u);
    // Getting the same instance back matters here: a leftover 1 s timer would hit exactly this one
    // during the 2 s that follow.
    EXPECT_EQ(Spawn(), instance);
    Seconds(2.0f);
    EXPECT_TRUE(instance->ActiveSelf()) << "the old timer must not take the instance back from its new user";
}

TEST_F(PoolTest, SecondTimedDespawnWithoutParentBringsItCloser) {
    engine::Node* instance = Spawn();
    SpawnPool* pool = pools.entityPool();
    pool->Despawn(instance, 3.0f);
    pool->Despawn(instance, 0.5f);
    // The second call changes the existing entry instead of adding one, so 0.6 s is enough for the
    // shortened delay of 0.5 s.
    EXPECT_EQ(pool->PendingDespawnCount(), 1u);
    Seconds(0.6f);
    EXPECT_FALSE(instance->ActiveSelf());
    EXPECT_EQ(instance->Parent(), pool->GetNode()) << "without a parent it stays where it was";
}

TEST_F(PoolTest, IdleTemplateLosesItsDespawnedInstances) {
    engine::Node* instance = Spawn();
    // The id is stored as a number because the instance is gone by the time of the comparison. A
    // pointer would not do either, since a new node may get the same address.
    const int id = instance->InstanceId();
    pools.Despawn(instance, 0.0f, true);
    // The idle instance is still held after 29 s and gone after 31 s, so the expiry lies between
    // the two.
    Seconds(29.0f);
    EXPECT_EQ(pools.entityPool()->GetPrefabPool("Bullet")->DespawnedCount(), 1u);
    Seconds(2.0f);
    EXPECT_EQ(pools.entityPool()->GetPrefabPool("Bullet")->DespawnedCount(), 0u);
    engine::Node* fresh = Spawn();
    EXPECT_NE(fresh->InstanceId(), id);
}

TEST_F(PoolTest, ReleaseThenInitialGivesAnEmptyPoolAndANewHolder) {
    Spawn();
    engine::Node* oldHolder = pools.despawnObjects();
    pools.Release();
    pools.Initial();
    // Runs a frame, so that anything put off until then has its chance to disturb the new pool
    // before the checks.
    loop.Step();
    EXPECT_TRUE(PoolManager::Pools.ContainsKey("GameEntities"));
    EXPECT_FALSE(pools.IsPrefabExists("Bullet"));
    EXPECT_NE(pools.despawnObjects(), nullptr);
    // The old holder is only compared by address and never dereferenced after Release.
    EXPECT_NE(pools.despawnObjects(), oldHolder);
    EXPECT_EQ(pools.entityPool()->GetNode()->Name(), "GameEntitiesPool");

    engine::LogCapture log;
    PoolManager::Pools.Create("GameEntities");
    EXPECT_TRUE(log.Contains("A pool with the name 'GameEntities' already exists.", engine::LogLevel::Error));
}

TEST_F(PoolTest, CappedTemplateRecyclesTheOldestSpawned) {
    // The pool is set up before the first spawn, with 2 as its cap. Two spawns fill it, and the
    // third takes back the first instance instead of making another, so the total stays at 2.
    pools.CreatePrefabPool(bullet, 1, 2);
    engine::Node* a = Spawn();
    engine::Node* b = Spawn();
    engine::Node* c = Spawn();
    EXPECT_EQ(c, a) << "at the cap the oldest spawned instance is despawned and handed out again";
    EXPECT_TRUE(pools.IsSpawned(b));
    EXPECT_TRUE(pools.IsSpawned(c));
    EXPECT_EQ(pools.entityPool()->GetPrefabPool("Bullet")->TotalCount(), 2u);
}

TEST_F(PoolTest, ReservedInstancesAreMadeUpFrontAndOutliveTheExpiry) {
    // Reservations add up, 3 + 2 = 5, and the instances exist at once in the despawned state.
    pools.Reserve(bullet, 3);
    pools.Reserve(bullet, 2);
    PrefabPool* pool = pools.entityPool()->GetPrefabPool("Bullet");
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->TotalCount(), 5u) << "each user's room adds up";
    EXPECT_EQ(pool->DespawnedCount(), 5u);
    Messages().clear();

    // All five are held out together before any goes back; returning each at once would reuse one
    // instance and prove nothing about the total.
    std::vector<engine::Node*> out;
    for (int i = 0; i < 5; ++i) out.push_back(Spawn());
    EXPECT_EQ(pool->TotalCount(), 5u) << "spawns up to the reserved figure make no instance";
    for (engine::Node* instance : out) pools.Despawn(instance, 0.0f, true);
    Seconds(31.0f);
    EXPECT_EQ(pool->DespawnedCount(), 5u) << "the expiry keeps the reserved instances";

    // The room held falls from 5 to 2 and rises to 3 with the next reservation. The five existing
    // instances already cover that, so none is made, and the expiry then removes the two in
    // excess.
    pools.Unreserve(bullet, 3);
    pools.Reserve(bullet, 1);
    EXPECT_EQ(pool->TotalCount(), 5u) << "room given back is there for the next user";
    Seconds(31.0f);
    EXPECT_EQ(pool->TotalCount(), 3u) << "past the room still held, the idle instances go";
}

// The two templates have different paths but the same name, "Bullet". Finding a pool by name alone
// would hand out the wrong template's instances, or make a new pool at each spawn and never reuse
// one.
TEST_F(PoolTest, AnotherTemplateUnderATakenNameKeepsOnePoolOfItsOwn) {
    auto other = engine::TemplateLibrary::RegisterTemplate("Other/Bullet", [](engine::Node&) {});
    ASSERT_EQ(other->Name(), bullet->Name());
    engine::Node* first = pools.Spawn(bullet, glm::vec3(0), glm::quat(1, 0, 0, 0));
    engine::Node* a = pools.Spawn(other, glm::vec3(0), glm::quat(1, 0, 0, 0));
    pools.Despawn(a, 0.0f, true);
    engine::Node* b = pools.Spawn(other, glm::vec3(0), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(b, a) << "the template's own pool hands its instance out again";
    EXPECT_NE(b, first);
    // TearDown removes only the fixture's own template, so this one is removed here.
    engine::TemplateLibrary::Remove("Other/Bullet");
}

}  // namespace
}  // namespace game
