// The companion avatar: where Init places it, how fast it follows, its jumps onto the anchor, the
// flocking between companions, the obstacle sensors, dummies, the owner's spawn and despawn, and facing
// the owner's aim.

#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <memory>
#include <string>

#include "engine/core/Mathf.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Node.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/FlockEntity.h"
#include "game/core/GameHelper.h"
#include "tests/game/ScratchApp.h"
#include "tests/game/actors/MotorFixture.h"

namespace game::test {
namespace {

/// The avatar's place under its owner in these templates: the anchor's offset.
const glm::vec3 kAvatarOffset(0.8f, 1.8f, -0.6f);

/// Owners without a motor (a bare actor) carrying a companion, over no ground: nothing is in the way
/// unless a test puts it there.
class FlockTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch = std::make_unique<ScratchApp>();
        Step(70);  // past the first second, so the first jump onto an anchor may come at once
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) scratch->app->Step();
    }

    /// An owner at the position with its companion; Init runs unless told not to.
    FlockEntity* Companion(glm::vec3 position, bool init = true, bool dummy = false) {
        engine::Node* owner = engine::Node::Create("Owner");
        owner->SetPosition(position);
        engine::Node::Create("avatar", owner)->SetLocalPosition(kAvatarOffset);
        auto* actor = owner->AddComponent<Actor>();
        auto* flock = owner->AddComponent<FlockEntity>();
        flock->IsDummy = dummy;
        if (init) flock->Init(actor);
        return flock;
    }

    /// A static box on the "Default" layer (scene geometry).
    static engine::Node* Wall(glm::vec3 position, glm::vec3 size) {
        engine::Node* node = engine::Node::Create("Wall");
        node->SetPosition(position);
        node->AddComponent<engine::BoxCollider>()->SetSize(size);
        return node;
    }

    static glm::vec3 AvatarAt(const FlockEntity* flock) { return flock->Avatar()->Position(); }

    std::unique_ptr<ScratchApp> scratch;
};

struct CeilingCase {
    const char* name;
    float ceiling;  // height of a ceiling's underside above the anchor; 0 for none
    float rise;
};

TEST_F(FlockTest, InitLeavesTheCharacterForTheSceneJustUnderALowCeiling) {
    const CeilingCase cases[] = {
        {"ceiling 1 above", 1.0f, 0.95f}, {"ceiling 2.5 above", 2.5f, 3.0f}, {"open sky", 0.0f, 3.0f}};
    float x = 0.0f;
    for (const CeilingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const glm::vec3 anchor = glm::vec3(x, 0.0f, 0.0f) + kAvatarOffset;
        if (c.ceiling > 0.0f)
            Wall(anchor + glm::vec3(0.0f, c.ceiling + 0.5f, 0.0f), glm::vec3(4.0f, 1.0f, 4.0f));
        Step();
        FlockEntity* flock = Companion(glm::vec3(x, 0.0f, 0.0f));
        EXPECT_EQ(flock->Avatar()->Parent(), nullptr);
        const glm::vec3 at = AvatarAt(flock);
        EXPECT_NEAR(at.x, anchor.x, 1e-4f);
        EXPECT_NEAR(at.z, anchor.z, 1e-4f);
        EXPECT_NEAR(at.y - anchor.y, c.rise, 1e-3f);
        x += 20.0f;
    }

    // Before Init, and for a dummy at any time, the avatar stays where the template put it.
    FlockEntity* idle = Companion(glm::vec3(100.0f, 0.0f, 0.0f), false);
    FlockEntity* dummy = Companion(glm::vec3(140.0f, 0.0f, 0.0f), true, true);
    Step(30);
    for (FlockEntity* still : {idle, dummy}) {
        EXPECT_EQ(still->Avatar()->Parent(), still->GetNode());
        EXPECT_EQ(still->Avatar()->LocalPosition(), kAvatarOffset);
    }
    EXPECT_EQ(dummy->ID(), idle->ID() + 1) << "ids count up by creation";
}

struct SpeedCase {
    float distance;  // from the anchor, sideways
    float speed;
};

