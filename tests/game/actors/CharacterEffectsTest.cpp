/*
 * Checks which visual effects a character shows for hits, landings, teleports, states and jumps,
 * and where and how often they appear. A test fills effect slots, calls a handler directly or by a
 * node message, and reads the hub's list of spawns, kept in order with name, position and
 * rotation. Time is simulated at 60 steps a second, so spacing and lifetimes are expressed as step
 * counts.
 */
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "game/actors/CharacterEffects.h"
#include "game/actors/CharacterMotor.h"
#include "game/combat/EffectHandler.h"
#include "game/combat/Hit.h"
#include "game/core/Layers.h"
#include "game/data/StaticDatas.h"
#include "tests/game/actors/BattleFixture.h"
#include "tests/game/actors/PlainRecord.h"

namespace game::test {
namespace {

class CharacterEffectsTest : public BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        actor = Spawn();
        effects = actor->GetNode()->GetComponent<CharacterEffects>();
        effects->Hurt = Effect("Hurt");
        effects->Hit = Effect("Hit");
        effects->BigHit = Effect("BigHit");
        effects->BigDamageThreshold = 50.0f;
        // The switch is a static that outlives the test, so its value is kept here and put back in
        // TearDown; otherwise one test's setting would leak into the next.
        savedGreenBlood = StaticDatas::OpenGreenBlood;
        StaticDatas::OpenGreenBlood = false;
    }
    void TearDown() override {
        StaticDatas::OpenGreenBlood = savedGreenBlood;
        BattleFixture::TearDown();
    }

    static Hit At(glm::vec3 position, float damage = 10.0f) {
        Hit hit;
        hit.Position = position;
        hit.Normal = glm::vec3(1.0f, 0.0f, 0.0f);
        hit.Damage = damage;
        return hit;
    }

    Actor* actor = nullptr;
    CharacterEffects* effects = nullptr;
    bool savedGreenBlood = false;
};

TEST_F(CharacterEffectsTest, HurtIsSpacedHalfASecondWhileEveryHitGetsItsImpact) {
    actor->GetNode()->SendMessage("OnTakenHit", At(glm::vec3(1.0f, 1.0f, 0.0f)));
    Step(18);  // 0.3 s
    actor->GetNode()->SendMessage("OnTakenHit", At(glm::vec3(2.0f, 1.0f, 0.0f), 60.0f));
    EXPECT_EQ(hub->Count("Hurt"), 1);
    EXPECT_EQ(hub->Count("Hit"), 1);
    EXPECT_EQ(hub->Count("BigHit"), 1);  // at or above the threshold
    // 18 + 13 = 31 steps, about 0.517 s after the first hit, so Hurt may show again; the second
    // hit, at 0.3 s, came too early for it.
    Step(13);                            // past 0.5 s since the first
    actor->GetNode()->SendMessage("OnTakenHit", At(glm::vec3(3.0f, 1.0f, 0.0f)));
    EXPECT_EQ(hub->Count("Hurt"), 2);
    ASSERT_FALSE(hub->spawns.empty());
    EXPECT_EQ(hub->spawns.back().position, glm::vec3(3.0f, 1.0f, 0.0f));
}

TEST_F(CharacterEffectsTest, GreenBloodUsesTheHitsOwnImpactTurnedToItsNormalAndAMetalBodyNone) {
    StaticDatas::OpenGreenBlood = true;
    engine::Node* gun = engine::Node::Create("Gun");
    auto* gunEffects = gun->AddComponent<GunEffects>();
    gunEffects->HitActor = Effect("Blood");
    gunEffects->HitAttach = Effect("Attach");
    Hit hit = At(glm::vec3(0.0f, 1.0f, 0.0f));
    hit.Effects = gunEffects;
    effects->OnTakenHit(hit);
    EXPECT_EQ(hub->Count("Blood"), 1);
    EXPECT_EQ(hub->Count("Hit"), 0);
    EXPECT_EQ(hub->Count("Attach"), 1);
    // Index 1, because the same hit spawns one other effect before the blood; the name is asserted
    // so that a changed order fails here and not in the rotation check. Turning +Z by the rotation
    // must give the hit's normal, (1, 0, 0).
    const auto& blood = hub->spawns[1];
    ASSERT_EQ(blood.name, "Blood");
    glm::vec3 forward = blood.rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    EXPECT_NEAR(forward.x, 1.0f, 1e-5f);

    // A zero normal turns nothing (no NaN reaches the effect).
    hit.Normal = glm::vec3(0.0f);
    effects->OnTakenHit(hit);
    const glm::quat turned = hub->spawns.back().rotation;
    EXPECT_TRUE(std::isfinite(turned.w) && std::isfinite(turned.x));

    // A hit carrying no impact falls back to the character's own.
    effects->OnTakenHit(At(glm::vec3(0.0f)));
    EXPECT_EQ(hub->Count("Hit"), 1);

    hub->spawns.clear();
    actor->Motor()->PhysicalMaterial = MotorPhysicalMaterial::Metal;
    // The hit still carries its own impacts, so the missing blood comes from the metal material,
    // which leaves the attached effect alone.
    effects->OnTakenHit(hit);
    EXPECT_EQ(hub->Count("Blood"), 0);
    EXPECT_EQ(hub->Count("Attach"), 1);
}

