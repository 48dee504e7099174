// The force-field emitter, the landmine, the disguise box and the resistant wall.

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Quat.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "game/actors/BodyPart.h"
#include "game/combat/PropDisguiseBox.h"
#include "game/combat/PropForceFieldEmitter.h"
#include "game/combat/PropLandmine.h"
#include "game/combat/PropResistantWall.h"
#include "tests/game/combat/ThrowFixture.h"

namespace game::test {
namespace {

/// Writes down the "NotifySuccessfulHit" messages its object receives.
class SuccessLog : public engine::ComponentOf<SuccessLog> {
public:
    int count = 0;
    SuccessLog() { RegisterMessage("NotifySuccessfulHit", &SuccessLog::On); }
    void On(const Hit&) { ++count; }
};

// The emitter stands at (0, 1, 20) with the shield's trigger of radius 2 around it. The hole's
// trigger of radius 0.5 is centred 2 units in front, at (0, 1, 18), so it sits on the shield's
// surface and the point tests below use z = 18.
class ForceFieldEmitterTest : public ThrowFixture {
protected:
    void SetUp() override {
        ThrowFixture::SetUp();
        owner = Target(2, glm::vec3(0.0f, 0.0f, 20.0f));
        engine::Node* node = engine::Node::Create("Emitter");
        node->SetPosition(glm::vec3(0.0f, 1.0f, 20.0f));
        emitter = node->AddComponent<PropForceFieldEmitter>();
        emitter->Owner = owner;
        engine::Node* core = engine::Node::Create("Core", node);
        core->SetLocalPosition(glm::vec3(0.0f, 0.5f, 0.0f));
        emitter->Emitter = core;
        engine::Node* hole = engine::Node::Create("Hole", node);
        hole->SetLocalPosition(glm::vec3(0.0f, 0.0f, -2.0f));
        auto* holeSphere = hole->AddComponent<engine::SphereCollider>();
        holeSphere->SetRadius(0.5f);
        holeSphere->SetIsTrigger(true);
        emitter->EmitterHole = holeSphere;
        engine::Node* shield = engine::Node::Create("Shield", node);
        auto* shieldSphere = shield->AddComponent<engine::SphereCollider>();
        shieldSphere->SetRadius(2.0f);
        shieldSphere->SetIsTrigger(true);
        emitter->EmitterShield = shieldSphere;
        emitter->EmitterFX = engine::Node::Create("FX", node);
        emitter->EmitterFX->SetActive(false);
        engine::Node* hp = engine::Node::Create("HP", node);
        hp->AddComponent<engine::ParticleSystem>();
        hp->AddComponent<engine::ParticleSystemRenderer>()->SetSharedMaterial(
            std::make_shared<engine::Material>("HP"));
        emitter->EmitterHP = hp;
        // The fields are filled before the first step, because the emitter takes up its owner and
        // its parts while these steps run.
        Step(3);
    }

    // The fallback of -1 lies outside the 0 to 1 the tests expect, so a property that was never
    // written cannot pass for an intact emitter at 0.
    float Dissolve() const {
        return emitter->EmitterHP->GetComponent<engine::ParticleSystemRenderer>()->GetMaterial()->GetFloat(
            "_Dissolve", -1.0f);
    }