TEST_F(FlockTest, TheFollowSpeedGrowsWithTheDistanceFromTheAnchor) {
    const SpeedCase cases[] = {{9.0f, 12.0f}, {3.5f, 6.0f}, {2.0f, 3.0f}, {0.5f, 1.0f}};
    float z = 0.0f;
    for (const SpeedCase& c : cases) {
        SCOPED_TRACE(c.distance);
        FlockEntity* flock = Companion(glm::vec3(0.0f, 0.0f, z));
        flock->velocityFactor = 1000.0f;  // the smoothed velocity takes the wish at once
        const glm::vec3 anchor = glm::vec3(0.0f, 0.0f, z) + kAvatarOffset;
        flock->Avatar()->SetPosition(anchor + glm::vec3(c.distance, 0.0f, 0.0f));
        Step();
        EXPECT_NEAR(glm::length(flock->CurrentVelocity()), c.speed, 1e-3f);
        EXPECT_EQ(flock->IsSteering(), c.distance > flock->maxRadius);
        if (flock->IsSteering()) {
            EXPECT_LT(flock->CurrentVelocity().x, 0.0f) << "straight back";
        }
        z += 30.0f;
    }
}

TEST_F(FlockTest, AFarCompanionJumpsOntoItsAnchorAtMostOnceASecond) {
    FlockEntity* flock = Companion(glm::vec3(0.0f));
    const glm::vec3 away = kAvatarOffset + glm::vec3(11.0f, 0.0f, 0.0f);
    flock->Avatar()->SetPosition(away);
    Step();
    EXPECT_LT(glm::distance(AvatarAt(flock), kAvatarOffset), 0.5f);
    // Left behind again at once, it flies back until a second has passed since the jump.
    int frames = 0;
    for (; frames < 120; ++frames) {
        flock->Avatar()->SetPosition(away);
        Step();
        if (glm::distance(AvatarAt(flock), kAvatarOffset) < 0.5f) break;
    }
    EXPECT_GE(frames, 59);
    EXPECT_LE(frames, 61);
}

TEST_F(FlockTest, TwoCompanionsAtOnePointPushApart) {
    FlockEntity* first = Companion(glm::vec3(0.0f));
    FlockEntity* second = Companion(glm::vec3(0.0f));
    for (FlockEntity* flock : {first, second}) flock->Avatar()->SetPosition(kAvatarOffset);
    Step();
    EXPECT_GT(glm::distance(AvatarAt(first), AvatarAt(second)), 1e-4f) << "a random way out, not none";
    Step(240);
    const float apart = glm::distance(AvatarAt(first), AvatarAt(second));
    EXPECT_GT(apart, 1.5f);
    EXPECT_TRUE(std::isfinite(apart));
}

TEST_F(FlockTest, ADummyStaysPutButTheOthersStillShyAwayFromIt) {
    FlockEntity* dummy = Companion(glm::vec3(0.0f), true, true);
    // The other's avatar starts 1 to the dummy's right, both within their anchors' idle radius.
    FlockEntity* other = Companion(glm::vec3(1.0f, 0.0f, 0.0f));
    other->velocityFactor = 1000.0f;
    other->Avatar()->SetPosition(kAvatarOffset + glm::vec3(1.0f, 0.0f, 0.0f));
    Step();
    EXPECT_GT(other->CurrentVelocity().x, 0.0f) << "separation outweighs cohesion";
    Step(60);
    EXPECT_EQ(dummy->Avatar()->LocalPosition(), kAvatarOffset);
    EXPECT_GT(AvatarAt(other).x, kAvatarOffset.x + 1.0f);
}

TEST_F(FlockTest, ABlockedWishTurnsToTheFirstFreeSensorAtTheSameSpeed) {
    FlockEntity* flock = Companion(glm::vec3(0.0f));
    flock->velocityFactor = 1000.0f;
    // Five behind its anchor, with a wall 2 ahead of it across the way back (its left stays open).
    const glm::vec3 start = kAvatarOffset - glm::vec3(0.0f, 0.0f, 5.0f);
    Wall(start + glm::vec3(0.0f, 0.0f, 2.0f), glm::vec3(1.5f, 1.5f, 0.2f));
    Step();
    flock->Avatar()->SetPosition(start);
    Step();
    EXPECT_TRUE(flock->IsAvoiding());
    glm::vec3 velocity = flock->CurrentVelocity();
    EXPECT_NEAR(glm::length(velocity), 12.0f, 1e-3f);
    EXPECT_NEAR(velocity.x, -12.0f, 0.5f) << "to the left";
    // Still blocked next frame: the search starts at the left sensor again.
    Step();
    velocity = flock->CurrentVelocity();
    EXPECT_TRUE(flock->IsAvoiding());
    EXPECT_NEAR(velocity.x, -12.0f, 0.5f);
    // Clear of the wall it heads back for the anchor.
    Step(30);
    EXPECT_FALSE(flock->IsAvoiding());
    EXPECT_LT(glm::distance(AvatarAt(flock), kAvatarOffset), 3.0f);
}