TEST_F(CharacterEffectsTest, LandingIsSpacedAndNothingPhysicalShowsOnADeadCharacter) {
    effects->Land = Effect("Land");
    effects->Step = Effect("Step");
    effects->OnLand();
    effects->OnLand();
    EXPECT_EQ(hub->Count("Land"), 1);
    Step(25);  // past 0.4 s
    effects->OnLand();
    EXPECT_EQ(hub->Count("Land"), 2);
    actor->Motor()->ForceDead();
    // Half a second is longer than the 0.4 s spacing, so the landing below is refused because of
    // the death and not because it came too soon.
    Step(30);
    effects->OnLand();
    effects->OnFootstep(glm::vec3(0.0f));
    EXPECT_EQ(hub->Count("Land"), 2);
    EXPECT_EQ(hub->Count("Step"), 0);
}

TEST_F(CharacterEffectsTest, TeleportArrivalDropsToTheGroundWithinTwoUnits) {
    effects->Teleport = Effect("Teleport");
    engine::Node* ground = engine::Node::Create("Ground");
    ground->SetLayer(Layers::Get().GroundLayer);
    ground->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(10.0f, 1.0f, 10.0f));
    ground->SetPosition(glm::vec3(0.0f, -0.5f, 0.0f));  // top at 0
    Step();
    effects->OnTeleport(glm::vec3(2.0f, 1.5f, 2.0f));
    ASSERT_EQ(hub->Count("Teleport"), 2);
    // A teleport spawns the departure at the feet first and the arrival second, so the next call's
    // arrival is at index 3. Here the destination is 1.5 above the ground, within reach, and the
    // arrival drops to y 0.
    EXPECT_EQ(hub->spawns[0].position, actor->FeetPosition());
    EXPECT_NEAR(hub->spawns[1].position.y, 0.0f, 1e-4f);
    // A ledge with no ground within reach: the arrival stays at the destination.
    effects->OnTeleport(glm::vec3(2.0f, 5.0f, 2.0f));
    EXPECT_EQ(hub->spawns[3].position, glm::vec3(2.0f, 5.0f, 2.0f));
}

TEST_F(CharacterEffectsTest, StateEffectsLastUntilTheStateEndsAndRechargePicksItsLevel) {
    effects->Shutdown = Effect("Shutdown");
    effects->Recharges = {Effect("Charge0"), Effect("Charge1")};
    effects->OnEnterShutdown();
    ASSERT_TRUE(effects->ShutdownInst);
    // The plain pointer is kept because the handle is empty once the state ends, and the pool must
    // still be asked about this node.
    engine::Node* shutdown = effects->ShutdownInst.Get();
    Step(300);  // no lifetime: still out after 5 s
    EXPECT_TRUE(GamePoolManager::Instance().IsSpawned(shutdown));
    effects->OnLeaveShutdown();
    Step();
    EXPECT_FALSE(effects->ShutdownInst);
    EXPECT_FALSE(GamePoolManager::Instance().IsSpawned(shutdown));

    effects->OnEnterRecharge(0.75f);
    EXPECT_EQ(hub->Count("Charge1"), 1);
    effects->OnEnterRecharge(1.0f);  // level 2: beyond the list
    effects->OnEnterRecharge(-0.5f);
    // The two are Shutdown and Charge1: of the two list entries 0.75 picks index 1, while 1.0 and
    // -0.5 match none and spawn nothing.
    EXPECT_EQ(hub->spawns.size(), 2u);
}

TEST_F(CharacterEffectsTest, AnEffectWithAHandlerGoesToItsPointAndLivesItsOwnLife) {
    engine::TemplateLibrary::RegisterTemplate("Test/Jump", [](engine::Node& root) {
        auto* handler = root.AddComponent<EffectHandler>();
        handler->EP = "ef_02";
        handler->Life = 1.0f;
    });
    effects->Jump = engine::TemplateLibrary::Load("Test/Jump");
    // The name has to equal the handler's EP, and the node has to exist before Init collects the
    // points.
    engine::Node* head = engine::Node::Create("ef_02", actor->GetNode());
    head->SetLocalPosition(glm::vec3(0.0f, 2.2f, 0.0f));
    actor->Init(PlainRecord());  // the effect points are looked up by Init
    effects->OnJump();
    ASSERT_EQ(hub->Count("Jump"), 1);
    auto jumps = FindAll<EffectHandler>();
    ASSERT_EQ(jumps.size(), 1u);
    engine::Node* jump = jumps[0]->GetNode();
    Step(2);
    EXPECT_TRUE(jump->ActiveSelf());
    EXPECT_NEAR(jump->Position().y, head->Position().y, 0.05f);  // the character settles meanwhile
    // With the two steps above this makes 62, about 1.03 s, which outlasts the handler's Life of 1
    // s; no call is needed to end the effect.
    Step(60);
    EXPECT_FALSE(GamePoolManager::Instance().IsSpawned(jump));
}

}  // namespace
}  // namespace game::test