    Actor* owner = nullptr;
    PropForceFieldEmitter* emitter = nullptr;
};

TEST_F(ForceFieldEmitterTest, ItIsBornProtectingItsOwnerAndOnlyTheHoleReachesIt) {
    EXPECT_TRUE(emitter->IsAlive());
    EXPECT_TRUE(owner->Motor()->IsInvincible);
    EXPECT_TRUE(emitter->EmitterFX->ActiveSelf());
    EXPECT_FLOAT_EQ(Dissolve(), 0.0f);

    glm::vec3 outside(1.5f, 1.0f, 18.0f);  // on the shield, beside the hole
    // The point is 1.5 from the hole's centre, well past its radius of 0.5, so it is refused and
    // the caller's vector stays as it was.
    EXPECT_FALSE(emitter->IsHitEmitter(nullptr, outside));
    EXPECT_EQ(outside, glm::vec3(1.5f, 1.0f, 18.0f));
    glm::vec3 inside(0.3f, 1.0f, 18.0f);
    // At 0.3 from the centre the point is within the hole. The argument is also an output: on
    // success it is moved to the core, here (0, 1.5, 20).
    EXPECT_TRUE(emitter->IsHitEmitter(nullptr, inside));
    EXPECT_EQ(inside, emitter->Emitter->Position());
}

struct ArmourCase {
    const char* name;
    float armor, maxArmor, damage;
    float armorAfter, healthLost;
};

class EmitterArmourTest : public ForceFieldEmitterTest, public ::testing::WithParamInterface<ArmourCase> {};

// The armour takes the hit first; the health loses what the armour before the hit did not hold.
TEST_P(EmitterArmourTest, TheArmourHoldsWhatItHadBeforeTheHit) {
    const ArmourCase& c = GetParam();
    emitter->Armor = c.armor;
    emitter->MaxArmor = c.maxArmor;
    Hit hit;
    hit.Damage = c.damage;
    // The hit names no attacker, so no bonus enters the sums. In the breaking case 30 damage meets
    // 10 armour: the armour ends at 0 and the health drops by 30 - 10 = 20, from 2000 to 1980.
    emitter->Deal(hit);
    EXPECT_FLOAT_EQ(emitter->Armor, c.armorAfter);
    EXPECT_FLOAT_EQ(emitter->Health, 2000.0f - c.healthLost);
}

INSTANTIATE_TEST_SUITE_P(Cases, EmitterArmourTest,
                         ::testing::Values(ArmourCase{"NoArmour", 0.0f, 0.0f, 30.0f, 0.0f, 30.0f},
                                           ArmourCase{"ArmourHoldsAll", 50.0f, 50.0f, 30.0f, 20.0f, 0.0f},
                                           ArmourCase{"ArmourBreaks", 10.0f, 50.0f, 30.0f, 0.0f, 20.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ForceFieldEmitterTest, ThePlayersHitGainsTheBattleAndLowHealthBonuses) {
    Actor* player = Thrower();
    player->GetNode()->AddComponent<SuccessLog>();
    // The factors add up before they multiply: 100 * (1 + 0.25 + 0.5) = 175. Multiplying them in
    // turn would give 187.5 and fail the check. The talent's share is set to 0 to keep it out of
    // the sum.
    battle.influences.BuffProperty->DamageFactor = 0.25f;
    battle.influences.EquipProperty->DamageFactorByTargetHp = 0.5f;
    battle.influences.TalentProperty->DamageFactorByTargetHp = 0.0f;
    emitter->Health = 800.0f;  // 40 percent
    Hit hit;
    hit.Damage = 100.0f;
    hit.Attacker = player->GetNode();
    emitter->OnHit(hit);
    EXPECT_FLOAT_EQ(emitter->Health, 800.0f - 175.0f);
    EXPECT_EQ(player->GetNode()->GetComponent<SuccessLog>()->count, 1);
    // The dissolve grows as the health falls: 625 of 2000 left gives 1 - 0.3125 = 0.6875.
    EXPECT_FLOAT_EQ(Dissolve(), 1.0f - 625.0f / 2000.0f);

    // Another attacker's hit takes no bonus.
    Hit other;
    other.Damage = 100.0f;
    other.Attacker = owner->GetNode();
    emitter->OnHit(other);
    EXPECT_FLOAT_EQ(emitter->Health, 525.0f);
}

TEST_F(ForceFieldEmitterTest, AfterDeathTheOwnerStaysShutDownAndUnprotected) {
    Hit hit;
    hit.Damage = 5000.0f;
    emitter->Deal(hit);
    EXPECT_FALSE(emitter->IsAlive());
    // Death shows at once through IsAlive, while the owner's motor and the shield are given a few
    // steps to follow.
    Step(3);
    CharacterMotor* motor = owner->Motor();
    EXPECT_TRUE(motor->IsShutdown());
    EXPECT_FALSE(motor->IsInvincible);
    EXPECT_FALSE(emitter->EmitterShield->Enabled());
    EXPECT_FALSE(emitter->EmitterFX->ActiveSelf());
    Step(60);
    EXPECT_FALSE(emitter->EmitterShield->Enabled());  // no rebirth of its own
    emitter->Deal(hit);
    EXPECT_FLOAT_EQ(emitter->Health, 0.0f);

    // An emitter of no maximum health shows itself dissolved, without dividing by it.
    emitter->MaxHealth = 0.0f;
    emitter->UpdateHP();
    EXPECT_FLOAT_EQ(Dissolve(), 1.0f);
}

// The mine comes from a template because the spawner builds by path. Its WeaponId of 700 ties it
// to the record set up here, which holds the blast's radius, force and buffs, so both numbers have
// to change together.
class LandmineTest : public ThrowFixture {
protected:
    void SetUp() override {
        ThrowFixture::SetUp();
        engine::TemplateLibrary::RegisterTemplate("Test/Mine", [](engine::Node& root) {
            auto* trigger = root.AddComponent<engine::SphereCollider>();
            trigger->SetRadius(1.0f);
            trigger->SetIsTrigger(true);
            auto* mine = root.AddComponent<PropLandmine>();
            mine->WeaponId = 700;
            mine->DespawnOnWaveClear = true;
        });
        auto record = Weapon(700);
        record->ExplodeRadius = 3.0f;
        record->ExplodeForce = 5.0f;
        record->BuffIds = {77};
        battle.influences.TalentProperty->DefaultAttack = 30;
        owner = Thrower();
        Step(2);
    }

    // Init must follow the spawn, as it gives the mine its owner. The snap to the ground is done
    // by the time this returns: the first test reads the position without a step.
    PropLandmine* Mine(glm::vec3 at) {
        engine::Node* node = hub->GameFxSpawner("Test/Mine", at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        auto* mine = node->GetComponent<PropLandmine>();
        mine->Init(owner);
        return mine;
    }

    Actor* owner = nullptr;
};

TEST_F(LandmineTest, AMineSnapsToTheGroundBelowWithinTwoUnits) {
    EXPECT_NEAR(Mine(glm::vec3(0.0f, 1.5f, 30.0f))->GetNode()->Position().y, 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(Mine(glm::vec3(5.0f, 3.0f, 30.0f))->GetNode()->Position().y, 3.0f);
}

TEST_F(LandmineTest, OnlyAnotherGroupSetsItOffOnceWithTheOwnersAttack) {
    PropLandmine* mine = Mine(glm::vec3(0.0f, 0.0f, 30.0f));
    engine::Node* node = mine->GetNode();
    // The ally stands right on the mine but shares the owner's group, so it neither sets the mine
    // off nor takes part of the later blast.
    Actor* ally = Target(0, glm::vec3(0.0f, 0.0f, 30.0f));
    Step(3);
    EXPECT_TRUE(node->ActiveSelf());
    EXPECT_FALSE(mine->HasExploded());
    // Both enemies overlap the trigger together. One hit on each shows that the second entry does
    // not set off a second blast.
    Actor* enemy = Target(2, glm::vec3(1.0f, 0.0f, 30.0f));
    Actor* second = Target(2, glm::vec3(-1.0f, 0.0f, 30.0f));
    Step(3);
    EXPECT_TRUE(mine->HasExploded());
    EXPECT_FALSE(node->ActiveSelf());
    ASSERT_EQ(HitsOf(enemy).size(), 1u);
    EXPECT_EQ(HitsOf(second).size(), 1u);
    EXPECT_TRUE(HitsOf(ally).empty());
    const Hit& hit = HitsOf(enemy)[0];
    // The damage is the owner's attack, yet the attacker named in the hit is the mine's node, not
    // the owner.
    EXPECT_FLOAT_EQ(hit.Damage, owner->GetPlayerAttackWithoutWeapon());
    EXPECT_FLOAT_EQ(hit.AdditionFactor, 1.0f);
    EXPECT_EQ(hit.Attacker.Get(), node);
    EXPECT_TRUE(hit.BuffIds.Contains(77));
}

TEST_F(LandmineTest, AShotMineBlastsOnceAndAWaveClearOnlyListsItOff) {
    PropLandmine* mine = Mine(glm::vec3(0.0f, 0.0f, 30.0f));
    mine->AutoTrigger = false;
    Actor* enemy = Target(2, glm::vec3(1.5f, 0.0f, 30.0f));
    Step(3);
    EXPECT_FALSE(mine->HasExploded());  // not set off by stepping in
    mine->GetNode()->SendMessage("OnHit", Hit{});
    mine->GetNode()->SendMessage("OnHit", Hit{});
    EXPECT_EQ(HitsOf(enemy).size(), 1u);
    ASSERT_EQ(world->DespawnOnWaveClearProps.size(), 1u);
    // An exploded mine is still on the wave-clear list; ForceDespawn takes it off without a second
    // blast.
    mine->ForceDespawn();
    EXPECT_EQ(HitsOf(enemy).size(), 1u);
    EXPECT_TRUE(world->DespawnOnWaveClearProps.empty());

    // This mine has not gone off yet, so the same ForceDespawn call does blast here and hits the
    // enemy 1 unit away.
    PropLandmine* listed = Mine(glm::vec3(10.0f, 0.0f, 30.0f));
    listed->AutoTrigger = false;
    Actor* near = Target(2, glm::vec3(11.0f, 0.0f, 30.0f));
    Step(2);
    listed->ForceDespawn();  // the zone's completion sets it off
    EXPECT_EQ(HitsOf(near).size(), 1u);
    EXPECT_FALSE(listed->GetNode()->ActiveSelf());
}

TEST_F(LandmineTest, AMineWithoutItsRecordIsInertAndStillGoes) {
    // The record is erased before the spawn, since the mine looks it up while it is being set up.
    // The log capture has to exist by then too, or the warning would be missed.
    GameDataManager::WeaponInfoDic.erase(700);
    engine::LogCapture log;
    PropLandmine* mine = Mine(glm::vec3(0.0f, 0.0f, 30.0f));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains("700"));
    // Neither an enemy at 0.5 nor a shot sets off a mine with no record, and it stays in place
    // until ForceDespawn removes it.
    Actor* enemy = Target(2, glm::vec3(0.5f, 0.0f, 30.0f));
    Step(3);
    mine->GetNode()->SendMessage("OnHit", Hit{});
    EXPECT_TRUE(HitsOf(enemy).empty());
    EXPECT_TRUE(mine->GetNode()->ActiveSelf());
    mine->ForceDespawn();
    EXPECT_FALSE(mine->GetNode()->ActiveSelf());
    EXPECT_TRUE(HitsOf(enemy).empty());
}

TEST_F(LandmineTest, BackInTheMenuAnArmedMineGoesWithoutABlast) {
    PropLandmine* mine = Mine(glm::vec3(0.0f, 0.0f, 30.0f));
    // With the automatic trigger off and no shot fired, the menu's state alone must take the mine
    // away.
    mine->AutoTrigger = false;
    Actor* enemy = Target(2, glm::vec3(1.0f, 0.0f, 30.0f));
    Step(2);
    menu->state = GameState::Ready;
    Step(2);
    EXPECT_FALSE(mine->GetNode()->ActiveSelf());
    EXPECT_FALSE(mine->HasExploded());
    EXPECT_TRUE(HitsOf(enemy).empty());
}

TEST_F(LandmineTest, TheBoxAndTheWallFollowTheirOwnerAndTheWallsPartIsTheOwners) {
    engine::TemplateLibrary::RegisterTemplate(
        "Test/Box", [](engine::Node& root) { root.AddComponent<PropDisguiseBox>(); });
    engine::TemplateLibrary::RegisterTemplate("Test/Wall", [](engine::Node& root) {
        engine::Node* part = engine::Node::Create("ResistantWall", &root);
        part->AddComponent<engine::BoxCollider>();
        auto* wall = root.AddComponent<PropResistantWall>();
        wall->BodyPart = part->AddComponent<BodyPart>();
    });
    const glm::quat none(1.0f, 0.0f, 0.0f, 0.0f);
    auto* box = hub->GameFxSpawner("Test/Box", glm::vec3(0.0f), none)->GetComponent<PropDisguiseBox>();
    auto* wall = hub->GameFxSpawner("Test/Wall", glm::vec3(0.0f), none)->GetComponent<PropResistantWall>();
    box->Init(owner);
    wall->Init(owner);
    EXPECT_EQ(wall->BodyPart->Owner.Get(), owner);
    // A yaw of 90 degrees turns forward from +Z to +X, which is why Forward().x is expected to be
    // 1 for both props.
    owner->GetNode()->SetPositionAndRotation(glm::vec3(3.0f, 0.0f, 4.0f),
                                             engine::Quat::Euler(0.0f, 90.0f, 0.0f));
    Step();
    for (engine::Node* node : {box->GetNode(), wall->GetNode()}) {
        EXPECT_NEAR(glm::length(node->Position() - glm::vec3(3.0f, 0.0f, 4.0f)), 0.0f, 1e-4f);
        EXPECT_NEAR(node->Forward().x, 1.0f, 1e-4f);
    }
}

}  // namespace
}  // namespace game::test
