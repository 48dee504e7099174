// Pooled bullet entities through the battle hub: launch, flight and its scenery stop, the overlap
// rounds and their hit counts, the lifetimes, and the hub's timed destroys and attack records.

#include <gtest/gtest.h>

#include "engine/physics/SphereCollider.h"
#include "game/combat/BulletFX.h"
#include "game/world/BaseAttackInfo.h"
#include "tests/game/combat/ThrowFixture.h"

namespace game::test {
namespace {

class BulletFXTest : public ThrowFixture {
protected:
    // Registers a bullet with a sphere of radius 0.25 on the bullet layer and makes the shooter.
    // The shooter stands 20 units to the side, out of the way of the bullets, and its target masks
    // must be set before it fires.
    void SetUp() override {
        ThrowFixture::SetUp();
        engine::TemplateLibrary::RegisterTemplate("Test/Bullet", [](engine::Node& root) {
            root.SetLayer(Layers::Get().BulletLayer);
            root.AddComponent<engine::SphereCollider>()->SetRadius(0.25f);
        });
        owner = Target(0, glm::vec3(-20.0f, 0.0f, 0.0f));
        owner->TargetLayerMasks = Layers::Get().CharacterLayerMasks;
        Step(2);
    }

    /// A bullet from "Test/Bullet" at the position, flying along +z at speed for life seconds.
    BulletFX* Shoot(glm::vec3 at, float speed, float life, int damage = 10) {
        engine::Node* object = hub->GameFxSpawner("Test/Bullet", at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        EXPECT_NE(object, nullptr);
        BulletFX* bullet = hub->ShotOnce(object, nullptr, owner, life, damage, speed);
        // Set after the launch, so it records the hits of the steps that follow. The damage is
        // copied out because attack records are pooled and reused.
        bullet->OnHitEntityHandler = [this](BulletFX*, glm::vec3, Actor* actor, BaseAttackInfo* info) {
            hits.push_back({actor, info->damage});
            return true;
        };
        return bullet;
    }

    // Compares addresses only and never reads the bullet, so it also works for one that has
    // already ended.
    bool Registered(const BulletFX* bullet) const {
        return std::find(hub->BulletItems.begin(), hub->BulletItems.end(), bullet) != hub->BulletItems.end();
    }

    struct Struck {
        Actor* actor;
        int damage;
    };
    Actor* owner = nullptr;
    std::vector<Struck> hits;
};

TEST_F(BulletFXTest, AForeverBulletEndsOnlyByForceDestroy) {
    Actor* enemy = Target(2, glm::vec3(0.0f, 0.0f, 5.0f));
    Step();
    // A life of 0 is what makes the bullet last forever, and a speed of 0 keeps it inside the
    // enemy for all 400 steps.
    BulletFX* bullet = Shoot(glm::vec3(0.0f, 1.0f, 5.0f), 0.0f, 0.0f);  // lying in the enemy, no lifetime
    EXPECT_TRUE(bullet->IsForever);
    engine::Handle<engine::Node> object = bullet->gameObject;
    Step(400);
    EXPECT_TRUE(Registered(bullet));
    EXPECT_TRUE(object && object->ActiveSelf());
    ASSERT_EQ(hits.size(), 1u);  // its one round spent, yet it lives on
    EXPECT_EQ(hits[0].actor, enemy);
    EXPECT_EQ(bullet->HitAmount, 0);
    EXPECT_EQ(hits[0].damage, 10);

    bullet->ForceDestroy(0.1f);
    // Eight steps of 1/60 s are about 0.13 s, just past the delay of 0.1 s.
    Step(8);
    EXPECT_FALSE(Registered(bullet));
    EXPECT_FALSE(object->ActiveSelf());  // back in its pool
    ASSERT_FALSE(hub->cacheBulletItems.empty());
    // The bullet object is kept for reuse and not deleted, so the pointer is still good here.
    EXPECT_EQ(hub->cacheBulletItems.back(), bullet);
}

TEST_F(BulletFXTest, AWallStopsTheBulletItsRadiusShortAndEndsItSoonAfter) {
    Box("Wall", glm::vec3(0.0f, 1.0f, 10.0f), glm::vec3(10.0f, 10.0f, 1.0f));
    Step();
    // From z = 8 the first step reaches 9 unhindered. The second would reach 10, beyond the wall's
    // face at 9.5, so it is cut short at 9.25.
    BulletFX* bullet = Shoot(glm::vec3(0.0f, 1.0f, 8.0f), 60.0f, 5.0f);  // one unit per step
    ASSERT_FLOAT_EQ(bullet->Radius, 0.25f);
    engine::Handle<engine::Node> object = bullet->gameObject;
    Step();
    EXPECT_NEAR(object->Position().z, 9.0f, 1e-4f);
    Step();
    EXPECT_NEAR(object->Position().z, 9.5f - 0.25f, 1e-3f);  // the face at 9.5, minus the radius
    EXPECT_TRUE(bullet->isDestroyWaiting);
    EXPECT_EQ(bullet->DestroyTrigger, BulletDestroyTrigger::Scene);
    Step(2);
    // Hitting the wall only starts a short wait: the bullet is still registered two steps later
    // and gone after three more.
    EXPECT_TRUE(Registered(bullet));
    Step(3);
    EXPECT_FALSE(Registered(bullet));
    EXPECT_FALSE(object->ActiveSelf());
}

TEST_F(BulletFXTest, ARepeatBulletOfOneRoundIsSpentByTheFirstRoundThatHits) {
    Actor* first = Target(2, glm::vec3(0.4f, 0.0f, 3.0f));
    Actor* second = Target(2, glm::vec3(-0.4f, 0.0f, 3.0f));
    Actor* ally = Target(0, glm::vec3(0.0f, 0.0f, 3.4f));
    Step();
    BulletFX* bullet = Shoot(glm::vec3(0.0f, 1.0f, 3.0f), 0.0f, 5.0f);
    // A second sphere on the bullet overlapping the same character: still one hit per round.
    bullet->gameObject->AddComponent<engine::SphereCollider>()->SetRadius(0.3f);
    Step(2);
    ASSERT_EQ(hits.size(), 2u);  // both enemies in that one round, once each; the ally passed by
    // The overlap query promises no order, so either enemy may come first.
    EXPECT_TRUE((hits[0].actor == first && hits[1].actor == second) ||
                (hits[0].actor == second && hits[1].actor == first));
    EXPECT_TRUE(bullet->isDestroyWaiting);
    EXPECT_EQ(bullet->DestroyTrigger, BulletDestroyTrigger::Energy);
    Step(8);
    // The bullet lay in both enemies while it waited to be destroyed, yet it struck nobody again.
    EXPECT_EQ(hits.size(), 2u);
    EXPECT_FALSE(Registered(bullet));
    (void)ally;
}

TEST_F(BulletFXTest, ALifetimeEndsTheBulletAndRunsItsHandlers) {
    int explosions = 0, destroyed = 0;
    // Fired 20 units up, clear of anything it could hit, so only its life can end it. 0.5 s is 30
    // steps: it is still there after 29 and gone after 32.
    BulletFX* bullet = Shoot(glm::vec3(0.0f, 20.0f, 0.0f), 1.0f, 0.5f);
    // Counts the call and returns true, since the count is above zero once raised.
    bullet->OnExplosionHandler = [&](BulletFX*) { return ++explosions > 0; };
    bullet->OnDestroyListener = [&](BulletFX*) { ++destroyed; };
    Step(29);
    EXPECT_TRUE(Registered(bullet));
    Step(3);
    EXPECT_FALSE(Registered(bullet));
    EXPECT_EQ(explosions, 1);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(bullet->Info, nullptr);  // its record went back to the pool
    EXPECT_FALSE(hub->AttackInfos.empty());
}

TEST_F(BulletFXTest, TheHubsRecordsAndTimedDestroysAreReused) {
    BaseAttackInfo* record = hub->CreateAttackInfo(owner, 3, 4, 2.0f, owner);
    // Kept as a number, because the record itself is about to be recycled and given a new id.
    const int firstId = record->id;
    record->damage = 9;
    record->message = "kept";
    record->Recycle();
    BaseAttackInfo* again = hub->GetNewAttackInfo();
    EXPECT_EQ(again, record);
    // The same object comes back under a higher id, so an id noted earlier no longer matches it.
    // Damage and action id start again at 0, but the message is carried over.
    EXPECT_GT(again->id, firstId);
    EXPECT_EQ(again->damage, 0);
    EXPECT_EQ(again->actionId, 0);
    EXPECT_EQ(again->message, "kept");

    int calls = 0;
    engine::Node* a = hub->GameFxSpawner("Test/Bullet", glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    engine::Node* b = hub->GameFxSpawner("Test/Bullet", glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    // Both delays of 0.05 s run out within the five steps below. The cancelled one must neither
    // call back nor put its object away, so only the second counts.
    const int cancelled = hub->AddDestroyItem(DestroyType::Object, a, 0.05f, [&] { ++calls; });
    hub->AddDestroyItem(DestroyType::Object, b, 0.05f, [&] { ++calls; });
    hub->RemoveDestroyItem(cancelled);
    Step(5);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(a->ActiveSelf());
    EXPECT_FALSE(b->ActiveSelf());

    // A delay the test could never reach by stepping, so the second call can only come from the
    // clean-up.
    hub->AddDestroyItem(DestroyType::Object, a, 100.0f, [&] { ++calls; });
    hub->CleanupDestroyItems();  // runs what is pending at once
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(a->ActiveSelf());
    EXPECT_TRUE(hub->DestroyItems.empty());
}

TEST_F(BulletFXTest, ThePlayerHearsWithinItsRangeAndSeesUnlessToldOtherwise) {
    // No player is set yet, and then every position counts as hearable, however far away.
    EXPECT_TRUE(hub->IsPlayerHearable(glm::vec3(1000.0f)));
    hub->Player = owner;
    EXPECT_TRUE(hub->IsPlayerHearable(owner->GetNode()->Position() + glm::vec3(29.9f, 0.0f, 0.0f)));
    // The range ends just short of 30 units: 29.9 is heard, exactly 30 is not.
    EXPECT_FALSE(hub->IsPlayerHearable(owner->GetNode()->Position() + glm::vec3(30.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(hub->IsPlayerVisible(glm::vec3(0.0f), 0.0f));
    hub->IsPlayerNeverVisible = true;
    EXPECT_FALSE(hub->IsPlayerVisible(glm::vec3(0.0f), 0.0f));
}

}  // namespace
}  // namespace game::test
