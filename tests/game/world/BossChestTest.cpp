/*
 * Runs the boss chest from its spawn to the event that opens the reward panel, against the
 * fixture's clock. Init starts a landing of about 0.8 seconds in which hits do nothing; after it a
 * shot, or the end of Life, starts the opening, and the event follows half a second later as the
 * chest returns to its pool. Mark has to come just before Init, since RunTo and the recorded event
 * times count from it. Several tests run on past the last possible event so that a second one
 * would show.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "game/core/Texts.h"
#include "game/world/BossChest.h"
#include "tests/game/world/UnitVisitFixture.h"

namespace game::test {
namespace {

/// The shipped chest taken from the pool as the wave spawner does, with the player 6 units in front of
/// the zone's chest point unless a test changes that.
class BossChestTest : public UnitVisitFixture {
protected:
    void SetUp() override {
        UnitVisitFixture::SetUp();
        // Listen hands out a list that fills as the event is raised; each entry is the time since
        // the last Mark.
        opened = &Listen(Texts::EventOpenBossChestRewardPanel);
    }

    BossChest* Spawn(const std::string& path = Texts::BossChestPath) {
        engine::Node* node = SpawnUnit(path);
        EXPECT_NE(node, nullptr);
        return node ? node->GetComponent<BossChest>() : nullptr;
    }
    BossChest* SpawnAndInit() {
        BossChest* chest = Spawn();
        Mark();
        chest->Init();
        return chest;
    }
    /// A shot from the player's side at the chest's middle; true when it reached the chest's object.
    bool ShootAt(const BossChest* chest) {
        const glm::vec3 at = chest->GetNode()->Position() + glm::vec3(0.0f, 0.45f, 0.0f);
        return Shoot(at + glm::vec3(0.0f, 0.0f, 6.0f), at) == chest->GetNode();
    }
    static bool Active(const engine::Handle<engine::Node>& node) { return node.Get() && node->ActiveSelf(); }

    std::vector<float>* opened = nullptr;
};

TEST_F(BossChestTest, TheShippedTemplateLoadsWholeAndAShotReachesTheChestThroughItsCollider) {
    // The capture starts before the spawn so that warnings from loading the template are counted
    // too.
    engine::LogCapture log;
    BossChest* chest = Spawn();
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    ASSERT_NE(chest->ChestOpenAnim.Get(), nullptr);
    EXPECT_NE(chest->ChestOpenAnim->GetState("BossChestDrop"), nullptr);
    EXPECT_NE(chest->ChestOpenAnim->GetState("BossChestOpen"), nullptr);
    for (const auto* effect : {&chest->EffectLanding, &chest->EffectIdle, &chest->EffectOpen}) {
        ASSERT_NE(effect->Get(), nullptr);
        EXPECT_TRUE((*effect)->IsChildOf(*chest->GetNode()));
    }
    // With the half second of opening, this life gives the 3.5 seconds other tests expect for a
    // chest nobody shoots.
    EXPECT_FLOAT_EQ(chest->Life, 3.0f);
    auto* collider = chest->GetNode()->GetComponent<engine::Collider>();
    ASSERT_NE(collider, nullptr) << "a shot's message goes to the node of the collider it hit";
    EXPECT_FALSE(collider->IsTrigger()) << "a gun's ray passes through triggers other than body parts";

    Player(glm::vec3(0.0f, 0.0f, 6.0f));
    world->BossChestPoint = Point("10", glm::vec3(0.0f));
    Mark();
    chest->Init();
    Step();
    EXPECT_TRUE(chest->ChestOpenAnim->IsPlaying("BossChestDrop"));
    EXPECT_TRUE(Active(chest->EffectLanding));
    RunTo(1.0f);
    EXPECT_TRUE(ShootAt(chest));
    EXPECT_FALSE(chest->isAlive);
    Step();
    EXPECT_TRUE(chest->ChestOpenAnim->IsPlaying("BossChestOpen"));
    RunTo(2.0f);
    EXPECT_EQ(opened->size(), 1u);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0) << "the clips drive what the template holds";
}

TEST_F(BossChestTest, AShotDuringTheLandingDoesNothingAndOneAfterItOpensTheChestHalfASecondBeforeTheEvent) {
    Player(glm::vec3(0.0f, 0.0f, 6.0f));
    world->BossChestPoint = Point("10", glm::vec3(0.0f));
    BossChest* chest = SpawnAndInit();
    engine::Node* node = chest->GetNode();
    EXPECT_TRUE(Active(chest->EffectLanding));
    EXPECT_FALSE(Active(chest->EffectIdle));

    RunTo(0.5f);
    EXPECT_TRUE(ShootAt(chest));
    EXPECT_TRUE(chest->isAlive) << "hits do nothing while it lands";
    RunTo(0.8f);
    EXPECT_TRUE(chest->canHit);
    EXPECT_TRUE(Active(chest->EffectIdle));

    RunTo(1.0f);
    EXPECT_TRUE(ShootAt(chest));
    const float shot = Now();
    EXPECT_FALSE(chest->isAlive);
    EXPECT_FALSE(Active(chest->EffectIdle));
    EXPECT_TRUE(Active(chest->EffectOpen));
    // The shot came at about 1.0, so the event is due at about 1.5; the checks at 1.4 and 1.6
    // close in on it from both sides.
    RunTo(1.4f);
    EXPECT_TRUE(opened->empty());
    RunTo(1.6f);
    ASSERT_EQ(opened->size(), 1u);
    // Timers fire on whole frames, so the event may be one frame off; the extra hundredth covers
    // rounding.
    EXPECT_NEAR((*opened)[0] - shot, 0.5f, kFrame * 1.01f);
    EXPECT_TRUE(InPool(node));
    EXPECT_FALSE(Active(chest->EffectLanding));
    EXPECT_FALSE(Active(chest->EffectIdle));
    EXPECT_FALSE(Active(chest->EffectOpen));
    // Without a shot the chest would have raised the event at 3.5, which lies inside this run.
    RunTo(5.0f);
    EXPECT_EQ(opened->size(), 1u) << "the life timer of an opened chest raises nothing";
}

TEST_F(BossChestTest, SeveralShotsInOneFrameOpenTheChestOnce) {
    Player(glm::vec3(0.0f, 0.0f, 6.0f));
    world->BossChestPoint = Point("10", glm::vec3(0.0f));
    BossChest* chest = SpawnAndInit();
    RunTo(1.0f);
    // No frame passes between the messages, so each one after the first meets a chest that is
    // already opening.
    for (int i = 0; i < 4; ++i) chest->GetNode()->SendMessage("OnHit", Hit{});
    RunTo(5.0f);
    EXPECT_EQ(opened->size(), 1u);
}

TEST_F(BossChestTest, WithoutAShotTheChestOpensAfterItsLifeButNeverBeforeTheLandingEnds) {
    struct Case {
        float life, event;
    };
    // A life of 3.0 ends after the landing, so the event comes at 3.0 + 0.5 = 3.5. A life of 0.3
    // ends during the landing and waits for it: 0.8 + 0.5 = 1.3.
    for (const Case c : {Case{3.0f, 3.5f}, Case{0.3f, 1.3f}}) {
        SCOPED_TRACE(c.life);
        opened->clear();
        BossChest* chest = Spawn();
        // Set for each case before Init, as the pool may hand back the chest of the case before
        // with its changed life.
        chest->Life = c.life;
        Mark();
        chest->Init();
        RunTo(c.event + 1.0f);
        ASSERT_EQ(opened->size(), 1u);
        EXPECT_NEAR((*opened)[0], c.event, kFrame * 1.01f);
    }
}

TEST_F(BossChestTest, TheChestLandsOnItsPointOrOnThePlayerAndFacesThePlayerLevel) {
    Player(glm::vec3(4.0f, 1.5f, 3.0f));
    world->BossChestPoint = Point("10", glm::vec3(0.0f, 0.0f, 0.0f));
    BossChest* chest = SpawnAndInit();
    engine::Node* node = chest->GetNode();
    EXPECT_NEAR(glm::distance(node->Position(), glm::vec3(0.0f)), 0.0f, 1e-4f);
    // Seen from the origin the player is 4 along x and 3 along z, a level distance of 5, so
    // forward is (4/5, 0, 3/5); the height of 1.5 is left out.
    const glm::vec3 forward = node->Forward();
    EXPECT_NEAR(forward.x, 0.8f, 1e-4f);
    EXPECT_NEAR(forward.y, 0.0f, 1e-4f) << "turned about the vertical axis only";
    EXPECT_NEAR(forward.z, 0.6f, 1e-4f);
    RunTo(4.0f);

    world->BossChestPoint.Reset();
    chest = SpawnAndInit();
    EXPECT_NEAR(glm::distance(chest->GetNode()->Position(), glm::vec3(4.0f, 1.5f, 3.0f)), 0.0f, 1e-4f);
}

TEST_F(BossChestTest, EachInitReArmsAPooledChestAndRaisesTheEventOnce) {
    BossChest* chest = SpawnAndInit();
    engine::Node* node = chest->GetNode();
    RunTo(4.0f);
    ASSERT_EQ(opened->size(), 1u);
    ASSERT_TRUE(InPool(node));

    // The pool hands the same chest out again: it lands anew.
    opened->clear();
    BossChest* again = Spawn();
    ASSERT_EQ(again, chest);
    Mark();
    again->Init();
    EXPECT_TRUE(again->isAlive);
    EXPECT_FALSE(again->canHit);
    EXPECT_TRUE(Active(again->EffectLanding));
    EXPECT_FALSE(Active(again->EffectOpen));

    // Started again while opening: the earlier opening raises nothing.
    RunTo(1.0f);
    again->OnHit(Hit{});
    RunTo(1.2f);
    Mark();
    again->Init();
    // The hit at 1.0 would have raised the event at 1.5 on the old clock. Mark restarted the clock
    // at 1.2, so 0.6 now is 1.8 then, and a leftover timer would have fired.
    RunTo(0.6f);
    EXPECT_TRUE(opened->empty());
    EXPECT_TRUE(again->isAlive);
    RunTo(4.0f);
    ASSERT_EQ(opened->size(), 1u);
    EXPECT_NEAR((*opened)[0], 3.5f, kFrame * 1.01f);
}

TEST_F(BossChestTest, AChestWithoutItsAnimationOrEffectsStillLandsAndOpens) {
    // Only a collider and the component are added, so the animation and the three effects stay
    // unset.
    engine::TemplateLibrary::RegisterTemplate("Units/Tests/BareChest", [](engine::Node& root) {
        root.AddComponent<engine::BoxCollider>();
        root.AddComponent<BossChest>();
    });
    engine::LogCapture log;
    BossChest* chest = Spawn("Units/Tests/BareChest");
    Mark();
    chest->Init();
    RunTo(1.0f);
    chest->OnHit(Hit{});
    RunTo(2.0f);
    EXPECT_EQ(opened->size(), 1u);
    EXPECT_TRUE(InPool(chest->GetNode()));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
}

TEST_F(BossChestTest, AChestStillOutWhenTheBattleIsLeftGoesBackAndOpensNoPanel) {
    BossChest* chest = SpawnAndInit();
    RunTo(1.0f);
    EventDispatcher::TriggerEvent(Texts::EventOnExitBattle);
    // Checked with no frame stepped: the chest has to go back during the event call itself.
    EXPECT_TRUE(InPool(chest->GetNode()));
    RunTo(5.0f);
    EXPECT_TRUE(opened->empty());

    // Opening when the battle is left: the same.
    chest = SpawnAndInit();
    RunTo(1.0f);
    chest->OnHit(Hit{});
    // The opening would have raised the event at 1.5; leaving the battle has to cancel it.
    EventDispatcher::TriggerEvent(Texts::EventOnExitBattle);
    RunTo(3.0f);
    EXPECT_TRUE(opened->empty());
}

}  // namespace
}  // namespace game::test
