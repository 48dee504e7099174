// The scripted explosives: the timed grenade, the smoke grenade and the proximity mine of
// `GrenadeScript`, and the explosive barrel.

#include <gtest/gtest.h>

#include "engine/physics/SphereCollider.h"
#include "game/combat/ExplosiveBarrelScript.h"
#include "game/combat/GrenadeScript.h"
#include "tests/game/combat/ThrowFixture.h"

namespace game::test {
namespace {

class ExplosivesTest : public ThrowFixture {
protected:
    /// A scripted explosive at the position: a body without gravity (so it stays put) and, for a mine, a
    /// trigger sphere of that radius.
    GrenadeScript* Scripted(glm::vec3 at, bool mine, float trigger = 1.0f) {
        engine::Node* node = engine::Node::Create("Scripted");
        node->SetPosition(at);
        auto* sphere = node->AddComponent<engine::SphereCollider>();
        sphere->SetRadius(trigger);
        sphere->SetIsTrigger(mine);
        auto* body = node->AddComponent<engine::RigidBody>();
        // A kinematic body is not moved by gravity or contacts, so the explosive stays at the
        // exact height and distance a test chose.
        body->SetIsKinematic(true);
        auto* script = node->AddComponent<GrenadeScript>();
        script->IsTrigger = mine;
        script->grenadeTimer = 0.5f;
        script->radius = 5.0f;
        return script;
    }

    engine::Node* Barrel(glm::vec3 at) {
        engine::Node* node = engine::Node::Create("Barrel");
        node->SetTag("ExplosiveBarrel");
        node->SetPosition(at);
        auto* barrel = node->AddComponent<ExplosiveBarrelScript>();
        // Empty templates are enough here, because the tests only count the copies by name.
        engine::TemplateLibrary::RegisterTemplate("Test/Wreck", [](engine::Node&) {});
        engine::TemplateLibrary::RegisterTemplate("Test/Blast", [](engine::Node&) {});
        barrel->destroyedBarrelPrefab = engine::TemplateLibrary::Load("Test/Wreck");
        barrel->explosionPrefab = engine::TemplateLibrary::Load("Test/Blast");
        return node;
    }

