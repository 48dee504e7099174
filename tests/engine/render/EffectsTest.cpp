/*
 * Plays particle systems and trails frame by frame and checks their clocks, counts and play
 * states. The tests advance time with Steps() at 60 frames a second, so expected values follow
 * from the number of frames: 30 steps are half a second. Burst() supplies the particle systems
 * with a fixed emission rate, and one test reads the executable's allocation counter around a
 * call. The time scale is global, so the test that changes it puts it back.
 */
#include <vector>

#include "RenderTestSupport.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/Object.h"
#include "engine/scene/Time.h"
#include "tests/engine/render/AllocationCount.h"

using engine::Node;
using engine::ParticleSystem;
using rendertest::RenderTest;

namespace {

class EffectsTest : public RenderTest {
protected:
    // At 60 particles a second and 60 frames a second, one particle is due per frame, so a count
    // can be read off the steps until the first particles die. The system does not loop unless
    // asked to.
    ParticleSystem* Burst(float duration, float lifetime, bool loop = false) {
        auto* particles = Node::Create("Burst")->AddComponent<ParticleSystem>();
        particles->duration = duration;
        particles->startLifetime = lifetime;
        particles->loop = loop;
        particles->emission.rateOverTime = 60.0f;
        return particles;
    }
};

}  // namespace

TEST_F(EffectsTest, ABurstPlaysUntilItsLastParticleDies) {
    ParticleSystem* burst = Burst(0.5f, 0.5f);
    EXPECT_TRUE(burst->IsPlaying());  // plays on awake
    Steps(20);
    EXPECT_TRUE(burst->IsEmitting());
    EXPECT_NEAR(burst->ParticleCount(), 20, 1);
    Steps(20);  // 0.67 s: emission over, particles still out
    EXPECT_FALSE(burst->IsEmitting());
    EXPECT_TRUE(burst->IsPlaying());
    // Emission ends at 0.5 s and the last particle lives another 0.5 s, so all are gone at 1 s; 65
    // frames are 1.08 s.
    Steps(25);  // past 1 s
    EXPECT_FALSE(burst->IsPlaying());
    EXPECT_EQ(burst->ParticleCount(), 0);
    burst->Play();
    EXPECT_TRUE(burst->IsEmitting());
    // Playing a finished system starts its clock from zero again.
    EXPECT_FLOAT_EQ(burst->Time(), 0.0f);
}

TEST_F(EffectsTest, StopClearAndSimulate) {
    ParticleSystem* smoke = Burst(2.0f, 1.0f, true);
    Steps(30);
    smoke->Stop();
    EXPECT_TRUE(smoke->IsPlaying());  // what is out lives on
    smoke->Clear();
    EXPECT_FALSE(smoke->IsPlaying());
    EXPECT_EQ(smoke->ParticleCount(), 0);

    // The cycle is 2 s long, so 2.5 s wrap round to a time of 0.5. With a lifetime of 1 s, the
    // particles of the last second are alive, which makes 60.
    smoke->Simulate(2.5f);
    EXPECT_TRUE(smoke->IsPaused());
    EXPECT_NEAR(smoke->Time(), 0.5f, 1e-4f);
    EXPECT_EQ(smoke->ParticleCount(), 60);
    Steps(5);
    EXPECT_NEAR(smoke->Time(), 0.5f, 1e-4f);
    smoke->Play();
    // Unlike the plain Stop() above, this one also removes the particles, so the system is stopped
    // at once, with no frame in between.
    smoke->Stop(true, ParticleSystem::StopBehavior::StopEmittingAndClear);
    EXPECT_TRUE(smoke->IsStopped());
}