TEST_F(FlockTest, TheOwnersDespawnHidesTheAvatarAndItsDestructionTakesItAlong) {
    FlockEntity* flock = Companion(glm::vec3(0.0f));
    engine::Handle<engine::Node> avatar = flock->Avatar();
    flock->OnDespawned();
    EXPECT_FALSE(avatar->ActiveSelf());
    flock->OnSpawned();
    EXPECT_TRUE(avatar->ActiveSelf());
    FlockEntity* dummy = Companion(glm::vec3(5.0f, 0.0f, 0.0f), true, true);
    dummy->OnDespawned();
    EXPECT_TRUE(dummy->Avatar()->ActiveSelf());

    const size_t live = FlockEntity::Entities().size();
    engine::Object::Destroy(flock->GetNode());
    Step(2);
    EXPECT_FALSE(avatar) << "the detached avatar goes with its entity";
    EXPECT_EQ(FlockEntity::Entities().size(), live - 1);
}

TEST_F(FlockTest, TheWanderDirectionDriftsSmoothlyAndDiffersBetweenCompanions) {
    FlockEntity* first = Companion(glm::vec3(0.0f));
    FlockEntity* second = Companion(glm::vec3(20.0f, 0.0f, 0.0f));
    const glm::vec3 a = first->GetWanderVector();
    EXPECT_NEAR(glm::length(a), 1.0f, 1e-4f);
    EXPECT_GT(engine::Mathf::Angle(a, second->GetWanderVector()), 1.0f);
    Step();
    EXPECT_LT(engine::Mathf::Angle(a, first->GetWanderVector()), 5.0f) << "smooth from frame to frame";
    Step(600);
    EXPECT_GT(engine::Mathf::Angle(a, first->GetWanderVector()), 1.0f) << "but it does drift";

    // The alternative steering: alone near its anchor it wanders; far from it the anchor pulls at full
    // speed over a tripled wander.
    first->Avatar()->SetPosition(kAvatarOffset + glm::vec3(0.5f, 0.0f, 0.0f));
    EXPECT_LT(glm::distance(first->FlockingBehaviour(), first->GetWanderVector()), 1e-4f);
    first->Avatar()->SetPosition(kAvatarOffset + glm::vec3(8.0f, 0.0f, 0.0f));
    const glm::vec3 pull = first->FlockingBehaviour() - 3.0f * first->GetWanderVector();
    EXPECT_NEAR(pull.x, -12.0f, 1e-3f);
    EXPECT_NEAR(glm::length(pull), 12.0f, 1e-3f);
}

/// Companions on motored characters face where their owner aims.
using FlockFacingTest = MotorFixture;

TEST_F(FlockFacingTest, TheAvatarTurnsLevelTowardTheOwnersAimTarget) {
    RegisterMover("Test/WithCompanion", controller, [](engine::Node& root) {
        engine::Node::Create("avatar", &root)->SetLocalPosition(kAvatarOffset);
        root.AddComponent<FlockEntity>();
    });
    CharacterMotor* motor = Spawn(glm::vec3(0.0f), "Test/WithCompanion");
    auto* flock = motor->GetNode()->GetComponent<FlockEntity>();
    flock->Init(motor->Actor());
    const glm::vec3 target(30.0f, 10.0f, 0.0f);
    Frames(120, [&] { motor->SetAimTarget(target); });
    glm::vec3 toTarget = target - flock->Avatar()->Position();
    toTarget.y = 0.0f;
    EXPECT_LT(engine::Mathf::Angle(flock->Avatar()->Forward(), toTarget), 2.0f);
    EXPECT_NEAR(flock->Avatar()->Forward().y, 0.0f, 1e-3f) << "level";
}

}  // namespace
}  // namespace game::test