    // Looks at the root nodes of the active scene only, so a copy placed under another node would
    // not be counted. Each comparison adds 1 or 0.
    static int CountNamed(const char* name) {
        int count = 0;
        for (engine::Node* root : engine::SceneManager::Current()->ActiveScene()->RootNodes())
            count += root->Name() == name;
        return count;
    }
};

TEST_F(ExplosivesTest, AnArmedMineFiresOnceForAnyGroupEvenWhenSeveralEnterInOneStep) {
    Actor* owner = Thrower();
    Actor* enemy = Target(2, glm::vec3(0.0f, 0.0f, 40.0f));
    Actor* friendly = Target(0, glm::vec3(1.0f, 0.0f, 40.0f));
    GrenadeScript* mine = Scripted(glm::vec3(0.0f, 1.0f, 30.0f), true);
    mine->Owner = owner;
    mine->currentHitStruct.Damage = 25.0f;
    engine::Handle<engine::Node> node = mine->GetNode();
    Step(2);
    // Not armed yet: a character walking in does nothing.
    friendly->GetNode()->SetPosition(glm::vec3(0.0f, 0.0f, 30.0f));
    Step(5);
    ASSERT_TRUE(node);
    EXPECT_FALSE(mine->IsArmed());
    // Taken out again before the mine is armed, so that its next approach is a new entry into the
    // trigger.
    friendly->GetNode()->SetPosition(glm::vec3(0.0f, 0.0f, 40.0f));
    // About 0.62 s have passed after these steps, against about 0.12 s at the unarmed check above.
    Step(30);
    ASSERT_TRUE(mine->IsArmed());
    // The owner's own group sets it off; the enemy beside it is hit once.
    friendly->GetNode()->SetPosition(glm::vec3(0.0f, 0.0f, 30.0f));
    // Both are moved before the next step, so they enter together. A second blast would show as a
    // second hit on the enemy.
    enemy->GetNode()->SetPosition(glm::vec3(0.5f, 0.0f, 30.0f));
    Step(3);
    EXPECT_FALSE(node);
    ASSERT_EQ(HitsOf(enemy).size(), 1u);
    EXPECT_FLOAT_EQ(HitsOf(enemy)[0].Damage, 25.0f);
    EXPECT_TRUE(HitsOf(friendly).empty());  // the blast spares the owner's group
}

TEST_F(ExplosivesTest, ATimedOneWithoutRecordOrOwnerStillBlastsAndASmokeOneNeverDoes) {
    Actor* enemy = Target(2, glm::vec3(0.0f, 0.0f, 30.0f));
    GrenadeScript* timed = Scripted(glm::vec3(0.0f, 1.0f, 31.0f), false, 0.1f);
    engine::Handle<engine::Node> timedNode = timed->GetNode();
    // Both explosives stand 1 from the enemy along z, well within the radius of 5, so a blast from
    // the smoke one would be counted as well.
    GrenadeScript* smoke = Scripted(glm::vec3(0.0f, 1.0f, 29.0f), false, 0.1f);
    smoke->isSmokeGrenade = true;
    smoke->startSmokeTime = 0.2f;
    smoke->stopSmokeTime = 0.2f;
    smoke->destroyTimer = 0.4f;
    engine::Handle<engine::Node> smokeNode = smoke->GetNode();
    // Forty steps are about 0.67 s, past the 0.5 s fuse. The smoke one's three times add up to 0.2
    // + 0.2 + 0.4 = 0.8 s, so it is still there now and gone after fifteen more steps, at about
    // 0.92 s.
    Step(40);
    EXPECT_FALSE(timedNode);
    EXPECT_EQ(HitsOf(enemy).size(), 1u);  // the timed one's; the smoke one adds none
    ASSERT_TRUE(smokeNode);
    EXPECT_FALSE(smoke->HasExploded());
    Step(15);
    EXPECT_FALSE(smokeNode);
    EXPECT_EQ(HitsOf(enemy).size(), 1u);
}

TEST_F(ExplosivesTest, ScriptedExplosivesAndBarrelsGoWhenNoBattleRuns) {
    engine::Handle<engine::Node> scripted = Scripted(glm::vec3(0.0f, 1.0f, 30.0f), true)->GetNode();
    engine::Handle<engine::Node> barrel = Barrel(glm::vec3(5.0f, 0.0f, 30.0f));
    Step(2);
    ASSERT_TRUE(scripted && barrel);
    // Leaving the battle has to remove both by itself: the mine has run for only two steps and
    // nobody has set the barrel's explode.
    menu->state = GameState::Ready;
    Step(2);
    EXPECT_FALSE(scripted);
    EXPECT_FALSE(barrel);
}

TEST_F(ExplosivesTest, ABarrelBlowsUpOnceAfterItsDelayAndHurtsWithTheBarrelRecord) {
    // The record must exist before the blast, since the hit's radius of 6 is taken from it. The
    // damage of 80 comes from the barrel's own hit data instead.
    auto record = Weapon(ExplosiveBarrelScript::BarrelWeaponId);
    record->ExplodeRadius = 6.0f;
    record->ExplodeForce = 10.0f;
    Actor* owner = Thrower();
    Actor* enemy = Target(2, glm::vec3(3.0f, 0.0f, 30.0f));
    engine::Handle<engine::Node> node = Barrel(glm::vec3(0.0f, 0.0f, 30.0f));
    auto* barrel = node->GetComponent<ExplosiveBarrelScript>();
    barrel->Owner = owner;
    barrel->currentHitStruct.Damage = 80.0f;
    Step(5);
    EXPECT_FALSE(barrel->IsExploding());  // nothing sets it off by itself
    barrel->explode = true;
    Step(3);  // at least 0.05 s
    ASSERT_TRUE(node);
    EXPECT_TRUE(barrel->IsExploding());
    Step(14);  // at most 0.25 s
    EXPECT_FALSE(node);
    ASSERT_EQ(HitsOf(enemy).size(), 1u);
    EXPECT_FLOAT_EQ(HitsOf(enemy)[0].Damage, 80.0f);
    EXPECT_FLOAT_EQ(HitsOf(enemy)[0].Radius, 6.0f);
    EXPECT_EQ(CountNamed("Wreck(Clone)"), 1);
    EXPECT_EQ(CountNamed("Blast(Clone)"), 1);
    Step(200);
    EXPECT_EQ(CountNamed("Wreck(Clone)"), 0);  // gone after 3 seconds
}

TEST_F(ExplosivesTest, WithoutTheBarrelRecordABarrelLeavesItsEffectsButHurtsNobody) {
    Actor* enemy = Target(2, glm::vec3(3.0f, 0.0f, 30.0f));
    engine::Handle<engine::Node> node = Barrel(glm::vec3(0.0f, 0.0f, 30.0f));
    node->GetComponent<ExplosiveBarrelScript>()->explode = true;
    // Twenty steps are about 0.33 s, longer than the longest delay. The enemy stands 3 away, just
    // as in the test above, so only the absent record spares it.
    Step(20);
    EXPECT_FALSE(node);
    EXPECT_TRUE(HitsOf(enemy).empty());
    EXPECT_EQ(CountNamed("Wreck(Clone)"), 1);
    EXPECT_EQ(CountNamed("Blast(Clone)"), 1);
}

TEST_F(ExplosivesTest, TheBarrelsMapAttackGrowsInSteps) {
    WeaponInfo record;
    record.Attack = 100;
    record.LevelAttackGrow = 3;
    StaticDatas::MaxEnemyHPGrowLevel = 45;
    UserData::SelectedBigMapIndex = 19;
    EXPECT_EQ(ExplosiveBarrelScript::MapAttack(record), 100);  // 19 div 20 is 0
    UserData::SelectedBigMapIndex = 30;
    // 30 div 20 is 1, so the attack is 100 + 90 = 190.
    EXPECT_EQ(ExplosiveBarrelScript::MapAttack(record), 100 + 30 * 1 * 3);
    UserData::SelectedBigMapIndex = 90;
    // The cap applies to the index before the division: 90 becomes 45, and 45 div 20 is 2, giving
    // 100 + 270 = 370. Dividing the uncapped 90 would give 4 steps.
    EXPECT_EQ(ExplosiveBarrelScript::MapAttack(record), 100 + 45 * 2 * 3);  // capped
    // The grown value is only returned. Were it written into the record, each further call would
    // grow it again.
    EXPECT_EQ(record.Attack, 100);
}

}  // namespace
}  // namespace game::test