TEST_F(EffectsTest, UnscaledSystemsPlayThroughAPauseAndChildrenFollow) {
    ParticleSystem* parent = Burst(1.0f, 1.0f, true);
    auto* child = Node::Create("Sparks", parent->GetNode())->AddComponent<ParticleSystem>();
    child->useUnscaledTime = true;
    engine::Time::SetTimeScale(0.0f);
    // With a time scale of 0 the parent stands still, while the child counts the 30 real frames as
    // 0.5 s.
    Steps(30);
    EXPECT_FLOAT_EQ(parent->Time(), 0.0f);
    EXPECT_NEAR(child->Time(), 0.5f, 1e-3f);
    parent->Stop(true, ParticleSystem::StopBehavior::StopEmittingAndClear);
    EXPECT_TRUE(child->IsStopped());
    // Left at 0, the scale would freeze whatever runs on scaled time after this test.
    engine::Time::SetTimeScale(1.0f);
}

// A muzzle flash replays its tree every shot: a small tree (inactive branches included) plays and stops
// whole without allocating, and a tree larger than the calls' stack buffer still reaches every system.
TEST_F(EffectsTest, TreeCallsReachEverySystemAndASmallTreeAllocatesNothing) {
    for (int systems : {3, 40}) {
        SCOPED_TRACE(systems);
        ParticleSystem* root = Burst(0.2f, 0.2f);
        std::vector<ParticleSystem*> all{root};
        Node* branch = Node::Create("Branch", root->GetNode());
        branch->SetActive(false);
        // Odd numbers go under the inactive branch and even ones directly under the root. With 3
        // systems that is one of each, so even the small tree has an inactive part.
        for (int i = 1; i < systems; ++i)
            all.push_back(
                Node::Create("Spark", i % 2 ? branch : root->GetNode())->AddComponent<ParticleSystem>());
        Steps(1);  // all play on awake: the render system's list has grown to the tree
        root->Stop(true, ParticleSystem::StopBehavior::StopEmittingAndClear);
        Steps(1);
        for (ParticleSystem* system : all) ASSERT_FALSE(system->IsPlaying());
        // The counter is read directly before and after Play(), so allocations made by the checks
        // and by the building of the tree stay out of the difference.
        const unsigned long before = engine::test::AllocationCount();
        root->Play(true);
        const unsigned long played = engine::test::AllocationCount() - before;
        for (ParticleSystem* system : all) EXPECT_TRUE(system->IsEmitting());
        root->Stop(true, ParticleSystem::StopBehavior::StopEmittingAndClear);
        for (ParticleSystem* system : all) EXPECT_FALSE(system->IsPlaying());
        // Only the tree of 3 must play without allocating. For the tree of 40 the test asks just
        // that every system is reached.
        if (systems <= 16) {
            EXPECT_EQ(played, 0u);
        }
        engine::Object::Destroy(root->GetNode());
    }
}

TEST_F(EffectsTest, TrailPointsAgeOutAndClearEmptiesTheTrail) {
    auto* trail = Node::Create("Bullet")->AddComponent<engine::TrailRenderer>();
    trail->time = 0.25f;
    // The node moves before each step, so each frame records one new point at the new place.
    // Points are ordered from oldest to newest, which puts x = 9 at index 9.
    for (int i = 0; i < 10; ++i) {
        trail->GetNode()->SetPosition({static_cast<float>(i), 0, 0});
        Steps(1);
    }
    // A quarter second at 60 frames a second: 15 frames; the 10 points are all young.
    EXPECT_EQ(trail->PositionCount(), 10);
    EXPECT_EQ(trail->GetPosition(9), glm::vec3(9, 0, 0));
    // 20 frames are 0.33 s, longer than the 0.25 s a point lives.
    Steps(20);  // standing still adds nothing; the old points fade
    EXPECT_LE(trail->PositionCount(), 1);
    trail->GetNode()->SetPosition({50, 0, 0});
    // The trail is cleared after the jump, so the next frame starts it at x = 50 with a single
    // point and draws no streak from x = 9.
    trail->Clear();
    EXPECT_EQ(trail->PositionCount(), 0);
    Steps(1);
    EXPECT_EQ(trail->PositionCount(), 1);
    EXPECT_EQ(trail->GetPosition(0), glm::vec3(50, 0, 0));
}
